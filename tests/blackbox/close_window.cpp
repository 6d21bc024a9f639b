// close_window.exe TITLE WIDTH HEIGHT: asks every top-level window with exactly that title
// and a client area of that size to close, as the close box would (WM_CLOSE). Exits with 0
// when it asked at least one window, 1 when there was none. The size tells the program's
// main window from a message box of the same title.
#include "main_window_search.h"

namespace {

struct Search {
  WantedWindow wanted;
  int asked;
};

BOOL CALLBACK AskToClose(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<Search*>(parameter);
  if (IsWanted(window, search.wanted) && PostMessageW(window, WM_CLOSE, 0, 0)) ++search.asked;
  return TRUE;
}

}  // namespace

int main() {
  const std::optional<WantedWindow> wanted = WantedFromCommandLine("close_window");
  if (!wanted) return 2;
  Search search{*wanted, 0};
  EnumWindows(&AskToClose, reinterpret_cast<LPARAM>(&search));
  std::printf("asked %d window(s) to close\n", search.asked);
  return search.asked > 0 ? 0 : 1;
}
