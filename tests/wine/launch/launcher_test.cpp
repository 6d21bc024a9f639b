// The program launcher, in-process: which file StartProgram starts, with which command
// line and show-window value, that it does not wait, and which files it never finds.
// launch_report.exe (built beside this test, in a folder of its own) reports how it was
// started. Every test runs in a fresh current folder that holds an impostor copy of it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "formrt/form.h"
#include "shell.h"

#ifndef LAUNCH_REPORT_EXE
#error "LAUNCH_REPORT_EXE must name the reporting helper"
#endif

namespace {

using formrt::Error;
using formrt::ErrorCode;
using formrt::win32::FindProgram;
using formrt::win32::ProgramOf;
using formrt::win32::StartProgram;

constexpr int kMinimizedWithFocus = 2;

// The next search starts after the inserted text, so a replacement that contains `from` is never
// replaced again. With an empty `from`, the loop would never end.
std::wstring Replace(std::wstring text, std::wstring_view from, std::wstring_view to) {
  for (std::size_t at = text.find(from); at != std::wstring::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The result ends before the last backslash. A path with no backslash is returned whole, because
// npos as the length keeps everything.
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// L"" placed before the macro's narrow string makes the joined literal a wide one. Forward slashes
// are turned into backslashes so that FolderOf and SamePath work on the path.
std::wstring HelperPath() { return Replace(L"" LAUNCH_REPORT_EXE, L"/", L"\\"); }
std::wstring HelperFolder() { return FolderOf(HelperPath()); }

// This folder is one of the places the launcher must not search (see RefusesProgram).
std::wstring TestProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return FolderOf(std::wstring(path, length));
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The comparison is ordinal and ignores case. It does not normalize paths, so two spellings of the
// same file (short names, "..") compare unequal.
bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Removal is depth first, and every failure is ignored. A folder that does not exist is simply
// left alone.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

// What the helper wrote about itself.
struct Report {
  DWORD processId = 0;
  int show = -1;
  std::wstring program;
  std::wstring commandLine;
};

std::optional<Report> ReadReport(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // The size is in bytes, and the helper writes UTF-16 with no byte-order mark, so each character
  // is two bytes.
  std::wstring text(GetFileSize(file, nullptr) / sizeof(wchar_t), L'\0');
  DWORD read = 0;
  ReadFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
  CloseHandle(file);
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  // The first three items must each end with a newline, otherwise the report counts as absent. The
  // command line is everything after the third newline, so any newline inside it is kept. A
  // non-numeric identifier or show line makes stoul or stoi throw.
  for (int item = 0; item < 3; ++item) {
    const std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) return std::nullopt;
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return Report{static_cast<DWORD>(std::stoul(lines[0])), std::stoi(lines[1]), lines[2],
                text.substr(start)};
}

// The report is tried at least once, even with a zero wait, and then every 50 ms until the
// deadline passes.
std::optional<Report> WaitForReport(const std::wstring& path, DWORD milliseconds = 15000) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  do {
    if (std::optional<Report> report = ReadReport(path)) return report;
    Sleep(50);
  } while (GetTickCount64() < deadline);
  return std::nullopt;
}

// Sets an environment variable of this process for one test.
class ScopedVariable {
 public:
  // The first call returns the size including the terminator. The second returns the length
  // without it, which resize keeps. An unset variable leaves saved_ empty, and the destructor then
  // deletes the variable by passing nullptr.
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size > 0) {
      saved_.emplace(size, L'\0');
      saved_->resize(GetEnvironmentVariableW(name, saved_->data(), size));
    }
    Set(value);
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, saved_ ? saved_->c_str() : nullptr); }
  void Set(const std::wstring& value) { SetEnvironmentVariableW(name_, value.c_str()); }

 private:
  const wchar_t* name_;
  std::optional<std::wstring> saved_;
};

