// What the black-box helpers share: the program's main window named on their command line
// by its title and client size, which tell it from a message box of the same title.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>

struct WantedWindow {
  std::wstring title;
  long width;
  long height;
};

// TITLE WIDTH HEIGHT from the command line; none, with the usage printed, when it is not so.
inline std::optional<WantedWindow> WantedFromCommandLine(const char* program) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count != 4) {
    std::fprintf(stderr, "usage: %s TITLE WIDTH HEIGHT\n", program);
    if (arguments != nullptr) LocalFree(arguments);
    return std::nullopt;
  }
  WantedWindow wanted{arguments[1], std::wcstol(arguments[2], nullptr, 10),
                      std::wcstol(arguments[3], nullptr, 10)};
  LocalFree(arguments);
  return wanted;
}

inline bool IsWanted(HWND window, const WantedWindow& wanted) {
  wchar_t title[256];
  const int length = GetWindowTextW(window, title, 256);
  RECT client{};
  return std::wstring(title, length) == wanted.title && GetClientRect(window, &client) &&
         client.right == wanted.width && client.bottom == wanted.height;
}
