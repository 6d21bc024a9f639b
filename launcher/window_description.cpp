// The window's layout: every control with its place, size, tab index, texts, font,
// colours and picture, in the order the window creates them. Places and sizes in twips.
#include "embedded_pictures.h"
#include "main_window.h"
#include "site_host.h"

namespace pelvanto {

namespace {

using formrt::ControlKind;
using formrt::FontDescription;

// The window and all three labels use the first value as their back colour; only Label2's text
// uses the second.
constexpr formrt::Colour kLightBlue = 0x00FFC0C0;
constexpr formrt::Colour kNavy = 0x00800000;
// These are the platform's character-set codes for simplified Chinese and for ANSI, in the form
// the font's charset field takes them.
constexpr int kGb2312 = 134;
constexpr int kAnsi = 0;

// Only the window uses 12 points. Command2 and Command6, which have the longest captions, use 9
// points, like the two picture boxes; the other captioned buttons use 10.5.
constexpr FontDescription kSong12{.face = L"宋体", .points = 12, .weight = 400, .charset = kGb2312};
constexpr FontDescription kSong10_5{.face = L"宋体", .points = 10.5, .weight = 400, .charset = kGb2312};
constexpr FontDescription kSong9{.face = L"宋体", .points = 9, .weight = 400, .charset = kGb2312};
constexpr FontDescription kGulimChe15{.face = L"@GulimChe", .points = 15, .weight = 400, .charset = kAnsi};

// At 15 twips per pixel, a button is 89 by 33 pixels. The buttons stand in two columns, at left
// 240 and 1800, and four rows, at top 240, 960, 1680 and 2400. Each step is the button's size plus
// 225: 1800 = 240 + 1335 + 225 and 960 = 240 + 495 + 225.
constexpr formrt::Twips kButtonWidth = 1335;
constexpr formrt::Twips kButtonHeight = 495;
constexpr formrt::Twips kPictureWidth = 15360;  // the image views' pictures: 1024 pixels
constexpr formrt::Twips kPictureHeight = 11520;  // 768 pixels
// The client height is 3525, so only the strips' top 45 twips, which is 3 pixels, fall inside the
// client area.
constexpr formrt::Twips kStripTop = 3480;

// Tab indices run from 0 to 12, each used once, and the image views have none. Picture1, Picture2
// and Label2 all end at 6015 (3360 + 2655 and 4800 + 1215). That is 120 twips in from the client
// width, the same as Picture1's top margin. Image1 to Image3 show the same bytes at the same place
// and size, while Image5 sits 120 twips, or 8 pixels, further left.
const formrt::ControlDescription kControls[] = {
    {.name = "Command8", .kind = ControlKind::PushButton, .left = 1800, .top = 1680,
     .width = kButtonWidth, .height = kButtonHeight, .tabIndex = 10,
     .caption = L"长度换算器", .toolTip = L"长度换算器", .font = kSong10_5},
    {.name = "Command2", .kind = ControlKind::PushButton, .left = 1800, .top = 960,
     .width = kButtonWidth, .height = kButtonHeight, .tabIndex = 9,
     .caption = L"功能和热量单位换算器", .toolTip = L"功能和热量换算器", .font = kSong9},
    {.name = "Command1", .kind = ControlKind::PushButton, .left = 240, .top = 1680,
     .width = kButtonWidth, .height = kButtonHeight, .tabIndex = 8,
     .caption = L"重量换算器", .toolTip = L"重量换算器", .font = kSong10_5},
    {.name = "Command7", .kind = ControlKind::PushButton, .left = 1800, .top = 240,
     .width = kButtonWidth, .height = kButtonHeight, .tabIndex = 7,
     .caption = L"温度换算器 ", .toolTip = L"温度换算器", .font = kSong10_5},
    {.name = "Command6", .kind = ControlKind::PushButton, .left = 240, .top = 2400,
     .width = kButtonWidth, .height = kButtonHeight, .tabIndex = 6,
     .caption = L"体积容量换算器", .toolTip = L"体积容量换算器", .font = kSong9},
    {.name = "Command5", .kind = ControlKind::PushButton, .left = 240, .top = 960,
     .width = kButtonWidth, .height = kButtonHeight, .tabIndex = 5,
     .caption = L"面积换算器", .toolTip = L"面积换算器", .font = kSong10_5},
    {.name = "Command3", .kind = ControlKind::PushButton, .left = 240, .top = 240,
     .width = kButtonWidth, .height = kButtonHeight, .tabIndex = 4,
     .caption = L"功率换算器", .toolTip = L"功率换算器", .font = kSong10_5},
    {.name = "Command4", .kind = ControlKind::PushButton, .left = 1800, .top = 2400,
     .width = kButtonWidth, .height = kButtonHeight, .tabIndex = 2,
     .caption = L"退出"},
    {.name = "Picture2", .kind = ControlKind::PictureBox, .left = 4800, .top = 1440,
     .width = 1215, .height = 1935, .tabIndex = 1,
     .font = kSong9, .picture = pictures::Emblem()},
    {.name = "Picture1", .kind = ControlKind::PictureBox, .left = 3360, .top = 120,
     .width = 2655, .height = 975, .tabIndex = 0,
     .toolTip = L"Orvelle网 正版软件共享软件下载基地", .font = kSong9,
     .picture = pictures::Banner()},
    {.name = "Image5", .kind = ControlKind::ImageView, .left = -120, .top = kStripTop,
     .width = kPictureWidth, .height = kPictureHeight, .picture = pictures::StripC()},
    {.name = "Image4", .kind = ControlKind::ImageView, .left = 0, .top = kStripTop,
     .width = kPictureWidth, .height = kPictureHeight, .picture = pictures::StripB()},
    {.name = "Image3", .kind = ControlKind::ImageView, .left = 0, .top = kStripTop,
     .width = kPictureWidth, .height = kPictureHeight, .picture = pictures::StripA()},
    {.name = "Image2", .kind = ControlKind::ImageView, .left = 0, .top = kStripTop,
     .width = kPictureWidth, .height = kPictureHeight, .picture = pictures::StripA()},
    {.name = "Image1", .kind = ControlKind::ImageView, .left = 0, .top = kStripTop,
     .width = kPictureWidth, .height = kPictureHeight, .picture = pictures::StripA()},
    {.name = "Label5", .kind = ControlKind::Label, .left = 360, .top = 3240,
     .width = 2535, .height = 255, .tabIndex = 12,
     .caption = L"本软件需要数据库支持！！", .font = kSong10_5, .backColour = kLightBlue},
    {.name = "Label3", .kind = ControlKind::Label, .left = 360, .top = 3000,
     .width = 2655, .height = 255, .tabIndex = 11,
     .caption = L"使用前请检查网络是否畅通", .font = kSong10_5, .backColour = kLightBlue},
    {.name = "Label2", .kind = ControlKind::Label, .left = 3360, .top = 1080,
     .width = 2655, .height = 375, .tabIndex = 3,
     .caption = PELVANTO_SITE_HOST, .font = kGulimChe15, .backColour = kLightBlue,
     .foreColour = kNavy},
};

}  // namespace

// The description is built on the first call and returned by reference, so every caller gets the
// same one, and its controls are kControls itself. The client area is 6135 by 3525 twips, which is
// 409 by 235 pixels.
const formrt::WindowDescription& Form1Description() {
  static const formrt::WindowDescription window{
      .name = "Form1",
      .title = L"Pelvanto",
      .backColour = kLightBlue,
      .clientWidth = 6135,
      .clientHeight = 3525,
      .font = kSong12,
      .icon = pictures::WindowIcon(),
      .linkTopic = L"Form1",
      .controls = kControls,
  };
  return window;
}

}  // namespace pelvanto
