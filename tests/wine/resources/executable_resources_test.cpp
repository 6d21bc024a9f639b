// Reads Pelvanto.exe back the way Windows does and checks what it carries: two icon
// images, one icon group, the version block and nothing else; and that it needs no DLL
// beyond the system's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The build passes these in: the program, the window's icon file (Windows paths) and the
// site's host name compiled into the program.
#if !defined(PELVANTO_EXE) || !defined(PELVANTO_WINDOW_ICO) || !defined(PELVANTO_SITE_HOST)
#error "PELVANTO_EXE, PELVANTO_WINDOW_ICO and PELVANTO_SITE_HOST must be defined"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// Integer resource type ids; passed through MAKEINTRESOURCEW, they name the same types the
// system's RT_ macros do, both for FindResourceExW and in the enumeration callbacks.
constexpr WORD kIconType = 3;        // RT_ICON
constexpr WORD kGroupIconType = 14;  // RT_GROUP_ICON
constexpr WORD kVersionType = 16;    // RT_VERSION
// kNeutral is the language the icons are stored under and kChinesePrc the one the version block
// must carry; the static_assert pins it to the value the Translation entry holds.
constexpr LANGID kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
constexpr LANGID kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
static_assert(kChinesePrc == 0x0804);

constexpr WORD kAppIconId = 1;
constexpr WORD kWindowIconId = 30001;
// Both sizes follow from the layout checked below: 40 header bytes + 128*128*4 colour bytes
// (65536) + 128 mask rows of 16 bytes (2048) = 67624, and 40 + a 256-colour palette (1024) + 16*16
// pixel bytes (256) + 16 mask rows of 4 bytes (64) = 1384.
constexpr DWORD kAppIconBytes = 67624;
constexpr DWORD kWindowIconBytes = 1384;
constexpr std::size_t kBitmapInfoHeaderBytes = 40;

// The version block's strings, in the order the table holds them.
const std::pair<std::wstring, std::wstring> kVersionStrings[] = {
    {L"CompanyName", L"" PELVANTO_SITE_HOST},
    {L"ProductName", L"Pelvanto"},
    {L"FileVersion", L"1.01"},
    {L"ProductVersion", L"1.01"},
    {L"InternalName", L"Pelvanto"},
    {L"OriginalFilename", L"Pelvanto.exe"},
};

// Turns forward slashes into backslashes, so a path the build passes with either separator reaches
// CreateFileW, LoadLibraryExW and GetFileVersionInfoW in Windows form.
std::wstring WindowsPath(const wchar_t* path) {
  std::wstring result = path;
  std::replace(result.begin(), result.end(), L'/', L'\\');
  return result;
}

// Joining L"" to the macro makes the literal wide, as long as the macro expands to a plain string
// literal.
std::wstring ExePath() { return WindowsPath(L"" PELVANTO_EXE); }
std::wstring WindowIcoPath() { return WindowsPath(L"" PELVANTO_WINDOW_ICO); }

// Keeps ASCII and turns every other UTF-16 unit into '?', which is enough for test messages; a
// surrogate pair becomes two '?'.
std::string Narrow(const std::wstring& text) {
  std::string result;
  for (wchar_t c : text) result += c < 0x80 ? static_cast<char>(c) : '?';
  return result;
}

// Little-endian reads through at(), so an offset past the end throws std::out_of_range and fails
// the test rather than reading outside the vector.
WORD Word(const Bytes& bytes, std::size_t at) {
  return static_cast<WORD>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// Low word first: the bytes 04 08 B0 04 give 0x04B00804.
DWORD Dword(const Bytes& bytes, std::size_t at) {
  return Word(bytes, at) | static_cast<DWORD>(Word(bytes, at + 2)) << 16;
}

// Gives nothing when the file cannot be opened, its size cannot be read, it is 256 MiB or larger,
// or fewer bytes arrive than its size; once opened, the handle is closed on every path.
std::optional<Bytes> ReadWholeFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<Bytes> result;
  LARGE_INTEGER size;
  // The cap keeps the size inside the DWORD that ReadFile takes.
  if (GetFileSizeEx(file, &size) && size.QuadPart < 256 * 1024 * 1024) {
    Bytes bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
        read == bytes.size())
      result = std::move(bytes);
  }
  CloseHandle(file);
  return result;
}

