// A program the launcher tests start. It writes what it was started with to the file
// named by LAUNCH_REPORT_FILE, one item a line in UTF-16: its process identifier, the
// show-window value it was given (-1 when none), its own path and its full command line.
// LAUNCH_REPORT_DELAY_MS, when set, makes it wait that long first. The report is written
// under a temporary name and then renamed, so a reader never sees half of it.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::wstring Environment(const wchar_t* name) {
  wchar_t value[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
  return length > 0 && length < MAX_PATH * 2 ? std::wstring(value, length) : std::wstring();
}

}  // namespace

int main() {
  const std::wstring reportFile = Environment(L"LAUNCH_REPORT_FILE");
  if (reportFile.empty()) return 2;
  if (const std::wstring delay = Environment(L"LAUNCH_REPORT_DELAY_MS"); !delay.empty()) {
    Sleep(static_cast<DWORD>(std::wcstoul(delay.c_str(), nullptr, 10)));
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  GetStartupInfoW(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
  wchar_t self[MAX_PATH];
  const DWORD selfLength = GetModuleFileNameW(nullptr, self, MAX_PATH);

  const std::wstring report = std::to_wstring(GetCurrentProcessId()) + L"\n" +
                              std::to_wstring(show) + L"\n" + std::wstring(self, selfLength) +
                              L"\n" + GetCommandLineW();
  const std::wstring partial = reportFile + L".partial";
  const HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  const DWORD bytes = static_cast<DWORD>(report.size() * sizeof(wchar_t));
  const bool ok = WriteFile(file, report.data(), bytes, &written, nullptr) && written == bytes;
  CloseHandle(file);
  if (!ok || !MoveFileExW(partial.c_str(), reportFile.c_str(), MOVEFILE_REPLACE_EXISTING)) return 4;
  return 0;
}
