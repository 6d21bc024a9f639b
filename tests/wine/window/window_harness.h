// What the window tests share: a form whose handlers only write down that they ran, the
// window under test built and shown by the real runtime, the real message loop run for a
// while, input as the user gives it, and the window's pixels as they are on the screen.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "form_window.h"
#include "formrt/form.h"

namespace window_test {

// The same handlers as the program's window, by the same names; each one only writes its
// own name down. Form_Load also notes whether the window could be seen while it ran.
class RecordingForm final : public formrt::Form {
 public:
  std::span<const formrt::NamedHandler> Handlers() const override;

  // What ran, in order, since the last Reset.
  static std::vector<std::string>& Calls();
  // The window Form_Load looks at; set once the window is built.
  static HWND& WatchedWindow();
  // IsWindowVisible of the watched window while Form_Load ran; none before it ran.
  static std::optional<bool>& VisibleDuringLoad();
  static void Reset();

 private:
  void Form_Load();
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void Command4_Click();
  void Command5_Click();
  void Command6_Click();
  void Command7_Click();
  void Command8_Click();
  void Picture1_Click();
};

// The program's window description, built with RecordingForm in place of Form1.
const formrt::Project& RecordingProject();

// Clears what earlier windows left in the queue (the quit message their destruction posts).
void DrainQueue();

// Runs the runtime's own message loop for about `duration`, then makes it return: every
// message on the way, input included, passes through the loop's keyboard navigation.
void RunLoopFor(formrt::win32::FormWindow& window, std::chrono::milliseconds duration);

// A control's place and size in the client area of its parent, in pixels.
struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Box&) const = default;
};
// {left, top, width, height} in failure messages.
void PrintTo(const Box& box, std::ostream* out);
Box PlaceInParent(HWND control);
POINT Centre(const Box& box);

std::wstring ClassNameOf(HWND window);
std::wstring TextOf(HWND window);

// Input as the user gives it: through the system's input queue, to whatever window lies
// under the pointer or has the keyboard focus.
void MoveMouseTo(HWND window, POINT client);
void ClickAt(HWND window, POINT client);
// The left button pressed at one place, or released at another (the pointer moves there).
void PressMouseAt(HWND window, POINT client);
void ReleaseMouseAt(HWND window, POINT client);
void PressKey(WORD virtualKey, bool withShift = false);

// Holds Shift down in this thread's keyboard state for as long as it lives.
class ShiftHeld {
 public:
  ShiftHeld();
  ~ShiftHeld();
  ShiftHeld(const ShiftHeld&) = delete;
  ShiftHeld& operator=(const ShiftHeld&) = delete;

 private:
  BYTE saved_[256]{};
};

// The format of a 32-bit bitmap of the given size with its rows top-down, and one of its
// pixels (0x00RRGGBB) as a COLORREF (0x00BBGGRR).
BITMAPINFO TopDown32(int width, int height);
COLORREF FromDibPixel(std::uint32_t pixel);

// The client area of a window as it shows, read back into 0x00BBGGRR values.
class ClientPixels {
 public:
  explicit ClientPixels(HWND window);
  int width() const { return width_; }
  int height() const { return height_; }
  COLORREF at(int x, int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// The window under test: built, loaded and shown the way the runtime's entry does it,
// with the message loop run until painting and focus have settled.
class ShownWindow {
 public:
  explicit ShownWindow(const formrt::Project& project);
  ~ShownWindow();
  formrt::win32::FormWindow& runtime() { return *runtime_; }
  HWND window() const { return runtime_->window(); }
  HWND control(std::string_view name) const;  // fails the test when there is none
  // Where a control lies in the client area, whether it has a window of its own or the
  // window draws it (labels and image views); fails the test when there is none.
  Box place(std::string_view name) const;
  // The control's name, "window" for the main window, "none" for no window and the class
  // name for any other window: readable in failure messages.
  std::string NameOf(HWND window) const;
  void Settle(std::chrono::milliseconds duration = std::chrono::milliseconds(150)) {
    RunLoopFor(*runtime_, duration);
  }

 private:
  std::unique_ptr<formrt::win32::FormWindow> runtime_;
};

// The names of the window's eighteen controls, in creation order.
std::vector<std::string> ControlNames();

}  // namespace window_test
