// The window's pictures (GIF, JPEG) as bitmaps the platform can draw, and icons (ICO).
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <tuple>

#include "formrt/description.h"
#include "handles.h"

namespace formrt::win32 {

// The part of a decoded picture that a control shows, as a premultiplied 32-bit bitmap.
class DecodedPicture {
 public:
  DecodedPicture(UniqueBitmap bitmap, RECT part, bool hasTransparency);
  // Draws the kept part where it lies when the picture's top left corner is at (x, y).
  void Draw(HDC dc, int x, int y) const;
  RECT part() const { return part_; }
  bool hasTransparency() const { return hasTransparency_; }

 private:
  UniqueBitmap bitmap_;
  RECT part_;  // in the picture's own pixels
  bool hasTransparency_;
};

// Decodes each picture once per shown part: controls that show the same bytes the same
// way share one bitmap. Only the part a control can ever show is kept.
class PictureDecoder {
 public:
  // `visible` is the part of the picture that can show, in the picture's pixels; it is
  // clipped to the picture. Raises an Error for bytes that are not a picture it can read.
  std::shared_ptr<const DecodedPicture> Decode(const Picture& picture, RECT visible);

 private:
  using Key = std::tuple<const std::byte*, std::size_t, LONG, LONG, LONG, LONG>;
  std::map<Key, std::shared_ptr<const DecodedPicture>> decoded_;
};

// The first image of an ICO file at the given size; raises an Error for a damaged file.
UniqueIcon LoadIconPicture(const Picture& icon, int size);

}  // namespace formrt::win32
