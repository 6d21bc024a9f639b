// The keyboard and the mouse on the program's window as the Win32 runtime builds it,
// with handlers that only write down that they ran: the focus cycle, Enter on a button,
// and which handler a click reaches.
#include <algorithm>
#include <memory>
#include <optional>
#include <span>

#include "window_harness.h"

namespace window_test {
namespace {

using namespace std::chrono_literals;

// The focus cycle from the banner on: the tab order of the window, not its creation order.
const std::vector<std::string> kTabOrderAfterBanner = {
    "Picture2", "Command4", "Command3", "Command5", "Command6",
    "Command7", "Command1", "Command2", "Command8", "Picture1"};

const char* const kBoundControls[] = {"Command1", "Command2", "Command3",
                                      "Command4", "Command5", "Command6",
                                      "Command7", "Command8", "Picture1"};

std::string HandlerOf(std::string_view control) { return std::string(control) + "_Click"; }

class RecordingWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RecordingForm::Calls(), std::vector<std::string>{"Form_Load"});
    RecordingForm::Calls().clear();
  }

  std::vector<std::string>& calls() { return RecordingForm::Calls(); }
  std::string Focused() const { return shown.NameOf(GetFocus()); }
  void FocusOn(const char* name) {
    SetFocus(shown.control(name));
    EXPECT_EQ(Focused(), name) << "the focus could not be put there";
  }

  // A key pressed on the focused control, handed to the runtime's keyboard navigation as
  // the message loop hands it every message first. True when the runtime took it.
  bool Navigate(WORD key) {
    MSG message{};
    message.hwnd = GetFocus();
    message.message = WM_KEYDOWN;
    message.wParam = key;
    message.lParam = 1 | (static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16);
    message.time = GetTickCount();
    GetCursorPos(&message.pt);
    const bool handled = shown.runtime().PreTranslateMessage(message);
    shown.Settle(30ms);
    return handled;
  }

  ShownWindow shown{RecordingProject()};
};

// ---- The focus cycle ------------------------------------------------------------------

TEST_F(RecordingWindow, FocusStartsOnTheBannerAndTabVisitsTheCycleInTabOrder) {
  EXPECT_EQ(GetActiveWindow(), shown.window());
  EXPECT_EQ(Focused(), "Picture1");
  std::vector<std::string> visited;
  for (std::size_t press = 0; press < kTabOrderAfterBanner.size(); ++press) {
    EXPECT_TRUE(Navigate(VK_TAB));
    visited.push_back(Focused());
  }
  EXPECT_EQ(visited, kTabOrderAfterBanner);
  EXPECT_TRUE(calls().empty()) << "moving the focus ran " << calls().front();
}

TEST_F(RecordingWindow, ShiftTabVisitsTheCycleBackwards) {
  FocusOn("Picture1");
  std::vector<std::string> visited;
  {
    const ShiftHeld shift;
    for (std::size_t press = 0; press < kTabOrderAfterBanner.size(); ++press) {
      EXPECT_TRUE(Navigate(VK_TAB));
      visited.push_back(Focused());
    }
  }
  // Backwards from the banner: the forward order read from its end, the banner last.
  std::vector<std::string> expected(kTabOrderAfterBanner.rbegin() + 1, kTabOrderAfterBanner.rend());
  expected.push_back("Picture1");
  EXPECT_EQ(visited, expected);
}

TEST_F(RecordingWindow, ArrowKeysStepThroughTheCycleLikeTab) {
  struct Step {
    WORD key;
    bool shift;
    const char* from;
    const char* to;
  };
  const Step steps[] = {
      {VK_RIGHT, false, "Picture1", "Picture2"}, {VK_DOWN, false, "Picture1", "Picture2"},
      {VK_LEFT, false, "Picture1", "Command8"},  {VK_UP, false, "Picture1", "Command8"},
      {VK_RIGHT, false, "Command6", "Command7"}, {VK_UP, false, "Command3", "Command4"},
      {VK_TAB, false, "Command8", "Picture1"},   {VK_TAB, true, "Picture2", "Picture1"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.from) + " key " + std::to_string(step.key) +
                 (step.shift ? " with Shift" : ""));
    FocusOn(step.from);
    std::optional<ShiftHeld> shift;
    if (step.shift) shift.emplace();
    EXPECT_TRUE(Navigate(step.key));
    EXPECT_EQ(Focused(), step.to);
  }
  EXPECT_TRUE(calls().empty());
}

