// The window description against the window as it must look: places in pixels at
// 96 dots per inch, texts, fonts, colours, the focus cycle and the overlaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formrt/convert.h"
#include "formrt/focus.h"
#include "main_window.h"
#include "site_host.h"

namespace {

using formrt::ControlDescription;
using formrt::ControlKind;

const formrt::WindowDescription& Window() { return pelvanto::Form1Description(); }

// Place and size in whole pixels; the defaulted equality compares all four members, so a failing
// check prints both rects rather than the first differing field.
struct PixelRect {
  int left, top, width, height;
  bool operator==(const PixelRect&) const = default;
};

// Converts each of the four twip values on its own at 96 dots per inch, where one pixel is 15
// twips (1440 twips an inch), so a width is not derived from converted edges; for example a top of
// 1680 twips becomes 112 pixels.
PixelRect InPixels(const ControlDescription& c) {
  auto px = [](formrt::Twips t) { return formrt::TwipsToPixels(t, 96); };
  return {px(c.left), px(c.top), px(c.width), px(c.height)};
}

// One row of the expected layout; tabIndex is empty for controls that take no tab index, which
// here are only the images, matching the optional in the description.
struct ExpectedControl {
  const char* name;
  ControlKind kind;
  PixelRect pixels;
  std::optional<int> tabIndex;
};

// Short names for the four kinds so each row of the table fits on one line.
constexpr auto kButton = ControlKind::PushButton;
constexpr auto kPictureBox = ControlKind::PictureBox;
constexpr auto kImage = ControlKind::ImageView;
constexpr auto kLabel = ControlKind::Label;

// In creation order.
const ExpectedControl kExpectedControls[] = {
    {"Command8", kButton, {120, 112, 89, 33}, 10},
    {"Command2", kButton, {120, 64, 89, 33}, 9},
    {"Command1", kButton, {16, 112, 89, 33}, 8},
    {"Command7", kButton, {120, 16, 89, 33}, 7},
    {"Command6", kButton, {16, 160, 89, 33}, 6},
    {"Command5", kButton, {16, 64, 89, 33}, 5},
    {"Command3", kButton, {16, 16, 89, 33}, 4},
    {"Command4", kButton, {120, 160, 89, 33}, 2},
    {"Picture2", kPictureBox, {320, 96, 81, 129}, 1},
    {"Picture1", kPictureBox, {224, 8, 177, 65}, 0},
    {"Image5", kImage, {-8, 232, 1024, 768}, std::nullopt},
    {"Image4", kImage, {0, 232, 1024, 768}, std::nullopt},
    {"Image3", kImage, {0, 232, 1024, 768}, std::nullopt},
    {"Image2", kImage, {0, 232, 1024, 768}, std::nullopt},
    {"Image1", kImage, {0, 232, 1024, 768}, std::nullopt},
    {"Label5", kLabel, {24, 216, 169, 17}, 12},
    {"Label3", kLabel, {24, 200, 177, 17}, 11},
    {"Label2", kLabel, {224, 72, 177, 25}, 3},
};

// Finds a control by a linear search over the description, the first match winning; an unknown
// name throws std::out_of_range carrying the name, so a typo in a test fails that test instead of
// yielding some other control.
const ControlDescription& Control(std::string_view name) {
  for (const auto& control : Window().controls) {
    if (control.name == name) return control;
  }
  throw std::out_of_range(std::string(name));
}

// Client width and height are checked after conversion, so any twip values that round to 409 and
// 235 pixels pass; the icon is checked only by its byte count, not its content.
TEST(WindowDescription, WindowSettings) {
  const auto& window = Window();
  EXPECT_EQ(window.name, "Form1");
  EXPECT_EQ(window.title, L"Pelvanto");
  EXPECT_EQ(window.backColour, 0x00FFC0C0u);
  EXPECT_EQ(formrt::TwipsToPixels(window.clientWidth, 96), 409);
  EXPECT_EQ(formrt::TwipsToPixels(window.clientHeight, 96), 235);
  EXPECT_EQ(window.font.face, L"宋体");
  EXPECT_EQ(window.font.points, 12);
  EXPECT_EQ(window.font.charset, 134);
  EXPECT_EQ(window.linkTopic, L"Form1");
  EXPECT_EQ(window.icon.bytes.size(), 1406u);
}

// Compared index by index, so the description must list the controls in creation order, which
// differs from tab order: Command8 is created first but has tab index 10.
TEST(WindowDescription, ControlsInCreationOrderWithPlaceKindAndTabIndex) {
  const auto& controls = Window().controls;
  ASSERT_EQ(controls.size(), std::size(kExpectedControls));
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ExpectedControl& expected = kExpectedControls[i];
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(controls[i].name, expected.name);
    EXPECT_EQ(controls[i].kind, expected.kind);
    EXPECT_EQ(InPixels(controls[i]), expected.pixels);
    EXPECT_EQ(controls[i].tabIndex, expected.tabIndex);
    // Every place and size is a whole number of pixels at 96 dots per inch.
    for (formrt::Twips t : {controls[i].left, controls[i].top, controls[i].width,
                            controls[i].height}) {
      // A multiple of 15 twips converts to pixels with no rounding; this also holds for negative
      // places, such as Image5's left of -120 twips, since the remainder is then zero too.
      EXPECT_EQ(t % 15, 0) << t;
    }
  }
}

