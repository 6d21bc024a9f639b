// tool_tips.exe TITLE WIDTH HEIGHT: prints how many tools the tool tip windows of the
// top-level window with that title and client size hold, summed, as "tools N"; exits
// with 1 when there is no such window. The program makes its tool tips once it shows.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
  std::wstring title;
  long width;
  long height;
  HWND found;
  LRESULT tools;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<Search*>(parameter);
  wchar_t title[256];
  const int length = GetWindowTextW(window, title, 256);
  RECT client{};
  if (std::wstring(title, length) == search.title && GetClientRect(window, &client) &&
      client.right == search.width && client.bottom == search.height) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CountTools(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<Search*>(parameter);
  wchar_t className[64];
  const int length = GetClassNameW(window, className, 64);
  if (GetWindow(window, GW_OWNER) == search.found &&
      _wcsicmp(std::wstring(className, length).c_str(), TOOLTIPS_CLASSW) == 0) {
    search.tools += SendMessageW(window, TTM_GETTOOLCOUNT, 0, 0);
  }
  return TRUE;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count != 4) {
    std::fprintf(stderr, "usage: tool_tips TITLE WIDTH HEIGHT\n");
    return 2;
  }
  Search search{arguments[1], std::wcstol(arguments[2], nullptr, 10),
                std::wcstol(arguments[3], nullptr, 10), nullptr, 0};
  EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) {
    std::fprintf(stderr, "no such window\n");
    return 1;
  }
  EnumWindows(&CountTools, reinterpret_cast<LPARAM>(&search));
  std::printf("tools %ld\n", static_cast<long>(search.tools));
  return 0;
}
