#include "formrt/convert.h"

#include <cmath>
#include <limits>

#include "formrt/form.h"

namespace formrt {

std::int32_t ToInt32(double value) {
  const double rounded = std::nearbyint(value);  // the default rounding: half to even
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  if (!(rounded >= lowest && rounded <= highest)) {  // also false for NaN
    throw Error(ErrorCode::Overflow, L"Overflow");
  }
  return static_cast<std::int32_t>(rounded);
}

int TwipsToPixels(Twips twips, int dotsPerInch) {
  const long long scaled = static_cast<long long>(twips) * dotsPerInch;
  // Round half away from zero, the same way for negative places.
  const long long pixels = scaled >= 0 ? (scaled + 720) / 1440 : -((-scaled + 720) / 1440);
  return static_cast<int>(pixels);
}

float PixelsToTwips(int pixels, int dotsPerInch) {
  return static_cast<float>(static_cast<double>(pixels) * 1440.0 / dotsPerInch);
}

}  // namespace formrt
