# Windows programs of this build run under Wine, in a prefix of the build's own.
find_program(WINE_EXECUTABLE wine REQUIRED)
set(PELVANTO_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_SOURCE_DIR}/tests/wine/wine-run.sh;${PELVANTO_WINEPREFIX}")
