// Sequential 8-bit Huffman JPEGs, grey or YCbCr, decoded one row of MCUs at a time. Only
// the MCU rows up to the last one the kept part touches are entropy-decoded, and only the
// blocks that hold kept pixels are transformed and converted.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "picture_decoding_internal.h"

namespace formrt::pictures {

namespace {

constexpr std::uint8_t kBaselineFrame = 0xC0;
constexpr std::uint8_t kExtendedFrame = 0xC1;
constexpr std::uint8_t kHuffmanTables = 0xC4;
constexpr std::uint8_t kArithmeticConditioning = 0xCC;
constexpr std::uint8_t kFirstRestart = 0xD0;
constexpr std::uint8_t kLastRestart = 0xD7;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kQuantTables = 0xDB;
constexpr std::uint8_t kRestartInterval = 0xDD;
constexpr std::uint8_t kTemporary = 0x01;

constexpr int kBlockSide = 8;
constexpr int kBlockSize = kBlockSide * kBlockSide;
constexpr int kTableSlots = 4;
// Far beyond any DC value of an 8-bit picture; keeps a damaged file's sums from overflowing.
constexpr int kDcLimit = 1 << 20;

// The natural (row-major) index of each coefficient in the order the file codes them.
constexpr std::array<std::uint8_t, kBlockSize> MakeZigzag() {
  std::array<std::uint8_t, kBlockSize> order{};
  int row = 0;
  int col = 0;
  for (auto& natural : order) {
    natural = static_cast<std::uint8_t>(row * kBlockSide + col);
    const bool goingUpRight = (row + col) % 2 == 0;
    if (goingUpRight) {
      if (col == 7) {
        ++row;
      } else if (row == 0) {
        ++col;
      } else {
        --row;
        ++col;
      }
    } else if (row == 7) {
      ++col;
    } else if (col == 0) {
      ++row;
    } else {
      ++row;
      --col;
    }
  }
  return order;
}
constexpr std::array<std::uint8_t, kBlockSize> kZigzag = MakeZigzag();

struct QuantTable {
  std::array<std::uint16_t, kBlockSize> natural{};
  bool defined = false;
};

// A Huffman table as canonical codes: codes of up to kFastBits bits are found with one
// look-up, longer ones by comparing with the largest code of each length.
class HuffmanTable {
 public:
  static constexpr int kFastBits = 9;

  void Define(std::span<const std::byte, 16> counts, std::span<const std::byte> values) {
    *this = HuffmanTable{};
    std::transform(values.begin(), values.end(), symbols_.begin(),
                   [](std::byte value) { return static_cast<std::uint8_t>(value); });
    symbolCount_ = static_cast<int>(values.size());
    int code = 0;
    int index = 0;
    for (int length = 1; length <= 16; ++length) {
      const int count = static_cast<int>(counts[static_cast<std::size_t>(length - 1)]);
      indexOffset_[static_cast<std::size_t>(length)] = index - code;
      for (int i = 0; i < count; ++i, ++code, ++index) {
        if (code >= (1 << length)) ThrowInvalidPicture(L"a damaged JPEG Huffman table");
        if (length <= kFastBits) AddFast(code, length, symbols_[static_cast<std::size_t>(index)]);
      }
      largestCode_[static_cast<std::size_t>(length)] = count > 0 ? code - 1 : -1;
      code <<= 1;
    }
    defined_ = true;
  }

  bool defined() const { return defined_; }

  // The symbol whose code starts `peeked` (16 bits, first bit highest), and its length.
  std::pair<std::uint8_t, int> Find(std::uint32_t peeked) const {
    const Fast fast = fast_[peeked >> (16 - kFastBits)];
    if (fast.length != 0) return {fast.symbol, fast.length};
    for (int length = kFastBits + 1; length <= 16; ++length) {
      const int code = static_cast<int>(peeked >> (16 - length));
      if (code <= largestCode_[static_cast<std::size_t>(length)]) {
        const int index = code + indexOffset_[static_cast<std::size_t>(length)];
        if (index < 0 || index >= symbolCount_) break;
        return {symbols_[static_cast<std::size_t>(index)], length};
      }
    }
    ThrowInvalidPicture(L"damaged JPEG image data");
  }

