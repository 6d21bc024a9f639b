// close_window.exe TITLE WIDTH HEIGHT: asks every top-level window with exactly that title
// and a client area of that size to close, as the close box would (WM_CLOSE). Exits with 0
// when it asked at least one window, 1 when there was none. The size tells the program's
// main window from a message box of the same title.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Wanted {
  std::wstring title;
  long width;
  long height;
  int asked;
};

BOOL CALLBACK AskToClose(HWND window, LPARAM parameter) {
  auto& wanted = *reinterpret_cast<Wanted*>(parameter);
  wchar_t title[256];
  const int length = GetWindowTextW(window, title, 256);
  RECT client{};
  if (std::wstring(title, length) == wanted.title && GetClientRect(window, &client) &&
      client.right == wanted.width && client.bottom == wanted.height &&
      PostMessageW(window, WM_CLOSE, 0, 0)) {
    ++wanted.asked;
  }
  return TRUE;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count != 4) {
    std::fprintf(stderr, "usage: close_window TITLE WIDTH HEIGHT\n");
    return 2;
  }
  Wanted wanted{arguments[1], std::wcstol(arguments[2], nullptr, 10),
                std::wcstol(arguments[3], nullptr, 10), 0};
  EnumWindows(&AskToClose, reinterpret_cast<LPARAM>(&wanted));
  std::printf("asked %d window(s) to close\n", wanted.asked);
  return wanted.asked > 0 ? 0 : 1;
}
