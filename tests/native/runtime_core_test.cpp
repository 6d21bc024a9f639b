// The runtime's platform-neutral core: binding by name, untrapped errors, conversions.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "formrt/binding.h"
#include "formrt/convert.h"
#include "main_window.h"
#include "recording_runtime.h"

namespace {

// Each entry of bindings.clicks lines up with the control at the same index in window.controls,
// and a null entry means no handler was found for that control. Sorting the bound names makes the
// check independent of the order of the controls. It expects nine names: Command1 to Command8 and
// Picture1.
TEST(Binding, BindsLoadAndExactlyTheNineClicksByName) {
  pelvanto::Form1 form;
  const auto& window = pelvanto::Form1Description();
  const formrt::WindowBindings bindings = formrt::BindEvents(form, window);
  EXPECT_NE(bindings.load, nullptr);
  std::vector<std::string> bound;
  for (std::size_t i = 0; i < window.controls.size(); ++i) {
    if (bindings.clicks[i] != nullptr) bound.emplace_back(window.controls[i].name);
  }
  std::sort(bound.begin(), bound.end());
  EXPECT_EQ(bound, (std::vector<std::string>{"Command1", "Command2", "Command3", "Command4",
                                             "Command5", "Command6", "Command7", "Command8",
                                             "Picture1"}));
}

// A name must match whole: a shortened event name ("Clic") or a split moved into the event name
// ("1_Click") finds nothing. "Command10" must reach the second entry rather than stop at the
// first, whose name starts with the same text.
TEST(Binding, NameMustMatchWhole) {
  const formrt::NamedHandler handlers[] = {{"Command1_Click", nullptr},
                                           {"Command10_Click", +[](formrt::Form&) {}}};
  EXPECT_EQ(formrt::FindHandler(handlers, "Command1", "Clic"), nullptr);
  EXPECT_EQ(formrt::FindHandler(handlers, "Command", "1_Click"), nullptr);
  EXPECT_EQ(formrt::FindHandler(handlers, "Command10", "Click"), handlers[1].invoke);
}

// Any exception out of a handler reaches the default handling, as an Error.
TEST(RunHandler, AnExceptionOfAnyStandardKindBecomesAnUntrappedError) {
  struct Case {
    void (*handler)(formrt::Form&);
    const char* expected;
  };
  const Case cases[] = {
      {[](formrt::Form&) { throw formrt::Error(formrt::ErrorCode::Overflow, L"Overflow"); },
       "Error 6: Overflow"},
      {[](formrt::Form&) { throw std::runtime_error("broken"); }, "Error 51: broken"},
      {[](formrt::Form&) { throw std::bad_alloc(); }, "Error 51: Out of memory"},
  };
  // Each case gets a fresh RecordingRuntime, so calls() holds only that case's lines. The default
  // handling ends the program, which this runtime shows by throwing ProgramEnded. The message it
  // showed is the last call recorded. A std::runtime_error becomes error 51 with its what() text,
  // and std::bad_alloc becomes error 51 with "Out of memory".
  for (const Case& c : cases) {
    formrt::testing::RecordingRuntime runtime(pelvanto::PelvantoProject());
    EXPECT_THROW(formrt::RunHandler(c.handler, runtime.form(), runtime),
                 formrt::testing::ProgramEnded);
    ASSERT_FALSE(runtime.calls().empty());
    EXPECT_EQ(runtime.calls().back(), c.expected);
  }
}

// Halves go to the even neighbour: 4567.5 gives 4568, 4566.5 gives 4566, and -712.5 gives -712.
// The whole int32 range converts exactly. One past either end, NaN and infinity throw
// formrt::Error.
TEST(ToInt32, RoundsHalvesToEvenAndRejectsWhatDoesNotFit) {
  EXPECT_EQ(formrt::ToInt32(4567.5), 4568);
  EXPECT_EQ(formrt::ToInt32(4566.5), 4566);
  EXPECT_EQ(formrt::ToInt32(-712.5), -712);
  EXPECT_EQ(formrt::ToInt32(-150.0), -150);
  EXPECT_EQ(formrt::ToInt32(2147483647.0), 2147483647);
  // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
  // int.
  EXPECT_EQ(formrt::ToInt32(-2147483648.0), -2147483647 - 1);
  for (double bad : {2147483648.0, -2147483649.0, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(formrt::ToInt32(bad), formrt::Error) << bad;
  }
}

// Pixels are twips * dpi / 1440, rounded to the nearest whole pixel. For example, 6135 at 96 is
// exactly 409, 6135 at 120 is 511.25 and becomes 511, and 6135 at 144 is 613.5 and becomes 614.
// Negative twips scale the same way: -120 at 120 gives -10.
TEST(TwipsToPixels, ScalesByTheScreensDotsPerInch) {
  struct Case {
    formrt::Twips twips;
    int dpi;
    int pixels;
  };
  const Case cases[] = {{6135, 96, 409}, {3525, 96, 235}, {-120, 96, -8}, {1335, 96, 89},
                        {6135, 120, 511}, {1335, 120, 111}, {-120, 120, -10},
                        {6135, 144, 614}, {495, 144, 50}, {0, 144, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(formrt::TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
  }
  // The reverse is pixels * 1440 / dpi without rounding, so 415 at 96 gives 6225.
  EXPECT_EQ(formrt::PixelsToTwips(415, 96), 6225.0f);
  EXPECT_EQ(formrt::PixelsToTwips(1024, 96), 15360.0f);
}

}  // namespace
