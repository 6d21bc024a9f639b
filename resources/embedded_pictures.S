/* The window's pictures and its icon, carried in the executable as read-only data (not as
   resources: the executable's resources are its version block and icons only). Each
   picture is a pair of symbols around its bytes. */

#if defined(_WIN32) && !defined(_WIN64)
#define SYMBOL(name) _##name
#else
#define SYMBOL(name) name
#endif

#if defined(_WIN32)
  .section .rdata,"dr"
#else
  .section .rodata
#endif

#define EMBED(name, file)          \
  .balign 16;                      \
  .globl SYMBOL(name);             \
  SYMBOL(name):                    \
  .incbin file;                    \
  .globl SYMBOL(name##_end);       \
  SYMBOL(name##_end):

EMBED(pelvanto_banner_gif, "banner.gif")
EMBED(pelvanto_emblem_gif, "emblem.gif")
EMBED(pelvanto_strip_a_jpg, "strip_a.jpg")
EMBED(pelvanto_strip_b_jpg, "strip_b.jpg")
EMBED(pelvanto_strip_c_jpg, "strip_c.jpg")
EMBED(pelvanto_window_ico, "window.ico")

#if defined(__ELF__)
  .section .note.GNU-stack,"",%progbits
#endif
