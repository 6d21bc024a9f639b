// The program's window as the Win32 runtime builds it from the layout table: the frame,
// its size and place on a 1024x768 screen at 96 dots per inch, every control's class,
// place, text, font, tool tip and colours, and the pictures as they show on the screen.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <optional>
#include <vector>

#include "embedded_pictures.h"
#include "main_window.h"
#include "site_host.h"
#include "window_harness.h"

namespace window_test {
namespace {

using namespace std::chrono_literals;
using formrt::ControlKind;
using formrt::win32::FormWindow;

constexpr COLORREF kLightBlue = 0xFFC0C0;  // the window's and the labels' back colour
constexpr COLORREF kNavy = 0x800000;

// The sizes below are pixels at 96 dots per inch on a 1024x768 screen.
void ExpectTheTestDisplay(const FormWindow& runtime) {
  ASSERT_EQ(runtime.dotsPerInch(), 96) << "the tests assume 96 dots per inch";
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024) << "the tests assume a 1024x768 screen";
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 768) << "the tests assume a 1024x768 screen";
}

SIZE SizeOf(const RECT& r) { return {r.right - r.left, r.bottom - r.top}; }

// The frame of a fixed dialog border with a title bar: a client area of 409x235 grows by
// the fixed frame on every side and by the caption on top.
SIZE ExpectedOuterSize() {
  return {409 + 2 * GetSystemMetrics(SM_CXFIXEDFRAME),
          235 + 2 * GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION)};
}

// The real program's window, built, loaded and shown once for the tests that only look at
// it: none of them clicks anything or moves the focus.
class RealWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() { window_ = new ShownWindow(pelvanto::PelvantoProject()); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(window_, nullptr) << "the window could not be built";
    ASSERT_NO_FATAL_FAILURE(ExpectTheTestDisplay(shown().runtime()));
  }
  static ShownWindow& shown() { return *window_; }

 private:
  static inline ShownWindow* window_ = nullptr;
};

TEST_F(RealWindow, HasItsTitleAndAFixedFrameWithOnlyTheCloseBox) {
  const HWND window = shown().window();
  EXPECT_EQ(TextOf(window), L"Pelvanto");
  EXPECT_EQ(ClassNameOf(window), L"FormrtForm");
  const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_FALSE(style & WS_THICKFRAME) << "the window must not be resizable";
  EXPECT_FALSE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & (WS_CHILD | WS_POPUP));
  EXPECT_EQ(GetParent(window), nullptr);
}

TEST_F(RealWindow, ClientAreaIs409By235InsideAFixedFrame) {
  const HWND window = shown().window();
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 409);
  EXPECT_EQ(client.bottom, 235);

  RECT outer{};
  ASSERT_TRUE(GetWindowRect(window, &outer));
  const SIZE size = SizeOf(outer);
  const SIZE expected = ExpectedOuterSize();
  EXPECT_EQ(size.cx, expected.cx);
  EXPECT_EQ(size.cy, expected.cy);
  // The client area sits inside the frame and under the caption.
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  EXPECT_EQ(origin.x - outer.left, GetSystemMetrics(SM_CXFIXEDFRAME));
  EXPECT_EQ(origin.y - outer.top,
            GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION));
}

// Load centres the window before it is first shown; Show leaves it where Load put it.
TEST(RealWindowStart, LoadCentresTheWindowWithoutResizingItAndShowKeepsThePlace) {
  DrainQueue();
  FormWindow runtime(pelvanto::PelvantoProject());
  ASSERT_NO_FATAL_FAILURE(ExpectTheTestDisplay(runtime));
  runtime.Build();
  RECT built{};
  ASSERT_TRUE(GetWindowRect(runtime.window(), &built));
  EXPECT_FALSE(IsWindowVisible(runtime.window()));

  runtime.Load();
  RECT loaded{};
  ASSERT_TRUE(GetWindowRect(runtime.window(), &loaded));
  const SIZE size = SizeOf(loaded);
  EXPECT_EQ(size.cx, SizeOf(built).cx);
  EXPECT_EQ(size.cy, SizeOf(built).cy);
  EXPECT_EQ(size.cx, ExpectedOuterSize().cx);
  EXPECT_EQ(size.cy, ExpectedOuterSize().cy);
  EXPECT_NEAR(loaded.left, (1024 - size.cx) / 2.0, 1.0);
  EXPECT_NEAR(loaded.top, (768 - size.cy) / 2.0, 1.0);
  EXPECT_FALSE(IsWindowVisible(runtime.window())) << "Load must not show the window";

  runtime.Show();
  RunLoopFor(runtime, std::chrono::milliseconds(200));
  RECT shownAt{};
  ASSERT_TRUE(GetWindowRect(runtime.window(), &shownAt));
  EXPECT_TRUE(IsWindowVisible(runtime.window()));
  EXPECT_TRUE(EqualRect(&shownAt, &loaded))
      << "shown at (" << shownAt.left << ", " << shownAt.top << "), loaded at (" << loaded.left
      << ", " << loaded.top << ")";
}

