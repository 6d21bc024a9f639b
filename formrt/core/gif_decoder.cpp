// The first image of a GIF, placed on the logical screen; what the image does not cover is
// transparent. Only the rows and columns of the kept part are written, and decoding stops
// once the last row the part needs is complete.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "picture_decoding_internal.h"

namespace formrt::pictures {

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kHasColourTable = 0x80;
constexpr std::uint8_t kInterlaced = 0x40;
constexpr int kMaxCodeWidth = 12;
constexpr int kCodeCapacity = 1 << kMaxCodeWidth;

// Indices past the file's own entries read as opaque black rather than out of bounds.
struct ColourTable {
  std::array<std::array<std::uint8_t, 3>, 256> rgb{};
};

ColourTable ReadColourTable(ByteReader& reader, int sizeField) {
  ColourTable table;
  const int entries = 2 << sizeField;
  for (int i = 0; i < entries; ++i) {
    for (std::uint8_t& channel : table.rgb[static_cast<std::size_t>(i)]) channel = reader.U8();
  }
  return table;
}

void SkipSubBlocks(ByteReader& reader) {
  while (const std::uint8_t size = reader.U8()) reader.Skip(size);
}

// The transparent index the extension sets for the image that follows, if any.
std::optional<std::uint8_t> ReadGraphicControl(ByteReader& reader) {
  const std::uint8_t size = reader.U8();
  if (size < 4) ThrowInvalidPicture(L"a damaged GIF graphic control extension");
  const std::uint8_t flags = reader.U8();
  reader.Skip(2);  // the frame's delay
  const std::uint8_t transparentIndex = reader.U8();
  reader.Skip(size - 4u);
  SkipSubBlocks(reader);
  if ((flags & 1) == 0) return std::nullopt;
  return transparentIndex;
}

struct ImageDescriptor {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::optional<ColourTable> localColours;
};

ImageDescriptor ReadImageDescriptor(ByteReader& reader) {
  ImageDescriptor image;
  image.left = reader.U16LittleEndian();
  image.top = reader.U16LittleEndian();
  image.width = reader.U16LittleEndian();
  image.height = reader.U16LittleEndian();
  const std::uint8_t flags = reader.U8();
  image.interlaced = (flags & kInterlaced) != 0;
  if (flags & kHasColourTable) image.localColours = ReadColourTable(reader, flags & 7);
  return image;
}

// The image's rows in the order its data holds them: top to bottom, or, interlaced, in
// four passes: every 8th row from row 0, every 8th from 4, every 4th from 2, every 2nd from 1.
class RowOrder {
 public:
  RowOrder(int height, bool interlaced) : height_(height), interlaced_(interlaced) {}

  int row() const { return row_; }
  bool finished() const { return row_ >= height_; }

  void Advance() {
    if (!interlaced_) {
      ++row_;
      return;
    }
    row_ += kPassStep[pass_];
    while (row_ >= height_ && pass_ < 3) {
      ++pass_;
      row_ = kPassStart[pass_];
    }
  }

  // How many rows come before `row` in the data.
  static int PositionOf(int row, int height, bool interlaced) {
    if (!interlaced) return row;
    int position = 0;
    for (std::size_t pass = 0; pass < kPassStart.size(); ++pass) {
      const int start = kPassStart[pass];
      const int step = kPassStep[pass];
      if (row % step == start) return position + (row - start) / step;
      position += height > start ? (height - start + step - 1) / step : 0;
    }
    return position;  // not reached: every row belongs to a pass
  }

 private:
  static constexpr std::array<int, 4> kPassStart{0, 4, 2, 1};
  static constexpr std::array<int, 4> kPassStep{8, 8, 4, 2};

  int height_;
  bool interlaced_;
  std::size_t pass_ = 0;
  int row_ = 0;
};

// Places the image's colour indices, in data order, into the kept part of the screen.
class PixelPlacer {
 public:
  PixelPlacer(DecodedPixels& out, const ImageDescriptor& image, const ColourTable& colours,
              std::optional<std::uint8_t> transparentIndex)
      : out_(out), image_(image), colours_(colours), transparentIndex_(transparentIndex),
        rows_(image.height, image.interlaced) {
    const PixelRect& part = out.part;
    keptFrom_ = std::clamp(part.left - image.left, 0, image.width);
    keptTo_ = std::clamp(part.right - image.left, 0, image.width);
    const int firstRow = std::clamp(part.top - image.top, 0, image.height);
    const int endRow = std::clamp(part.bottom - image.top, 0, image.height);
    for (int row = firstRow; row < endRow && keptFrom_ < keptTo_; ++row) {
      lastNeededRow_ = std::max(lastNeededRow_, RowOrder::PositionOf(row, image.height,
                                                                     image.interlaced));
    }
    StartRow();
  }