// ---- Enter ----------------------------------------------------------------------------

TEST_F(RecordingWindow, EnterClicksAFocusedPushButtonAndNothingElse) {
  for (const char* control : {"Command1", "Command2", "Command3", "Command4", "Command5",
                              "Command6", "Command7", "Command8", "Picture1", "Picture2"}) {
    SCOPED_TRACE(control);
    const bool isButton = std::string_view(control).starts_with("Command");
    FocusOn(control);
    calls().clear();
    EXPECT_EQ(Navigate(VK_RETURN), isButton);
    EXPECT_EQ(calls(), isButton ? std::vector<std::string>{HandlerOf(control)}
                                : std::vector<std::string>{});
    EXPECT_EQ(Focused(), control) << "Enter moved the focus";
  }
}

// Keys typed on the keyboard pass through the whole message loop: each press acts once.
TEST_F(RecordingWindow, KeysTypedOnTheKeyboardActOncePerPress) {
  FocusOn("Picture1");
  struct Press {
    WORD key;
    bool shift;
    const char* focusAfter;
    std::vector<std::string> ran;
  };
  const Press presses[] = {
      {VK_TAB, false, "Picture2", {}},
      {VK_TAB, false, "Command4", {}},
      {VK_RETURN, false, "Command4", {"Command4_Click"}},
      {VK_TAB, false, "Command3", {}},
      {VK_SPACE, false, "Command3", {"Command3_Click"}},
      {VK_TAB, true, "Command4", {}},
      {VK_TAB, true, "Picture2", {}},
      {VK_TAB, true, "Picture1", {}},
      {VK_RETURN, false, "Picture1", {}},  // not a button: nothing to click
      {VK_ESCAPE, false, "Picture1", {}},  // the window has no cancel button
      {VK_DOWN, false, "Picture2", {}},
      {VK_LEFT, false, "Picture1", {}},
  };
  int number = 0;
  for (const Press& press : presses) {
    SCOPED_TRACE("press " + std::to_string(++number) + ": key " + std::to_string(press.key) +
                 (press.shift ? " with Shift" : ""));
    calls().clear();
    PressKey(press.key, press.shift);
    shown.Settle(150ms);
    EXPECT_EQ(Focused(), press.focusAfter);
    EXPECT_EQ(calls(), press.ran);
  }
}

// ---- The mouse ------------------------------------------------------------------------

struct Click {
  const char* what;
  const char* centreOf;   // a control's centre, or else `at`
  POINT at;               // in the client area
  const char* runs;       // the handler's control; null: none runs
  const char* focusAfter; // null: the focus stays where it was
};

// Where two controls overlap, the one in front takes the click. The same control never
// comes twice in a row, so that no click makes a double click with the one before.
const Click kClicks[] = {
    {"Command1", "Command1", {}, "Command1", "Command1"},
    {"Label2", "Label2", {}, nullptr, nullptr},
    {"Command2", "Command2", {}, "Command2", "Command2"},
    {"Label3", "Label3", {}, nullptr, nullptr},
    {"Command3", "Command3", {}, "Command3", "Command3"},
    {"Picture1", "Picture1", {}, "Picture1", "Picture1"},
    {"Command4", "Command4", {}, "Command4", "Command4"},
    {"Label5", "Label5", {}, nullptr, nullptr},
    {"Command5", "Command5", {}, "Command5", "Command5"},
    {"Picture2", "Picture2", {}, nullptr, "Picture2"},
    {"Command6", "Command6", {}, "Command6", "Command6"},
    {"the strip", nullptr, {300, 233}, nullptr, nullptr},
    {"Command7", "Command7", {}, "Command7", "Command7"},
    {"the strip over Label5", nullptr, {100, 232}, nullptr, nullptr},
    {"Command8", "Command8", {}, "Command8", "Command8"},
    {"the window between the controls", nullptr, {270, 160}, nullptr, nullptr},
    {"the strip's first pixel", nullptr, {0, 232}, nullptr, nullptr},
};

