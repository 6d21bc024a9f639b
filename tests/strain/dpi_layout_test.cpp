// The real window at the screen's dots per inch, which the Wine prefix that runs this test
// sets (PELVANTO_EXPECTED_DPI names it): every size in twips keeps its physical size,
// and the captions that fit on one line at 96 dots per inch still fit on one line.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "form_window.h"
#include "main_window.h"

namespace {

using formrt::win32::FormWindow;

int ExpectedDotsPerInch() {
  const char* value = std::getenv("PELVANTO_EXPECTED_DPI");
  return value != nullptr ? std::atoi(value) : 0;
}

double ToPixels(formrt::Twips twips, int dotsPerInch) { return twips * dotsPerInch / 1440.0; }

class DpiLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(expected_, 0) << "PELVANTO_EXPECTED_DPI is not set";
    window_.Build();
    window_.Load();
    // Without this the prefix's setting did not take and every check below runs at
    // another density than the one it is named after.
    ASSERT_EQ(window_.dotsPerInch(), expected_)
        << "the runtime reads " << window_.dotsPerInch() << " dots per inch, the prefix sets "
        << expected_;
  }

  const int expected_ = ExpectedDotsPerInch();
  FormWindow window_{pelvanto::PelvantoProject()};
};

TEST_F(DpiLayout, ClientAreaKeepsItsSizeInTwips) {
  const auto& description = pelvanto::Form1Description();
  RECT client{};
  ASSERT_TRUE(GetClientRect(window_.window(), &client));
  EXPECT_NEAR(client.right, ToPixels(description.clientWidth, expected_), 1.0)
      << "client width at " << expected_ << " dpi";
  EXPECT_NEAR(client.bottom, ToPixels(description.clientHeight, expected_), 1.0)
      << "client height at " << expected_ << " dpi";
}

TEST_F(DpiLayout, EveryControlKeepsItsPlaceAndSizeInTwips) {
  for (const formrt::ControlDescription& control : pelvanto::Form1Description().controls) {
    SCOPED_TRACE(std::string(control.name) + " at " + std::to_string(expected_) + " dpi");
    const std::optional<RECT> place = window_.ControlPlace(control.name);
    ASSERT_TRUE(place.has_value());
    RECT outer = *place;
    // A control with a window of its own is where the runtime says it is.
    if (const HWND handle = window_.ControlWindow(control.name)) {
      ASSERT_TRUE(GetWindowRect(handle, &outer));
      MapWindowPoints(nullptr, window_.window(), reinterpret_cast<POINT*>(&outer), 2);
      EXPECT_TRUE(EqualRect(&outer, &*place)) << "the window is not at the control's place";
    }
    EXPECT_NEAR(outer.left, ToPixels(control.left, expected_), 1.0) << "left";
    EXPECT_NEAR(outer.top, ToPixels(control.top, expected_), 1.0) << "top";
    EXPECT_NEAR(outer.right - outer.left, ToPixels(control.width, expected_), 1.0) << "width";
    EXPECT_NEAR(outer.bottom - outer.top, ToPixels(control.height, expected_), 1.0) << "height";
  }
}

// The platform's buttons and labels break their text across lines within their client
// width (DT_WORDBREAK): a caption fits on one line when it is no wider than that. Blanks
// at the end never wrap, so they are not measured.
struct CaptionCase {
  std::string_view control;
  bool fitsOnOneLine;
};

const CaptionCase kCaptions[] = {
    {"Command8", true}, {"Command2", false}, {"Command1", true}, {"Command7", true},
    {"Command6", true}, {"Command5", true},  {"Command3", true}, {"Command4", true},
    {"Label5", true},   {"Label3", true},    {"Label2", true},
};

struct Measured {
  int captionWidth = 0;  // pixels, in the control's font
  int clientWidth = 0;
  int fontHeight = 0;    // the font's em height in pixels, as the runtime asked for it
};

// The caption in the control's font; the width it wraps within is the client width of its
// window, or the whole width of a control drawn by the window itself (a label).
Measured Measure(const FormWindow& window, const formrt::ControlDescription& control) {
  std::wstring caption(control.caption);
  caption.erase(caption.find_last_not_of(L' ') + 1);
  const HFONT font = window.ControlFont(control.name);
  LOGFONTW logical{};
  GetObjectW(font, sizeof(logical), &logical);
  const HDC dc = GetDC(window.window());
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  SelectObject(dc, previous);
  ReleaseDC(window.window(), dc);
  RECT client = window.ControlPlace(control.name).value_or(RECT{});
  OffsetRect(&client, -client.left, -client.top);
  if (const HWND handle = window.ControlWindow(control.name)) GetClientRect(handle, &client);
  return {static_cast<int>(extent.cx), static_cast<int>(client.right),
          static_cast<int>(std::abs(logical.lfHeight))};
}

const formrt::ControlDescription* DescriptionOf(std::string_view name) {
  for (const formrt::ControlDescription& control : pelvanto::Form1Description().controls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

TEST_F(DpiLayout, CaptionsKeepTheirLines) {
  for (const CaptionCase& item : kCaptions) {
    const std::string where = std::string(item.control) + " at " + std::to_string(expected_) + " dpi";
    SCOPED_TRACE(where);
    const formrt::ControlDescription* control = DescriptionOf(item.control);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(window_.ControlFont(item.control), nullptr) << "the control has no font";
    if (const HWND handle = window_.ControlWindow(item.control)) {
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(handle, WM_GETFONT, 0, 0)),
                window_.ControlFont(item.control))
          << "the control's window shows another font";
    }
    const Measured measured = Measure(window_, *control);
    ASSERT_GT(measured.captionWidth, 0) << "the caption measures nothing";
    const bool fits = measured.captionWidth <= measured.clientWidth;
    if (fits == item.fitsOnOneLine) continue;

    ADD_FAILURE() << "expected the caption to "
                  << (item.fitsOnOneLine ? "fit on one line" : "need more than one line")
                  << ": it is " << measured.captionWidth << " px wide in a "
                  << measured.fontHeight << " px font, the control's client area "
                  << measured.clientWidth << " px";
  }
}

}  // namespace
