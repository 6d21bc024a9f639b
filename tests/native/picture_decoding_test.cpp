// The runtime's picture decoders against ImageMagick's decoding of the same files: the
// committed pictures, and the small fixtures make_picture_fixtures.py writes at test time.
#include "formrt/picture_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formrt/form.h"

// The largest single allocation since the last reset: refused files must not get far
// enough to allocate for the size they claim.
namespace {
// High-water mark of single allocation sizes; atomic because the replaced operator new can run on
// any thread, and tests set it to zero before the work they measure.
std::atomic<std::size_t> largestAllocation{0};
}  // namespace

// Replaces the global allocator for the whole test program; the compare-exchange loop raises the
// mark only when this size is larger, reloading the current value on each failed attempt. Zero is
// raised to one because malloc may return null for zero bytes, which new must not; a real failure
// throws std::bad_alloc.
void* operator new(std::size_t size) {
  std::size_t seen = largestAllocation.load();
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// Both plain and sized delete release through free, pairing with the malloc above; the size is
// ignored.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using formrt::DecodedPixels;
using formrt::DecodePicture;
using formrt::PixelRect;

// Committed pictures and generated fixtures live in directories given at build time.
const fs::path kPictureDir = PELVANTO_PICTURE_DIR;
const fs::path kFixtureDir = PICTURE_FIXTURE_DIR;
// Right and bottom are exclusive edges; with both at INT_MAX, clipping to the picture keeps all of
// it.
constexpr PixelRect kEverything{0, 0, INT_MAX, INT_MAX};

// Reads in binary mode, byte by byte, so no newline translation touches the data; a file that
// cannot be opened throws instead of giving an empty picture.
std::vector<std::byte> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::vector<std::byte> bytes;
  for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
    bytes.push_back(static_cast<std::byte>(*it));
  }
  return bytes;
}

// A name present among the committed pictures is taken from there; any other is looked for among
// the fixtures.
fs::path PathOf(const std::string& name) {
  return fs::exists(kPictureDir / name) ? kPictureDir / name : kFixtureDir / name;
}

// Four bytes a pixel, rows top to bottom, in the decoders' order and premultiplied form so both
// sides compare byte for byte.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;  // premultiplied, as the decoders give them
};

// Deleter so the pipe is closed with pclose on every path out, including a throw.
struct PipeCloser {
  void operator()(std::FILE* pipe) const { pclose(pipe); }
};

// Collects everything the command writes to standard output, in 64 KiB chunks until fread returns
// zero; the exit status is not checked, so a failed command shows up as bad PAM in FromPam.
std::string RunAndRead(const std::string& command) {
  std::unique_ptr<std::FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[65536];
  while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe.get())) {
    output.append(buffer, read);
  }
  return output;
}

// Parses ImageMagick's PAM output (grey, grey and alpha, RGB or RGBA; 8 bits).
Pixels FromPam(const std::string& pam) {
  const std::string endOfHeader = "ENDHDR\n";
  const std::size_t headerEnd = pam.find(endOfHeader);
  if (pam.rfind("P7\n", 0) != 0 || headerEnd == std::string::npos) {
    throw std::runtime_error("ImageMagick gave no PAM picture");
  }
  // Only the header lines between the P7 magic and ENDHDR are parsed; the pixel data after ENDHDR
  // is read directly below.
  std::istringstream header(pam.substr(3, headerEnd - 3));
  Pixels pixels;
  int depth = 0;
  for (std::string line; std::getline(header, line);) {
    std::istringstream fields(line);
    std::string key, value;
    fields >> key >> value;  // a comment line (the file's own comment) matches no key
    // Only these three keys are used; MAXVAL is ignored, so the parse relies on the -depth 8
    // request.
    if (key == "WIDTH") pixels.width = std::stoi(value);
    if (key == "HEIGHT") pixels.height = std::stoi(value);
    if (key == "DEPTH") depth = std::stoi(value);
  }
  const std::size_t count = static_cast<std::size_t>(pixels.width) * pixels.height;
  const char* data = pam.data() + headerEnd + endOfHeader.size();
  // The data must be exactly width times height times depth bytes, which refuses both a cut-off
  // pipe and wider samples.
  if (pam.size() - (headerEnd + endOfHeader.size()) != count * depth) {
    throw std::runtime_error("ImageMagick's PAM picture has the wrong size");
  }
  for (std::size_t i = 0; i < count; ++i) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(data) + i * depth;
    // Depths 1 and 2 are grey, copied into all three colours; alpha comes from the second or
    // fourth channel, else the pixel is opaque.
    const bool grey = depth <= 2;
    const unsigned red = in[0];
    const unsigned green = grey ? in[0] : in[1];
    const unsigned blue = grey ? in[0] : in[2];
    const unsigned alpha = depth == 2 ? in[1] : depth == 4 ? in[3] : 255;
    for (const unsigned channel : {blue, green, red}) {
      // Premultiplies with rounding to nearest: a channel of 200 at alpha 128 gives (25600 + 127)
      // / 255 = 100.
      pixels.bgra.push_back(static_cast<std::uint8_t>((channel * alpha + 127) / 255));
    }
    pixels.bgra.push_back(static_cast<std::uint8_t>(alpha));
  }
  return pixels;
}