// The ScopedVariable members are built with the fixture, before SetUp, and restored after
// TearDown. During every test, PATH therefore holds only the helper's folder unless a test calls
// Set on it.
class LauncherTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The folder name includes the process id, and RemoveTree first clears anything left in it by
    // an earlier run that had the same id.
    work_ = std::wstring(temp) + L"launcher-test-" + std::to_wstring(GetCurrentProcessId());
    RemoveTree(work_);
    ASSERT_TRUE(CreateDirectoryW(work_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((work_ + L"\\sub").c_str(), nullptr));
    wchar_t current[MAX_PATH];
    // GetCurrentDirectoryW returns the length without the terminator, so assign copies exactly the
    // path.
    savedCurrent_.assign(current, GetCurrentDirectoryW(MAX_PATH, current));
    ASSERT_TRUE(SetCurrentDirectoryW(work_.c_str()));
    // An impostor of the same name in the current folder: it must never be the one started.
    Plant(work_, L"launch_report");
    report_ = work_ + L"\\report.txt";
    reportFile_.Set(report_);
  }

  void TearDown() override {
    // The previous current folder is restored first, because a folder that is any process's
    // current folder cannot be removed.
    SetCurrentDirectoryW(savedCurrent_.c_str());
    for (const std::wstring& file : plantedElsewhere_) DeleteFileW(file.c_str());
    RemoveTree(work_);
  }

  // Copies the helper into folder as name.exe and returns the copy's path.
  std::wstring Plant(const std::wstring& folder, const std::wstring& name) {
    const std::wstring copy = folder + L"\\" + name + L".exe";
    EXPECT_TRUE(CopyFileW(HelperPath().c_str(), copy.c_str(), FALSE)) << "cannot plant " << copy;
    // Copies outside work_, such as in the test program's folder, are not reached by
    // RemoveTree(work_), so TearDown deletes them one by one.
    if (!folder.starts_with(work_)) plantedElsewhere_.push_back(copy);
    return copy;
  }

  std::wstring work_;
  std::wstring report_;
  std::wstring savedCurrent_;
  std::vector<std::wstring> plantedElsewhere_;
  ScopedVariable path_{L"PATH", HelperFolder()};
  ScopedVariable reportFile_{L"LAUNCH_REPORT_FILE", L""};
  ScopedVariable delay_{L"LAUNCH_REPORT_DELAY_MS", L"0"};
};

// A program the launcher finds: "{dir}" in the PATH and "{helper}" in the command line
// stand for the helper's folder and full path.
struct FoundCase {
  const char* name;
  const wchar_t* path;
  const wchar_t* commandLine;
  int windowStyle;
};

void PrintTo(const FoundCase& c, std::ostream* out) { *out << c.name; }

class StartsFoundProgram : public LauncherTest, public testing::WithParamInterface<FoundCase> {};

// The command line must reach the helper unchanged and the show value exactly as given. The double
// returned must equal the helper's own process id. The file started must be the helper in its own
// folder, not the impostor in the current folder.
TEST_P(StartsFoundProgram, WithTheWholeCommandLineAndShowValue) {
  const FoundCase& c = GetParam();
  path_.Set(Replace(c.path, L"{dir}", HelperFolder()));
  const std::wstring commandLine = Replace(c.commandLine, L"{helper}", HelperPath());

  const double processId = StartProgram(commandLine, c.windowStyle);

  const std::optional<Report> report = WaitForReport(report_);
  ASSERT_TRUE(report) << "the helper wrote no report for: " << commandLine;
  EXPECT_EQ(report->commandLine, commandLine);
  EXPECT_EQ(report->show, c.windowStyle);
  EXPECT_EQ(processId, static_cast<double>(report->processId));
  EXPECT_TRUE(SamePath(report->program, HelperPath()))
      << "started " << report->program << " instead of " << HelperPath();
}

// "." and "sub" in the third case would find the impostor, so relative PATH entries must be
// skipped like the missing folder. The last case finds the helper by its absolute path while PATH
// leads nowhere.
const FoundCase kFoundCases[] = {
    {"BareNameOnPath", L"{dir}", L"launch_report /s , http://pelvanto.example/zl.htm",
     kMinimizedWithFocus},
    {"QuotedNameAndQuotedEntry", L"\"{dir}\"", L"\"launch_report\" \"a b\"  c",
     kMinimizedWithFocus},
    {"RelativeEntriesAndMissingFolderSkipped", L".;sub;C:\\no-such-folder;{dir}",
     L"launch_report.exe", SW_SHOWMINNOACTIVE},
    {"AbsolutePath", L"C:\\no-such-folder", L"\"{helper}\" x", SW_SHOWNORMAL},
};

