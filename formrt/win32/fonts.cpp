/*
 * Turns font descriptions into GDI fonts and caches each font by its whole description, so
 * controls that share a description share one handle.
 */
#include "fonts.h"

#include <algorithm>
#include <cmath>

#include "errors.h"

namespace formrt::win32 {

namespace {

bool Same(const FontDescription& a, const FontDescription& b) {
  // Every field must match; points are compared exactly, so 10.5 and 10.50001 make two fonts.
  return a.face == b.face && a.points == b.points && a.weight == b.weight &&
         a.charset == b.charset && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline && a.strikeout == b.strikeout;
}

}  // namespace

LOGFONTW LogicalFont(const FontDescription& font, int dotsPerInch) {
  LOGFONTW logical{};
  // Rounded down: a font never grows faster than the controls, which scale exactly, so a
  // caption that fits at one density fits at every other (10.5 points at 120 is 17 pixels).
  logical.lfHeight = -static_cast<LONG>(std::floor(font.points * dotsPerInch / 72.0));
  // Bold raises the weight to at least FW_BOLD: 400 becomes 700, while 900 stays 900.
  logical.lfWeight = font.bold ? std::max(font.weight, static_cast<int>(FW_BOLD)) : font.weight;
  logical.lfItalic = font.italic;
  logical.lfUnderline = font.underline;
  logical.lfStrikeOut = font.strikeout;
  logical.lfCharSet = static_cast<BYTE>(font.charset);
  logical.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logical.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logical.lfQuality = DEFAULT_QUALITY;
  logical.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // The face is cut short to leave room for the terminating zero, which the zeroed struct already
  // holds.
  const std::size_t length = std::min<std::size_t>(font.face.size(), LF_FACESIZE - 1);
  std::copy_n(font.face.data(), length, logical.lfFaceName);
  return logical;
}

HFONT FontCache::Get(const FontDescription& font) {
  for (const Entry& entry : fonts_) {
    if (Same(entry.description, font)) return entry.font.get();
  }
  const LOGFONTW logical = LogicalFont(font, dotsPerInch_);
  UniqueFont made(CreateFontIndirectW(&logical));
  // A failed creation caches nothing, so a later request for the same font tries again.
  if (!made) RaiseLastError(L"Font " + std::wstring(font.face));
  fonts_.push_back({font, std::move(made)});
  return fonts_.back().font.get();
}

}  // namespace formrt::win32