// A GIF's first frame on its logical screen; a JPEG with its chroma samples repeated
// rather than interpolated, as ours does.
Pixels DecodeWithImageMagick(const fs::path& file) {
  // [0] selects the first frame, -coalesce composes it onto its logical screen, and PAM goes to
  // standard output; the path is wrapped in single quotes for the shell.
  return FromPam(RunAndRead("convert -define jpeg:fancy-upsampling=off '" + file.string() +
                            "[0]' -coalesce -depth 8 pam:-"));
}

// Decodes a file by name, keeping the whole picture unless a visible part is given.
DecodedPixels DecodeFile(const std::string& name, PixelRect visible = kEverything) {
  return DecodePicture(ReadFile(PathOf(name)), visible);
}

// Expects whole decoded with the full picture kept, so its rows are pictureWidth pixels from the
// origin, and part inside it; for {13, 17, 45, 40} it copies 23 rows of 128 bytes.
std::vector<std::uint8_t> Crop(const DecodedPixels& whole, const PixelRect& part) {
  std::vector<std::uint8_t> kept;
  const auto rowBytes = static_cast<std::ptrdiff_t>(part.right - part.left) * 4;
  for (int y = part.top; y < part.bottom; ++y) {
    const auto start = whole.bgra.begin() +
                       (static_cast<std::ptrdiff_t>(y) * whole.pictureWidth + part.left) * 4;
    kept.insert(kept.end(), start, start + rowBytes);
  }
  return kept;
}

// Alpha is every fourth byte, starting at index 3.
bool AnyAlphaBelowOpaque(const std::vector<std::uint8_t>& bgra) {
  for (std::size_t i = 3; i < bgra.size(); i += 4) {
    if (bgra[i] != 255) return true;
  }
  return false;
}