 private:
  struct Fast {
    std::uint8_t symbol = 0;
    std::uint8_t length = 0;  // 0: the code is longer than kFastBits
  };

  void AddFast(int code, int length, std::uint8_t symbol) {
    const int shift = kFastBits - length;
    const auto first = static_cast<std::size_t>(code << shift);
    std::fill_n(fast_.begin() + static_cast<std::ptrdiff_t>(first), std::size_t{1} << shift,
                Fast{symbol, static_cast<std::uint8_t>(length)});
  }

  std::array<Fast, 1 << kFastBits> fast_{};
  std::array<int, 17> largestCode_{};
  std::array<int, 17> indexOffset_{};
  std::array<std::uint8_t, 256> symbols_{};
  int symbolCount_ = 0;
  bool defined_ = false;
};

// The entropy-coded bytes of the scan, most significant bit first, with stuffed zero bytes
// removed. At a marker or the end of the file it supplies zero bits, and throws as soon as
// one of those would be used.
class EntropyReader {
 public:
  explicit EntropyReader(std::span<const std::byte> data) : data_(data) {}

  std::uint8_t DecodeSymbol(const HuffmanTable& table) {
    const auto [symbol, length] = table.Find(Peek16());
    Consume(length);
    return symbol;
  }

  // The next `count` bits (0 to 16) as a coefficient's signed value.
  int ReceiveSigned(int count) {
    if (count == 0) return 0;
    const int bits = static_cast<int>(Peek16() >> (16 - count));
    Consume(count);
    return bits < (1 << (count - 1)) ? bits - (1 << count) + 1 : bits;
  }

  // Skips the rest of the interval's last byte and the restart marker that must follow.
  void Restart(int number) {
    bits_ = 0;
    count_ = 0;
    paddingBits_ = 0;
    atMarker_ = false;
    if (position_ >= data_.size() || Byte(position_) != 0xFF) MissingRestart();
    while (position_ < data_.size() && Byte(position_) == 0xFF) ++position_;
    if (position_ >= data_.size() || Byte(position_) != kFirstRestart + number) MissingRestart();
    ++position_;
  }

 private:
  [[noreturn]] static void MissingRestart() {
    ThrowInvalidPicture(L"a JPEG restart marker is missing");
  }

  std::uint8_t Byte(std::size_t at) const { return static_cast<std::uint8_t>(data_[at]); }

  std::uint32_t Peek16() {
    if (count_ < 16) Fill();
    return static_cast<std::uint32_t>(bits_ >> 48);
  }

  void Consume(int count) {
    bits_ <<= count;
    count_ -= count;
    if (count_ < paddingBits_) ThrowInvalidPicture(L"the JPEG's image data ends early");
  }

  void Fill() {
    while (count_ <= 56) {
      bits_ |= static_cast<std::uint64_t>(NextByte()) << (56 - count_);
      count_ += 8;
    }
  }

  std::uint8_t NextByte() {
    if (!atMarker_ && position_ < data_.size()) {
      const std::uint8_t byte = Byte(position_);
      if (byte != 0xFF) {
        ++position_;
        return byte;
      }
      if (position_ + 1 < data_.size() && Byte(position_ + 1) == 0) {
        position_ += 2;
        return 0xFF;
      }
      atMarker_ = true;  // stays at the marker, for Restart to find
    }
    paddingBits_ += 8;
    return 0;
  }