  bool done() const { return rowsDone_ > lastNeededRow_ || rows_.finished(); }

  void Put(std::uint8_t index) {
    if (rowKept_ && x_ >= keptFrom_ && x_ < keptTo_ && index != transparentIndex_) {
      std::uint8_t* pixel = &out_.bgra[static_cast<std::size_t>(rowOffset_ + 4 * x_)];
      const auto& rgb = colours_.rgb[index];
      pixel[0] = rgb[2];
      pixel[1] = rgb[1];
      pixel[2] = rgb[0];
      pixel[3] = 255;
    }
    if (++x_ == image_.width) {
      x_ = 0;
      ++rowsDone_;
      rows_.Advance();
      StartRow();
    }
  }

 private:
  // Finds where the image's column 0 of the current row would be kept; that may lie
  // before the part, but only columns inside it are written.
  void StartRow() {
    const PixelRect& part = out_.part;
    const int y = image_.top + rows_.row();
    rowKept_ = !rows_.finished() && y >= part.top && y < part.bottom;
    if (!rowKept_) return;
    const std::ptrdiff_t partWidth = PartWidth(out_);
    rowOffset_ =
        (static_cast<std::ptrdiff_t>(y - part.top) * partWidth + (image_.left - part.left)) * 4;
  }

  DecodedPixels& out_;
  const ImageDescriptor& image_;
  const ColourTable& colours_;
  std::optional<std::uint8_t> transparentIndex_;
  RowOrder rows_;
  int keptFrom_ = 0;
  int keptTo_ = 0;
  int lastNeededRow_ = -1;
  int rowsDone_ = 0;
  int x_ = 0;
  bool rowKept_ = false;
  std::ptrdiff_t rowOffset_ = 0;
};

// Reads the image's codes, least significant bit first, from its data sub-blocks.
class CodeReader {
 public:
  explicit CodeReader(ByteReader& reader) : reader_(reader) {}

  int Read(int width) {
    while (count_ < width) {
      bits_ |= static_cast<std::uint32_t>(NextByte()) << count_;
      count_ += 8;
    }
    const int code = static_cast<int>(bits_ & ((1u << width) - 1));
    bits_ >>= width;
    count_ -= width;
    return code;
  }

 private:
  std::uint8_t NextByte() {
    if (blockLeft_ == 0) {
      blockLeft_ = reader_.U8();
      if (blockLeft_ == 0) ThrowInvalidPicture(L"the GIF's image data ends early");
    }
    --blockLeft_;
    return reader_.U8();
  }

  ByteReader& reader_;
  int blockLeft_ = 0;
  std::uint32_t bits_ = 0;
  int count_ = 0;
};

// The variable-width LZW of GIF: codes name strings of colour indices; each code after the
// first adds a string to the table until it holds 4096, after which the table stays as
// it is until the next clear code.
class LzwDecoder {
 public:
  explicit LzwDecoder(int minimumCodeSize)
      : minimumCodeSize_(minimumCodeSize),
        clearCode_(1 << minimumCodeSize),
        endCode_(clearCode_ + 1) {
    for (int code = 0; code < clearCode_; ++code) {
      const auto at = static_cast<std::size_t>(code);
      suffix_[at] = static_cast<std::uint8_t>(code);
      first_[at] = static_cast<std::uint8_t>(code);
      length_[at] = 1;
    }
    Reset();
  }

  void Decode(CodeReader& codes, PixelPlacer& placer) {
    int previous = -1;
    while (!placer.done()) {
      const int code = codes.Read(width_);
      if (code == clearCode_) {
        Reset();
        previous = -1;
        continue;
      }
      if (code == endCode_) ThrowInvalidPicture(L"the GIF's image data ends early");
      if (previous < 0) {
        if (code > clearCode_) ThrowInvalidPicture(L"damaged GIF image data");
      } else if (code < next_) {
        Add(previous, first_[static_cast<std::size_t>(code)]);
      } else if (code == next_ && next_ < kCodeCapacity) {
        Add(previous, first_[static_cast<std::size_t>(previous)]);  // the string just added
      } else {
        ThrowInvalidPicture(L"damaged GIF image data");
      }
      Emit(code, placer);
      previous = code;
    }
  }