::testing::AssertionResult SamePixels(const std::vector<std::uint8_t>& actual,
                                      const std::vector<std::uint8_t>& expected, int width,
                                      int tolerance) {
  // Sizes first, then the first byte off by more than the tolerance, its place reported as x and y
  // from the pixel index and the row width.
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << actual.size() << " bytes of pixels, expected " << expected.size();
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (std::abs(actual[i] - expected[i]) > tolerance) {
      const std::size_t pixel = i / 4;
      return ::testing::AssertionFailure()
             << "pixel (" << pixel % width << ", " << pixel / width << ") byte " << i % 4
             << " (B, G, R, A) is " << int{actual[i]} << ", expected " << int{expected[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

// Counts any difference, however small; the denominator is at least one so empty pixels give zero.
double ShareOfBytesThatDiffer(const std::vector<std::uint8_t>& actual,
                              const std::vector<std::uint8_t>& expected) {
  std::size_t differing = 0;
  for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
    if (actual[i] != expected[i]) ++differing;
  }
  return static_cast<double>(differing) / static_cast<double>(std::max<std::size_t>(actual.size(), 1));
}

// Compares all four edges.
bool SameRect(const PixelRect& a, const PixelRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Refused with the runtime's error for a bad picture.
::testing::AssertionResult Refused(std::span<const std::byte> bytes) {
  try {
    DecodePicture(bytes, kEverything);
  } catch (const formrt::Error& error) {
    if (error.code() == formrt::ErrorCode::PlatformFailure &&
        error.description().starts_with(L"Invalid picture: ")) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "refused with an unexpected error";
  }
  return ::testing::AssertionFailure() << "decoded";
}

// Sizes are asserted first so the pixel comparison runs on matching layouts; the kept part must be
// the whole picture, and the transparency flag must agree with whether the reference has any alpha
// below 255.
void ExpectMatchesImageMagick(const std::string& name, int tolerance) {
  SCOPED_TRACE(name);
  const Pixels reference = DecodeWithImageMagick(PathOf(name));
  const DecodedPixels decoded = DecodeFile(name);
  ASSERT_EQ(decoded.pictureWidth, reference.width);
  ASSERT_EQ(decoded.pictureHeight, reference.height);
  EXPECT_TRUE(SameRect(decoded.part, PixelRect{0, 0, reference.width, reference.height}));
  EXPECT_TRUE(SamePixels(decoded.bgra, reference.bgra, reference.width, tolerance));
  // Rounding alike, nearly every byte is equal: a bias of half a step in a colour term
  // stays within the tolerance, but not this.
  EXPECT_LT(ShareOfBytesThatDiffer(decoded.bgra, reference.bgra), 0.01);
  EXPECT_EQ(decoded.hasTransparency, AnyAlphaBelowOpaque(reference.bgra));
}

// GIFs must match exactly; JPEGs within 2 per channel, for the inverse DCT and colour
// conversion may round differently from ImageMagick's (libjpeg's).
constexpr int kJpegTolerance = 2;

// GIFs are compared with zero tolerance, the strips with the JPEG tolerance.
TEST(PictureDecoding, CommittedPicturesMatchImageMagick) {
  ExpectMatchesImageMagick("banner.gif", 0);
  ExpectMatchesImageMagick("emblem.gif", 0);  // the first of its two frames
  for (const char* strip : {"strip_a.jpg", "strip_b.jpg", "strip_c.jpg"}) {
    ExpectMatchesImageMagick(strip, kJpegTolerance);
  }
}

TEST(PictureDecoding, GeneratedGifsMatchImageMagickExactly) {
  for (const char* name : {
           "gif87a_code_size_2.gif", "code_size_3.gif", "code_size_4.gif", "code_size_5.gif",
           "code_size_6.gif", "code_size_7.gif", "code_size_8.gif",
           "long_runs.gif",                 // long strings
           "table_full_clear.gif",          // a clear code once the table is full
           "table_full_deferred.gif",       // going on with the full table
           "clear_often_small_blocks.gif",  // codes across 13-byte sub-blocks
           "interlaced_1_rows.gif", "interlaced_2_rows.gif", "interlaced_3_rows.gif",
           "interlaced_5_rows.gif", "interlaced_9_rows.gif", "interlaced_23_rows.gif",
           "local_table.gif",  // small image with its own colours, then a second frame
       }) {
    ExpectMatchesImageMagick(name, 0);
  }
}

TEST(PictureDecoding, GeneratedJpegsMatchImageMagick) {
  for (const char* name : {
           "grey.jpg", "grey_declared_2x2.jpg", "sampling_2x2_restarts.jpg", "sampling_2x1.jpg",
           "sampling_1x2_restarts.jpg", "extended_16_bit_tables.jpg",
       }) {
    ExpectMatchesImageMagick(name, kJpegTolerance);
  }
}

// Each part is checked against the same region cut from a whole decode; a rect reaching past the
// picture, as with a left of -4, is expected clipped to its edges, while the reported picture size
// stays the full size.
TEST(PictureDecoding, KeptPartIsTheSameRegionOfTheWholePicture) {
  struct Case {
    const char* name;
    PixelRect visible;
  };
  const Case cases[] = {
      {"strip_a.jpg", {0, 0, 1024, 3}},  // what the window shows of the strips
      {"emblem.gif", {0, 0, 81, 129}},   // of the emblem
      {"banner.gif", {0, 0, 177, 65}},   // and of the banner
      {"strip_b.jpg", {333, 190, 517, 251}},
      {"strip_c.jpg", {1016, 760, 1030, 770}},
      {"banner.gif", {60, 20, 120, 40}},  // opaque
      {"emblem.gif", {10, 40, 50, 90}},
      {"sampling_2x2_restarts.jpg", {13, 17, 45, 40}},
      {"sampling_2x2_restarts.jpg", {-4, 30, 20, 60}},
      {"sampling_1x2_restarts.jpg", {42, 44, 43, 45}},
      {"sampling_2x1.jpg", {17, 3, 60, 36}},
      {"grey_declared_2x2.jpg", {9, 9, 30, 20}},
      {"extended_16_bit_tables.jpg", {8, 8, 16, 16}},
      {"interlaced_23_rows.gif", {3, 5, 30, 14}},
      {"local_table.gif", {0, 0, 10, 12}},  // partly beside the image
      {"local_table.gif", {20, 20, 40, 30}},
      {"long_runs.gif", {150, 90, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " part at " + std::to_string(c.visible.left) + ", " +
                 std::to_string(c.visible.top));
    const DecodedPixels whole = DecodeFile(c.name);
    const DecodedPixels part = DecodeFile(c.name, c.visible);
    const PixelRect clipped{std::max(c.visible.left, 0), std::max(c.visible.top, 0),
                            std::min(c.visible.right, whole.pictureWidth),
                            std::min(c.visible.bottom, whole.pictureHeight)};
    EXPECT_EQ(part.pictureWidth, whole.pictureWidth);
    EXPECT_EQ(part.pictureHeight, whole.pictureHeight);
    ASSERT_TRUE(SameRect(part.part, clipped));
    const std::vector<std::uint8_t> expected = Crop(whole, clipped);
    EXPECT_TRUE(SamePixels(part.bgra, expected, clipped.right - clipped.left, 0));
    // The transparency flag describes only the kept part, not the whole picture.
    EXPECT_EQ(part.hasTransparency, AnyAlphaBelowOpaque(expected));
  }
}

// A rect beside, below or above-left of the picture, one with no width, and one inside out all
// give an all-zero part, no bytes and no transparency, while the picture size is still reported.
TEST(PictureDecoding, PartOutsideThePictureIsEmpty) {
  for (const char* name : {"banner.gif", "local_table.gif", "strip_a.jpg"}) {
    const DecodedPixels whole = DecodeFile(name);
    const int width = whole.pictureWidth;
    const int height = whole.pictureHeight;
    for (const PixelRect visible : {PixelRect{width, 0, width + 10, height},
                                    PixelRect{0, height, width, INT_MAX},
                                    PixelRect{INT_MIN, INT_MIN, 0, 0},
                                    PixelRect{5, 5, 5, 9},   // no width
                                    PixelRect{9, 9, 5, 5}}) {  // inside out
      SCOPED_TRACE(std::string(name) + " part at " + std::to_string(visible.left) + ", " +
                   std::to_string(visible.top));
      const DecodedPixels part = DecodeFile(name, visible);
      EXPECT_EQ(part.pictureWidth, width);
      EXPECT_EQ(part.pictureHeight, height);
      EXPECT_TRUE(SameRect(part.part, PixelRect{}));
      EXPECT_TRUE(part.bgra.empty());
      EXPECT_FALSE(part.hasTransparency);
    }
  }
}

// Small files with the features where a cut or a damaged byte can go astray: a local
// table and extensions, interlacing, a grey JPEG, subsampling with restart markers.
constexpr const char* kSmallFiles[] = {"local_table.gif", "interlaced_9_rows.gif", "grey.jpg",
                                       "sampling_2x2_restarts.jpg"};

// Where the bytes the decoder needs end: for a GIF of two frames, where the second
// frame's graphic control extension starts; else at the end of the file.
std::size_t EndOfNeededBytes(const std::vector<std::byte>& bytes) {
  // Finds the second place this three-byte sequence occurs; with no second occurrence, including
  // with none at all, the whole file counts as needed.
  const std::byte secondFrame[] = {std::byte{0x21}, std::byte{0xF9}, std::byte{0x04}};
  const auto first = std::search(bytes.begin(), bytes.end(), std::begin(secondFrame),
                                 std::end(secondFrame));
  const auto second = first == bytes.end()
                          ? bytes.end()
                          : std::search(first + 1, bytes.end(), std::begin(secondFrame),
                                        std::end(secondFrame));
  return static_cast<std::size_t>(second - bytes.begin());
}

// Cuts run from one byte short down to empty, so decoding cuts must form one unbroken run from the
// full length down; after the first refusal any shorter cut that decodes fails the check at the
// assignment below.
TEST(PictureDecoding, EveryTruncationIsRefusedOrDecodesTheSame) {
  for (const char* name : kSmallFiles) {
    const std::vector<std::byte> bytes = ReadFile(PathOf(name));
    const DecodedPixels whole = DecodePicture(bytes, kEverything);
    std::size_t shortestDecoded = bytes.size();
    for (std::size_t length = bytes.size(); length-- > 0;) {
      SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(length) + " bytes");
      const std::span<const std::byte> cut(bytes.data(), length);
      if (Refused(cut)) continue;
      // What decodes must be what the whole file gives, as when only the trailer is cut.
      EXPECT_EQ(shortestDecoded, length + 1) << "decodes, though a longer cut was refused";
      shortestDecoded = length;
      const DecodedPixels decoded = DecodePicture(cut, kEverything);
      EXPECT_TRUE(SameRect(decoded.part, whole.part));
      EXPECT_TRUE(SamePixels(decoded.bgra, whole.bgra, whole.pictureWidth, 0));
    }
    // Only the last bytes (end code, trailer, end marker) can go without losing pixels.
    const std::size_t neededEnd = EndOfNeededBytes(bytes);
    EXPECT_LE(shortestDecoded, neededEnd) << name;
    EXPECT_GE(shortestDecoded + 4, neededEnd) << name;
  }
}

// Each byte is damaged with three masks in turn; the decode may succeed with any pixels, but a
// formrt::Error must carry the invalid-picture prefix, and any other exception fails the test.
TEST(PictureDecoding, EveryDamagedByteIsRefusedOrDecoded) {
  for (const char* name : kSmallFiles) {
    std::vector<std::byte> bytes = ReadFile(PathOf(name));
    for (std::byte& byte : bytes) {
      for (const std::byte flip : {std::byte{0x01}, std::byte{0x80}, std::byte{0xFF}}) {
        byte ^= flip;
        try {
          DecodePicture(bytes, kEverything);
        } catch (const formrt::Error& error) {
          EXPECT_TRUE(error.description().starts_with(L"Invalid picture: "));
        }
        // Restores the byte before the next mask, so each decode sees exactly one damaged byte.
        byte ^= flip;
      }
    }
  }
}

TEST(PictureDecoding, RefusesDamagedAndUnsupportedFilesWithoutLargeAllocations) {
  for (const char* name : {
           // GIF
           "refused_code_size_1.gif", "refused_code_size_9.gif", "refused_no_colour_table.gif",
           "refused_first_code_not_literal.gif", "refused_code_beyond_table.gif",
           "refused_end_code_too_early.gif", "refused_data_ends_early.gif",
           "refused_no_image.gif", "refused_width_0.gif", "refused_height_0.gif",
           "refused_width_40000.gif", "refused_height_40000.gif",
           // JPEG: kinds not supported
           "refused_progressive.jpg", "refused_cmyk.jpg", "refused_arithmetic.jpg",
           "refused_lossless.jpg", "refused_hierarchical.jpg", "refused_12_bit.jpg",
           "refused_sampling_3.jpg", "refused_two_components.jpg",
           // JPEG: damaged
           "refused_missing_restart.jpg", "refused_wrong_restart.jpg",
           "refused_oversubscribed_huffman.jpg", "refused_truncated_huffman_codes.jpg",
           "refused_claims_32768_square.jpg", "refused_width_0.jpg", "refused_height_0.jpg",
           "refused_width_40000.jpg",
       }) {
    SCOPED_TRACE(name);
    const std::vector<std::byte> bytes = ReadFile(kFixtureDir / name);
    // Reset per file so each check measures only this file's decode, which must stay below 1 MiB
    // in any single allocation.
    largestAllocation = 0;
    EXPECT_TRUE(Refused(bytes));
    EXPECT_LT(largestAllocation.load(), std::size_t{1} << 20);
  }
}

TEST(PictureDecoding, RefusesWhatIsNeitherGifNorJpeg) {
  // Inputs are empty bytes, fixed noise, a bare GIF signature, a signature of no GIF version, JPEG
  // markers with no frame and a PNG signature.
  std::vector<std::byte> noise(300);
  unsigned state = 12345;
  for (std::byte& byte : noise) {
    // A linear congruential step from a fixed seed, so the noise is identical on every run; each
    // byte is the state's top eight bits.
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::byte>(state >> 24);
  }
  const auto bytesOf = [](std::string_view text) {
    std::vector<std::byte> bytes;
    for (const char c : text) bytes.push_back(static_cast<std::byte>(c));
    return bytes;
  };
  for (const std::vector<std::byte>& bytes : {
           std::vector<std::byte>{},
           noise,
           bytesOf("GIF89a"sv),
           bytesOf("GIF88a\x0A\x00\x0A\x00\x00\x00\x00\x3B"sv),
           bytesOf("\xFF\xD8"sv),
           bytesOf("\xFF\xD8\xFF\xD9"sv),
           bytesOf("\x89PNG\r\n\x1A\n"sv),
       }) {
    EXPECT_TRUE(Refused(bytes)) << bytes.size() << " bytes";
  }
}

}  // namespace
