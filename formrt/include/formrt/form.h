// The form a program codes against: the base of its window class, the operations its
// handlers may call, the binding of handlers by name and the runtime's error type.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formrt/description.h"

namespace formrt {

// Error numbers as the runtime reports them.
enum class ErrorCode {
  InvalidProcedureCall = 5,
  Overflow = 6,
  DivisionByZero = 11,
  FileNotFound = 53,
  PlatformFailure = 51,  // the platform refused an operation for a reason of its own
};

// An error raised by the runtime or a handler. Untrapped, it reaches the runtime's
// default handling, which reports it and ends the program.
class Error : public std::exception {
 public:
  Error(ErrorCode code, std::wstring description)
      : code_(code), description_(std::move(description)) {}
  ErrorCode code() const { return code_; }
  const std::wstring& description() const { return description_; }
  const char* what() const noexcept override { return "formrt::Error"; }

 private:
  ErrorCode code_;
  std::wstring description_;
};

class Screen {
 public:
  // The screen's size in twips; either read may raise an Error.
  virtual float Width() const = 0;
  virtual float Height() const = 0;

 protected:
  ~Screen() = default;
};

// What the runtime does on behalf of a form. Implemented by the Win32 runtime and by the
// recording stand-in used in tests; every operation may raise an Error.
class FormHost {
 public:
  virtual Screen& GetScreen() = 0;
  virtual float FormWidth() = 0;   // outer size: client area, frame and title bar
  virtual float FormHeight() = 0;
  virtual void MoveForm(float left, std::optional<double> top, std::optional<double> width,
                        std::optional<double> height) = 0;
  // Starts a command line as a new process; returns its task identifier.
  virtual double Shell(std::wstring_view commandLine, int windowStyle) = 0;
  [[noreturn]] virtual void End() = 0;
  // The default handling of an error that no handler trapped.
  [[noreturn]] virtual void ReportUntrappedError(const Error& error) = 0;

 protected:
  ~FormHost() = default;
};

class Form;

// A handler bound to an event by its name, "<control>_<event>" or "Form_<event>".
struct NamedHandler {
  std::string_view name;
  void (*invoke)(Form&);
};

template <class FormClass>
struct HandlerOf;
template <class FormClass>
struct HandlerOf<void (FormClass::*)()> {
  using Owner = FormClass;
};

template <auto Method>
void InvokeHandler(Form& form) {
  using Owner = typename HandlerOf<decltype(Method)>::Owner;
  (static_cast<Owner&>(form).*Method)();
}

// Names a handler after its own method, so that its name and its code cannot drift apart.
#define FORMRT_HANDLER(FormClass, Method) \
  ::formrt::NamedHandler { #Method, &::formrt::InvokeHandler<&FormClass::Method> }

// The base of a program's window class.
class Form {
 public:
  virtual ~Form() = default;
  Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Every handler of the class, each under the name that binds it.
  virtual std::span<const NamedHandler> Handlers() const = 0;

  void AttachHost(FormHost& host) { host_ = &host; }

 protected:
  Screen& GetScreen() const { return host().GetScreen(); }
  float Width() const { return host().FormWidth(); }
  float Height() const { return host().FormHeight(); }
  void Move(float left, std::optional<double> top = {}, std::optional<double> width = {},
            std::optional<double> height = {}) {
    host().MoveForm(left, top, width, height);
  }
  double Shell(std::wstring_view commandLine, int windowStyle) {
    return host().Shell(commandLine, windowStyle);
  }
  // Ends the program at once; the host never returns from it.
  void End() { host().End(); }

 private:
  FormHost& host() const;
  FormHost* host_ = nullptr;
};

// Everything the runtime needs to start a program: its one window and how to make it.
struct Project {
  const WindowDescription& startupWindow;
  std::unique_ptr<Form> (*createStartupForm)();
};

// The runtime's main entry: builds the start-up window, raises Load, shows the window and
// runs the message loop until the program ends. It ends the process itself.
[[noreturn]] void Main(const Project& project);

}  // namespace formrt
