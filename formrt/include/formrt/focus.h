// The focus cycle: the controls that take the focus, in tab order.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "formrt/description.h"

namespace formrt {

// Push buttons and picture boxes take the focus; labels and image views never do.
bool TakesFocus(ControlKind kind);

// Indices into window.controls of the controls that take the focus, by rising tab index.
// The first one has the focus when the window is first shown.
std::vector<std::size_t> FocusCycle(const WindowDescription& window);

// The control that Tab (forward) or Shift+Tab (backward) moves the focus to from
// `current`; from a control outside the cycle it starts at the cycle's first control.
std::optional<std::size_t> NextInFocusCycle(const std::vector<std::size_t>& cycle,
                                            std::optional<std::size_t> current, bool forward);

}  // namespace formrt
