// Feeds arbitrary bytes to the picture decoders. Not part of the build or of CI; build and
// run it by hand with clang:
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
//     -I formrt/include tests/fuzz/picture_decoding_fuzzer.cpp formrt/core/gif_decoder.cpp \
//     formrt/core/jpeg_decoder.cpp formrt/core/picture_decoding.cpp -o picture_fuzzer
//   ./picture_fuzzer -max_total_time=300 CORPUS_DIR
//
// The first four bytes choose a part of the picture, the rest is the file. Besides crashes
// and undefined behaviour it catches a part that differs from the same region of a decode
// of the whole picture (clipped to 1024 by 1024 to keep huge screens from filling memory),
// and any exception other than formrt::Error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "formrt/form.h"
#include "formrt/picture_decoding.h"

namespace {

constexpr int kLargestDecode = 1024;

std::optional<formrt::DecodedPixels> DecodeOrRefuse(std::span<const std::byte> bytes,
                                                    formrt::PixelRect visible) {
  try {
    return formrt::DecodePicture(bytes, visible);
  } catch (const formrt::Error&) {
    return std::nullopt;
  }
}

bool PartIsRegionOfWhole(const formrt::DecodedPixels& part,
                         const formrt::DecodedPixels& whole) {
  const formrt::PixelRect& p = part.part;
  const int wholeWidth = whole.part.right;  // the whole decode starts at (0, 0)
  for (int y = p.top; y < p.bottom; ++y) {
    for (int x = p.left; x < p.right; ++x) {
      for (int channel = 0; channel < 4; ++channel) {
        const std::size_t inPart =
            (static_cast<std::size_t>(y - p.top) * (p.right - p.left) + (x - p.left)) * 4 + channel;
        const std::size_t inWhole =
            (static_cast<std::size_t>(y) * wholeWidth + x) * 4 + channel;
        if (part.bgra[inPart] != whole.bgra[inWhole]) return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const formrt::PixelRect visible{data[0] % 64, data[1] % 64, data[0] % 64 + data[2],
                                  data[1] % 64 + data[3]};
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data + 4), size - 4);
  const auto part = DecodeOrRefuse(bytes, visible);
  const auto whole = DecodeOrRefuse(bytes, {0, 0, kLargestDecode, kLargestDecode});
  if (part && whole && whole.value().part.left == 0 && whole.value().part.top == 0 &&
      !PartIsRegionOfWhole(part.value(), whole.value())) {
    std::abort();
  }
  return 0;
}
