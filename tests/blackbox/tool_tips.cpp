// tool_tips.exe TITLE WIDTH HEIGHT: prints how many tools the tool tip windows of the
// top-level window with that title and client size hold, summed, as "tools N"; exits
// with 1 when there is no such window. The program makes its tool tips once it shows.
#include "main_window_search.h"

#include <commctrl.h>

namespace {

struct Search {
  WantedWindow wanted;
  HWND found;
  LRESULT tools;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<Search*>(parameter);
  if (!IsWanted(window, search.wanted)) return TRUE;
  search.found = window;
  return FALSE;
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
  const std::optional<WantedWindow> wanted = WantedFromCommandLine("tool_tips");
  if (!wanted) return 2;
  Search search{*wanted, nullptr, 0};
  EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) {
    std::fprintf(stderr, "no such window\n");
    return 1;
  }
  EnumWindows(&CountTools, reinterpret_cast<LPARAM>(&search));
  std::printf("tools %ld\n", static_cast<long>(search.tools));
  return 0;
}
