// Fonts by description, made once each at the screen's dots per inch.
#pragma once

#include <windows.h>

#include <vector>

#include "formrt/description.h"
#include "handles.h"

namespace formrt::win32 {

// The logical font a description asks for: its height in pixels is the size in points
// at the screen's dots per inch, rounded down (10.5 points is 14 pixels at 96).
LOGFONTW LogicalFont(const FontDescription& font, int dotsPerInch);

class FontCache {
 public:
  explicit FontCache(int dotsPerInch) : dotsPerInch_(dotsPerInch) {}
  // The window owns its fonts; controls borrow them for the window's lifetime.
  HFONT Get(const FontDescription& font);

 private:
  struct Entry {
    FontDescription description;
    UniqueFont font;
  };
  int dotsPerInch_;
  std::vector<Entry> fonts_;
};

}  // namespace formrt::win32