// Points are a double because several sizes are 10.5; an empty fontFace means the control has no
// font of its own, and then points and charset in that row are not read.
struct ExpectedText {
  const char* name;
  std::wstring_view caption;
  std::wstring_view toolTip;
  std::optional<std::wstring_view> fontFace;  // none: the window's font
  double points;
  int charset;
};

// Captions and tool tips are compared exactly, so trailing spaces count, as in Command7's caption.
TEST(WindowDescription, CaptionsToolTipsAndFonts) {
  const ExpectedText expected[] = {
      {"Command8", L"长度换算器", L"长度换算器", L"宋体", 10.5, 134},
      {"Command2", L"功能和热量单位换算器", L"功能和热量换算器", L"宋体", 9, 134},
      {"Command1", L"重量换算器", L"重量换算器", L"宋体", 10.5, 134},
      {"Command7", L"温度换算器 ", L"温度换算器", L"宋体", 10.5, 134},
      {"Command6", L"体积容量换算器", L"体积容量换算器", L"宋体", 9, 134},
      {"Command5", L"面积换算器", L"面积换算器", L"宋体", 10.5, 134},
      {"Command3", L"功率换算器", L"功率换算器", L"宋体", 10.5, 134},
      {"Command4", L"退出", L"", std::nullopt, 0, 0},
      {"Picture2", L"", L"", L"宋体", 9, 134},
      {"Picture1", L"", L"Orvelle网 正版软件共享软件下载基地", L"宋体", 9, 134},
      {"Label5", L"本软件需要数据库支持！！", L"", L"宋体", 10.5, 134},
      {"Label3", L"使用前请检查网络是否畅通", L"", L"宋体", 10.5, 134},
      {"Label2", PELVANTO_SITE_HOST, L"", L"@GulimChe", 15, 0},
  };
  for (const ExpectedText& e : expected) {
    SCOPED_TRACE(e.name);
    const ControlDescription& control = Control(e.name);
    EXPECT_EQ(control.caption, e.caption);
    EXPECT_EQ(control.toolTip, e.toolTip);
    // An assertion rather than an expectation, so a control whose font is unexpectedly missing
    // stops before the dereferences below.
    ASSERT_EQ(control.font.has_value(), e.fontFace.has_value());
    if (!control.font) continue;
    EXPECT_EQ(control.font->face, *e.fontFace);
    EXPECT_EQ(control.font->points, e.points);
    EXPECT_EQ(control.font->charset, e.charset);
    // Every control with its own font is normal weight with no style flags set.
    EXPECT_EQ(control.font->weight, 400);
    EXPECT_FALSE(control.font->bold || control.font->italic || control.font->underline ||
                 control.font->strikeout);
  }
}

// Only labels carry a back colour, the same value as the window's own, and only Label2 a fore
// colour; every other control must leave both unset.
TEST(WindowDescription, ColoursOnlyWhereGiven) {
  for (const auto& control : Window().controls) {
    SCOPED_TRACE(std::string(control.name));
    const bool isLabel = control.kind == ControlKind::Label;
    EXPECT_EQ(control.backColour, isLabel ? std::optional(0x00FFC0C0u) : std::nullopt);
    EXPECT_EQ(control.foreColour,
              control.name == "Label2" ? std::optional(0x00800000u) : std::nullopt);
  }
}