TEST(RecordingWindowStart, LoadRunsOnceWhileTheWindowIsStillHidden) {
  ShownWindow shown(RecordingProject());
  EXPECT_EQ(RecordingForm::Calls(), std::vector<std::string>{"Form_Load"});
  ASSERT_TRUE(RecordingForm::VisibleDuringLoad().has_value());
  EXPECT_FALSE(*RecordingForm::VisibleDuringLoad()) << "the window was visible during Load";
  EXPECT_TRUE(IsWindowVisible(shown.window()));
}

// ---- The controls ---------------------------------------------------------------------

struct ExpectedFont {
  const wchar_t* face;
  LONG height;  // pixels, negative: the character height
  BYTE charset;
};

constexpr ExpectedFont kSong12{L"宋体", -16, 134};    // the window's font
constexpr ExpectedFont kSong10_5{L"宋体", -14, 134};
constexpr ExpectedFont kSong9{L"宋体", -12, 134};
constexpr ExpectedFont kGulimChe15{L"@GulimChe", -20, 0};

struct ExpectedControl {
  const char* name;
  ControlKind kind;
  const wchar_t* className;  // null: no window of its own, the window draws it
  Box place;
  const wchar_t* caption;
  std::optional<ExpectedFont> font;  // none: the control shows no text
  const wchar_t* toolTip;            // null: none
};

constexpr auto kButton = ControlKind::PushButton;
constexpr auto kPictureBox = ControlKind::PictureBox;
constexpr auto kImage = ControlKind::ImageView;
constexpr auto kLabel = ControlKind::Label;

// In creation order.
const ExpectedControl kControls[] = {
    {"Command8", kButton, L"Button", {120, 112, 89, 33}, L"长度换算器", kSong10_5, L"长度换算器"},
    {"Command2", kButton, L"Button", {120, 64, 89, 33}, L"功能和热量单位换算器", kSong9,
     L"功能和热量换算器"},
    {"Command1", kButton, L"Button", {16, 112, 89, 33}, L"重量换算器", kSong10_5, L"重量换算器"},
    {"Command7", kButton, L"Button", {120, 16, 89, 33}, L"温度换算器 ", kSong10_5, L"温度换算器"},
    {"Command6", kButton, L"Button", {16, 160, 89, 33}, L"体积容量换算器", kSong9,
     L"体积容量换算器"},
    {"Command5", kButton, L"Button", {16, 64, 89, 33}, L"面积换算器", kSong10_5, L"面积换算器"},
    {"Command3", kButton, L"Button", {16, 16, 89, 33}, L"功率换算器", kSong10_5, L"功率换算器"},
    {"Command4", kButton, L"Button", {120, 160, 89, 33}, L"退出", kSong12, nullptr},
    {"Picture2", kPictureBox, L"FormrtPicture", {320, 96, 81, 129}, L"", std::nullopt, nullptr},
    {"Picture1", kPictureBox, L"FormrtPicture", {224, 8, 177, 65}, L"", std::nullopt,
     L"Orvelle网 正版软件共享软件下载基地"},
    {"Image5", kImage, nullptr, {-8, 232, 1024, 768}, L"", std::nullopt, nullptr},
    {"Image4", kImage, nullptr, {0, 232, 1024, 768}, L"", std::nullopt, nullptr},
    {"Image3", kImage, nullptr, {0, 232, 1024, 768}, L"", std::nullopt, nullptr},
    {"Image2", kImage, nullptr, {0, 232, 1024, 768}, L"", std::nullopt, nullptr},
    {"Image1", kImage, nullptr, {0, 232, 1024, 768}, L"", std::nullopt, nullptr},
    {"Label5", kLabel, nullptr, {24, 216, 169, 17}, L"本软件需要数据库支持！！", kSong10_5,
     nullptr},
    {"Label3", kLabel, nullptr, {24, 200, 177, 17}, L"使用前请检查网络是否畅通", kSong10_5,
     nullptr},
    {"Label2", kLabel, nullptr, {224, 72, 177, 25}, PELVANTO_SITE_HOST, kGulimChe15, nullptr},
};