  std::span<const std::byte> data_;
  std::size_t position_ = 0;
  std::uint64_t bits_ = 0;  // the next bit is the highest
  int count_ = 0;
  int paddingBits_ = 0;  // how many of the last bits in bits_ are made-up zeros
  bool atMarker_ = false;
};

struct Component {
  int id = 0;
  int horizontal = 1;  // sampling factors
  int vertical = 1;
  int quantSlot = 0;
  const QuantTable* quant = nullptr;
  const HuffmanTable* dcTable = nullptr;
  const HuffmanTable* acTable = nullptr;
  int dcPredictor = 0;
  // The component's samples under the kept MCU columns of the current MCU row.
  std::vector<std::uint8_t> samples;
  int stride = 0;
};

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<Component> components;
  int maxHorizontal = 1;
  int maxVertical = 1;
};

struct Tables {
  std::array<QuantTable, kTableSlots> quant;
  std::array<HuffmanTable, kTableSlots> dc;
  std::array<HuffmanTable, kTableSlots> ac;
  int restartInterval = 0;
};

std::span<const std::byte> ReadSegment(ByteReader& reader) {
  const int length = reader.U16BigEndian();
  if (length < 2) ThrowInvalidPicture(L"a damaged JPEG segment");
  return reader.Take(static_cast<std::size_t>(length) - 2);
}

std::uint8_t ReadMarker(ByteReader& reader) {
  if (reader.U8() != 0xFF) ThrowInvalidPicture(L"a damaged JPEG segment");
  std::uint8_t marker = reader.U8();
  while (marker == 0xFF) marker = reader.U8();  // fill bytes
  return marker;
}

// Each table in a DQT or DHT segment starts with a byte holding its kind (0 or 1: the
// precision or the class) and the slot it fills.
struct TableStart {
  int kind;
  std::size_t slot;
};

TableStart ReadTableStart(ByteReader& reader) {
  const std::uint8_t kindAndSlot = reader.U8();
  const TableStart start{kindAndSlot >> 4, std::size_t{kindAndSlot & 15u}};
  if (start.kind > 1 || start.slot >= kTableSlots) ThrowInvalidPicture(L"a damaged JPEG table");
  return start;
}

void ReadQuantTables(std::span<const std::byte> segment, Tables& tables) {
  ByteReader reader(segment);
  while (reader.remaining() > 0) {
    const TableStart start = ReadTableStart(reader);  // kind: 8- or 16-bit values
    QuantTable& table = tables.quant[start.slot];
    for (const std::uint8_t natural : kZigzag) {
      table.natural[natural] = start.kind == 0 ? reader.U8() : reader.U16BigEndian();
    }
    table.defined = true;
  }
}

void ReadHuffmanTables(std::span<const std::byte> segment, Tables& tables) {
  ByteReader reader(segment);
  while (reader.remaining() > 0) {
    const TableStart start = ReadTableStart(reader);  // kind: DC or AC
    const auto counts = reader.Take(16).first<16>();
    std::size_t total = 0;
    for (const std::byte count : counts) total += static_cast<std::size_t>(count);
    if (total > 256) ThrowInvalidPicture(L"a damaged JPEG Huffman table");
    (start.kind == 0 ? tables.dc : tables.ac)[start.slot].Define(counts, reader.Take(total));
  }
}

Frame ReadFrame(std::span<const std::byte> segment) {
  ByteReader reader(segment);
  if (reader.U8() != 8) ThrowInvalidPicture(L"JPEGs of other than 8 bits are not supported");
  Frame frame;
  frame.height = reader.U16BigEndian();
  frame.width = reader.U16BigEndian();
  CheckPictureSize(frame.width, frame.height);
  const int count = reader.U8();
  if (count != 1 && count != 3) {
    ThrowInvalidPicture(L"only grey and YCbCr JPEGs are supported");
  }
  for (int i = 0; i < count; ++i) {
    Component component;
    component.id = reader.U8();
    const std::uint8_t sampling = reader.U8();
    component.horizontal = sampling >> 4;
    component.vertical = sampling & 15;
    component.quantSlot = reader.U8();
    if (component.horizontal < 1 || component.horizontal > 2 || component.vertical < 1 ||
        component.vertical > 2) {
      ThrowInvalidPicture(L"the JPEG's sampling factors are not supported");
    }
    if (component.quantSlot >= kTableSlots) ThrowInvalidPicture(L"a damaged JPEG frame");
    for (const Component& other : frame.components) {
      if (other.id == component.id) ThrowInvalidPicture(L"a damaged JPEG frame");
    }
    if (count == 1) component.horizontal = component.vertical = 1;  // one block per MCU
    frame.maxHorizontal = std::max(frame.maxHorizontal, component.horizontal);
    frame.maxVertical = std::max(frame.maxVertical, component.vertical);
    frame.components.push_back(component);
  }
  return frame;
}

// The frame's components in the order the scan interleaves them, with their tables.
std::vector<Component*> ReadScanHeader(std::span<const std::byte> segment, Frame& frame,
                                       const Tables& tables) {
  ByteReader reader(segment);
  const std::size_t count = reader.U8();
  if (count != frame.components.size()) {
    ThrowInvalidPicture(L"JPEGs with components in separate scans are not supported");
  }
  std::vector<Component*> order;
  for (std::size_t i = 0; i < count; ++i) {
    const int id = reader.U8();
    const std::uint8_t slots = reader.U8();
    const auto found = std::find_if(frame.components.begin(), frame.components.end(),
                                    [id](const Component& c) { return c.id == id; });
    if (found == frame.components.end() ||
        std::find(order.begin(), order.end(), &*found) != order.end()) {
      ThrowInvalidPicture(L"a damaged JPEG scan header");
    }
    const std::size_t dcSlot = slots >> 4;
    const std::size_t acSlot = slots & 15;
    const auto quantSlot = static_cast<std::size_t>(found->quantSlot);
    if (dcSlot >= kTableSlots || acSlot >= kTableSlots || !tables.dc[dcSlot].defined() ||
        !tables.ac[acSlot].defined() || !tables.quant[quantSlot].defined) {
      ThrowInvalidPicture(L"the JPEG lacks a table");
    }
    found->dcTable = &tables.dc[dcSlot];
    found->acTable = &tables.ac[acSlot];
    found->quant = &tables.quant[quantSlot];
    order.push_back(&*found);
  }
  const std::uint8_t firstCoefficient = reader.U8();
  const std::uint8_t lastCoefficient = reader.U8();
  const std::uint8_t approximation = reader.U8();
  if (firstCoefficient != 0 || lastCoefficient != 63 || approximation != 0) {
    ThrowInvalidPicture(L"a damaged JPEG scan header");
  }
  return order;
}

// One block's coefficients in natural order, and how far the non-zero ones reach.
struct Block {
  std::array<std::int32_t, kBlockSize> coefficients{};
  int lastRow = 0;  // of the non-zero coefficients
  int lastColumn = 0;
};

void DecodeBlock(EntropyReader& entropy, Component& component, Block& block) {
  block.coefficients.fill(0);
  block.lastRow = 0;
  block.lastColumn = 0;
  const int dcSize = entropy.DecodeSymbol(*component.dcTable);
  if (dcSize > 15) ThrowInvalidPicture(L"damaged JPEG image data");
  component.dcPredictor =
      std::clamp(component.dcPredictor + entropy.ReceiveSigned(dcSize), -kDcLimit, kDcLimit);
  block.coefficients[0] = component.dcPredictor;
  for (int k = 1; k < kBlockSize; ++k) {
    const std::uint8_t runAndSize = entropy.DecodeSymbol(*component.acTable);
    const int run = runAndSize >> 4;
    const int size = runAndSize & 15;
    if (size == 0 && run != 15) break;  // the rest of the block is zero
    k += run;                           // run 15 with size 0 is sixteen zeros
    if (k >= kBlockSize) ThrowInvalidPicture(L"damaged JPEG image data");
    if (size == 0) continue;
    const int natural = kZigzag[static_cast<std::size_t>(k)];
    block.coefficients[static_cast<std::size_t>(natural)] = entropy.ReceiveSigned(size);
    block.lastRow = std::max(block.lastRow, natural / kBlockSide);
    block.lastColumn = std::max(block.lastColumn, natural % kBlockSide);
  }
}

// The inverse DCT runs in two one-dimensional passes, down the columns and then along the
// rows. Between them the results are rounded to steps of 1 / (4 * sqrt(8)), the precision
// the common integer decoders (libjpeg's default among them) keep there. An exact transform
// is no better for the eye, but differs from theirs by one in a sample often enough that
// after colour conversion a channel can be 3 away; rounded alike, the two nearly always
// agree.
constexpr double kIntermediateSteps = 4 * 2.8284271247461903;  // 4 * sqrt(8)

using Basis = std::array<std::array<float, kBlockSide>, kBlockSide>;

// basis[x][u]: the weight of frequency u at sample x in the orthonormal one-dimensional
// inverse DCT, times `scale`.
Basis MakeBasis(double scale) {
  Basis b{};
  const double pi = std::acos(-1.0);
  for (int x = 0; x < kBlockSide; ++x) {
    for (int u = 0; u < kBlockSide; ++u) {
      const double normal = u == 0 ? std::sqrt(0.125) : 0.5;
      b[static_cast<std::size_t>(x)][static_cast<std::size_t>(u)] =
          static_cast<float>(scale * normal * std::cos((2 * x + 1) * u * pi / 16));
    }
  }
  return b;
}

// The column pass gives its results in intermediate steps; the row pass takes them so.
const Basis& ColumnBasis() {
  static const Basis basis = MakeBasis(kIntermediateSteps);
  return basis;
}
const Basis& RowBasis() {
  static const Basis basis = MakeBasis(1 / kIntermediateSteps);
  return basis;
}

std::uint8_t ToSample(float centred) {
  const float value = centred + 128.5f;  // truncation below rounds to nearest
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<std::uint8_t>(value);
}

// A block of only a DC term, as most in flat areas such as the strips' sky, is flat:
// every sample is DC / 8, rounded. Filling it directly is quicker than transforming it,
// and exact where float products could land a hair off a half.
void FillFlat(const Block& block, const QuantTable& quant, int firstRow, int endRow,
              std::uint8_t* out, std::ptrdiff_t stride) {
  const std::int64_t scaled = std::int64_t{block.coefficients[0]} * quant.natural[0];
  const std::int64_t centred = (scaled + 4) >> 3;  // rounds halves up
  const auto sample = static_cast<std::uint8_t>(std::clamp<std::int64_t>(centred + 128, 0, 255));
  for (int y = firstRow; y < endRow; ++y) std::fill_n(out + y * stride, kBlockSide, sample);
}

// Writes rows [firstRow, endRow) of the block's samples, each row 8 samples at `out`
// plus the row times `stride`.
void InverseTransform(const Block& block, const QuantTable& quant, int firstRow, int endRow,
                      std::uint8_t* out, std::ptrdiff_t stride) {
  if (block.lastRow == 0 && block.lastColumn == 0) {
    FillFlat(block, quant, firstRow, endRow, out, stride);
    return;
  }
  const auto& columnBasis = ColumnBasis();
  const auto& rowBasis = RowBasis();
  std::array<float, kBlockSize> frequency{};
  for (int v = 0; v <= block.lastRow; ++v) {
    for (int u = 0; u <= block.lastColumn; ++u) {
      const auto at = static_cast<std::size_t>(v * kBlockSide + u);
      frequency[at] = static_cast<float>(block.coefficients[at]) * quant.natural[at];
    }
  }
  for (int y = firstRow; y < endRow; ++y) {
    // The column pass for this row only, over the columns that hold anything.
    const auto& down = columnBasis[static_cast<std::size_t>(y)];
    std::array<float, kBlockSide> across{};
    for (int v = 0; v <= block.lastRow; ++v) {
      const float weight = down[static_cast<std::size_t>(v)];
      for (int u = 0; u <= block.lastColumn; ++u) {
        across[static_cast<std::size_t>(u)] +=
            weight * frequency[static_cast<std::size_t>(v * kBlockSide + u)];
      }
    }
    for (int u = 0; u <= block.lastColumn; ++u) {
      float& value = across[static_cast<std::size_t>(u)];
      value = std::floor(value + 0.5f);  // stays a float: a damaged file's may not fit an int
    }
    std::uint8_t* row = out + y * stride;
    for (int x = 0; x < kBlockSide; ++x) {
      const auto& along = rowBasis[static_cast<std::size_t>(x)];
      float sum = 0.0f;
      for (int u = 0; u <= block.lastColumn; ++u) {
        sum += along[static_cast<std::size_t>(u)] * across[static_cast<std::size_t>(u)];
      }
      row[x] = ToSample(sum);
    }
  }
}

// JFIF's YCbCr to RGB, with the chroma terms looked up per value of Cb or Cr.
struct ColourTables {
  std::array<int, 256> redFromCr{};
  std::array<int, 256> blueFromCb{};
  std::array<int, 256> greenFromCb{};  // in 1/65536, rounding bias included
  std::array<int, 256> greenFromCr{};
};

constexpr int RoundToInt(double value) {
  return value >= 0 ? static_cast<int>(value + 0.5) : -static_cast<int>(-value + 0.5);
}

constexpr ColourTables MakeColourTables() {
  ColourTables t;
  for (int i = 0; i < 256; ++i) {
    const double chroma = i - 128;
    const auto at = static_cast<std::size_t>(i);
    t.redFromCr[at] = RoundToInt(1.402 * chroma);
    t.blueFromCb[at] = RoundToInt(1.772 * chroma);
    t.greenFromCb[at] = RoundToInt(-0.344136 * 65536 * chroma);
    t.greenFromCr[at] = RoundToInt(-0.714136 * 65536 * chroma) + 32768;
  }
  return t;
}
constexpr ColourTables kColour = MakeColourTables();

std::uint8_t ClampToByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// Where the MCUs lie and which of them the kept part touches.
struct McuLayout {
  int width = 0;  // in pixels
  int height = 0;
  int perRow = 0;
  int firstColumn = 0;  // the kept ones
  int lastColumn = 0;
  int firstRow = 0;
  int lastRow = 0;
};

McuLayout LayOutMcus(const Frame& frame, const PixelRect& part) {
  McuLayout mcus;
  mcus.width = kBlockSide * frame.maxHorizontal;
  mcus.height = kBlockSide * frame.maxVertical;
  mcus.perRow = (frame.width + mcus.width - 1) / mcus.width;
  mcus.firstColumn = part.left / mcus.width;
  mcus.lastColumn = (part.right - 1) / mcus.width;
  mcus.firstRow = part.top / mcus.height;
  mcus.lastRow = (part.bottom - 1) / mcus.height;
  return mcus;
}

class ScanDecoder {
 public:
  ScanDecoder(Frame& frame, std::vector<Component*> order, int restartInterval,
              DecodedPixels& out)
      : frame_(frame), order_(std::move(order)), restartInterval_(restartInterval), out_(out),
        mcus_(LayOutMcus(frame, out.part)) {}