 private:
  void Reset() {
    next_ = endCode_ + 1;
    width_ = minimumCodeSize_ + 1;
  }

  void Add(int prefix, std::uint8_t suffix) {
    if (next_ == kCodeCapacity) return;  // full: later codes reuse the table as it is
    const auto at = static_cast<std::size_t>(next_);
    const auto from = static_cast<std::size_t>(prefix);
    prefix_[at] = static_cast<std::uint16_t>(prefix);
    suffix_[at] = suffix;
    first_[at] = first_[from];
    length_[at] = static_cast<std::uint16_t>(length_[from] + 1);
    ++next_;
    if (next_ == (1 << width_) && width_ < kMaxCodeWidth) ++width_;
  }

  void Emit(int code, PixelPlacer& placer) {
    // A string is stored last index first; unwind it into the buffer, then place it.
    const int length = length_[static_cast<std::size_t>(code)];
    auto at = static_cast<std::size_t>(code);
    for (int i = length - 1; i >= 0; --i) {
      string_[static_cast<std::size_t>(i)] = suffix_[at];
      at = prefix_[at];
    }
    for (int i = 0; i < length && !placer.done(); ++i) {
      placer.Put(string_[static_cast<std::size_t>(i)]);
    }
  }

  int minimumCodeSize_;
  int clearCode_;
  int endCode_;
  int next_ = 0;
  int width_ = 0;
  std::array<std::uint16_t, kCodeCapacity> prefix_{};
  std::array<std::uint8_t, kCodeCapacity> suffix_{};
  std::array<std::uint8_t, kCodeCapacity> first_{};
  std::array<std::uint16_t, kCodeCapacity> length_{};
  std::array<std::uint8_t, kCodeCapacity> string_{};
};

bool AnyAlphaBelowOpaque(const std::vector<std::uint8_t>& bgra) {
  for (std::size_t alpha = 3; alpha < bgra.size(); alpha += 4) {
    if (bgra[alpha] != 255) return true;
  }
  return false;
}

DecodedPixels DecodeFirstImage(ByteReader& reader, DecodedPixels out,
                               const std::optional<ColourTable>& globalColours,
                               std::optional<std::uint8_t> transparentIndex) {
  const ImageDescriptor image = ReadImageDescriptor(reader);
  const ColourTable* colours = image.localColours ? &*image.localColours
                               : globalColours    ? &*globalColours
                                                  : nullptr;
  if (colours == nullptr) ThrowInvalidPicture(L"the GIF's image has no colour table");
  const int minimumCodeSize = reader.U8();
  if (minimumCodeSize < 2 || minimumCodeSize > 8) {
    ThrowInvalidPicture(L"the GIF's code size is out of range");
  }
  AllocatePixels(out);
  PixelPlacer placer(out, image, *colours, transparentIndex);
  if (!placer.done()) {
    CodeReader codes(reader);
    // The table is 28 KB: too much for the stack of every thread that may decode.
    const auto lzw = std::make_unique<LzwDecoder>(minimumCodeSize);
    lzw->Decode(codes, placer);
  }
  out.hasTransparency = AnyAlphaBelowOpaque(out.bgra);
  return out;
}

}  // namespace

DecodedPixels DecodeGif(std::span<const std::byte> bytes, PixelRect visible) {
  ByteReader reader(bytes);
  reader.Skip(6);  // the signature, checked by the caller
  const int width = reader.U16LittleEndian();
  const int height = reader.U16LittleEndian();
  const std::uint8_t flags = reader.U8();
  reader.Skip(2);  // background index and aspect ratio: the screen outside the image is clear
  CheckPictureSize(width, height);
  DecodedPixels out = KeptPart(width, height, visible);
  if (PartIsEmpty(out)) return out;

  std::optional<ColourTable> globalColours;
  if (flags & kHasColourTable) globalColours = ReadColourTable(reader, flags & 7);
  std::optional<std::uint8_t> transparentIndex;
  for (;;) {
    switch (reader.U8()) {
      case kExtensionIntroducer:
        if (reader.U8() == kGraphicControlLabel) {
          transparentIndex = ReadGraphicControl(reader);
        } else {
          SkipSubBlocks(reader);
        }
        break;
      case kImageSeparator:
        return DecodeFirstImage(reader, std::move(out), globalColours, transparentIndex);
      case kTrailer:
        ThrowInvalidPicture(L"the GIF holds no image");
      default:
        ThrowInvalidPicture(L"a damaged GIF block");
    }
  }
}

}  // namespace formrt::pictures
