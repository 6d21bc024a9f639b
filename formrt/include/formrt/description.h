// The window description: everything the runtime needs to build a window and its
// controls, as plain data. A program states its window as one constant table of these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace formrt {

// Positions and sizes are twips: 1/1440 inch, 15 to a pixel at 96 dots per inch.
using Twips = std::int32_t;

// 0x00BBGGRR: red in the lowest byte.
using Colour = std::uint32_t;

struct FontDescription {
  std::wstring_view face;
  double points = 0.0;  // 10.5 is a valid size
  int weight = 400;
  int charset = 0;      // 134 is GB2312, 0 is ANSI
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
};

// The bytes of a GIF, JPEG or ICO image, shown at its natural size.
struct Picture {
  std::span<const std::byte> bytes;
  bool empty() const { return bytes.empty(); }
};

enum class ControlKind {
  PushButton,  // shows its caption; takes the focus
  PictureBox,  // shows its picture from the inside top left, cut off at its edges; takes the focus
  ImageView,   // exactly as large as its picture; never takes the focus, not in the tab order
  Label,       // shows its caption on its back colour; never takes the focus
};

struct ControlDescription {
  std::string_view name{};
  ControlKind kind{};
  Twips left{};
  Twips top{};
  Twips width{};
  Twips height{};
  std::optional<int> tabIndex{};  // none for image views
  std::wstring_view caption{};
  std::wstring_view toolTip{};    // empty: no tool tip
  std::optional<FontDescription> font{};  // none: the window's font
  std::optional<Colour> backColour{};     // none: the default of the control's kind
  std::optional<Colour> foreColour{};
  Picture picture{};
};

struct WindowDescription {
  std::string_view name{};
  std::wstring_view title{};
  Colour backColour{};
  Twips clientWidth{};
  Twips clientHeight{};
  FontDescription font{};
  Picture icon{};  // an ICO file
  std::wstring_view linkTopic{};
  std::span<const ControlDescription> controls{};  // in creation order
};

}  // namespace formrt