INSTANTIATE_TEST_SUITE_P(Launcher, StartsFoundProgram, testing::ValuesIn(kFoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

// True when some handle still keeps the process object of processId, which has ended.
bool ProcessObjectRemains(DWORD processId) {
  // OpenProcess succeeds only while some handle still keeps the process object.
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return false;
  CloseHandle(process);
  return true;
}

TEST_F(LauncherTest, ReturnsWhileTheProgramRunsAndKeepsNoHandle) {
  // With a three-second delay, a report that does not exist yet on return shows that StartProgram
  // did not wait for the program.
  delay_.Set(L"3000");

  const double processId = StartProgram(L"launch_report", kMinimizedWithFocus);

  EXPECT_FALSE(Exists(report_)) << "StartProgram returned only after the program had finished";
  const DWORD id = static_cast<DWORD>(processId);
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  ASSERT_NE(process, nullptr) << "no process " << id;
  EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the process had already ended";
  const std::optional<Report> report = WaitForReport(report_);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->processId, id);
  EXPECT_EQ(WaitForSingleObject(process, 15000), static_cast<DWORD>(WAIT_OBJECT_0));
  // Once this test's own handle is closed, the process object can vanish only if StartProgram
  // closed its handles too. The loop polls for that for up to five seconds.
  CloseHandle(process);
  // Once the last handle is closed, the ended process can no longer be opened by its id.
  const ULONGLONG deadline = GetTickCount64() + 5000;
  while (ProcessObjectRemains(id) && GetTickCount64() < deadline) Sleep(50);
  EXPECT_FALSE(ProcessObjectRemains(id)) << "StartProgram kept a handle of process " << id;
}

// Where the only file of the name is put; the launcher must not find it there.
enum class Place { Nowhere, CurrentFolder, SubfolderOfCurrent, TestProgramFolder };

// "{dir}" in the PATH stands for the helper's folder, "{planted}" in the command line for
// the planted program's name (without ".exe").
struct NotFoundCase {
  const char* name;
  Place place;
  const wchar_t* path;
  const wchar_t* commandLine;
};

void PrintTo(const NotFoundCase& c, std::ostream* out) { *out << c.name; }

class RefusesProgram : public LauncherTest, public testing::WithParamInterface<NotFoundCase> {};

TEST_P(RefusesProgram, RaisesFileNotFoundAndStartsNothing) {
  const NotFoundCase& c = GetParam();
  // The planted program is a copy of the helper, so if it ever ran it would write report_.
  // Including the process id in its name keeps the name unique.
  const std::wstring planted = L"Planted" + std::to_wstring(GetCurrentProcessId());
  switch (c.place) {
    case Place::Nowhere: break;
    case Place::CurrentFolder: Plant(work_, planted); break;
    case Place::SubfolderOfCurrent: Plant(work_ + L"\\sub", planted); break;
    case Place::TestProgramFolder: Plant(TestProgramFolder(), planted); break;
  }
  path_.Set(Replace(c.path, L"{dir}", HelperFolder()));
  const std::wstring commandLine = Replace(c.commandLine, L"{planted}", planted);

  // Returning at all is a failure: every case must throw an Error with code FileNotFound.
  try {
    const double processId = StartProgram(commandLine, kMinimizedWithFocus);
    ADD_FAILURE() << "started process " << processId << " for: " << commandLine;
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::FileNotFound) << error.description();
  }
  if (c.place != Place::Nowhere) {
    Sleep(1500);  // long enough for a started helper to have reported
    EXPECT_FALSE(Exists(report_)) << "the planted program ran";
  }
}