TEST_F(RecordingWindow, AClickRunsExactlyTheHandlerOfTheControlUnderThePointer) {
  for (const Click& click : kClicks) {
    SCOPED_TRACE(click.what);
    const char* start =
        click.focusAfter && std::string_view(click.focusAfter) == "Command3" ? "Command5"
                                                                             : "Command3";
    FocusOn(start);
    calls().clear();
    const POINT at = click.centreOf ? Centre(shown.place(click.centreOf)) : click.at;
    ClickAt(shown.window(), at);
    shown.Settle(150ms);
    EXPECT_EQ(calls(), click.runs ? std::vector<std::string>{HandlerOf(click.runs)}
                                  : std::vector<std::string>{});
    EXPECT_EQ(Focused(), click.focusAfter ? click.focusAfter : start);
  }
}

TEST_F(RecordingWindow, TwoQuickClicksRunTheHandlerTwice) {
  for (const char* control : kBoundControls) {
    SCOPED_TRACE(control);
    calls().clear();
    const POINT centre = Centre(shown.place(control));
    ClickAt(shown.window(), centre);
    shown.Settle(20ms);
    ClickAt(shown.window(), centre);
    shown.Settle(150ms);
    EXPECT_EQ(calls(), std::vector<std::string>(2, HandlerOf(control)));
  }
}

// A click is a press and a release on the same control: pressed on one place and released
// on another, nothing runs.
TEST_F(RecordingWindow, APressAndAReleaseInDifferentPlacesRunNothing) {
  const POINT background{270, 160};
  for (const char* control : {"Picture1", "Command1"}) {
    SCOPED_TRACE(control);
    const POINT centre = Centre(shown.place(control));
    calls().clear();
    PressMouseAt(shown.window(), centre);
    shown.Settle(50ms);
    ReleaseMouseAt(shown.window(), background);
    shown.Settle(100ms);
    EXPECT_TRUE(calls().empty()) << "pressed on it, released outside: ran " << calls().front();
    EXPECT_EQ(GetCapture(), nullptr);

    PressMouseAt(shown.window(), background);
    shown.Settle(50ms);
    ReleaseMouseAt(shown.window(), centre);
    shown.Settle(100ms);
    EXPECT_TRUE(calls().empty()) << "pressed outside, released on it: ran " << calls().front();

    // Back on the control before the release, it is a click after all.
    PressMouseAt(shown.window(), centre);
    shown.Settle(50ms);
    MoveMouseTo(shown.window(), background);
    shown.Settle(50ms);
    ReleaseMouseAt(shown.window(), {centre.x + 1, centre.y});
    shown.Settle(100ms);
    EXPECT_EQ(calls(), std::vector<std::string>{HandlerOf(control)});
  }
}