// One resource's bytes, found the way the system finds it.
std::optional<Bytes> Resource(HMODULE module, WORD type, WORD id, LANGID language) {
  // A missing resource, a failed load or a failed lock all give nothing, so callers only need
  // has_value.
  HRSRC info = FindResourceExW(module, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(id), language);
  if (info == nullptr) return std::nullopt;
  const DWORD size = SizeofResource(module, info);
  HGLOBAL loaded = LoadResource(module, info);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return std::nullopt;
  // The bytes are copied, so the result stays usable after the module is freed in
  // TearDownTestSuite.
  const auto* first = static_cast<const std::uint8_t*>(data);
  return Bytes(first, first + size);
}

// --- The resource directory, enumerated -----------------------------------------------

std::string Describe(LPCWSTR name) {
  // Integer ids print in decimal and string names in quotes; expected and found entries both pass
  // through here, so equal resources give equal strings.
  if (IS_INTRESOURCE(name)) return std::to_string(reinterpret_cast<ULONG_PTR>(name));
  std::string quoted = "\"";
  quoted += Narrow(name);
  quoted += '"';
  return quoted;
}

std::string Describe(LPCWSTR type, LPCWSTR name, WORD language) {
  // Four hex digits plus the terminator fit in 8 bytes; kChinesePrc prints as 0804 and kNeutral as
  // 0000.
  char lang[8];
  std::snprintf(lang, sizeof lang, "%04X", language);
  return "type " + Describe(type) + ", id " + Describe(name) + ", language " + lang;
}

// Deepest level of the walk: found is the test's std::vector<std::string>* cast to LONG_PTR, and
// each type, name and language adds one line; returning TRUE keeps the enumeration going.
BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR found) {
  reinterpret_cast<std::vector<std::string>*>(found)->push_back(Describe(type, name, language));
  return TRUE;
}

// A name whose languages cannot be listed is recorded as a line of its own, so it shows up as a
// mismatch in the comparison instead of vanishing.
BOOL CALLBACK AddName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR found) {
  if (!EnumResourceLanguagesW(module, type, name, AddLanguage, found))
    reinterpret_cast<std::vector<std::string>*>(found)->push_back(
        "languages not enumerable: " + Describe(type) + "/" + Describe(name));
  return TRUE;
}

// Handed to EnumResourceTypesW: each type lists its names and each name its languages, all into
// the same vector.
BOOL CALLBACK AddType(HMODULE module, LPWSTR type, LONG_PTR found) {
  if (!EnumResourceNamesW(module, type, AddName, found))
    reinterpret_cast<std::vector<std::string>*>(found)->push_back(
        "names not enumerable: " + Describe(type));
  return TRUE;
}

// --- The version block, walked by hand ------------------------------------------------

// One block of the version resource: wLength, wValueLength, wType, the key, the value
// (on a 32-bit boundary) and the child blocks (each on a 32-bit boundary).
struct VersionBlock {
  // length and value_length are the raw header words; value holds the value's bytes, already
  // converted from UTF-16 units where the block is text.
  std::size_t length = 0;
  WORD value_length = 0;
  WORD type = 0;
  std::wstring key;
  Bytes value;
  std::vector<VersionBlock> children;
};