  void Decode(std::span<const std::byte> data) {
    RefuseIfTooShort(data.size());
    AllocatePixels(out_);
    const int keptColumns = mcus_.lastColumn - mcus_.firstColumn + 1;
    for (Component& component : frame_.components) {
      component.stride = keptColumns * component.horizontal * kBlockSide;
      component.samples.assign(static_cast<std::size_t>(component.stride) *
                                   static_cast<std::size_t>(component.vertical * kBlockSide),
                               0);
    }
    EntropyReader entropy(data);
    for (int row = 0; row <= mcus_.lastRow; ++row) {
      const int endColumn = row == mcus_.lastRow ? mcus_.lastColumn + 1 : mcus_.perRow;
      for (int column = 0; column < endColumn; ++column) DecodeMcu(entropy, row, column);
      if (row >= mcus_.firstRow) ConvertRow(row);
    }
  }

 private:
  // Every block takes at least two bits, so a file too short for the blocks the part
  // needs is refused before its pixels are allocated.
  void RefuseIfTooShort(std::size_t bytes) const {
    std::uint64_t blocksPerMcu = 0;
    for (const Component* component : order_) {
      blocksPerMcu += static_cast<std::uint64_t>(component->horizontal * component->vertical);
    }
    const std::uint64_t mcusNeeded =
        static_cast<std::uint64_t>(mcus_.lastRow) * static_cast<std::uint64_t>(mcus_.perRow) +
        static_cast<std::uint64_t>(mcus_.lastColumn) + 1;
    if (mcusNeeded * blocksPerMcu > std::uint64_t{4} * bytes) {
      ThrowInvalidPicture(L"the JPEG's image data ends early");
    }
  }

