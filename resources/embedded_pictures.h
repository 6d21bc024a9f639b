// The pictures the window shows, carried in the executable as data (embedded_pictures.S).
#pragma once

#include <cstddef>

#include "formrt/description.h"

extern "C" {
extern const std::byte pelvanto_banner_gif[], pelvanto_banner_gif_end[];
extern const std::byte pelvanto_emblem_gif[], pelvanto_emblem_gif_end[];
extern const std::byte pelvanto_strip_a_jpg[], pelvanto_strip_a_jpg_end[];
extern const std::byte pelvanto_strip_b_jpg[], pelvanto_strip_b_jpg_end[];
extern const std::byte pelvanto_strip_c_jpg[], pelvanto_strip_c_jpg_end[];
extern const std::byte pelvanto_window_ico[], pelvanto_window_ico_end[];
}

namespace pelvanto::pictures {

// The banner that opens the home page.
inline formrt::Picture Banner() { return {{pelvanto_banner_gif, pelvanto_banner_gif_end}}; }
// The small two-frame picture beside the buttons.
inline formrt::Picture Emblem() { return {{pelvanto_emblem_gif, pelvanto_emblem_gif_end}}; }
// The strip along the bottom edge: three pictures, the same in their top rows.
inline formrt::Picture StripA() { return {{pelvanto_strip_a_jpg, pelvanto_strip_a_jpg_end}}; }
inline formrt::Picture StripB() { return {{pelvanto_strip_b_jpg, pelvanto_strip_b_jpg_end}}; }
inline formrt::Picture StripC() { return {{pelvanto_strip_c_jpg, pelvanto_strip_c_jpg_end}}; }
inline formrt::Picture WindowIcon() { return {{pelvanto_window_ico, pelvanto_window_ico_end}}; }

}  // namespace pelvanto::pictures
