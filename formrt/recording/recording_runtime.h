// A stand-in for the runtime that runs a form's handlers without a window and records
// every operation they ask of it, for tests on any machine.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formrt/binding.h"
#include "formrt/form.h"

namespace formrt::testing {

// Thrown where the real runtime would end the process, so that nothing after it runs.
struct ProgramEnded {
  bool byError = false;
};

struct Launch {
  std::wstring commandLine;
  int windowStyle = 0;
};

class RecordingRuntime final : public FormHost, private Screen {
 public:
  explicit RecordingRuntime(const Project& project);

  // What the stand-in reports. Sizes are in twips, as the runtime gives them.
  float screenWidth = 15360;
  float screenHeight = 11520;
  float formWidth = 6225;
  float formHeight = 3900;
  float formLeft = 0;
  float formTop = 0;
  double nextTaskId = 1000;

  // The named operation ("GetScreen", "Screen.Width", "Screen.Height", "Form.Width",
  // "Form.Height", "Move", "Shell") raises `error` instead of doing its work.
  void FailAt(std::string operation, Error error);

  // The runtime's own steps: build (bind by name), then raise Load; later, clicks.
  void Load();
  void Click(std::string_view controlName);

  // Every operation asked of the runtime, in order, e.g. "Screen.Width",
  // "Move(4567.5, 3810, -, -)", "Shell", "End", "Error 6: Overflow".
  const std::vector<std::string>& calls() const { return calls_; }
  const std::vector<Launch>& launches() const { return launches_; }
  const std::vector<std::string>& createdControls() const { return created_; }
  Form& form() { return *form_; }

  // FormHost
  Screen& GetScreen() override;
  float FormWidth() override;
  float FormHeight() override;
  void MoveForm(float left, std::optional<double> top, std::optional<double> width,
                std::optional<double> height) override;
  double Shell(std::wstring_view commandLine, int windowStyle) override;
  [[noreturn]] void End() override;
  [[noreturn]] void ReportUntrappedError(const Error& error) override;

 private:
  // Screen
  float Width() const override;
  float Height() const override;

  void Record(std::string operation) const;

  const WindowDescription& window_;
  std::unique_ptr<Form> form_;
  WindowBindings bindings_;
  std::map<std::string, Error, std::less<>> failures_;
  mutable std::vector<std::string> calls_;
  std::vector<Launch> launches_;
  std::vector<std::string> created_;
};

}  // namespace formrt::testing