// Rounds up to a multiple of 4: 6 gives 8, 8 stays 8, 9 gives 12.
std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// Reads the block at `at`, which must end by `end`. Returns what is wrong, or nothing.
std::string ReadVersionBlock(const Bytes& data, std::size_t at, std::size_t end,
                             VersionBlock& block) {
  // Every message names the block's offset, so a failure deep in the tree says where it happened.
  const std::string where = "block at byte " + std::to_string(at);
  if (at % 4 != 0) return where + " is not on a 32-bit boundary";
  // The header is three WORDs, so 6 bytes must remain before end.
  if (end < at || end - at < 6) return where + ": no room for its header";
  block.length = Word(data, at);
  block.value_length = Word(data, at + 2);
  block.type = Word(data, at + 4);
  // The length must cover at least the header and stay within the parent, so no child is read past
  // the bytes its parent owns.
  if (block.length < 6 || block.length > end - at)
    return where + ": length " + std::to_string(block.length) + " runs past byte " +
           std::to_string(end);
  const std::size_t stop = at + block.length;
  std::size_t p = at + 6;
  // The key is zero-terminated UTF-16 right after the header, and its terminator must fit before
  // stop.
  for (;;) {
    if (p + 2 > stop) return where + ": key not terminated";
    const WORD c = Word(data, p);
    p += 2;
    if (c == 0) break;
    block.key += static_cast<wchar_t>(c);
  }
  // The value starts on the next 32-bit boundary: a root at 0 with key "VS_VERSION_INFO" (16 units
  // with the zero) ends its key at byte 38, so its value starts at 40.
  p = Align4(p);
  // A text value's length counts UTF-16 units, a binary value's counts bytes.
  const std::size_t value_bytes = block.type == 1 ? 2u * block.value_length : block.value_length;
  // A value_length of zero leaves value empty, and the children start right after the key.
  if (value_bytes > 0) {
    if (p + value_bytes > stop) return where + " (" + Narrow(block.key) + "): value runs past it";
    block.value.assign(data.begin() + p, data.begin() + p + value_bytes);
    p += value_bytes;
  }
  // Up to 3 bytes of padding before stop end the loop; anything longer must parse as a child. The
  // first error at any depth is returned unchanged.
  while (Align4(p) < stop) {
    p = Align4(p);
    VersionBlock child;
    std::string error = ReadVersionBlock(data, p, stop, child);
    if (!error.empty()) return error;
    p += child.length;
    block.children.push_back(std::move(child));
  }
  return {};
}

// Child keys in stored order, so the tests can compare order as well as content.
std::vector<std::wstring> Keys(const VersionBlock& block) {
  std::vector<std::wstring> keys;
  for (const VersionBlock& child : block.children) keys.push_back(child.key);
  return keys;
}

// Reads UTF-16 units pairwise and drops an odd trailing byte; the terminating zero is kept as the
// last character, which is why the tests compare with expected + L'\0'.
std::wstring Text(const Bytes& value) {
  std::wstring text;
  for (std::size_t i = 0; i + 1 < value.size(); i += 2) text += static_cast<wchar_t>(Word(value, i));
  return text;
}

// --- The tests ----------------------------------------------------------------------

class ExecutableResources : public ::testing::Test {
 protected:
  // Loaded once per suite as a data file and image resource, so nothing in it runs and no import
  // is resolved; GetLastError is taken at once so SetUp can report it.
  static void SetUpTestSuite() {
    module_ = LoadLibraryExW(ExePath().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    load_error_ = GetLastError();
  }
  static void TearDownTestSuite() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
  }
  // Each test stops here with the load error instead of passing a null module to the resource
  // calls.
  void SetUp() override {
    ASSERT_NE(module_, nullptr) << "cannot load " << Narrow(ExePath()) << " (error "
                                << load_error_ << ")";
  }

  // Shared by every test of this fixture and of ExecutableVersion; the definitions follow the
  // class.
  static HMODULE module_;
  static DWORD load_error_;
};

HMODULE ExecutableResources::module_ = nullptr;
DWORD ExecutableResources::load_error_ = 0;

