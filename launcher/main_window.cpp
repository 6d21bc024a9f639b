#include "main_window.h"

#include <cmath>
#include <cstdint>

#include "formrt/convert.h"
#include "site_host.h"

namespace pelvanto {

namespace {

// Explorer, started with a web address, opens it in the user's browser. The address is
// the site's base address, then the page's path; every command line is a constant.
#define PELVANTO_OPEN_SITE L"Explorer /s , http://" PELVANTO_SITE_HOST

// The show-window value for a window shown minimized and made the active window.
constexpr int kMinimizedWithFocus = 2;

// (screen - window) / 2 in double precision. A result that is not a finite number means
// the subtraction signalled an invalid operation or an overflow (the constant divisor
// cannot divide by zero); that is a floating-point error, as is a size that is not a number.
double HalfOfDifference(std::int32_t screenSize, float windowSize) {
  const double half = (static_cast<double>(screenSize) - static_cast<double>(windowSize)) / 2.0;
  if (!std::isfinite(half)) {
    throw formrt::Error(formrt::ErrorCode::Overflow, L"Floating-point error");
  }
  return half;
}

}  // namespace

std::span<const formrt::NamedHandler> Form1::Handlers() const {
  static const formrt::NamedHandler handlers[] = {
      FORMRT_HANDLER(Form1, Form_Load),      FORMRT_HANDLER(Form1, Command1_Click),
      FORMRT_HANDLER(Form1, Command2_Click), FORMRT_HANDLER(Form1, Command3_Click),
      FORMRT_HANDLER(Form1, Command4_Click), FORMRT_HANDLER(Form1, Command5_Click),
      FORMRT_HANDLER(Form1, Command6_Click), FORMRT_HANDLER(Form1, Command7_Click),
      FORMRT_HANDLER(Form1, Command8_Click), FORMRT_HANDLER(Form1, Picture1_Click),
  };
  return handlers;
}

// The steps run in this order on purpose: both screen sizes are read and converted before
// the window's size is read, and the left edge is done before the window's height is read.
void Form1::Form_Load() {
  const std::int32_t screenWidth = formrt::ToInt32(GetScreen().Width());
  const std::int32_t screenHeight = formrt::ToInt32(GetScreen().Height());
  const std::int32_t left = formrt::ToInt32(HalfOfDifference(screenWidth, Width()));
  const std::int32_t top = formrt::ToInt32(HalfOfDifference(screenHeight, Height()));
  Move(static_cast<float>(left), top);  // width and height missing: only the place changes
}

void Form1::Command1_Click() { OpenPage(PELVANTO_OPEN_SITE L"/zl.htm"); }
void Form1::Command2_Click() { OpenPage(PELVANTO_OPEN_SITE L"/rl.htm"); }
void Form1::Command3_Click() { OpenPage(PELVANTO_OPEN_SITE L"/gl.htm"); }
void Form1::Command5_Click() { OpenPage(PELVANTO_OPEN_SITE L"/mj.htm"); }
void Form1::Command6_Click() { OpenPage(PELVANTO_OPEN_SITE L"/tj.htm"); }
void Form1::Command7_Click() { OpenPage(PELVANTO_OPEN_SITE L"/wd.htm"); }
void Form1::Command8_Click() { OpenPage(PELVANTO_OPEN_SITE L"/cd.htm"); }
void Form1::Picture1_Click() { OpenPage(PELVANTO_OPEN_SITE); }

// Nothing is asked and nothing runs after this: the runtime ends the process.
void Form1::Command4_Click() { End(); }

// The task identifier is of no use to the program: it keeps no record of what it started.
void Form1::OpenPage(std::wstring_view commandLine) {
  static_cast<void>(Shell(commandLine, kMinimizedWithFocus));
}

const formrt::Project& PelvantoProject() {
  static const formrt::Project project{
      Form1Description(),
      []() -> std::unique_ptr<formrt::Form> { return std::make_unique<Form1>(); },
  };
  return project;
}

}  // namespace pelvanto