// Every label and image view: the window draws them, they have no window of their own,
// and a press and release on one, even one that lies behind others, neither runs a
// handler (the program binds none) nor moves the focus.
TEST_F(RecordingWindow, LabelsAndImageViewsNeitherTakeTheFocusNorRunAHandler) {
  for (const char* control :
       {"Label2", "Label3", "Label5", "Image1", "Image2", "Image3", "Image4", "Image5"}) {
    SCOPED_TRACE(control);
    EXPECT_EQ(shown.runtime().ControlWindow(control), nullptr) << "it has a window of its own";
    FocusOn("Command6");
    calls().clear();
    const Box place = shown.place(control);
    const POINT at{std::max(place.left, 0) + 2, place.top + 2};  // Image5 starts left of 0
    SendMessageW(shown.window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(shown.window(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    shown.Settle(30ms);
    EXPECT_TRUE(calls().empty()) << "ran " << calls().front();
    EXPECT_EQ(Focused(), "Command6");
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

// ---- Controls without a window of their own --------------------------------------------

// The program's window with a handler on every label and image view instead, each writing
// its name down: which of them a click reaches where they overlap.
class WindowlessClickForm final : public formrt::Form {
 public:
  std::span<const formrt::NamedHandler> Handlers() const override {
    static const formrt::NamedHandler handlers[] = {
        FORMRT_HANDLER(WindowlessClickForm, Label2_Click),
        FORMRT_HANDLER(WindowlessClickForm, Label3_Click),
        FORMRT_HANDLER(WindowlessClickForm, Label5_Click),
        FORMRT_HANDLER(WindowlessClickForm, Image1_Click),
        FORMRT_HANDLER(WindowlessClickForm, Image5_Click),
    };
    return handlers;
  }

 private:
  void Label2_Click() { RecordingForm::Calls().emplace_back(__func__); }
  void Label3_Click() { RecordingForm::Calls().emplace_back(__func__); }
  void Label5_Click() { RecordingForm::Calls().emplace_back(__func__); }
  void Image1_Click() { RecordingForm::Calls().emplace_back(__func__); }
  void Image5_Click() { RecordingForm::Calls().emplace_back(__func__); }
};

const formrt::Project& WindowlessClickProject() {
  static const formrt::Project project{
      RecordingProject().startupWindow,
      []() -> std::unique_ptr<formrt::Form> { return std::make_unique<WindowlessClickForm>(); },
  };
  return project;
}

class WindowlessClicks : public testing::Test {
 protected:
  void SetUp() override { RecordingForm::Calls().clear(); }
  std::vector<std::string>& calls() { return RecordingForm::Calls(); }
  ShownWindow shown{WindowlessClickProject()};
};

// Controls with a window lie in front of those without; among these, those made earlier
// lie in front (Image5, the other image views, Label5, Label3, Label2).
TEST_F(WindowlessClicks, AClickReachesTheOneInFront) {
  const Click clicks[] = {
      {"Label2's middle", "Label2", {}, "Label2", nullptr},
      {"Picture1's edge over Label2's top row", nullptr, {300, 72}, nullptr, nullptr},
      {"Label3's middle", "Label3", {}, "Label3", nullptr},
      {"Label5 over Label3", nullptr, {30, 216}, "Label5", nullptr},
      {"Label5's middle", nullptr, {60, 224}, "Label5", nullptr},
      {"the strip over Label5", nullptr, {100, 232}, "Image5", nullptr},
      {"the strip, where Image1 lies under Image5", nullptr, {300, 233}, "Image5", nullptr},
      {"the window between the controls", nullptr, {270, 160}, nullptr, nullptr},
  };
  for (const Click& click : clicks) {
    SCOPED_TRACE(click.what);
    calls().clear();
    ClickAt(shown.window(), click.centreOf ? Centre(shown.place(click.centreOf)) : click.at);
    shown.Settle(150ms);
    EXPECT_EQ(calls(), click.runs ? std::vector<std::string>{HandlerOf(click.runs)}
                                  : std::vector<std::string>{});
  }
}

// A press on one and a release on another runs neither; back on the first before the
// release, it is a click after all.
TEST_F(WindowlessClicks, APressAndAReleaseMustBeOnTheSameControl) {
  const POINT onLabel3{100, 205};
  const POINT onLabel5{100, 224};
  PressMouseAt(shown.window(), onLabel3);
  shown.Settle(50ms);
  ReleaseMouseAt(shown.window(), onLabel5);
  shown.Settle(100ms);
  EXPECT_TRUE(calls().empty()) << "ran " << calls().front();
  EXPECT_EQ(GetCapture(), nullptr);

  PressMouseAt(shown.window(), onLabel3);
  shown.Settle(50ms);
  MoveMouseTo(shown.window(), onLabel5);
  shown.Settle(50ms);
  ReleaseMouseAt(shown.window(), {onLabel3.x + 1, onLabel3.y});
  shown.Settle(100ms);
  EXPECT_EQ(calls(), std::vector<std::string>{"Label3_Click"});
}

// ---- Activation -----------------------------------------------------------------------

TEST_F(RecordingWindow, TheFocusComesBackWhenTheWindowIsActivatedAgain) {
  FocusOn("Command5");
  const HWND other = CreateWindowExW(0, L"STATIC", L"another window", WS_OVERLAPPEDWINDOW,
                                     10, 10, 200, 100, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  ShowWindow(other, SW_SHOWNORMAL);
  SetForegroundWindow(other);
  shown.Settle(100ms);
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_NE(Focused(), "Command5");

  SetForegroundWindow(shown.window());
  shown.Settle(100ms);
  EXPECT_EQ(GetActiveWindow(), shown.window());
  EXPECT_EQ(Focused(), "Command5");
  DestroyWindow(other);
}

}  // namespace
}  // namespace window_test
