/*
 * Turns a picture's encoded bytes into GDI objects ready to draw. PictureDecoder::Decode decodes
 * only the requested visible rectangle through DecodePicture, copies the pixels into a 32-bit
 * top-down DIB section, and wraps it in a DecodedPicture that it caches, so a repeated request
 * gets the same shared object. DecodedPicture::Draw places that part at its offset, alpha-blending
 * it when the decoder reported transparency. LoadIconPicture takes the first image of an ICO file
 * and makes an icon of the requested square size.
 */
#include "pictures.h"

#include <cstring>

#include "errors.h"
#include "formrt/picture_decoding.h"

namespace formrt::win32 {

namespace {

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// A 32-bit top-down bitmap holding the decoded part, ready to be drawn.
UniqueBitmap BitmapOf(const DecodedPixels& pixels) {
  // The section holds width × height × 4 bytes, into which the decoder's bgra buffer is copied
  // whole; a 10×5 part takes 200 bytes.
  const LONG width = pixels.part.right - pixels.part.left;
  const LONG height = pixels.part.bottom - pixels.part.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 of the buffer is the top row on screen.
  info.bmiHeader.biHeight = -height;  // rows top-down, as the decoder keeps them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) RaiseLastError(L"Out of memory for a picture");
  std::memcpy(bits, pixels.bgra.data(), pixels.bgra.size());
  return bitmap;
}

}  // namespace

DecodedPicture::DecodedPicture(UniqueBitmap bitmap, RECT part, bool hasTransparency)
    : bitmap_(std::move(bitmap)), part_(part), hasTransparency_(hasTransparency) {}

// A picture whose visible part came out empty has no bitmap and draws nothing. The part keeps its
// offset inside the picture: a part at (20,10) drawn at (100,50) lands at (120,60).
void DecodedPicture::Draw(HDC dc, int x, int y) const {
  if (!bitmap_) return;
  MemoryDc source(CreateCompatibleDC(dc));
  if (!source) return;
  // Declared after source, so it is destroyed first and puts the DC's own bitmap back before
  // DeleteDC frees the memory DC.
  SelectedObject selected(source.get(), bitmap_.get());
  const int left = x + part_.left;
  const int top = y + part_.top;
  if (hasTransparency_) {
    // AC_SRC_ALPHA with a constant alpha of 255 blends by each pixel's own alpha, which AlphaBlend
    // treats as premultiplied.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, left, top, Width(part_), Height(part_), source.get(), 0, 0, Width(part_),
                  Height(part_), blend);
  } else {
    BitBlt(dc, left, top, Width(part_), Height(part_), source.get(), 0, 0, SRCCOPY);
  }
}

std::shared_ptr<const DecodedPicture> PictureDecoder::Decode(const Picture& picture,
                                                             RECT visible) {
  // The key holds the byte buffer's address and size, not its contents, plus the rectangle. So
  // each visible rectangle of one picture gets its own entry.
  const Key key{picture.bytes.data(), picture.bytes.size(), visible.left, visible.top,
                visible.right, visible.bottom};
  if (const auto found = decoded_.find(key); found != decoded_.end()) return found->second;

  const DecodedPixels pixels = DecodePicture(
      picture.bytes, PixelRect{visible.left, visible.top, visible.right, visible.bottom});
  const RECT part{pixels.part.left, pixels.part.top, pixels.part.right, pixels.part.bottom};
  UniqueBitmap bitmap;
  // An empty part is still cached, but with no bitmap.
  if (!IsRectEmpty(&part)) bitmap = BitmapOf(pixels);
  auto result =
      std::make_shared<const DecodedPicture>(std::move(bitmap), part, pixels.hasTransparency);
  decoded_.emplace(key, result);
  return result;
}

UniqueIcon LoadIconPicture(const Picture& icon, int size) {
  // ICO: a 6-byte header (reserved, type 1, count), then 16-byte entries; the first
  // entry's last two fields are the image's size and offset.
  const auto bytes = icon.bytes;
  auto readU16 = [&](std::size_t at) {
    return static_cast<unsigned>(bytes[at]) | static_cast<unsigned>(bytes[at + 1]) << 8;
  };
  auto readU32 = [&](std::size_t at) { return readU16(at) | readU16(at + 2) << 16; };
  // 22 bytes is the 6-byte header plus the first 16-byte entry; type 1 marks an icon.
  const bool validHeader =
      bytes.size() >= 22 && readU16(0) == 0 && readU16(2) == 1 && readU16(4) >= 1;
  // The entry starts at byte 6, so its size field is at byte 14 and its offset field at byte 18.
  const std::size_t imageSize = validHeader ? readU32(6 + 8) : 0;
  const std::size_t imageOffset = validHeader ? readU32(6 + 12) : 0;
  // The offset is checked against the length first, so the subtraction cannot wrap. With 100
  // bytes, offset 90 and size 20, 20 > 10 rejects it.
  if (!validHeader || imageSize == 0 || imageOffset > bytes.size() ||
      imageSize > bytes.size() - imageOffset) {
    throw Error(ErrorCode::PlatformFailure, L"Invalid picture: a damaged icon");
  }
  UniqueIcon handle(CreateIconFromResourceEx(
      reinterpret_cast<BYTE*>(const_cast<std::byte*>(bytes.data() + imageOffset)),
      static_cast<DWORD>(imageSize), TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR));
  if (!handle) RaiseLastError(L"Invalid picture: the icon could not be loaded");
  return handle;
}

}  // namespace formrt::win32