// Sorting both lists makes the check independent of enumeration order, and any extra or missing
// resource shows in the printed difference.
TEST_F(ExecutableResources, HoldsExactlyTheFourResources) {
  std::vector<std::string> found;
  ASSERT_TRUE(EnumResourceTypesW(module_, AddType, reinterpret_cast<LONG_PTR>(&found)))
      << "error " << GetLastError();
  std::vector<std::string> expected = {
      Describe(MAKEINTRESOURCEW(kIconType), MAKEINTRESOURCEW(kAppIconId), kNeutral),
      Describe(MAKEINTRESOURCEW(kIconType), MAKEINTRESOURCEW(kWindowIconId), kNeutral),
      Describe(MAKEINTRESOURCEW(kGroupIconType), MAKEINTRESOURCEW(1), kNeutral),
      Describe(MAKEINTRESOURCEW(kVersionType), MAKEINTRESOURCEW(1), kChinesePrc),
  };
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

TEST_F(ExecutableResources, IconGroupListsOnlyTheApplicationIcon) {
  const std::optional<Bytes> group = Resource(module_, kGroupIconType, 1, kNeutral);
  ASSERT_TRUE(group.has_value());
  // The 6-byte header and one 14-byte entry, nothing after them.
  ASSERT_EQ(group->size(), 20u);
  EXPECT_EQ(Word(*group, 0), 0) << "reserved";
  EXPECT_EQ(Word(*group, 2), 1) << "type: icons";
  EXPECT_EQ(Word(*group, 4), 1) << "image count";
  EXPECT_EQ((*group)[6], 128) << "width";
  EXPECT_EQ((*group)[7], 128) << "height";
  EXPECT_EQ((*group)[8], 0) << "colour count";
  EXPECT_EQ((*group)[9], 0) << "reserved";
  EXPECT_EQ(Word(*group, 10), 1) << "planes";
  EXPECT_EQ(Word(*group, 12), 32) << "bits a pixel";
  // The entry's size and id must lead to the application icon, whose real size is compared below.
  EXPECT_EQ(Dword(*group, 14), kAppIconBytes) << "bytes in the image";
  EXPECT_EQ(Word(*group, 18), kAppIconId) << "image id";

  const std::optional<Bytes> image = Resource(module_, kIconType, kAppIconId, kNeutral);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(Dword(*group, 14), image->size()) << "the entry's size is not its image's";
}

TEST_F(ExecutableResources, IconImagesAreUncompressedDibsWithMasks) {
  struct Case {
    WORD id;
    DWORD bytes;
    LONG side;
    WORD bit_count;
    DWORD size_image;
  };
  // size_image for the application icon is 128*128*4 = 65536, the colour rows alone; for the
  // window icon it is 16*16 + 16*4 = 320, colour rows and mask together.
  const Case cases[] = {
      {kAppIconId, kAppIconBytes, 128, 32, 128 * 128 * 4},         // the colour rows
      {kWindowIconId, kWindowIconBytes, 16, 8, 16 * 16 + 16 * 4},  // colour rows and mask
  };
  // Rows are padded to 32 bits: 128 pixels at 32 bits take 512 bytes, 16 pixels at 8 bits take 16,
  // a 16-pixel mask row takes 4.
  const auto row_bytes = [](LONG bits) { return static_cast<DWORD>((bits + 31) / 32 * 4); };
  for (const Case& c : cases) {
    SCOPED_TRACE("icon image " + std::to_string(c.id));
    const std::optional<Bytes> image = Resource(module_, kIconType, c.id, kNeutral);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->size(), c.bytes);
    // Header, colour table, colour rows, then the 1-bit mask rows.
    const DWORD palette = c.bit_count <= 8 ? 4u << c.bit_count : 0;
    // For the window icon: 40 + 1024 + 16*16 + 4*16 = 1384; for the application icon: 40 + 0 +
    // 512*128 + 16*128 = 67624.
    EXPECT_EQ(image->size(), kBitmapInfoHeaderBytes + palette +
                                 row_bytes(c.side * c.bit_count) * c.side +
                                 row_bytes(c.side) * c.side);

    BITMAPINFOHEADER header;
    // memcpy avoids relying on the vector's alignment; the size check above ensures the header is
    // there.
    std::memcpy(&header, image->data(), sizeof header);
    EXPECT_EQ(header.biSize, kBitmapInfoHeaderBytes);
    EXPECT_EQ(header.biWidth, c.side);
    // An icon's DIB header counts the colour rows and the mask rows together, hence twice the
    // side.
    EXPECT_EQ(header.biHeight, 2 * c.side) << "colour rows and mask rows";
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, c.bit_count);
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(header.biSizeImage, c.size_image);
    EXPECT_EQ(header.biXPelsPerMeter, 0);
    EXPECT_EQ(header.biYPelsPerMeter, 0);
    EXPECT_EQ(header.biClrUsed, 0u);
    EXPECT_EQ(header.biClrImportant, 0u);
  }
}

