# The maker's web site: one host name for the whole program. The window shows it, the
# commands open its pages and the version block names it.
set(PELVANTO_SITE_HOST "pelvanto.example" CACHE STRING
    "Host name of the maker's web site (letters, digits, hyphens and dots)")

# A plain host name: dot-separated labels of letters, digits and inner hyphens.
set(_label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
string(LENGTH "${PELVANTO_SITE_HOST}" _length)
if(NOT PELVANTO_SITE_HOST MATCHES "^${_label}(\\.${_label})*$" OR _length GREATER 253)
  message(FATAL_ERROR
    "PELVANTO_SITE_HOST is \"${PELVANTO_SITE_HOST}\", which is not a plain host name: "
    "use letters, digits, hyphens and dots only, such as www.example.com "
    "(no scheme, port, path, blank or quotation mark).")
endif()
unset(_label)
unset(_length)
