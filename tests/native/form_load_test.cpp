// Form_Load centres the window on the screen, reading sizes in a fixed order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "main_window.h"
#include "recording_runtime.h"

namespace {

using formrt::testing::ProgramEnded;
using formrt::testing::RecordingRuntime;

struct CentringCase {
  const char* name;
  float screenWidth, screenHeight;  // twips
  float windowWidth, windowHeight;  // outer size, twips
  std::vector<float> acceptedLefts;  // a half twip may go either way
  float top;
};

void PrintTo(const CentringCase& c, std::ostream* out) { *out << c.name; }

class FormLoadCentres : public testing::TestWithParam<CentringCase> {};

TEST_P(FormLoadCentres, MovesOnlyThePlaceToTheMiddle) {
  const CentringCase& c = GetParam();
  RecordingRuntime runtime(pelvanto::PelvantoProject());
  runtime.screenWidth = c.screenWidth;
  runtime.screenHeight = c.screenHeight;
  runtime.formWidth = c.windowWidth;
  runtime.formHeight = c.windowHeight;

  runtime.Load();

  EXPECT_NE(std::find(c.acceptedLefts.begin(), c.acceptedLefts.end(), runtime.formLeft),
            c.acceptedLefts.end())
      << "left edge " << runtime.formLeft;
  EXPECT_EQ(runtime.formTop, c.top);
  EXPECT_EQ(runtime.formWidth, c.windowWidth);
  EXPECT_EQ(runtime.formHeight, c.windowHeight);
  EXPECT_EQ(runtime.calls().back().rfind("Move(", 0), 0u);
  EXPECT_NE(runtime.calls().back().find(", -, -)"), std::string::npos)
      << "width and height must be left out of the move: " << runtime.calls().back();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FormLoadCentres,
    testing::Values(
        // 1024 x 768 pixels at 15 twips a pixel; window 415 x 260 pixels.
        CentringCase{"Xga", 15360, 11520, 6225, 3900, {4567, 4568}, 3810},
        // A screen smaller than the window: negative edges, nothing clamped.
        CentringCase{"SmallerThanWindow", 4800, 3600, 6225, 3900, {-712, -713}, -150},
        // An even difference passes on unchanged.
        CentringCase{"EvenDifference", 15360, 11520, 6240, 3900, {4560}, 3810},
        // A large screen.
        CentringCase{"Large", 57600, 32400, 6225, 3900, {25687, 25688}, 14250}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormLoad, ReadsBothScreenSizesBeforeTheWindowsAndTheWidthBeforeTheHeight) {
  RecordingRuntime runtime(pelvanto::PelvantoProject());
  runtime.Load();
  const std::vector<std::string> expected = {
      "GetScreen", "Screen.Width", "GetScreen", "Screen.Height",
      "Form.Width", "Form.Height", "Move(4568, 3810, -, -)"};
  EXPECT_EQ(runtime.calls(), expected);
}

// A failing read, or the move, ends Form_Load at once: nothing after it runs, the window
// stays where it was, and the error goes to the runtime's default handling.
class FormLoadFailure : public testing::TestWithParam<const char*> {};

TEST_P(FormLoadFailure, EndsTheHandlerAndReachesTheDefaultHandling) {
  const std::string failing = GetParam();
  RecordingRuntime runtime(pelvanto::PelvantoProject());
  runtime.FailAt(failing, formrt::Error(formrt::ErrorCode::PlatformFailure, L"read failed"));

  EXPECT_THROW(runtime.Load(), ProgramEnded);

  const auto& calls = runtime.calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], failing);
  EXPECT_EQ(calls.back(), "Error 51: read failed");
  EXPECT_EQ(runtime.formLeft, 0);
  EXPECT_EQ(runtime.formTop, 0);
}

INSTANTIATE_TEST_SUITE_P(EachOperation, FormLoadFailure,
                         testing::Values("GetScreen", "Screen.Width", "Screen.Height",
                                         "Form.Width", "Form.Height", "Move"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '.');
                           return name;
                         });

struct BadSizeCase {
  const char* name;
  float screenWidth;
  float windowWidth;
  std::vector<std::string> expectedTail;  // the last calls
};

void PrintTo(const BadSizeCase& c, std::ostream* out) { *out << c.name; }

class FormLoadBadSize : public testing::TestWithParam<BadSizeCase> {};

TEST_P(FormLoadBadSize, RaisesAnErrorInsteadOfMoving) {
  const BadSizeCase& c = GetParam();
  RecordingRuntime runtime(pelvanto::PelvantoProject());
  runtime.screenWidth = c.screenWidth;
  runtime.formWidth = c.windowWidth;

  EXPECT_THROW(runtime.Load(), ProgramEnded);

  const auto& calls = runtime.calls();
  ASSERT_GE(calls.size(), c.expectedTail.size());
  EXPECT_EQ(std::vector<std::string>(calls.end() - c.expectedTail.size(), calls.end()),
            c.expectedTail);
  for (const auto& call : calls) EXPECT_NE(call.rfind("Move", 0), 0u) << call;
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Sizes, FormLoadBadSize,
    testing::Values(
        // A screen size that is no 32-bit integer fails in its conversion, before any
        // read of the window's size.
        BadSizeCase{"ScreenTooWide", 3e9f, 6225, {"Screen.Width", "Error 6: Overflow"}},
        BadSizeCase{"ScreenNotANumber", kNaN, 6225, {"Screen.Width", "Error 6: Overflow"}},
        // An infinite window size makes the difference overflow; the height is not read.
        BadSizeCase{"WindowInfinitelyWide", 15360, kInfinity,
                    {"Form.Width", "Error 6: Floating-point error"}},
        BadSizeCase{"WindowWidthNotANumber", 15360, kNaN,
                    {"Form.Width", "Error 6: Floating-point error"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
