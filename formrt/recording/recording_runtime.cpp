/*
 * Drives a form's handlers as the runtime would and answers each host request from settable
 * fields, logging it in calls_. Load lists the controls, binds handlers and raises Load, and Click
 * needs Load to have run first. FailAt arms an operation so that Record logs it and then throws
 * the stored error.
 */
#include "recording_runtime.h"

#include <sstream>
#include <stdexcept>

namespace formrt::testing {

namespace {

std::string Describe(std::optional<double> value) {
  if (!value) return "-";
  std::ostringstream text;
  text << *value;
  return text.str();
}

std::string Narrow(const std::wstring& text) {
  std::string narrow;
  // Each character outside ASCII becomes '?', so the log holds plain bytes.
  for (wchar_t c : text) narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
  return narrow;
}

}  // namespace

RecordingRuntime::RecordingRuntime(const Project& project)
    : window_(project.startupWindow), form_(project.createStartupForm()) {
  form_->AttachHost(*this);
}

void RecordingRuntime::FailAt(std::string operation, Error error) {
  // A second FailAt for the same operation replaces the first error.
  failures_.insert_or_assign(std::move(operation), std::move(error));
}

void RecordingRuntime::Record(std::string operation) const {
  // The call is logged before the failure check, so a failed operation still shows in calls().
  calls_.push_back(operation);
  if (const auto failure = failures_.find(operation); failure != failures_.end()) {
    throw failure->second;
  }
}

void RecordingRuntime::Load() {
  for (const ControlDescription& control : window_.controls) {
    created_.emplace_back(control.name);
  }
  bindings_ = BindEvents(*form_, window_);
  RunHandler(bindings_.load, *form_, *this);
}

void RecordingRuntime::Click(std::string_view controlName) {
  for (std::size_t index = 0; index < window_.controls.size(); ++index) {
    if (window_.controls[index].name == controlName) {
      // at() throws std::out_of_range when Load has not bound the clicks yet; a name shared by two
      // controls reaches only the first.
      RunHandler(bindings_.clicks.at(index), *form_, *this);
      return;
    }
  }
  throw std::invalid_argument("no control named " + std::string(controlName));
}

Screen& RecordingRuntime::GetScreen() {
  Record("GetScreen");
  return *this;
}

float RecordingRuntime::Width() const {
  Record("Screen.Width");
  return screenWidth;
}

float RecordingRuntime::Height() const {
  Record("Screen.Height");
  return screenHeight;
}

float RecordingRuntime::FormWidth() {
  Record("Form.Width");
  return formWidth;
}

float RecordingRuntime::FormHeight() {
  Record("Form.Height");
  return formHeight;
}

void RecordingRuntime::MoveForm(float left, std::optional<double> top,
                                std::optional<double> width, std::optional<double> height) {
  // The key is the plain "Move" because the logged text carries the arguments; a failing move
  // leaves position and size as they were.
  if (const auto failure = failures_.find("Move"); failure != failures_.end()) {
    calls_.push_back("Move");
    throw failure->second;
  }
  calls_.push_back("Move(" + Describe(left) + ", " + Describe(top) + ", " + Describe(width) +
                   ", " + Describe(height) + ")");
  formLeft = left;
  if (top) formTop = static_cast<float>(*top);
  if (width) formWidth = static_cast<float>(*width);
  if (height) formHeight = static_cast<float>(*height);
}

double RecordingRuntime::Shell(std::wstring_view commandLine, int windowStyle) {
  Record("Shell");
  // A failing Shell throws in Record first, so it adds no launch and keeps nextTaskId; otherwise
  // the first call returns 1000 and the next 1001.
  launches_.push_back({std::wstring(commandLine), windowStyle});
  return nextTaskId++;
}

void RecordingRuntime::End() {
  calls_.push_back("End");
  throw ProgramEnded{};
}

void RecordingRuntime::ReportUntrappedError(const Error& error) {
  calls_.push_back("Error " + std::to_string(static_cast<int>(error.code())) + ": " +
                   Narrow(error.description()));
  throw ProgramEnded{true};
}

}  // namespace formrt::testing