// The cases cover an empty or blank command line, a missing absolute path, the current folder, the
// test program's folder, and relative PATH entries. They also cover relative paths in the command
// line, with or without ".\\" and ".exe". None of these may find the planted file.
const NotFoundCase kNotFoundCases[] = {
    {"NoSuchProgram", Place::Nowhere, L"{dir}", L"NoSuchProgramAnywhere /s , x"},
    {"EmptyCommandLine", Place::Nowhere, L"{dir}", L""},
    {"BlankCommandLine", Place::Nowhere, L"{dir}", L"  \t "},
    {"MissingAbsolutePath", Place::Nowhere, L"{dir}", L"C:\\no-such-folder\\launch_report.exe"},
    {"InCurrentFolder", Place::CurrentFolder, L"{dir}", L"{planted} x"},
    {"InCurrentFolderWithExtension", Place::CurrentFolder, L"{dir}", L"{planted}.exe"},
    {"InTestProgramFolder", Place::TestProgramFolder, L"{dir}", L"{planted} x"},
    {"DotOnPath", Place::CurrentFolder, L".;{dir}", L"{planted}"},
    {"RelativeFolderOnPath", Place::SubfolderOfCurrent, L"sub;.\\sub;{dir}", L"{planted}"},
    {"RelativePathInCommandLine", Place::SubfolderOfCurrent, L"{dir}", L"sub\\{planted}.exe"},
    {"DotRelativePathInCommandLine", Place::CurrentFolder, L"{dir}", L".\\{planted}"},
};

INSTANTIATE_TEST_SUITE_P(Launcher, RefusesProgram, testing::ValuesIn(kNotFoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The system folders come before PATH: an explorer.exe on PATH does not replace the platform's.
TEST_F(LauncherTest, FindsThePlatformExplorerBeforeOneOnPath) {
  // PATH holds only the folder with the planted explorer.exe, yet FindProgram must return the
  // platform's copy. The system folder is preferred over the Windows folder when both hold one.
  Plant(work_ + L"\\sub", L"explorer");
  path_.Set(work_ + L"\\sub");
  wchar_t system[MAX_PATH];
  wchar_t windows[MAX_PATH];
  const std::wstring inSystem =
      std::wstring(system, GetSystemDirectoryW(system, MAX_PATH)) + L"\\explorer.exe";
  const std::wstring inWindows =
      std::wstring(windows, GetWindowsDirectoryW(windows, MAX_PATH)) + L"\\explorer.exe";
  ASSERT_TRUE(Exists(inSystem) || Exists(inWindows)) << "the platform has no explorer.exe";

  const std::wstring found = FindProgram(L"Explorer");

  EXPECT_TRUE(SamePath(found, Exists(inSystem) ? inSystem : inWindows)) << found;
}

struct ProgramOfCase {
  const wchar_t* commandLine;
  const wchar_t* program;
};

// GoogleTest calls this to print the parameter, here the command line as a quoted string.
void PrintTo(const ProgramOfCase& c, std::ostream* out) {
  *out << testing::PrintToString(std::wstring(c.commandLine));
}

class ProgramOfTest : public testing::TestWithParam<ProgramOfCase> {};

// The program is the first word, ended by a blank or a tab, after any leading blanks and tabs.
// Quoted text is taken whole without its quotes, and anything after the closing quote is dropped,
// even with no blank between. An unclosed quote takes the rest of the line. Empty quotes or a line
// of blanks give an empty name.
TEST_P(ProgramOfTest, NamesTheFirstWordOrTheQuotedText) {
  EXPECT_EQ(ProgramOf(GetParam().commandLine), GetParam().program);
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, ProgramOfTest,
    testing::Values(ProgramOfCase{L"Explorer /s , http://pelvanto.example", L"Explorer"},
                    ProgramOfCase{L"Explorer", L"Explorer"},
                    ProgramOfCase{L" \tExplorer\t/s", L"Explorer"},
                    ProgramOfCase{L"\"C:\\Program Files\\A B\\x.exe\" /s , y",
                                  L"C:\\Program Files\\A B\\x.exe"},
                    ProgramOfCase{L"  \"name with blanks\"tail", L"name with blanks"},
                    ProgramOfCase{L"\"unclosed name", L"unclosed name"},
                    ProgramOfCase{L"\"\" rest", L""},
                    ProgramOfCase{L"   ", L""}));

}  // namespace
