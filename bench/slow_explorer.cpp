// Stands in for Explorer while the bench clicks converter buttons: it takes a second to
// start, before it does anything else; then it notes when it was created and when it
// was ready, as FILETIME counts, in a file of its own in the folder that
// PELVANTO_BENCH_LOG names, and ends.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

unsigned long long Count(const FILETIME& time) {
  return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Sleep(1000);
  FILETIME ready{};
  GetSystemTimePreciseAsFileTime(&ready);
  FILETIME created{}, exited{}, kernel{}, user{};
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);

  wchar_t folder[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"PELVANTO_BENCH_LOG", folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH - 32) return 1;
  wchar_t path[MAX_PATH];
  std::swprintf(path, MAX_PATH, L"%ls\\%lu.txt", folder, GetCurrentProcessId());
  const HANDLE log = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return 1;
  char line[64];
  const int size = std::snprintf(line, sizeof(line), "%llu %llu\n", Count(created), Count(ready));
  DWORD written = 0;
  WriteFile(log, line, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(log);
  return 0;
}
