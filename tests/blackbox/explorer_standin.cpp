// A stand-in for Explorer that records how it was started instead of opening anything.
// Each start appends one line, in UTF-8, to the file PELVANTO_RECORD names: the
// show-window value it was given (-1 when none), a tab, and its full command line. It then
// stays running until the file PELVANTO_RELEASE names appears (at most a minute), and if
// released appends its process identifier to the file PELVANTO_ACK names, which shows that
// it outlived the program that started it. It has no window and no console.
#include <windows.h>

#include <string>

namespace {

std::wstring Environment(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string result(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                      nullptr, nullptr);
  return result;
}

// Appends one line with a single write; other stand-ins may be appending at the same time.
bool AppendLine(const std::wstring& path, const std::wstring& line) {
  const std::string bytes = Utf8(line + L"\n");
  for (int attempt = 0; attempt < 100; ++attempt) {
    const HANDLE file =
        CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                nullptr) && written == bytes.size();
      CloseHandle(file);
      return ok;
    }
    Sleep(20);
  }
  return false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::wstring record = Environment(L"PELVANTO_RECORD");
  if (record.empty()) return 2;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  GetStartupInfoW(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
  if (!AppendLine(record, std::to_wstring(show) + L"\t" + GetCommandLineW())) return 3;

  const std::wstring release = Environment(L"PELVANTO_RELEASE");
  for (int waited = 0; waited < 600; ++waited) {
    if (!release.empty() && GetFileAttributesW(release.c_str()) != INVALID_FILE_ATTRIBUTES) {
      return AppendLine(Environment(L"PELVANTO_ACK"), std::to_wstring(GetCurrentProcessId()))
                 ? 0
                 : 4;
    }
    Sleep(100);
  }
  return 0;
}