TEST_F(ExecutableResources, ApplicationIconMaskIsSetExactlyWhereAlphaIsZero) {
  const std::optional<Bytes> image = Resource(module_, kIconType, kAppIconId, kNeutral);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->size(), kAppIconBytes);
  constexpr std::size_t kSide = 128;
  // The colour rows start right after the header, as a 32-bit image has no palette; the mask
  // follows 65536 bytes later.
  const std::size_t pixels = kBitmapInfoHeaderBytes;
  const std::size_t mask = pixels + kSide * kSide * 4;
  std::size_t wrong = 0, transparent = 0, opaque = 0, partial = 0;
  std::string first_wrong;
  // Colour rows and mask rows run in the same (bottom-up) order.
  for (std::size_t row = 0; row < kSide; ++row) {
    for (std::size_t column = 0; column < kSide; ++column) {
      // Byte 3 of each BGRA pixel is its alpha.
      const std::uint8_t alpha = (*image)[pixels + (row * kSide + column) * 4 + 3];
      // Each 128-pixel mask row is 16 bytes with the leftmost pixel in the top bit: column 9 is
      // byte 1, bit 6.
      const bool masked = ((*image)[mask + row * kSide / 8 + column / 8] >> (7 - column % 8)) & 1;
      // Every mismatch is counted, but only the first one is described.
      if (masked != (alpha == 0) && wrong++ == 0)
        first_wrong = "stored row " + std::to_string(row) + ", column " + std::to_string(column) +
                      ": alpha " + std::to_string(alpha) + ", mask bit " + std::to_string(masked);
      // The counts must show fully transparent, fully opaque and partly transparent pixels all at
      // once.
      if (alpha == 0)
        ++transparent;
      else if (alpha == 255)
        ++opaque;
      else
        ++partial;
    }
  }
  EXPECT_EQ(wrong, 0u) << "first: " << first_wrong;
  EXPECT_GT(transparent, 0u);
  EXPECT_GT(opaque, 0u);
  EXPECT_GT(partial, 0u) << "the edge is not graded";
}

TEST_F(ExecutableResources, WindowIconIsOpaqueAndTheImageInsideWindowIco) {
  const std::optional<Bytes> image = Resource(module_, kIconType, kWindowIconId, kNeutral);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->size(), kWindowIconBytes);
  // 16 x 16 at 8 bits: header, 256 colours, 256 pixel bytes, then 16 mask rows of 4 bytes.
  const auto mask = image->begin() + kBitmapInfoHeaderBytes + 1024 + 256;
  EXPECT_EQ(std::count(mask, image->end(), 0), 64) << "some pixel is transparent";

  const std::optional<Bytes> ico = ReadWholeFile(WindowIcoPath());
  ASSERT_TRUE(ico.has_value()) << "cannot read " << Narrow(WindowIcoPath());
  // The .ico holds a 6-byte header and one 16-byte entry, 22 bytes, then the image itself.
  ASSERT_EQ(ico->size(), 22u + kWindowIconBytes);
  // One image, right after the 6-byte header and its 16-byte directory entry.
  EXPECT_EQ(Word(*ico, 4), 1);
  EXPECT_EQ(Dword(*ico, 6 + 8), kWindowIconBytes);
  EXPECT_EQ(Dword(*ico, 6 + 12), 22u);
  // mismatch reads image->size() bytes of the .ico from byte 22, which the size check above keeps
  // inside the file.
  const auto differ = std::mismatch(image->begin(), image->end(), ico->begin() + 22);
  EXPECT_TRUE(differ.first == image->end())
      << "first difference at image byte " << (differ.first - image->begin());
}

