/*
 * Starts a command line's program only after resolving it here to a full path. ProgramOf takes the
 * first word or the leading quoted text, FindProgram turns that into a path, and StartProgram runs
 * that path with the whole original command line as its arguments. A name with a folder part must
 * be absolute. A bare name is looked for in the system folder, then the Windows folder, then the
 * absolute PATH entries.
 */
#include "shell.h"

#include <windows.h>

#include <vector>

#include "errors.h"
#include "handles.h"

namespace formrt::win32 {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// "C:x" is refused because it is relative to that drive's current folder. Two leading slashes of
// either kind mark a UNC path.
bool IsAbsolutePath(std::wstring_view path) {
  const bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
  const bool unc = path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') &&
                   (path[1] == L'\\' || path[1] == L'/');
  return drive || unc;
}

// A name that carries its own location is never searched for, so a relative one such as "tools\x"
// ends in FileNotFound.
bool NamesAFolder(std::wstring_view program) {
  return program.find_first_of(L"\\/:") != std::wstring_view::npos;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// If the buffer is too small, the query returns the size it needed, which is at least MAX_PATH. It
// returns 0 on failure. Both cases give an empty string, which SearchFolders drops.
std::wstring SystemFolder(UINT(WINAPI* query)(LPWSTR, UINT)) {
  wchar_t buffer[MAX_PATH];
  const UINT length = query(buffer, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

std::wstring Environment(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

std::vector<std::wstring> SearchFolders() {
  std::vector<std::wstring> folders;
  for (auto query : {&GetSystemDirectoryW, &GetWindowsDirectoryW}) {
    if (std::wstring folder = SystemFolder(query); !folder.empty()) folders.push_back(folder);
  }
  const std::wstring path = Environment(L"PATH");
  std::size_t start = 0;
  // The <= also takes the entry after the last semicolon, so "A;B" yields "A" and then "B". An
  // empty PATH yields one empty entry, which is refused as not absolute.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find(L';', start), path.size());
    std::wstring folder = path.substr(start, end - start);
    if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
      folder = folder.substr(1, folder.size() - 2);
    }
    if (IsAbsolutePath(folder)) folders.push_back(folder);  // never "." or a relative entry
    start = end + 1;
  }
  return folders;
}

// Only this one folder is searched. A truncated result, or a folder of that name, counts as not
// found.
std::wstring SearchFolder(const std::wstring& folder, const std::wstring& program) {
  wchar_t found[MAX_PATH];
  const DWORD length =
      SearchPathW(folder.c_str(), program.c_str(), L".exe", MAX_PATH, found, nullptr);
  if (length == 0 || length >= MAX_PATH) return {};
  std::wstring path(found, length);
  return IsFile(path) ? path : std::wstring();
}

}  // namespace

// Leading blanks are skipped, and an unclosed quote runs to the end of the line. An empty or
// all-blank line gives an empty name, which FindProgram refuses.
std::wstring ProgramOf(std::wstring_view commandLine) {
  std::size_t start = 0;
  while (start < commandLine.size() && IsBlank(commandLine[start])) ++start;
  if (start < commandLine.size() && commandLine[start] == L'"') {
    const std::size_t close = commandLine.find(L'"', start + 1);
    return std::wstring(commandLine.substr(start + 1, close == std::wstring_view::npos
                                                          ? std::wstring_view::npos
                                                          : close - start - 1));
  }
  std::size_t end = start;
  while (end < commandLine.size() && !IsBlank(commandLine[end])) ++end;
  return std::wstring(commandLine.substr(start, end - start));
}

std::wstring FindProgram(std::wstring_view program) {
  const std::wstring name(program);
  if (!name.empty() && NamesAFolder(name)) {
    if (IsAbsolutePath(name)) {
      if (IsFile(name)) return name;
      if (const std::wstring withExe = name + L".exe"; IsFile(withExe)) return withExe;
    }
  } else if (!name.empty()) {
    for (const std::wstring& folder : SearchFolders()) {
      if (std::wstring path = SearchFolder(folder, name); !path.empty()) return path;
    }
  }
  throw Error(ErrorCode::FileNotFound, L"File not found: " + name);
}

double StartProgram(std::wstring_view commandLine, int windowStyle) {
  const std::wstring program = FindProgram(ProgramOf(commandLine));
  std::wstring arguments(commandLine);  // CreateProcessW may write to its command line
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(windowStyle);
  PROCESS_INFORMATION process{};
  // The resolved path is given as the program to run, so CreateProcessW does no search of its own.
  if (!CreateProcessW(program.c_str(), arguments.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    RaiseLastError(L"Cannot start " + program, ErrorCode::FileNotFound);
  }
  KernelHandle processHandle(process.hProcess);
  KernelHandle threadHandle(process.hThread);
  return static_cast<double>(process.dwProcessId);
}

}  // namespace formrt::win32
