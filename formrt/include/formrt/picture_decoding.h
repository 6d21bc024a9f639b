// The runtime's own decoders for the window's pictures: the first image of a GIF and
// baseline JPEGs, decoding only the part of a picture that can show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace formrt {

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom are exclusive
};

// The kept part of a decoded picture.
struct DecodedPixels {
  int pictureWidth = 0;  // the whole picture's size
  int pictureHeight = 0;
  PixelRect part{};  // the requested part clipped to the picture; all zero when nothing is left
  // The part's pixels: premultiplied B, G, R, A bytes, rows top-down, 4 * width bytes per
  // row, no padding.
  std::vector<std::uint8_t> bgra;
  bool hasTransparency = false;  // some kept pixel has alpha below 255
};

// Decodes the first image of a GIF (GIF87a or GIF89a) on its logical screen, or a
// sequential 8-bit Huffman JPEG (baseline or extended) that is grey or YCbCr, with
// sampling factors of 1 or 2 (subsampled chroma is stretched by repeating samples).
// Only `visible` (in the picture's pixels) is decoded and kept: bytes past what that part
// needs are not read, so damage there goes unnoticed. Throws
// Error(ErrorCode::PlatformFailure, L"Invalid picture: ...") for damaged, truncated or
// unsupported bytes (progressive, arithmetic-coded, lossless, 12-bit or CMYK JPEGs among
// them); may throw std::bad_alloc.
DecodedPixels DecodePicture(std::span<const std::byte> bytes, PixelRect visible);

}  // namespace formrt