  void DecodeMcu(EntropyReader& entropy, int row, int column) {
    if (restartInterval_ > 0) {
      if (mcusUntilRestart_ == 0 && mcusDecoded_ > 0) {
        entropy.Restart(nextRestart_);
        nextRestart_ = (nextRestart_ + 1) % 8;
        for (Component& component : frame_.components) component.dcPredictor = 0;
      }
      if (mcusUntilRestart_ == 0) mcusUntilRestart_ = restartInterval_;
      --mcusUntilRestart_;
    }
    ++mcusDecoded_;
    const bool kept =
        row >= mcus_.firstRow && column >= mcus_.firstColumn && column <= mcus_.lastColumn;
    for (Component* component : order_) {
      for (int blockRow = 0; blockRow < component->vertical; ++blockRow) {
        for (int blockColumn = 0; blockColumn < component->horizontal; ++blockColumn) {
          DecodeBlock(entropy, *component, block_);
          if (kept) TransformIfShown(*component, row, column, blockRow, blockColumn);
        }
      }
    }
  }

  // Transforms the block into the component's samples if any of its rows and columns
  // are under the kept part.
  void TransformIfShown(Component& component, int row, int column, int blockRow,
                        int blockColumn) {
    const PixelRect& part = out_.part;
    // The block's first sample, in the component's samples of the whole picture.
    const int sampleX = (column * component.horizontal + blockColumn) * kBlockSide;
    const int sampleY = (row * component.vertical + blockRow) * kBlockSide;
    const int shownLeft = SampleOf(part.left, component.horizontal, frame_.maxHorizontal);
    const int shownRight = SampleOf(part.right - 1, component.horizontal, frame_.maxHorizontal);
    const int shownTop = SampleOf(part.top, component.vertical, frame_.maxVertical);
    const int shownBottom = SampleOf(part.bottom - 1, component.vertical, frame_.maxVertical);
    if (sampleX + kBlockSide <= shownLeft || sampleX > shownRight) return;
    const int firstRow = std::max(shownTop - sampleY, 0);
    const int endRow = std::min(shownBottom - sampleY + 1, kBlockSide);
    if (firstRow >= endRow) return;
    const int bufferX = sampleX - mcus_.firstColumn * component.horizontal * kBlockSide;
    const int bufferY = blockRow * kBlockSide;
    std::uint8_t* out = component.samples.data() +
                        static_cast<std::ptrdiff_t>(bufferY) * component.stride + bufferX;
    InverseTransform(block_, *component.quant, firstRow, endRow, out, component.stride);
  }

