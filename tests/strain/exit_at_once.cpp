// Ends at once, without a window or a console: the program that the click strain test's
// buttons start, hundreds of times.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