bool SameClass(const std::wstring& actual, const wchar_t* expected) {
  return CompareStringOrdinal(actual.c_str(), -1, expected, -1, TRUE) == CSTR_EQUAL;
}

void ExpectFont(HFONT font, const ExpectedFont& expected) {
  ASSERT_NE(font, nullptr);
  LOGFONTW logical{};
  ASSERT_EQ(GetObjectW(font, sizeof(logical), &logical), static_cast<int>(sizeof(logical)));
  EXPECT_STREQ(logical.lfFaceName, expected.face);
  EXPECT_EQ(logical.lfHeight, expected.height);
  EXPECT_EQ(logical.lfCharSet, expected.charset);
  EXPECT_EQ(logical.lfWeight, FW_NORMAL);
  EXPECT_FALSE(logical.lfItalic || logical.lfUnderline || logical.lfStrikeOut);
}

// Buttons and picture boxes have windows of their own; the labels and image views the
// window draws itself (their captions and pictures: further below).
TEST_F(RealWindow, EachControlHasItsClassPlaceCaptionFontAndKeyboardStyle) {
  int withWindow = 0;
  for (const ExpectedControl& expected : kControls) withWindow += expected.className != nullptr;
  int children = 0;
  for (HWND child = GetWindow(shown().window(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    ++children;
  }
  EXPECT_EQ(children, withWindow) << "a window for each button and picture box, no other";

  for (const ExpectedControl& expected : kControls) {
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(shown().place(expected.name), expected.place);
    const HWND control = shown().runtime().ControlWindow(expected.name);
    if (expected.className == nullptr) {
      EXPECT_EQ(control, nullptr) << "it has a window of its own";
      if (expected.font) ExpectFont(shown().runtime().ControlFont(expected.name), *expected.font);
      continue;
    }
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), shown().window());
    EXPECT_TRUE(IsWindowVisible(control));
    const std::wstring className = ClassNameOf(control);
    EXPECT_TRUE(SameClass(className, expected.className));
    const Box place = PlaceInParent(control);
    EXPECT_EQ(place, expected.place);
    EXPECT_EQ(TextOf(control), expected.caption);

    const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(control, GWL_EXSTYLE));
    EXPECT_TRUE(style & WS_TABSTOP) << "buttons and picture boxes take the focus";
    EXPECT_EQ((exStyle & WS_EX_CLIENTEDGE) != 0, expected.kind == kPictureBox)
        << "picture boxes, and only they, have a sunken edge";
    if (expected.kind == kButton) {
      EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
      EXPECT_TRUE(style & BS_MULTILINE) << "long captions wrap";
    }
    if (expected.font) {
      ExpectFont(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)),
                 *expected.font);
    }
  }
}

// Earlier controls lie in front of later ones among those with a window, so where two
// overlap the earlier one shows and takes the mouse; all of them lie in front of the
// labels and image views, which the window draws (their own order: the click tests).
TEST_F(RealWindow, ControlsMadeEarlierLieInFront) {
  std::vector<std::string> frontToBack;
  for (HWND child = GetWindow(shown().window(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    frontToBack.push_back(shown().NameOf(child));
  }
  std::vector<std::string> withWindow;
  for (const ExpectedControl& expected : kControls) {
    if (expected.className != nullptr) withWindow.emplace_back(expected.name);
  }
  EXPECT_EQ(frontToBack, withWindow);

  struct Overlap {
    POINT at;
    const char* onTop;
  };
  const Overlap overlaps[] = {
      {{300, 72}, "Picture1"},  // its sunken edge over Label2's top row
      {{350, 96}, "Picture2"},  // its sunken edge over Label2's bottom row
      {{100, 232}, "window"},   // the strip over Label5: both drawn by the window
  };
  for (const Overlap& overlap : overlaps) {
    const HWND hit = ChildWindowFromPointEx(shown().window(), overlap.at, CWP_SKIPINVISIBLE);
    EXPECT_EQ(shown().NameOf(hit), overlap.onTop)
        << "at (" << overlap.at.x << ", " << overlap.at.y << ")";
  }
}

// ---- Tool tips ------------------------------------------------------------------------

struct ToolTipSearch {
  HWND owner;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectToolTipWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<ToolTipSearch*>(context);
  if (GetWindow(window, GW_OWNER) == search.owner &&
      SameClass(ClassNameOf(window), TOOLTIPS_CLASSW)) {
    search.found.push_back(window);
  }
  return TRUE;
}

std::vector<HWND> ToolTipWindowsOf(HWND owner) {
  ToolTipSearch search{owner, {}};
  EnumThreadWindows(GetCurrentThreadId(), &CollectToolTipWindow,
                    reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST_F(RealWindow, ToolTipsOnlyOnTheConvertersAndTheBanner) {
  const std::vector<HWND> tips = ToolTipWindowsOf(shown().window());
  ASSERT_EQ(tips.size(), 1u) << "one tool tip window for the whole window";
  const HWND tip = tips.front();

  int withTip = 0;
  for (const ExpectedControl& expected : kControls) {
    SCOPED_TRACE(expected.name);
    if (expected.className == nullptr) {  // none of the labels and image views has a tip
      ASSERT_EQ(expected.toolTip, nullptr);
      continue;
    }
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = shown().window();
    tool.uId = reinterpret_cast<UINT_PTR>(shown().control(expected.name));
    const bool found = SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool));
    ASSERT_EQ(found, expected.toolTip != nullptr);
    if (!found) continue;
    ++withTip;
    wchar_t text[256]{};
    tool.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, expected.toolTip);
  }
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), withTip);
}

