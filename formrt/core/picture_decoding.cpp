/*
 * Checks and clips shared by the picture decoders, and the entry that picks a decoder by the
 * file's leading bytes. DecodePicture matches a signature and hands the bytes to the GIF or JPEG
 * decoder. Those decoders are declared to call CheckPictureSize, then KeptPart to clip the
 * requested part, then AllocatePixels to size its zeroed pixel buffer from PartWidth and
 * PartHeight.
 */
#include "formrt/picture_decoding.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "formrt/form.h"
#include "picture_decoding_internal.h"

namespace formrt {

namespace pictures {

void ThrowInvalidPicture(std::wstring_view reason) {
  throw Error(ErrorCode::PlatformFailure, L"Invalid picture: " + std::wstring(reason));
}

void CheckPictureSize(int width, int height) {
  // Both bounds are inclusive: a side of exactly kMaxPictureSide passes.
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    ThrowInvalidPicture(L"the picture's size is out of range");
  }
}

DecodedPixels KeptPart(int pictureWidth, int pictureHeight, PixelRect visible) {
  DecodedPixels decoded;
  decoded.pictureWidth = pictureWidth;
  decoded.pictureHeight = pictureHeight;
  // Clipping example: a 100 by 50 picture with visible {-10, 20, 300, 40} keeps {0, 20, 100, 40}.
  const PixelRect part{std::max(visible.left, 0), std::max(visible.top, 0),
                       std::min(visible.right, pictureWidth),
                       std::min(visible.bottom, pictureHeight)};
  // An empty or inverted result leaves part all zero, which is why PartIsEmpty can test the width
  // alone.
  if (part.left < part.right && part.top < part.bottom) decoded.part = part;
  return decoded;
}

void AllocatePixels(DecodedPixels& decoded) {
  // Up to 2^32 bytes, which does not fit a 32-bit size_t; offsets into it must fit a
  // ptrdiff_t too.
  const std::uint64_t size = std::uint64_t{4} * static_cast<std::uint64_t>(PartWidth(decoded)) *
                             static_cast<std::uint64_t>(PartHeight(decoded));
  // Capping at half the size_t range keeps every byte offset within ptrdiff_t; a larger request
  // fails as an allocation would.
  if (size > std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
  decoded.bgra.assign(static_cast<std::size_t>(size), 0);
}

int PartWidth(const DecodedPixels& decoded) { return decoded.part.right - decoded.part.left; }
int PartHeight(const DecodedPixels& decoded) { return decoded.part.bottom - decoded.part.top; }
bool PartIsEmpty(const DecodedPixels& decoded) { return PartWidth(decoded) == 0; }

}  // namespace pictures

DecodedPixels DecodePicture(std::span<const std::byte> bytes, PixelRect visible) {
  // Compares byte by byte and never reads past a span shorter than the signature.
  const auto startsWith = [bytes](std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char expected, std::byte actual) {
                        return static_cast<std::byte>(expected) == actual;
                      });
  };
  if (startsWith("GIF87a") || startsWith("GIF89a")) return pictures::DecodeGif(bytes, visible);
  if (startsWith("\xFF\xD8")) return pictures::DecodeJpeg(bytes, visible);
  pictures::ThrowInvalidPicture(L"neither a GIF nor a JPEG file");
}

}  // namespace formrt
