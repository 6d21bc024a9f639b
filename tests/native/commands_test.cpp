// The window's commands: each converter button and the banner start Explorer with one
// fixed command line; Exit ends the program; nothing else has a command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_window.h"
#include "recording_runtime.h"
#include "site_host.h"

namespace {

using formrt::testing::Launch;
using formrt::testing::ProgramEnded;
using formrt::testing::RecordingRuntime;

// This is built from the same macro as the program's command lines, so the expectations follow
// whatever host that macro names.
const std::wstring kHost = PELVANTO_SITE_HOST;

// This spells out the expected line without using the program's own macro. For "/zl.htm" it gives
// the fixed prefix, the host and then "/zl.htm"; an empty path gives the home address.
std::wstring CommandLineFor(std::wstring_view path) {
  return L"Explorer /s , http://" + kHost + std::wstring(path);
}

struct PageLink {
  const char* control;
  std::wstring_view path;
};

// Lets the test library name a failing parameter by its control rather than printing its bytes.
void PrintTo(const PageLink& link, std::ostream* out) { *out << link.control; }

// Command4 is left out because it ends the program instead of opening a page. Picture1 comes last,
// which the address test relies on.
const PageLink kPageLinks[] = {
    {"Command1", L"/zl.htm"}, {"Command2", L"/rl.htm"}, {"Command3", L"/gl.htm"},
    {"Command5", L"/mj.htm"}, {"Command6", L"/tj.htm"}, {"Command7", L"/wd.htm"},
    {"Command8", L"/cd.htm"}, {"Picture1", L""},
};

class PageLinkCommand : public testing::TestWithParam<PageLink> {
 protected:
  RecordingRuntime runtime{pelvanto::PelvantoProject()};
  // Load runs before each test so that Form_Load's own calls are already in the log, and only the
  // click is counted.
  void SetUp() override { runtime.Load(); }
  std::size_t callsAfterLoad() const { return runtime.calls().size(); }
};

TEST_P(PageLinkCommand, StartsExplorerWithItsPageMinimizedWithFocus) {
  const std::size_t before = callsAfterLoad();
  runtime.Click(GetParam().control);

  ASSERT_EQ(runtime.launches().size(), 1u);
  EXPECT_EQ(runtime.launches()[0].commandLine, CommandLineFor(GetParam().path));
  // 2 is the minimized-with-focus value that OpenPage passes.
  EXPECT_EQ(runtime.launches()[0].windowStyle, 2);
  // One launch and nothing else: no move, no end, no error.
  EXPECT_EQ(runtime.calls().size(), before + 1);
}

TEST_P(PageLinkCommand, TwoQuickClicksStartTwoLaunches) {
  runtime.Click(GetParam().control);
  runtime.Click(GetParam().control);
  ASSERT_EQ(runtime.launches().size(), 2u);
  EXPECT_EQ(runtime.launches()[0].commandLine, runtime.launches()[1].commandLine);
}

TEST_P(PageLinkCommand, AFailingLaunchGoesToTheDefaultHandlingAndNothingFollows) {
  // The failure is raised from the Shell call. The runtime is expected to log that call, then log
  // the error's text, and then end the program.
  runtime.FailAt("Shell", formrt::Error(formrt::ErrorCode::FileNotFound, L"File not found"));
  EXPECT_THROW(runtime.Click(GetParam().control), ProgramEnded);
  const std::vector<std::string> tail(runtime.calls().end() - 2, runtime.calls().end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Shell", "Error 53: File not found"}));
}

INSTANTIATE_TEST_SUITE_P(EachPage, PageLinkCommand, testing::ValuesIn(kPageLinks),
                         [](const auto& info) { return std::string(info.param.control); });

TEST(PageAddresses, HomePageEndsWithTheHostAndPagesHaveOneSlash) {
  RecordingRuntime runtime(pelvanto::PelvantoProject());
  runtime.Load();
  for (const PageLink& link : kPageLinks) runtime.Click(link.control);
  for (const Launch& launch : runtime.launches()) {
    const std::wstring_view address = std::wstring_view(launch.commandLine).substr(14);
    EXPECT_EQ(launch.commandLine.substr(0, 14), L"Explorer /s , ");
    const auto afterScheme = address.substr(7);
    EXPECT_LE(std::count(afterScheme.begin(), afterScheme.end(), L'/'), 1);
    EXPECT_EQ(address.find(L' '), std::wstring_view::npos);
  }
  EXPECT_EQ(runtime.launches().back().commandLine, L"Explorer /s , http://" + kHost);
}

TEST(ExitCommand, EndsTheProgramAndDoesNothingElse) {
  RecordingRuntime runtime(pelvanto::PelvantoProject());
  runtime.Load();
  const std::size_t before = runtime.calls().size();
  EXPECT_THROW(runtime.Click("Command4"), ProgramEnded);
  EXPECT_EQ(runtime.calls().size(), before + 1);
  EXPECT_EQ(runtime.calls().back(), "End");
  EXPECT_TRUE(runtime.launches().empty());
}

// None of these controls has a handler in Form1's list, so the whole call log must stay as it was.
TEST(Commands, ControlsWithoutACommandRunNothing) {
  RecordingRuntime runtime(pelvanto::PelvantoProject());
  runtime.Load();
  const auto before = runtime.calls();
  for (const char* control : {"Label2", "Label3", "Label5", "Picture2", "Image1", "Image2",
                              "Image3", "Image4", "Image5"}) {
    runtime.Click(control);
  }
  EXPECT_EQ(runtime.calls(), before);
}

}  // namespace
