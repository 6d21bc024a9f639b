// Binding events to handlers by name, and running a handler under the default handling
// of an untrapped error. Platform-neutral: the Win32 runtime and the recording stand-in
// share it.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "formrt/description.h"
#include "formrt/form.h"

namespace formrt {

using HandlerFunction = void (*)(Form&);

// The handler named "<object>_<event>", or null when the event has none.
HandlerFunction FindHandler(std::span<const NamedHandler> handlers, std::string_view object,
                            std::string_view event);

// The bindings of one window, resolved once, when the window is built.
struct WindowBindings {
  HandlerFunction load = nullptr;
  std::vector<HandlerFunction> clicks;  // one per control, in creation order; null: none
};

// The window's own events are bound under the object name "Form".
WindowBindings BindEvents(const Form& form, const WindowDescription& window);

// Runs a handler, if any. An error that it raises ends it and goes to the host's
// default handling; the handler's caller never sees it.
void RunHandler(HandlerFunction handler, Form& form, FormHost& host);

}  // namespace formrt