  // The component's sample that pixel `pixel` takes: subsampled components are stretched
  // by repeating each sample.
  static int SampleOf(int pixel, int factor, int maxFactor) {
    return pixel * factor / maxFactor;
  }

  void ConvertRow(int row) {
    const PixelRect& part = out_.part;
    const int top = row * mcus_.height;
    const int firstY = std::max(part.top, top);
    const int endY = std::min(part.bottom, top + mcus_.height);
    const int partWidth = PartWidth(out_);
    for (int y = firstY; y < endY; ++y) {
      std::uint8_t* pixel = out_.bgra.data() +
                            static_cast<std::ptrdiff_t>(y - part.top) * partWidth * 4;
      if (frame_.components.size() == 1) {
        ConvertGreyRow(y - top, pixel);
      } else {
        ConvertColourRow(y - top, pixel);
      }
    }
  }

  // One component's samples for pixel row `y` of the MCU row. Pixel x of the picture takes
  // sample (x - first kept MCU column's x) >> halved.
  struct SampleRow {
    const std::uint8_t* samples;
    int halved;  // 1 when the component has half the columns, else 0
  };

  SampleRow SamplesFor(const Component& component, int y) const {
    const int bufferY = SampleOf(y, component.vertical, frame_.maxVertical);
    return {component.samples.data() + static_cast<std::ptrdiff_t>(bufferY) * component.stride,
            component.horizontal == frame_.maxHorizontal ? 0 : 1};
  }

