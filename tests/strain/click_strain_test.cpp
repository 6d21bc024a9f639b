// Several hundred clicks on the converter buttons and the banner of the real window, each
// starting a program that ends at once: the window must keep nothing per click, neither
// kernel handles (the started process and its thread) nor GDI or USER objects.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "form_window.h"
#include "main_window.h"
#include "process_counters.h"

namespace {

constexpr wchar_t kHelperName[] = L"exit_at_once.exe";  // built next to this test
constexpr int kMinimizedWithFocus = 2;  // what the program's own handlers pass
constexpr int kWarmUpRounds = 3;
constexpr int kStrainRounds = 40;  // 8 clicks a round
constexpr long kSlack = 4;         // the most any count may rise after the warm-up
constexpr int kMostRunningHelpers = 8;

std::wstring HelperCommandLine() {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self, length);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return L"\"" + folder + kHelperName + L"\" /from-a-click";
}

// The real window's layout with handlers of the test's own: every converter button and
// the banner start the helper through the runtime's Shell, as the program's handlers
// start Explorer. Exit has no handler, so no click can end the test.
class ClickingForm final : public formrt::Form {
 public:
  std::span<const formrt::NamedHandler> Handlers() const override {
    static const formrt::NamedHandler handlers[] = {
        FORMRT_HANDLER(ClickingForm, Command1_Click), FORMRT_HANDLER(ClickingForm, Command2_Click),
        FORMRT_HANDLER(ClickingForm, Command3_Click), FORMRT_HANDLER(ClickingForm, Command5_Click),
        FORMRT_HANDLER(ClickingForm, Command6_Click), FORMRT_HANDLER(ClickingForm, Command7_Click),
        FORMRT_HANDLER(ClickingForm, Command8_Click), FORMRT_HANDLER(ClickingForm, Picture1_Click),
    };
    return handlers;
  }

  static inline std::wstring commandLine;
  static inline std::map<std::string, int> started;  // by handler

 private:
  void Command1_Click() { Start("Command1"); }
  void Command2_Click() { Start("Command2"); }
  void Command3_Click() { Start("Command3"); }
  void Command5_Click() { Start("Command5"); }
  void Command6_Click() { Start("Command6"); }
  void Command7_Click() { Start("Command7"); }
  void Command8_Click() { Start("Command8"); }
  void Picture1_Click() { Start("Picture1"); }

  void Start(const char* control) {
    static_cast<void>(Shell(commandLine, kMinimizedWithFocus));
    ++started[control];
  }
};

const formrt::Project& ClickingProject() {
  static const formrt::Project project{
      pelvanto::Form1Description(),
      []() -> std::unique_ptr<formrt::Form> { return std::make_unique<ClickingForm>(); },
  };
  return project;
}

void PumpMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Helpers this process started that are still running.
int RunningHelpers() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int running = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID == GetCurrentProcessId() &&
        lstrcmpiW(entry.szExeFile, kHelperName) == 0) {
      ++running;
    }
  }
  CloseHandle(snapshot);
  return running;
}

// Pumps messages until at most `most` helpers run; false on time-out.
bool WaitForHelpers(int most, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    PumpMessages();
    const int running = RunningHelpers();
    if (running >= 0 && running <= most) return true;
    if (GetTickCount64() > deadline) return false;
    Sleep(5);
  }
}

struct Clicker {
  std::vector<HWND> buttons;  // the converter buttons
  HWND banner = nullptr;