class ExecutableVersion : public ExecutableResources {
 protected:
  // A fatal failure in the base SetUp only leaves that function, so HasFatalFailure is needed to
  // stop here. The version info is then read from the file by path, apart from the loaded module.
  void SetUp() override {
    ExecutableResources::SetUp();
    if (HasFatalFailure()) return;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(ExePath().c_str(), &ignored);
    ASSERT_GT(size, 0u) << "error " << GetLastError();
    info_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(ExePath().c_str(), 0, size, info_.data()))
        << "error " << GetLastError();
  }

  // A value of the version block, through the system's query.
  bool Query(const std::wstring& path, void*& value, UINT& length) {
    // VerQueryValueW hands back pointers into info_, so value is only good while info_ holds those
    // bytes.
    return VerQueryValueW(info_.data(), path.c_str(), &value, &length) != FALSE;
  }

  // The raw block, walked: what is wrong, or nothing.
  std::string ReadRawBlock(VersionBlock& root) {
    // The raw resource is walked apart from the system's query, so its layout and order can be
    // checked byte by byte.
    const std::optional<Bytes> raw = Resource(module_, kVersionType, 1, kChinesePrc);
    if (!raw) return "no version resource in Chinese (PRC)";
    std::string error = ReadVersionBlock(*raw, 0, raw->size(), root);
    // The root block must span the whole resource, with nothing after it.
    if (error.empty() && root.length != raw->size())
      error = "the block is " + std::to_string(root.length) + " bytes, the resource " +
              std::to_string(raw->size());
    return error;
  }

  Bytes info_;
};

TEST_F(ExecutableVersion, FixedPartNamesVersionOnePointOneOfAWindowsApplication) {
  void* value = nullptr;
  UINT length = 0;
  // The root path "\\" gives the fixed part.
  ASSERT_TRUE(Query(L"\\", value, length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwStrucVersion, 0x00010000u);
  // The high word holds the major number and the low word the minor: 0x00010001 is 1.1.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010001u) << "1.1";
  EXPECT_EQ(fixed->dwFileVersionLS, 0u) << ".0.0";
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010001u) << "1.1";
  EXPECT_EQ(fixed->dwProductVersionLS, 0u) << ".0.0";
  EXPECT_EQ(fixed->dwFileFlagsMask, 0u);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, 4u) << "VOS__WINDOWS32";
  EXPECT_EQ(fixed->dwFileType, 1u) << "VFT_APP";
  EXPECT_EQ(fixed->dwFileSubtype, 0u);
  EXPECT_EQ(fixed->dwFileDateMS, 0u);
  EXPECT_EQ(fixed->dwFileDateLS, 0u);
}

TEST_F(ExecutableVersion, TranslationIsChinesePrcInUtf16) {
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(Query(L"\\VarFileInfo\\Translation", value, length));
  // 4 bytes are one pair of WORDs: language and code page.
  ASSERT_EQ(length, 4u) << "one language and code page pair";
  const auto* pair = static_cast<const WORD*>(value);
  EXPECT_EQ(pair[0], 0x0804);
  // Code page 1200 is 0x04B0, which with 0x0804 gives the table key 080404B0 used below.
  EXPECT_EQ(pair[1], 1200);
}

TEST_F(ExecutableVersion, StringsHaveTheirValues) {
  for (const auto& [name, expected] : kVersionStrings) {
    SCOPED_TRACE(Narrow(name));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(Query(L"\\StringFileInfo\\080404B0\\" + name, value, length));
    // The value is zero-terminated text, so the wstring stops at its terminator.
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), expected);
  }
}