  void ConvertGreyRow(int y, std::uint8_t* pixel) {
    const SampleRow grey = SamplesFor(frame_.components[0], y);
    const int firstX = mcus_.firstColumn * mcus_.width;
    for (int x = out_.part.left; x < out_.part.right; ++x, pixel += 4) {
      const std::uint8_t value = grey.samples[(x - firstX) >> grey.halved];
      pixel[0] = pixel[1] = pixel[2] = value;
      pixel[3] = 255;
    }
  }

  void ConvertColourRow(int y, std::uint8_t* pixel) {
    const SampleRow luma = SamplesFor(frame_.components[0], y);
    const SampleRow blue = SamplesFor(frame_.components[1], y);
    const SampleRow red = SamplesFor(frame_.components[2], y);
    const int firstX = mcus_.firstColumn * mcus_.width;
    for (int x = out_.part.left; x < out_.part.right; ++x, pixel += 4) {
      const int offset = x - firstX;
      const int lumaValue = luma.samples[offset >> luma.halved];
      const std::size_t cb = blue.samples[offset >> blue.halved];
      const std::size_t cr = red.samples[offset >> red.halved];
      const int green = (kColour.greenFromCb[cb] + kColour.greenFromCr[cr]) >> 16;
      pixel[0] = ClampToByte(lumaValue + kColour.blueFromCb[cb]);
      pixel[1] = ClampToByte(lumaValue + green);
      pixel[2] = ClampToByte(lumaValue + kColour.redFromCr[cr]);
      pixel[3] = 255;
    }
  }

