// What the GIF and JPEG decoders share: refusing bad bytes, bounds-checked reading and
// the kept part of the picture they fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "formrt/picture_decoding.h"

namespace formrt::pictures {

// Larger pictures are refused before anything is allocated for them: nothing the window
// shows comes near, and it keeps every size computation far from overflow.
inline constexpr int kMaxPictureSide = 32768;

// Throws the runtime's error for bytes that are damaged, truncated or not supported.
[[noreturn]] void ThrowInvalidPicture(std::wstring_view reason);

// Refuses a width or height of zero or above kMaxPictureSide.
void CheckPictureSize(int width, int height);

// Reads bytes in order; reading past the end throws "Invalid picture".
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

  std::uint8_t U8() {
    Need(1);
    return static_cast<std::uint8_t>(bytes_[position_++]);
  }
  std::uint16_t U16LittleEndian() {
    const unsigned low = U8();
    return static_cast<std::uint16_t>(low | (static_cast<unsigned>(U8()) << 8));
  }
  std::uint16_t U16BigEndian() {
    const unsigned high = U8();
    return static_cast<std::uint16_t>((high << 8) | U8());
  }
  std::span<const std::byte> Take(std::size_t count) {
    Need(count);
    const auto taken = bytes_.subspan(position_, count);
    position_ += count;
    return taken;
  }
  void Skip(std::size_t count) { Take(count); }

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return bytes_.size() - position_; }
  std::span<const std::byte> rest() const { return bytes_.subspan(position_); }

 private:
  void Need(std::size_t count) const {
    if (count > remaining()) ThrowInvalidPicture(L"the file ends too early");
  }

  std::span<const std::byte> bytes_;
  std::size_t position_ = 0;
};

// The result for a picture of the given size, with `visible` clipped to it; no pixels yet.
DecodedPixels KeptPart(int pictureWidth, int pictureHeight, PixelRect visible);
// Allocates the part's pixels, all transparent (zero).
void AllocatePixels(DecodedPixels& decoded);
int PartWidth(const DecodedPixels& decoded);
int PartHeight(const DecodedPixels& decoded);
bool PartIsEmpty(const DecodedPixels& decoded);

DecodedPixels DecodeGif(std::span<const std::byte> bytes, PixelRect visible);
DecodedPixels DecodeJpeg(std::span<const std::byte> bytes, PixelRect visible);

}  // namespace formrt::pictures
