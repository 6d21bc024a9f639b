// The smallest program of the same kind as Pelvanto: one window of the same client size
// (409 x 235 pixels) and frame, with one button, and a message loop. Nothing else.
// Built with MINIMAL_STAGES, it times its start up to showing the window and ends there,
// for comparison with Pelvanto's own stages.
#include <windows.h>

#ifdef MINIMAL_STAGES
#include <cstdio>

#include "stage_clock.h"
#endif

namespace {

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
#ifdef MINIMAL_STAGES
  const double entered = bench::Now();
#endif
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"MinimalWindow";
  RegisterClassExW(&windowClass);

  constexpr DWORD style = WS_CAPTION | WS_SYSMENU;
  constexpr DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
  RECT outer{0, 0, 409, 235};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  const HWND window = CreateWindowExW(exStyle, L"MinimalWindow", L"Minimal", style, CW_USEDEFAULT,
                                      CW_USEDEFAULT, outer.right - outer.left,
                                      outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
  CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 16, 16,
                  89, 33, window, nullptr, instance, nullptr);
#ifdef MINIMAL_STAGES
  const double shown = bench::Now();
  std::printf("process created to main\t%.1f\nmain to showing\t%.1f\n",
              entered - bench::ProcessCreated(), shown - entered);
  return 0;
#endif
  ShowWindow(window, SW_SHOWNORMAL);  // as Pelvanto shows its window
  UpdateWindow(window);

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