// A label has no window of its own: its tip belongs to its place in the window.
TEST(WindowlessToolTip, ALabelsTipCoversItsPlace) {
  static const formrt::ControlDescription controls[] = {
      {.name = "Label1", .kind = ControlKind::Label, .left = 300, .top = 450, .width = 1500,
       .height = 300, .caption = L"label", .toolTip = L"the label's tip"},
  };
  static const formrt::WindowDescription window{
      .name = "Form1", .title = L"tip", .backColour = 0xFFC0C0, .clientWidth = 3000,
      .clientHeight = 1500, .font = {.face = L"Tahoma", .points = 9}, .controls = controls};
  static const formrt::Project project{
      window, []() -> std::unique_ptr<formrt::Form> { return std::make_unique<RecordingForm>(); }};
  ShownWindow shown(project);
  const std::vector<HWND> tips = ToolTipWindowsOf(shown.window());
  ASSERT_EQ(tips.size(), 1u);
  ASSERT_EQ(SendMessageW(tips.front(), TTM_GETTOOLCOUNT, 0, 0), 1);
  wchar_t text[64]{};
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.lpszText = text;
  ASSERT_TRUE(SendMessageW(tips.front(), TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
  EXPECT_EQ(tool.hwnd, shown.window());
  EXPECT_FALSE(tool.uFlags & TTF_IDISHWND);
  EXPECT_EQ(Box({tool.rect.left, tool.rect.top, tool.rect.right - tool.rect.left,
                 tool.rect.bottom - tool.rect.top}),
            (Box{20, 30, 100, 20}));
  EXPECT_STREQ(text, L"the label's tip");
}

// Resting the pointer on a control shows its tip; on the exit button, none.
TEST_F(RealWindow, RestingThePointerShowsTheTipOfTheControlUnderIt) {
  const std::vector<HWND> tips = ToolTipWindowsOf(shown().window());
  ASSERT_EQ(tips.size(), 1u);
  const HWND tip = tips.front();

  // Runs the message loop until the tip is shown or hidden, for at most `limit`.
  auto waitForTip = [&](bool visible, std::chrono::milliseconds limit) {
    for (auto waited = 0ms; waited < limit && (IsWindowVisible(tip) != FALSE) != visible;
         waited += 100ms) {
      shown().Settle(100ms);
    }
    return (IsWindowVisible(tip) != FALSE) == visible;
  };
  auto currentTool = [&]() -> std::string {
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    if (!SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
      return "none";
    }
    return shown().NameOf(reinterpret_cast<HWND>(tool.uId));
  };
  const POINT nowhere{270, 160};  // the window's background, between the controls

  for (const char* control : {"Picture1", "Command7"}) {
    SCOPED_TRACE(control);
    MoveMouseTo(shown().window(), nowhere);
    ASSERT_TRUE(waitForTip(false, 3s)) << "the tip stays up away from every control";
    MoveMouseTo(shown().window(), Centre(PlaceInParent(shown().control(control))));
    EXPECT_TRUE(waitForTip(true, 3s));
    EXPECT_EQ(currentTool(), control);
  }

  MoveMouseTo(shown().window(), nowhere);
  ASSERT_TRUE(waitForTip(false, 3s));
  MoveMouseTo(shown().window(), Centre(PlaceInParent(shown().control("Command4"))));
  // Well past the delay after which a tip shows.
  EXPECT_FALSE(waitForTip(true, 1500ms)) << "showing the tip of " << currentTool();
  MoveMouseTo(shown().window(), nowhere);
  waitForTip(false, 3s);
}

// ---- The window's icon -----------------------------------------------------------------

// An icon's colour image as 32-bit pixels, top row first; empty when it cannot be read.
std::vector<std::uint32_t> IconPixels(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  std::vector<std::uint32_t> pixels;
  BITMAP bitmap{};
  if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap)) {
    BITMAPINFO format = TopDown32(bitmap.bmWidth, bitmap.bmHeight);
    pixels.resize(static_cast<std::size_t>(bitmap.bmWidth) * bitmap.bmHeight);
    const HDC screen = GetDC(nullptr);
    if (GetDIBits(screen, info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &format,
                  DIB_RGB_COLORS) != bitmap.bmHeight) {
      pixels.clear();
    }
    ReleaseDC(nullptr, screen);
  }
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return pixels;
}

