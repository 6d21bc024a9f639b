// The Win32 form runtime: builds a window and its controls from a window description,
// raises its events, and carries out what its handlers ask of the runtime.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fonts.h"
#include "formrt/binding.h"
#include "formrt/form.h"
#include "handles.h"
#include "pictures.h"

namespace formrt::win32 {

class FormWindow final : public FormHost, private Screen {
 public:
  explicit FormWindow(const Project& project);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  // The stages of a program's start, in this order. Build creates the window (hidden)
  // and every control and binds the handlers; Load raises the Load event; Show shows the
  // window where Load left it and gives the focus to the first control of the cycle; the
  // tool tips follow from the message loop.
  void Build();
  void Load();
  void Show();

  // Runs until the window is closed; returns the exit code.
  int RunMessageLoop();
  // The keyboard navigation of the message loop; true when it has handled the message.
  bool PreTranslateMessage(const MSG& message);

  HWND window() const { return window_; }
  HWND ControlWindow(std::string_view name) const;  // null when it has no window of its own
  // A control's place in the client area, in pixels, and its font; none when there is
  // no such control.
  std::optional<RECT> ControlPlace(std::string_view name) const;
  HFONT ControlFont(std::string_view name) const;
  int dotsPerInch() const { return dotsPerInch_; }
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
  struct Control {
    const ControlDescription* description = nullptr;
    HWND window = nullptr;  // none for a label or an image view: the form draws those
    RECT place{};           // in the form's client area
    HFONT font = nullptr;   // owned by the font cache
    std::shared_ptr<const DecodedPicture> picture;
    UniqueBrush background;
    std::wstring toolTip;  // the tool tip window keeps a pointer to its text
  };

  // Screen
  float Width() const override;
  float Height() const override;

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PictureProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandlePictureMessage(Control& control, UINT message, WPARAM wParam, LPARAM lParam);

  void RegisterClasses();
  bool Register(const WNDCLASSEXW& windowClass);
  SIZE OuterSize() const;
  void CreateMainWindow();
  void CreateControl(const ControlDescription& description, std::size_t index);
  void CreateControlWindow(Control& control, std::size_t index);
  void KeepVisiblePicture(Control& control, PictureDecoder& decoder);
  RECT InsideOf(const Control& control) const;
  static bool InFrontOf(const Control& front, const Control& behind);
  bool CoveredByControlsInFront(const RECT& area, const Control& control) const;
  void LoadCommonControls();
  void AddToolTips();
  const Control* ControlNamed(std::string_view name) const;
  std::optional<std::size_t> FocusedControl() const;
  void MoveFocus(bool forward);
  void RaiseClick(WPARAM wParam, LPARAM lParam);
  void PaintWindowlessControls();
  static void PaintLabel(HDC dc, const Control& label);
  static POINT PointOf(LPARAM lParam);
  std::optional<std::size_t> WindowlessControlAt(POINT point) const;
  void PressWindowless(POINT point);
  void ReleaseWindowless(POINT point);
  void SaveOrRestoreFocus(WPARAM activation);
  float ToTwips(int pixels) const;
  int ToPixels(double twips) const;

  UniqueModule commonControls_;  // loaded when the tool tips are made; outlives every window
  const WindowDescription& description_;
  std::unique_ptr<Form> form_;
  WindowBindings bindings_;
  std::vector<std::size_t> focusCycle_;
  int dotsPerInch_;
  FontCache fonts_;
  UniqueBrush background_;
  UniqueIcon icon_;
  std::vector<Control> controls_;
  HWND window_ = nullptr;
  HWND toolTips_ = nullptr;
  HWND savedFocus_ = nullptr;
  std::optional<std::size_t> pressed_;  // the control without a window the mouse went down on
  bool ownsFormClass_ = false;  // registered the classes, and unregisters them
  bool ownsPictureClass_ = false;
};

}  // namespace formrt::win32