TEST_F(ExecutableVersion, HoldsNoOtherString) {
  // The last path asks for a table under language 0409, which must not exist beside the 0804 one.
  const std::wstring absent[] = {
      L"\\StringFileInfo\\080404B0\\FileDescription",
      L"\\StringFileInfo\\080404B0\\LegalCopyright",
      L"\\StringFileInfo\\080404B0\\LegalTrademarks",
      L"\\StringFileInfo\\080404B0\\Comments",
      L"\\StringFileInfo\\040904B0\\CompanyName",
  };
  for (const std::wstring& path : absent) {
    void* value = nullptr;
    UINT length = 0;
    EXPECT_FALSE(Query(path, value, length)) << Narrow(path) << " is there";
  }
}

TEST_F(ExecutableVersion, RawBlockHasTheTranslationBeforeTheStrings) {
  VersionBlock root;
  ASSERT_EQ(ReadRawBlock(root), "");
  EXPECT_EQ(root.key, L"VS_VERSION_INFO");
  EXPECT_EQ(root.type, 0);
  // The fixed part, read raw, carries the same signature the query returned.
  ASSERT_EQ(root.value_length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(Dword(root.value, 0), 0xFEEF04BDu);
  // Asserted so that children[0] and children[1] below are in range and stand for these two
  // blocks.
  ASSERT_EQ(Keys(root), (std::vector<std::wstring>{L"VarFileInfo", L"StringFileInfo"}));

  const VersionBlock& var_file_info = root.children[0];
  EXPECT_EQ(var_file_info.type, 1);
  EXPECT_EQ(var_file_info.value_length, 0);
  ASSERT_EQ(Keys(var_file_info), std::vector<std::wstring>{L"Translation"});
  const VersionBlock& translation = var_file_info.children[0];
  EXPECT_EQ(translation.type, 0) << "binary";
  // The two WORDs as stored, little-endian: 0x0804, then 0x04B0.
  EXPECT_EQ(translation.value, (Bytes{0x04, 0x08, 0xB0, 0x04}));
  EXPECT_TRUE(translation.children.empty());

  const VersionBlock& string_file_info = root.children[1];
  EXPECT_EQ(string_file_info.type, 1);
  EXPECT_EQ(string_file_info.value_length, 0);
  EXPECT_EQ(Keys(string_file_info), std::vector<std::wstring>{L"080404B0"});
}

TEST_F(ExecutableVersion, RawStringTableHoldsExactlyTheSixStringsInOrder) {
  VersionBlock root;
  ASSERT_EQ(ReadRawBlock(root), "");
  ASSERT_EQ(Keys(root), (std::vector<std::wstring>{L"VarFileInfo", L"StringFileInfo"}));
  ASSERT_EQ(Keys(root.children[1]), std::vector<std::wstring>{L"080404B0"});
  const VersionBlock& table = root.children[1].children[0];
  EXPECT_EQ(table.type, 1);
  EXPECT_EQ(table.value_length, 0);

  std::vector<std::wstring> names;
  for (const auto& string : kVersionStrings) names.push_back(string.first);
  // Asserted so that child i is the string kVersionStrings[i] describes.
  ASSERT_EQ(Keys(table), names);
  for (std::size_t i = 0; i < table.children.size(); ++i) {
    const VersionBlock& string = table.children[i];
    SCOPED_TRACE(Narrow(string.key));
    EXPECT_EQ(string.type, 1) << "text";
    // UTF-16 text with its terminating zero, counted in characters.
    const std::wstring& expected = kVersionStrings[i].second;
    // Counted in UTF-16 units with the terminator: "Pelvanto" gives 9.
    EXPECT_EQ(string.value_length, expected.size() + 1);
    EXPECT_EQ(Text(string.value), expected + L'\0');
    EXPECT_TRUE(string.children.empty());
  }
}

// --- Imports ------------------------------------------------------------------------

TEST(ExecutableImports, OnlyTheSystemDllsTheSmallestWindowProgramNeeds) {
  // The file is read raw, because the module was loaded as a data file and its import table was
  // never resolved.
  const std::optional<Bytes> file = ReadWholeFile(ExePath());
  ASSERT_TRUE(file.has_value()) << "cannot read " << Narrow(ExePath());
  const Bytes& exe = *file;

  IMAGE_DOS_HEADER dos;
  ASSERT_GE(exe.size(), sizeof dos);
  std::memcpy(&dos, exe.data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  IMAGE_NT_HEADERS32 nt;
  // Each header is bounds-checked against the file before it is copied; the 32-bit structure and
  // magic mean a 32-bit image is expected.
  ASSERT_GE(exe.size(), dos.e_lfanew + sizeof nt);
  std::memcpy(&nt, exe.data() + dos.e_lfanew, sizeof nt);
  ASSERT_EQ(nt.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
  ASSERT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);

  // The section table follows the optional header at the size the file header declares, not at
  // sizeof.
  const std::size_t section_table = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                                    nt.FileHeader.SizeOfOptionalHeader;
  std::vector<IMAGE_SECTION_HEADER> sections(nt.FileHeader.NumberOfSections);
  ASSERT_GE(exe.size(), section_table + sections.size() * sizeof(IMAGE_SECTION_HEADER));
  std::memcpy(sections.data(), exe.data() + section_table,
              sections.size() * sizeof(IMAGE_SECTION_HEADER));
  // Maps an RVA to a file offset through the section whose raw data holds it; an RVA outside every
  // section's raw data gives nothing.
  const auto file_offset = [&](DWORD rva) -> std::optional<std::size_t> {
    for (const IMAGE_SECTION_HEADER& s : sections) {
      if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.SizeOfRawData)
        return s.PointerToRawData + (rva - s.VirtualAddress);
    }
    return std::nullopt;
  };

  const IMAGE_DATA_DIRECTORY imports =
      nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(imports.VirtualAddress, 0u);
  std::optional<std::size_t> at = file_offset(imports.VirtualAddress);
  ASSERT_TRUE(at.has_value());
  std::vector<std::string> dlls;
  // Descriptors are read in turn until one with both Name and FirstThunk zero ends the table.
  for (;; *at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR descriptor;
    ASSERT_GE(exe.size(), *at + sizeof descriptor);
    std::memcpy(&descriptor, exe.data() + *at, sizeof descriptor);
    if (descriptor.Name == 0 && descriptor.FirstThunk == 0) break;
    const std::optional<std::size_t> name = file_offset(descriptor.Name);
    ASSERT_TRUE(name.has_value()) << "import name outside every section";
    std::string dll;
    // Names are lowercased, so the set lookup ignores case; a name with no terminator stops at the
    // file's end.
    for (std::size_t i = *name; i < exe.size() && exe[i] != 0; ++i)
      dll += static_cast<char>(std::tolower(exe[i]));
    dlls.push_back(dll);
  }
  // No delay-loaded DLL escapes the list.
  EXPECT_EQ(nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].Size, 0u);

  // Windows' own DLLs only: the C++ runtime, libgcc and the thread library
  // (libstdc++-6.dll, libgcc_s_*.dll, libwinpthread-1.dll) are linked in. And no more of
  // them than the smallest window program needs, as each one lengthens the start: the
  // common controls load only when the tool tips are made, and the pictures are decoded
  // without the platform's imaging codecs (ole32, windowscodecs).
  const std::set<std::string> system = {"gdi32.dll", "kernel32.dll", "msvcrt.dll", "user32.dll"};
  // Every imported DLL must be in the set; the order and any repeats do not matter.
  for (const std::string& dll : dlls) EXPECT_TRUE(system.count(dll)) << dll << " is imported";
}

}  // namespace