// The image of window.ico at the small icon size, read by the platform itself: the file's
// first directory entry gives the image's size (byte 14) and place (byte 18).
HICON WindowIconFromItsFile() {
  const auto bytes = pelvanto::pictures::WindowIcon().bytes;
  const auto u32 = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
  };
  if (bytes.size() < 22) return nullptr;
  const std::uint32_t size = u32(14);
  const std::uint32_t offset = u32(18);
  if (offset > bytes.size() || size > bytes.size() - offset) return nullptr;
  const int pixels = GetSystemMetrics(SM_CXSMICON);
  return CreateIconFromResourceEx(
      reinterpret_cast<BYTE*>(const_cast<std::byte*>(bytes.data() + offset)), size, TRUE,
      0x00030000, pixels, pixels, LR_DEFAULTCOLOR);
}

TEST_F(RealWindow, TheTitleBarShowsTheWindowIcon) {
  const HWND window = shown().window();
  // What the title bar draws: the window's own small icon, or else its class's.
  auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL2, 0));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
  ASSERT_NE(icon, nullptr) << "the window has no icon";
  const HICON expected = WindowIconFromItsFile();
  ASSERT_NE(expected, nullptr) << "window.ico is damaged";
  const std::vector<std::uint32_t> shownPixels = IconPixels(icon);
  const std::vector<std::uint32_t> filePixels = IconPixels(expected);
  DestroyIcon(expected);
  ASSERT_EQ(filePixels.size(),
            static_cast<std::size_t>(GetSystemMetrics(SM_CXSMICON) * GetSystemMetrics(SM_CYSMICON)));
  EXPECT_TRUE(shownPixels == filePixels) << "the window's icon is not window.ico's image";
}

// ---- Colours and pictures -------------------------------------------------------------

