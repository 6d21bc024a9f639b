/*
 * Builds a window's tab order and steps through it. Only push buttons and picture boxes that have
 * a tab index enter the cycle, which holds indices into window.controls.
 */
#include "formrt/focus.h"

#include <algorithm>

namespace formrt {

bool TakesFocus(ControlKind kind) {
  return kind == ControlKind::PushButton || kind == ControlKind::PictureBox;
}

std::vector<std::size_t> FocusCycle(const WindowDescription& window) {
  std::vector<std::size_t> cycle;
  for (std::size_t index = 0; index < window.controls.size(); ++index) {
    const ControlDescription& control = window.controls[index];
    if (TakesFocus(control.kind) && control.tabIndex.has_value()) cycle.push_back(index);
  }
  // The stable sort keeps controls with equal tab indices in their description order.
  std::stable_sort(cycle.begin(), cycle.end(), [&](std::size_t a, std::size_t b) {
    return *window.controls[a].tabIndex < *window.controls[b].tabIndex;
  });
  return cycle;
}

std::optional<std::size_t> NextInFocusCycle(const std::vector<std::size_t>& cycle,
                                            std::optional<std::size_t> current, bool forward) {
  if (cycle.empty()) return std::nullopt;
  const auto found =
      current ? std::find(cycle.begin(), cycle.end(), *current) : cycle.end();
  // A missing current control, or one outside the cycle, yields the first entry in either
  // direction.
  if (found == cycle.end()) return cycle.front();
  const std::size_t position = static_cast<std::size_t>(found - cycle.begin());
  // Wraps at both ends: backward from position 0 of 3 gives (0 + 3 - 1) % 3 = 2.
  const std::size_t next = forward ? (position + 1) % cycle.size()
                                   : (position + cycle.size() - 1) % cycle.size();
  return cycle[next];
}

}  // namespace formrt
