// Keeps the prefix's desktop up while the bench runs: it asks for the desktop window,
// which makes Wine start its desktop process with the overrides this program got, then
// waits until its standard input ends.
#include <windows.h>

int main() {
  if (GetDesktopWindow() == nullptr) return 1;
  char buffer[64];
  DWORD read = 0;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  while (ReadFile(input, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
  }
  return 0;
}
