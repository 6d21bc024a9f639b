// Number conversions the runtime offers programs, and twips to pixels.
#pragma once

#include <cstdint>

#include "formrt/description.h"

namespace formrt {

// Rounds to the nearest integer, a half to the even one. A value that is not a number or
// lies outside the 32-bit range raises an Overflow error.
std::int32_t ToInt32(double value);

// Twips to device pixels at the screen's dots per inch, to the nearest pixel.
int TwipsToPixels(Twips twips, int dotsPerInch);

// Device pixels to twips, as the runtime reports sizes.
float PixelsToTwips(int pixels, int dotsPerInch);

}  // namespace formrt
