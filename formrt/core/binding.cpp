/*
 * Finds a form's event handlers by the name "object_event" and runs them so that thrown errors
 * become reports to the host. BindEvents resolves the form's Load handler and one Click handler
 * per control, and RunHandler is later called with one of these, the form and its host.
 */
#include "formrt/binding.h"

#include <new>
#include <string>

namespace formrt {

// Scans the handlers in order and returns the first whose name matches exactly, or nullptr when
// none does; object "Command8" with event "Click" looks for "Command8_Click".
HandlerFunction FindHandler(std::span<const NamedHandler> handlers, std::string_view object,
                            std::string_view event) {
  std::string name;
  name.reserve(object.size() + 1 + event.size());
  name.append(object).append("_").append(event);
  for (const NamedHandler& handler : handlers) {
    if (handler.name == name) return handler.invoke;
  }
  return nullptr;
}

WindowBindings BindEvents(const Form& form, const WindowDescription& window) {
  const auto handlers = form.Handlers();
  WindowBindings bindings;
  bindings.load = FindHandler(handlers, "Form", "Load");
  // One entry is pushed per control, nullptr included, so the click at index i belongs to
  // window.controls[i].
  bindings.clicks.reserve(window.controls.size());
  for (const ControlDescription& control : window.controls) {
    bindings.clicks.push_back(FindHandler(handlers, control.name, "Click"));
  }
  return bindings;
}

namespace {

// Each byte becomes one wide character of the same value, so multibyte text is not decoded.
std::wstring Widen(const char* text) {
  std::wstring wide;
  for (; *text != '\0'; ++text) wide.push_back(static_cast<unsigned char>(*text));
  return wide;
}

}  // namespace

// A null handler does nothing; std::bad_alloc is caught before std::exception, which it derives
// from.
void RunHandler(HandlerFunction handler, Form& form, FormHost& host) {
  if (handler == nullptr) return;
  try {
    handler(form);
  } catch (const Error& error) {
    host.ReportUntrappedError(error);
  } catch (const std::bad_alloc&) {
    host.ReportUntrappedError(Error(ErrorCode::PlatformFailure, L"Out of memory"));
  } catch (const std::exception& error) {
    host.ReportUntrappedError(Error(ErrorCode::PlatformFailure, Widen(error.what())));
  }
}

}  // namespace formrt