// A label as the platform's static text draws it: the caption left-aligned and wrapped
// within the label, in the given font and colour on the back colour. Pixels as
// ClientPixels gives them, row by row.
std::vector<COLORREF> DrawnLabel(const Box& place, HFONT font, const wchar_t* caption,
                                 COLORREF back, COLORREF text) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const BITMAPINFO info = TopDown32(place.width, place.height);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
  const HBRUSH brush = CreateSolidBrush(back);
  RECT area{0, 0, place.width, place.height};
  FillRect(dc, &area, brush);
  DeleteObject(brush);
  const HGDIOBJ previousFont = SelectObject(dc, font);
  SetTextColor(dc, text);
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, caption, -1, &area, DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS);
  GdiFlush();
  std::vector<COLORREF> pixels(static_cast<std::size_t>(place.width) * place.height);
  const auto* rows = static_cast<const std::uint32_t*>(bits);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = FromDibPixel(rows[i]);
  SelectObject(dc, previousFont);
  SelectObject(dc, previousBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

const ExpectedControl& Expected(std::string_view name) {
  for (const ExpectedControl& expected : kControls) {
    if (expected.name == name) return expected;
  }
  throw std::invalid_argument(std::string(name));
}

// The rows of each label that no control in front of it covers show exactly what the
// platform's static text draws there.
TEST_F(RealWindow, LabelsPaintTheirCaptionsOnTheirOwnColours) {
  struct ExpectedLabel {
    const char* label;
    COLORREF text;
    int firstRow;  // the uncovered rows, in the client area: [firstRow, endRow)
    int endRow;
  };
  const ExpectedLabel labels[] = {
      {"Label2", kNavy, 73, 96},  // Picture1's edge covers row 72, Picture2's row 96
      {"Label3", GetSysColor(COLOR_BTNTEXT), 200, 216},  // Label5 from row 216
      {"Label5", GetSysColor(COLOR_BTNTEXT), 216, 232},  // the strip from row 232
  };
  shown().Settle(std::chrono::milliseconds(300));
  const ClientPixels pixels(shown().window());
  for (const ExpectedLabel& label : labels) {
    SCOPED_TRACE(label.label);
    const Box place = shown().place(label.label);
    const std::vector<COLORREF> drawn =
        DrawnLabel(place, shown().runtime().ControlFont(label.label),
                   Expected(label.label).caption, kLightBlue, label.text);
    int differing = 0;
    int textPixels = 0;
    for (int y = label.firstRow; y < label.endRow; ++y) {
      for (int x = place.left; x < place.left + place.width; ++x) {
        const COLORREF expected =
            drawn[static_cast<std::size_t>(y - place.top) * place.width + (x - place.left)];
        differing += pixels.at(x, y) != expected;
        textPixels += pixels.at(x, y) == label.text;
      }
    }
    EXPECT_EQ(differing, 0) << "pixels unlike the caption drawn on the label's colours";
    EXPECT_GT(textPixels, 20) << "hardly any of the caption shows";
  }
  // Label5's last row lies under the strip, which the window draws in front of it.
  const Box label5 = shown().place("Label5");
  ASSERT_EQ(label5.top + label5.height, 233);
  int labelColoured = 0;
  for (int x = label5.left; x < label5.left + label5.width; ++x) {
    labelColoured += pixels.at(x, 232) == kLightBlue;
  }
  EXPECT_LT(labelColoured, label5.width / 10) << "Label5 shows over the strip";
}

int CountDifferentFrom(const ClientPixels& pixels, const RECT& area,
                       std::initializer_list<COLORREF> plain) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const COLORREF c = pixels.at(x, y);
      if (std::find(plain.begin(), plain.end(), c) == plain.end()) ++count;
    }
  }
  return count;
}

// The inside of a picture box, within the window's client area.
RECT InsideOf(HWND box) {
  RECT inside{};
  GetClientRect(box, &inside);
  MapWindowPoints(box, GetParent(box), reinterpret_cast<POINT*>(&inside), 2);
  return inside;
}

// What shows does not depend on the pictures' exact content: only on where they are.
TEST_F(RealWindow, PicturesShowInThePictureBoxesAndAlongTheBottomEdge) {
  shown().Settle(std::chrono::milliseconds(300));
  const ClientPixels pixels(shown().window());
  ASSERT_EQ(pixels.width(), 409);
  ASSERT_EQ(pixels.height(), 235);
  const COLORREF boxFace = GetSysColor(COLOR_BTNFACE);

  // Somewhere on the screen the window shows plain background: the picture read-back works.
  EXPECT_EQ(pixels.at(270, 160), kLightBlue);

  for (const char* box : {"Picture1", "Picture2"}) {
    SCOPED_TRACE(box);
    const RECT inside = InsideOf(shown().control(box));
    const int area = (inside.right - inside.left) * (inside.bottom - inside.top);
    ASSERT_GT(area, 0);
    // A good share of it is picture, not the box's plain face or the window's back colour.
    EXPECT_GT(CountDifferentFrom(pixels, inside, {boxFace, kLightBlue}), area / 10);
    // The picture starts at the inside's top left corner.
    const RECT corner{inside.left, inside.top, inside.left + 20, inside.top + 20};
    EXPECT_GT(CountDifferentFrom(pixels, corner, {boxFace}), 0);
  }

  // The image views show the top three rows of their pictures along the bottom edge.
  for (int y = 232; y <= 234; ++y) {
    EXPECT_GT(CountDifferentFrom(pixels, {0, y, 409, y + 1}, {kLightBlue}), 409 / 2)
        << "row " << y << " is not picture";
  }
  // The row above is not theirs: window background beside Label5.
  EXPECT_EQ(CountDifferentFrom(pixels, {0, 231, 24, 232}, {kLightBlue}), 0);
  EXPECT_EQ(CountDifferentFrom(pixels, {193, 231, 409, 232}, {kLightBlue}), 0);
}

}  // namespace
}  // namespace window_test
