// The program launcher: starts a command line as a new process.
#pragma once

#include <string>
#include <string_view>

namespace formrt::win32 {

// The program a command line names: its first word, or the quoted text it starts with.
std::wstring ProgramOf(std::wstring_view commandLine);

// The full path of a program, looked up in the platform's own folders (system, then
// Windows), then in the absolute folders of PATH. The current folder and the folder of
// the running program are never searched, so that a file planted beside a downloaded
// program cannot take the place of a platform program. ".exe" is assumed where the name
// has no extension. Raises a FileNotFound error when there is none.
std::wstring FindProgram(std::wstring_view program);

// Starts the command line with the given show-window value and returns the new process's
// identifier. Keeps no handle of it and does not wait for it.
double StartProgram(std::wstring_view commandLine, int windowStyle);

}  // namespace formrt::win32
