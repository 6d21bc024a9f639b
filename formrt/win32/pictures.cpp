#include "pictures.h"

#include <wincodec.h>

#include <cstring>

#include "errors.h"

namespace formrt::win32 {

namespace {

void Check(HRESULT result, std::wstring_view what) {
  if (FAILED(result)) RaiseComError(what, result);
}

bool AnyPixelTransparent(const std::byte* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (pixels[i * 4 + 3] != std::byte{0xFF}) return true;
  }
  return false;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

DecodedPicture::DecodedPicture(UniqueBitmap bitmap, RECT part, bool hasTransparency)
    : bitmap_(std::move(bitmap)), part_(part), hasTransparency_(hasTransparency) {}

void DecodedPicture::Draw(HDC dc, int x, int y) const {
  if (!bitmap_) return;
  MemoryDc source(CreateCompatibleDC(dc));
  if (!source) return;
  SelectedObject selected(source.get(), bitmap_.get());
  const int left = x + part_.left;
  const int top = y + part_.top;
  if (hasTransparency_) {
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, left, top, Width(part_), Height(part_), source.get(), 0, 0, Width(part_),
                  Height(part_), blend);
  } else {
    BitBlt(dc, left, top, Width(part_), Height(part_), source.get(), 0, 0, SRCCOPY);
  }
}

PictureDecoder::PictureDecoder() {
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IWICImagingFactory, reinterpret_cast<void**>(factory_.put())),
        L"The picture decoder could not be started");
}

PictureDecoder::~PictureDecoder() = default;

std::shared_ptr<const DecodedPicture> PictureDecoder::Decode(const Picture& picture,
                                                             RECT visible) {
  const Key key{picture.bytes.data(), picture.bytes.size(), visible.left, visible.top,
                visible.right, visible.bottom};
  if (const auto found = decoded_.find(key); found != decoded_.end()) return found->second;

  ComPtr<IWICStream> stream;
  Check(factory_->CreateStream(stream.put()), L"Picture stream");
  // The stream only reads the bytes; WIC's signature lacks the const.
  Check(stream->InitializeFromMemory(
            reinterpret_cast<BYTE*>(const_cast<std::byte*>(picture.bytes.data())),
            static_cast<DWORD>(picture.bytes.size())),
        L"Picture stream");
  ComPtr<IWICBitmapDecoder> decoder;
  Check(factory_->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                          decoder.put()),
        L"Invalid picture");
  ComPtr<IWICBitmapFrameDecode> frame;  // a picture with several frames shows its first
  Check(decoder->GetFrame(0, frame.put()), L"Invalid picture");
  ComPtr<IWICFormatConverter> converter;
  Check(factory_->CreateFormatConverter(converter.put()), L"Picture conversion");
  Check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA,
                              WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom),
        L"Picture conversion");
  UINT width = 0;
  UINT height = 0;
  Check(converter->GetSize(&width, &height), L"Invalid picture");

  const RECT whole{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  RECT part{};
  UniqueBitmap bitmap;
  bool hasTransparency = false;
  if (IntersectRect(&part, &whole, &visible)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = Width(part);
    info.bmiHeader.biHeight = -Height(part);  // top-down rows, as WIC copies them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) RaiseLastError(L"Out of memory for a picture");
    const UINT stride = static_cast<UINT>(Width(part)) * 4;
    const WICRect source{part.left, part.top, Width(part), Height(part)};
    Check(converter->CopyPixels(&source, stride, stride * static_cast<UINT>(Height(part)),
                                static_cast<BYTE*>(bits)),
          L"Invalid picture");
    hasTransparency = AnyPixelTransparent(static_cast<const std::byte*>(bits),
                                          static_cast<std::size_t>(Width(part)) * Height(part));
  } else {
    part = RECT{};
  }
  auto result = std::make_shared<const DecodedPicture>(std::move(bitmap), part, hasTransparency);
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
  const bool validHeader =
      bytes.size() >= 22 && readU16(0) == 0 && readU16(2) == 1 && readU16(4) >= 1;
  const std::size_t imageSize = validHeader ? readU32(6 + 8) : 0;
  const std::size_t imageOffset = validHeader ? readU32(6 + 12) : 0;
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