  Frame& frame_;
  std::vector<Component*> order_;
  int restartInterval_;
  DecodedPixels& out_;
  McuLayout mcus_;
  Block block_;
  int mcusDecoded_ = 0;
  int mcusUntilRestart_ = 0;
  int nextRestart_ = 0;
};

bool IsUnsupportedFrame(std::uint8_t marker) {
  return marker >= 0xC2 && marker <= 0xCF && marker != kHuffmanTables && marker != 0xC8 &&
         marker != kArithmeticConditioning;
}

// Reads a segment that sets tables or the restart interval; skips application data,
// comments and the like; refuses markers that have no place before the scan.
void ReadTablesOrSkip(std::uint8_t marker, ByteReader& reader, Tables& tables) {
  if (marker == kStartOfImage || marker == kTemporary ||
      (marker >= kFirstRestart && marker <= kLastRestart)) {
    ThrowInvalidPicture(L"a damaged JPEG segment");
  }
  const std::span<const std::byte> segment = ReadSegment(reader);
  if (marker == kQuantTables) {
    ReadQuantTables(segment, tables);
  } else if (marker == kHuffmanTables) {
    ReadHuffmanTables(segment, tables);
  } else if (marker == kRestartInterval) {
    tables.restartInterval = ByteReader(segment).U16BigEndian();
  }
}

}  // namespace

DecodedPixels DecodeJpeg(std::span<const std::byte> bytes, PixelRect visible) {
  ByteReader reader(bytes);
  reader.Skip(2);  // start of image, checked by the caller
  Tables tables;
  std::optional<Frame> frame;
  DecodedPixels out;
  for (;;) {
    const std::uint8_t marker = ReadMarker(reader);
    if (marker == kBaselineFrame || marker == kExtendedFrame) {
      if (frame) ThrowInvalidPicture(L"a damaged JPEG frame");
      frame = ReadFrame(ReadSegment(reader));
      out = KeptPart(frame->width, frame->height, visible);
      if (PartIsEmpty(out)) return out;
    } else if (IsUnsupportedFrame(marker)) {
      ThrowInvalidPicture(L"progressive, lossless and arithmetic-coded JPEGs are not supported");
    } else if (marker == kStartOfScan) {
      if (!frame) ThrowInvalidPicture(L"a JPEG scan comes before its frame");
      auto order = ReadScanHeader(ReadSegment(reader), *frame, tables);
      ScanDecoder(*frame, std::move(order), tables.restartInterval, out).Decode(reader.rest());
      return out;
    } else if (marker == kEndOfImage) {
      ThrowInvalidPicture(L"the JPEG holds no image");
    } else {
      ReadTablesOrSkip(marker, reader, tables);
    }
  }
}

}  // namespace formrt::pictures