  // One click on each converter button and on the banner, as a user's clicks arrive:
  // a button through BM_CLICK, the banner as a press and a release inside it.
  void Round() {
    for (HWND button : buttons) {
      SendMessageW(button, BM_CLICK, 0, 0);
      Settle();
      if (::testing::Test::HasFatalFailure()) return;
    }
    SendMessageW(banner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageW(banner, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    Settle();
  }

  static void Settle() {
    PumpMessages();
    ASSERT_TRUE(WaitForHelpers(kMostRunningHelpers - 1, 30000))
        << "the started helpers did not end within 30 s";
  }
};

int TotalStarted() {
  int total = 0;
  for (const auto& [control, count] : ClickingForm::started) total += count;
  return total;
}

TEST(ClickStrain, ClicksKeepNoHandlesOrObjects) {
  // Which counters can show growth here at all: a counter stuck at 0 cannot.
  std::vector<strain::Counter> usable;
  std::map<strain::Kind, int> usableOfKind;
  for (const strain::Counter& counter : strain::AllCounters()) {
    std::string detail;
    const bool counts = strain::CountsGrowth(counter, detail);
    std::printf("%s: %s\n", counts ? "counts" : "DOES NOT COUNT", detail.c_str());
    RecordProperty(counter.name, counts ? "counts" : "does not count");
    if (counts) {
      usable.push_back(counter);
      ++usableOfKind[counter.kind];
    }
  }
  for (strain::Kind kind : {strain::Kind::KernelHandles, strain::Kind::GdiObjects,
                            strain::Kind::UserObjects}) {
    if (usableOfKind[kind] == 0) {
      std::printf("NOT CHECKED: no counter of %s follows new objects here\n",
                  strain::KindName(kind));
    }
  }
  if (usable.empty()) GTEST_SKIP() << "no counter on this platform can show growth";

  ClickingForm::commandLine = HelperCommandLine();
  ClickingForm::started.clear();
  formrt::win32::FormWindow window(ClickingProject());
  window.Build();
  window.Load();
  window.Show();
  Clicker clicker;
  for (const char* name : {"Command1", "Command2", "Command3", "Command5", "Command6",
                           "Command7", "Command8"}) {
    clicker.buttons.push_back(window.ControlWindow(name));
    ASSERT_NE(clicker.buttons.back(), nullptr) << name;
  }
  clicker.banner = window.ControlWindow("Picture1");
  ASSERT_NE(clicker.banner, nullptr);
  const int clicksPerRound = static_cast<int>(clicker.buttons.size()) + 1;

  for (int round = 0; round < kWarmUpRounds; ++round) {
    ASSERT_NO_FATAL_FAILURE(clicker.Round());
  }
  ASSERT_TRUE(WaitForHelpers(0, 30000)) << "helpers of the warm-up still run after 30 s";
  PumpMessages();
  std::vector<long> before;
  for (const strain::Counter& counter : usable) before.push_back(counter.read());

  const ULONGLONG start = GetTickCount64();
  for (int round = 0; round < kStrainRounds; ++round) {
    ASSERT_NO_FATAL_FAILURE(clicker.Round());
  }
  ASSERT_TRUE(WaitForHelpers(0, 30000)) << "helpers still run 30 s after the last click";
  PumpMessages();
  std::printf("%d clicks in %llu ms\n", kStrainRounds * clicksPerRound,
              GetTickCount64() - start);

  // Every click went through its handler and started the helper: otherwise the counts
  // below would prove nothing.
  const int clicks = (kWarmUpRounds + kStrainRounds) * clicksPerRound;
  EXPECT_EQ(TotalStarted(), clicks) << "helpers started, against clicks made";
  for (const auto& [control, count] : ClickingForm::started) {
    EXPECT_EQ(count, kWarmUpRounds + kStrainRounds) << "clicks handled on " << control;
  }

  for (std::size_t index = 0; index < usable.size(); ++index) {
    const long after = usable[index].read();
    std::printf("%s: %ld before, %ld after %d clicks\n", usable[index].name, before[index],
                after, kStrainRounds * clicksPerRound);
    EXPECT_LE(after - before[index], kSlack)
        << usable[index].name << ": expected at most " << kSlack << " more after "
        << kStrainRounds * clicksPerRound << " clicks than after the warm-up, saw "
        << before[index] << " before and " << after << " after";
  }
}

}  // namespace