TEST(WindowDescription, PicturesAndTheirSharing) {
  auto bytesOf = [](std::string_view name) { return Control(name).picture.bytes; };
  // True when the bytes begin with the given signature; GIF89a for GIFs, and FF D8, the
  // start-of-image marker every JPEG begins with.
  auto startsWith = [](std::span<const std::byte> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char a, std::byte b) { return static_cast<std::byte>(a) == b; });
  };
  EXPECT_TRUE(startsWith(bytesOf("Picture1"), "GIF89a"));
  EXPECT_TRUE(startsWith(bytesOf("Picture2"), "GIF89a"));
  for (const char* image : {"Image1", "Image2", "Image3", "Image4", "Image5"}) {
    EXPECT_TRUE(startsWith(bytesOf(image), "\xFF\xD8")) << image;
  }
  // Image1 to Image3 share one copy of their bytes; Image4 and Image5 have their own.
  EXPECT_EQ(bytesOf("Image1").data(), bytesOf("Image2").data());
  // Equal data pointers show the same storage, not merely equal content; unequal pointers show
  // separate copies.
  EXPECT_EQ(bytesOf("Image1").data(), bytesOf("Image3").data());
  EXPECT_NE(bytesOf("Image1").data(), bytesOf("Image4").data());
  EXPECT_NE(bytesOf("Image4").data(), bytesOf("Image5").data());
  // A sample of controls that must have no picture at all.
  for (const char* none : {"Command1", "Command4", "Label2", "Label3", "Label5"}) {
    EXPECT_TRUE(Control(none).picture.empty()) << none;
  }
}

// Maps control indices, as the focus functions return them, to names so failures print readable
// lists.
std::vector<std::string> Names(const std::vector<std::size_t>& indices) {
  std::vector<std::string> names;
  for (std::size_t i : indices) names.emplace_back(Window().controls[i].name);
  return names;
}

// The cycle runs in ascending tab index; labels are left out even though Label2 has index 3,
// Label3 11 and Label5 12, and images, which have no index, never appear.
TEST(FocusCycle, FollowsTheTabIndexAndSkipsLabelsAndImages) {
  const std::vector<std::string> expected = {"Picture1", "Picture2", "Command4", "Command3",
                                             "Command5", "Command6", "Command7", "Command1",
                                             "Command2", "Command8"};
  EXPECT_EQ(Names(formrt::FocusCycle(Window())), expected);
}

// Starting on Picture1, ten forward presses visit all ten stops once and the tenth lands back on
// Picture1; one backward press from the first wraps to the last, Command8.
TEST(FocusCycle, TabTenTimesComesBackAndShiftTabGoesToTheLast) {
  const auto cycle = formrt::FocusCycle(Window());
  std::optional<std::size_t> focus = cycle.front();
  std::vector<std::size_t> visited;
  for (int press = 0; press < 10; ++press) {
    focus = formrt::NextInFocusCycle(cycle, focus, true);
    visited.push_back(*focus);
  }
  EXPECT_EQ(Names({visited[0], visited[1], visited[9]}),
            (std::vector<std::string>{"Picture2", "Command4", "Picture1"}));
  EXPECT_EQ(Names({*formrt::NextInFocusCycle(cycle, cycle.front(), false)}),
            std::vector<std::string>{"Command8"});
}

// Which controls share pixels, and which reach past the client area.
TEST(Layout, OnlyTheKnownPairsOverlapAndOnlyImagesReachPastTheClientArea) {
  const auto& controls = Window().controls;
  std::set<std::pair<std::string, std::string>> overlaps;
  for (std::size_t a = 0; a < controls.size(); ++a) {
    for (std::size_t b = a + 1; b < controls.size(); ++b) {
      const auto& x = controls[a];
      const auto& y = controls[b];
      // Strict comparisons, so rectangles that merely share an edge do not count as overlapping.
      const bool overlap = x.left < y.left + y.width && y.left < x.left + x.width &&
                           x.top < y.top + y.height && y.top < x.top + x.height;
      const bool bothImages = x.kind == kImage && y.kind == kImage;
      // Pairs are stored earlier-created first, which is why the expected set lists Picture2
      // before Label2; image pairs are left out since all five images are stacked on one another.
      if (overlap && !bothImages) overlaps.insert({std::string(x.name), std::string(y.name)});
    }
  }
  const std::set<std::pair<std::string, std::string>> expected = {
      {"Picture2", "Label2"}, {"Picture1", "Label2"}, {"Image5", "Label5"},
      {"Image4", "Label5"},   {"Image3", "Label5"},   {"Image2", "Label5"},
      {"Image1", "Label5"},   {"Label5", "Label3"}};
  EXPECT_EQ(overlaps, expected);

  for (const auto& c : controls) {
    // Images are exempt: each is 1024 by 768 pixels against a 409 by 235 client area, and Image5
    // starts 8 pixels left of it.
    if (c.kind == kImage) continue;
    EXPECT_TRUE(c.left >= 0 && c.top >= 0 && c.left + c.width <= Window().clientWidth &&
                c.top + c.height <= Window().clientHeight)
        << c.name;
  }
}

}  // namespace
