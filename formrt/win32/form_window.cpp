#include "form_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "errors.h"
#include "formrt/convert.h"
#include "formrt/focus.h"
#include "shell.h"

namespace formrt::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"FormrtForm";
constexpr wchar_t kPictureClass[] = L"FormrtPicture";  // picture boxes
constexpr UINT kAddToolTips = WM_APP;  // posted once the window shows
constexpr int kFirstControlId = 1000;  // clear of IDOK and IDCANCEL, which dialog keys send
constexpr DWORD kFormStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;  // fixed dialog frame
constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;

int ScreenDotsPerInch() {
  SetProcessDPIAware();  // sizes in twips become real pixels at the screen's density
  WindowDc screen(nullptr);
  const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
  return dpi > 0 ? dpi : 96;
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

struct KindStyle {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

// Labels and image views have no window of their own: the form draws them and finds the
// one a click falls on. They lie behind every control that has a window, and making them
// costs next to nothing, where each window of its own lengthens the program's start.
bool IsWindowless(ControlKind kind) {
  return kind == ControlKind::Label || kind == ControlKind::ImageView;
}

KindStyle StyleOf(ControlKind kind) {
  if (kind == ControlKind::PictureBox) return {kPictureClass, WS_TABSTOP, WS_EX_CLIENTEDGE};
  // A push button: a caption wider than the button wraps.
  return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE, 0};
}

// What a label draws its text with: the platform's static text, left-aligned and wrapped.
constexpr UINT kLabelText = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS;

COLORREF ToColorRef(Colour colour) { return static_cast<COLORREF>(colour & 0x00FFFFFF); }

}  // namespace

FormWindow::FormWindow(const Project& project)
    : description_(project.startupWindow),
      form_(project.createStartupForm()),
      dotsPerInch_(ScreenDotsPerInch()),
      fonts_(dotsPerInch_) {
  form_->AttachHost(*this);
}

FormWindow::~FormWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  // The classes hold this window's icon and procedures; a later window registers its own.
  if (ownsPictureClass_) UnregisterClassW(kPictureClass, Instance());
  if (ownsFormClass_) UnregisterClassW(kFormClass, Instance());
}

// ---- Building -------------------------------------------------------------------------

void FormWindow::Build() {
  RegisterClasses();
  CreateMainWindow();
  controls_.reserve(description_.controls.size());  // controls keep their addresses
  for (std::size_t index = 0; index < description_.controls.size(); ++index) {
    CreateControl(description_.controls[index], index);
  }
  // Once every control is in place: what covers a picture is known only then.
  PictureDecoder decoder;
  for (Control& control : controls_) KeepVisiblePicture(control, decoder);
  focusCycle_ = FocusCycle(description_);
  bindings_ = BindEvents(*form_, description_);
}

void FormWindow::RegisterClasses() {
  background_.reset(CreateSolidBrush(ToColorRef(description_.backColour)));
  WNDCLASSEXW form{};
  form.cbSize = sizeof(form);
  form.lpfnWndProc = &FormWindow::WindowProcedure;
  form.hInstance = Instance();
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.lpszClassName = kFormClass;
  WNDCLASSEXW picture = form;
  picture.lpfnWndProc = &FormWindow::PictureProcedure;
  picture.lpszClassName = kPictureClass;
  // The icon goes in the class, where the platform finds it as it makes the window; set
  // on the window afterwards, it would have the title bar's icon made over again.
  if (!description_.icon.empty()) {
    icon_ = LoadIconPicture(description_.icon, GetSystemMetrics(SM_CXSMICON));
    form.hIcon = icon_.get();
    form.hIconSm = icon_.get();
  }
  ownsFormClass_ = Register(form);
  ownsPictureClass_ = Register(picture);
}

// False when the class is there already, registered by another window of this program.
bool FormWindow::Register(const WNDCLASSEXW& windowClass) {
  if (RegisterClassExW(&windowClass)) return true;
  if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastError(L"Window class");
  return false;
}

// The window's outer size: its client area with the frame and the title bar around it.
SIZE FormWindow::OuterSize() const {
  RECT outer{0, 0, ToPixels(description_.clientWidth), ToPixels(description_.clientHeight)};
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

void FormWindow::CreateMainWindow() {
  const SIZE outer = OuterSize();
  const std::wstring title(description_.title);
  const HWND created = CreateWindowExW(kFormExStyle, kFormClass, title.c_str(), kFormStyle,
                                       CW_USEDEFAULT, CW_USEDEFAULT, outer.cx, outer.cy,
                                       nullptr, nullptr, Instance(), this);
  if (created == nullptr) RaiseLastError(L"Window " + title);
  window_ = created;
  // The platform asks for the size limits before the window is ours to answer for, and
  // cuts a window larger than the screen; give it its size again, now under our limits.
  RECT made{};
  GetWindowRect(window_, &made);
  if (made.right - made.left != outer.cx || made.bottom - made.top != outer.cy) {
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(description_.font)), 0);
  if (!ownsFormClass_ && icon_) {  // the class carries another window's icon
    for (WPARAM size : {ICON_SMALL, ICON_BIG}) {
      SendMessageW(window_, WM_SETICON, size, reinterpret_cast<LPARAM>(icon_.get()));
    }
  }
}

void FormWindow::CreateControl(const ControlDescription& description, std::size_t index) {
  Control& control = controls_.emplace_back();
  control.description = &description;
  const int left = ToPixels(description.left);
  const int top = ToPixels(description.top);
  control.place = {left, top, left + ToPixels(description.width),
                   top + ToPixels(description.height)};
  control.font = fonts_.Get(description.font ? *description.font : description_.font);
  if (description.backColour) {
    control.background.reset(CreateSolidBrush(ToColorRef(*description.backColour)));
  }
  control.toolTip = std::wstring(description.toolTip);
  if (!IsWindowless(description.kind)) CreateControlWindow(control, index);
}

void FormWindow::CreateControlWindow(Control& control, std::size_t index) {
  const KindStyle kind = StyleOf(control.description->kind);
  const std::wstring caption(control.description->caption);
  const RECT& place = control.place;
  const HWND created = CreateWindowExW(
      kind.exStyle, kind.className, caption.c_str(),
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind.style, place.left, place.top,
      place.right - place.left, place.bottom - place.top, window_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)), Instance(),
      &control);
  if (created == nullptr) RaiseLastError(L"Control " + caption);
  control.window = created;
  // Controls made earlier lie in front of those made later. The platform puts a new
  // child last already; moving it there again would only cost time.
  if (GetWindow(control.window, GW_HWNDNEXT) != nullptr) {
    SetWindowPos(control.window, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  SendMessageW(control.window, WM_SETFONT, reinterpret_cast<WPARAM>(control.font), 0);
}

// Only the part of a picture that can ever show is decoded and kept: the part inside the
// control that the window's client area does not cut off, and none at all when controls
// in front of it cover that part. Nothing ever moves, changes size or comes in front.
void FormWindow::KeepVisiblePicture(Control& control, PictureDecoder& decoder) {
  if (control.description->picture.empty()) return;
  const RECT inside = InsideOf(control);
  RECT windowArea{};
  GetClientRect(window_, &windowArea);
  RECT visibleInWindow{};
  if (!IntersectRect(&visibleInWindow, &inside, &windowArea)) return;
  if (CoveredByControlsInFront(visibleInWindow, control)) return;
  RECT visible = visibleInWindow;  // in the picture's own pixels
  OffsetRect(&visible, -inside.left, -inside.top);
  control.picture = decoder.Decode(control.description->picture, visible);
}

// Where a control shows its content, in the window's client area: a picture box's
// inside, within its sunken edge; the whole place of a control without a window.
RECT FormWindow::InsideOf(const Control& control) const {
  if (control.window == nullptr) return control.place;
  RECT inside{};
  GetClientRect(control.window, &inside);
  MapWindowPoints(control.window, window_, reinterpret_cast<POINT*>(&inside), 2);
  return inside;
}

// Controls with a window lie in front of those without; among either, those made earlier
// lie in front.
bool FormWindow::InFrontOf(const Control& front, const Control& behind) {
  const bool frontHasWindow = front.window != nullptr;
  if (frontHasWindow != (behind.window != nullptr)) return frontHasWindow;
  return &front < &behind;  // both in controls_, in the order they were made
}

// Each control paints the whole of its place, but for an image view, which paints only
// its picture, and not where that is transparent.
bool FormWindow::CoveredByControlsInFront(const RECT& area, const Control& control) const {
  for (const Control& front : controls_) {
    if (&front == &control || !InFrontOf(front, control)) continue;
    RECT painted = front.place;
    if (front.description->kind == ControlKind::ImageView) {
      if (!front.picture || front.picture->hasTransparency()) continue;
      painted = front.picture->part();
      OffsetRect(&painted, front.place.left, front.place.top);
    }
    RECT overlap{};
    IntersectRect(&overlap, &area, &painted);
    if (EqualRect(&overlap, &area)) return true;
  }
  return false;
}

// From the system folder by its full path: never a copy that lies beside the program.
void FormWindow::LoadCommonControls() {
  if (commonControls_) return;
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) RaiseLastError(L"Tool tips");
  const std::wstring path = std::wstring(folder, length) + L"\\comctl32.dll";
  UniqueModule module(LoadLibraryW(path.c_str()));
  if (!module) RaiseLastError(L"Tool tips");
  using Initialise = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  // Through the generic function type, which converts to any other without a warning.
  const auto initialise = reinterpret_cast<Initialise>(reinterpret_cast<void (*)()>(
      GetProcAddress(module.get(), "InitCommonControlsEx")));
  const INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES};
  if (initialise == nullptr || !initialise(&classes)) RaiseLastError(L"Tool tips");
  commonControls_ = std::move(module);
}

// Tool tips come once the window shows: nobody can point at a control before that, and
// the common controls are loaded only then, which keeps them out of the program's start.
void FormWindow::AddToolTips() {
  if (toolTips_ != nullptr) return;
  LoadCommonControls();
  toolTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                              Instance(), nullptr);
  if (toolTips_ == nullptr) RaiseLastError(L"Tool tips");
  for (std::size_t index = 0; index < controls_.size(); ++index) {
    Control& control = controls_[index];
    if (control.toolTip.empty()) continue;
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
    tool.hwnd = window_;
    tool.lpszText = control.toolTip.data();
    if (control.window != nullptr) {
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.uId = reinterpret_cast<UINT_PTR>(control.window);
    } else {  // a part of the form's own window
      tool.uFlags = TTF_SUBCLASS;
      tool.uId = kFirstControlId + index;
      tool.rect = control.place;
    }
    SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// ---- Stages ---------------------------------------------------------------------------

void FormWindow::Load() { RunHandler(bindings_.load, *form_, *this); }

void FormWindow::Show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  if (!focusCycle_.empty() && GetActiveWindow() == window_) {
    SetFocus(controls_[focusCycle_.front()].window);
  }
  PostMessageW(window_, kAddToolTips, 0, 0);
}

int FormWindow::RunMessageLoop() {
  MSG message{};
  for (;;) {
    const BOOL result = GetMessageW(&message, nullptr, 0, 0);
    if (result == 0) return static_cast<int>(message.wParam);
    if (result == -1) RaiseLastError(L"Message loop");
    if (PreTranslateMessage(message) || IsDialogMessageW(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// ---- Keyboard -------------------------------------------------------------------------

// Tab and the arrow keys follow the focus cycle, which is the tab order of the window
// description, not the order the controls were made in; Enter clicks a focused button.
bool FormWindow::PreTranslateMessage(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  switch (message.wParam) {
    case VK_TAB:
      MoveFocus(!shift);
      return true;
    case VK_RIGHT:
    case VK_DOWN:
      MoveFocus(true);
      return true;
    case VK_LEFT:
    case VK_UP:
      MoveFocus(false);
      return true;
    case VK_RETURN: {
      const auto focused = FocusedControl();
      if (!focused || controls_[*focused].description->kind != ControlKind::PushButton) {
        return false;
      }
      SendMessageW(controls_[*focused].window, BM_CLICK, 0, 0);
      return true;
    }
    default:
      return false;
  }
}

std::optional<std::size_t> FormWindow::FocusedControl() const {
  const HWND focus = GetFocus();
  if (focus == nullptr) return std::nullopt;  // controls without a window have none either
  for (std::size_t index = 0; index < controls_.size(); ++index) {
    if (controls_[index].window == focus) return index;
  }
  return std::nullopt;
}

void FormWindow::MoveFocus(bool forward) {
  const auto next = NextInFocusCycle(focusCycle_, FocusedControl(), forward);
  if (!next) return;
  // The keyboard is in use: show focus rectangles from now on, as dialogs do.
  SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  SetFocus(controls_[*next].window);
}

// The focus goes back to the control that had it when the window was last deactivated.
void FormWindow::SaveOrRestoreFocus(WPARAM activation) {
  if (LOWORD(activation) == WA_INACTIVE) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window_, focus)) savedFocus_ = focus;
    return;
  }
  HWND target = savedFocus_;
  if ((target == nullptr || !IsWindow(target)) && !focusCycle_.empty()) {
    target = controls_[focusCycle_.front()].window;
  }
  if (target != nullptr) SetFocus(target);
}

// ---- Messages -------------------------------------------------------------------------

LRESULT CALLBACK FormWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<FormWindow*>(
        reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // The one place where nothing may pass into the platform's code: an error of the
  // runtime's own goes to the default handling here.
  try {
    return self->HandleMessage(window, message, wParam, lParam);
  } catch (const Error& error) {
    self->ReportUntrappedError(error);
  } catch (const std::exception&) {
    self->ReportUntrappedError(Error(ErrorCode::PlatformFailure, L"Out of memory"));
  }
}

LRESULT FormWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT area{};
      GetClientRect(window, &area);
      FillRect(reinterpret_cast<HDC>(wParam), &area, background_.get());
      return 1;
    }
    case WM_GETMINMAXINFO: {
      // The platform would cut a window larger than the screen down to the screen's size;
      // the window keeps the size its description gives and may overhang the screen.
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      const SIZE outer = OuterSize();
      limits->ptMaxTrackSize.x = std::max(limits->ptMaxTrackSize.x, outer.cx);
      limits->ptMaxTrackSize.y = std::max(limits->ptMaxTrackSize.y, outer.cy);
      return 0;
    }
    case WM_PAINT:
      PaintWindowlessControls();
      return 0;
    case WM_LBUTTONDOWN:
      PressWindowless(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      ReleaseWindowless(PointOf(lParam));
      return 0;
    case WM_CAPTURECHANGED:
      pressed_.reset();
      return 0;
    case WM_COMMAND:
      RaiseClick(wParam, lParam);
      return 0;
    case WM_ACTIVATE:
      SaveOrRestoreFocus(wParam);
      return 0;
    case kAddToolTips:
      AddToolTips();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);  // the last window is gone: the program ends
      return 0;
    case WM_NCDESTROY:
      window_ = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void FormWindow::RaiseClick(WPARAM wParam, LPARAM lParam) {
  // BN_CLICKED and STN_CLICKED are both 0; a control sends its own window with them.
  if (HIWORD(wParam) != BN_CLICKED || lParam == 0) return;
  const int index = static_cast<int>(LOWORD(wParam)) - kFirstControlId;
  if (index < 0 || static_cast<std::size_t>(index) >= controls_.size() ||
      controls_[index].window != reinterpret_cast<HWND>(lParam)) {
    return;
  }
  RunHandler(bindings_.clicks[index], *form_, *this);
}

// ---- Controls without a window -------------------------------------------------------

// Those made later first, so that those made earlier end up in front.
void FormWindow::PaintWindowlessControls() {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window_, &paint);
  for (auto control = controls_.rbegin(); control != controls_.rend(); ++control) {
    RECT overlap{};
    if (control->window != nullptr || !IntersectRect(&overlap, &control->place, &paint.rcPaint)) {
      continue;
    }
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, control->place.left, control->place.top, control->place.right,
                      control->place.bottom);
    if (control->description->kind == ControlKind::Label) {
      PaintLabel(dc, *control);
    } else if (control->picture) {
      control->picture->Draw(dc, control->place.left, control->place.top);
    }
    RestoreDC(dc, saved);
  }
  EndPaint(window_, &paint);
}

// The caption on the label's back colour, in its fore colour (the button face and text
// colours when the description gives none).
void FormWindow::PaintLabel(HDC dc, const Control& label) {
  const ControlDescription& description = *label.description;
  FillRect(dc, &label.place,
           label.background ? label.background.get() : GetSysColorBrush(COLOR_BTNFACE));
  SetTextColor(dc, description.foreColour ? ToColorRef(*description.foreColour)
                                          : GetSysColor(COLOR_BTNTEXT));
  SetBkMode(dc, TRANSPARENT);
  SelectedObject font(dc, label.font);
  RECT text = label.place;
  DrawTextW(dc, description.caption.data(), static_cast<int>(description.caption.size()), &text,
            kLabelText);
}

POINT FormWindow::PointOf(LPARAM lParam) {
  return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The control without a window that lies in front at a point of the client area.
std::optional<std::size_t> FormWindow::WindowlessControlAt(POINT point) const {
  for (std::size_t index = 0; index < controls_.size(); ++index) {
    const Control& control = controls_[index];
    if (control.window == nullptr && PtInRect(&control.place, point)) return index;
  }
  return std::nullopt;
}

// A click is a press and a release on the same control.
void FormWindow::PressWindowless(POINT point) {
  pressed_ = WindowlessControlAt(point);
  if (pressed_) SetCapture(window_);
}

void FormWindow::ReleaseWindowless(POINT point) {
  const std::optional<std::size_t> pressed = pressed_;
  pressed_.reset();
  if (GetCapture() == window_) ReleaseCapture();
  if (pressed && WindowlessControlAt(point) == pressed) {
    RunHandler(bindings_.clicks[*pressed], *form_, *this);
  }
}

const FormWindow::Control* FormWindow::ControlNamed(std::string_view name) const {
  for (const Control& control : controls_) {
    if (control.description->name == name) return &control;
  }
  return nullptr;
}

HWND FormWindow::ControlWindow(std::string_view name) const {
  const Control* control = ControlNamed(name);
  return control ? control->window : nullptr;
}

std::optional<RECT> FormWindow::ControlPlace(std::string_view name) const {
  const Control* control = ControlNamed(name);
  return control ? std::optional<RECT>(control->place) : std::nullopt;
}

HFONT FormWindow::ControlFont(std::string_view name) const {
  const Control* control = ControlNamed(name);
  return control ? control->font : nullptr;
}

// Picture boxes: the picture at its natural size from the top left of the inside, cut off
// at the edges, on the box's background; a click is a press and a release inside, and
// gives the box the focus.
LRESULT CALLBACK FormWindow::PictureProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created =
        static_cast<Control*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* control = reinterpret_cast<Control*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const HWND parent = GetParent(window);
  auto* self = parent ? reinterpret_cast<FormWindow*>(GetWindowLongPtrW(parent, GWLP_USERDATA))
                      : nullptr;
  if (control == nullptr || control->window == nullptr || self == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  try {
    return self->HandlePictureMessage(*control, message, wParam, lParam);
  } catch (const Error& error) {
    self->ReportUntrappedError(error);
  } catch (const std::exception&) {
    self->ReportUntrappedError(Error(ErrorCode::PlatformFailure, L"Out of memory"));
  }
}

LRESULT FormWindow::HandlePictureMessage(Control& control, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
  const HWND window = control.window;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = BeginPaint(window, &paint);
      RECT inside{};
      GetClientRect(window, &inside);
      FillRect(dc, &inside, control.background ? control.background.get()
                                               : GetSysColorBrush(COLOR_BTNFACE));
      if (control.picture) control.picture->Draw(dc, 0, 0);
      const LRESULT cues = SendMessageW(window, WM_QUERYUISTATE, 0, 0);
      if (GetFocus() == window && !(cues & UISF_HIDEFOCUS)) DrawFocusRect(dc, &inside);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
      InvalidateRect(window, nullptr, FALSE);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
      SetFocus(window);
      SetCapture(window);
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() != window) return 0;
      ReleaseCapture();
      RECT inside{};
      GetClientRect(window, &inside);
      if (PtInRect(&inside, PointOf(lParam))) {
        SendMessageW(window_, WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED), reinterpret_cast<LPARAM>(window));
      }
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// ---- What handlers ask of the runtime -------------------------------------------------

Screen& FormWindow::GetScreen() { return *this; }

float FormWindow::Width() const {
  const int pixels = GetSystemMetrics(SM_CXSCREEN);
  if (pixels <= 0) throw Error(ErrorCode::PlatformFailure, L"The screen's width is unknown");
  return ToTwips(pixels);
}

float FormWindow::Height() const {
  const int pixels = GetSystemMetrics(SM_CYSCREEN);
  if (pixels <= 0) throw Error(ErrorCode::PlatformFailure, L"The screen's height is unknown");
  return ToTwips(pixels);
}

float FormWindow::FormWidth() {
  RECT outer{};
  if (!GetWindowRect(window_, &outer)) RaiseLastError(L"The window's width");
  return ToTwips(outer.right - outer.left);
}

float FormWindow::FormHeight() {
  RECT outer{};
  if (!GetWindowRect(window_, &outer)) RaiseLastError(L"The window's height");
  return ToTwips(outer.bottom - outer.top);
}

void FormWindow::MoveForm(float left, std::optional<double> top, std::optional<double> width,
                          std::optional<double> height) {
  RECT outer{};
  if (!GetWindowRect(window_, &outer)) RaiseLastError(L"Move");
  const int x = ToPixels(left);
  const int y = top ? ToPixels(*top) : outer.top;
  const int cx = width ? ToPixels(*width) : outer.right - outer.left;
  const int cy = height ? ToPixels(*height) : outer.bottom - outer.top;
  if (cx < 0 || cy < 0) throw Error(ErrorCode::InvalidProcedureCall, L"Invalid procedure call");
  const UINT keepSize = (width || height) ? 0 : SWP_NOSIZE;
  if (!SetWindowPos(window_, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | keepSize)) {
    RaiseLastError(L"Move");
  }
}

double FormWindow::Shell(std::wstring_view commandLine, int windowStyle) {
  return StartProgram(commandLine, windowStyle);
}

void FormWindow::End() { ExitProcess(0); }

void FormWindow::ReportUntrappedError(const Error& error) {
  const std::wstring text = L"Run-time error '" +
                            std::to_wstring(static_cast<int>(error.code())) + L"':\n\n" +
                            error.description();
  const std::wstring title(description_.title);
  MessageBoxW(window_ != nullptr && IsWindow(window_) ? window_ : nullptr, text.c_str(),
              title.c_str(), MB_OK | MB_ICONERROR);
  ExitProcess(1);
}

float FormWindow::ToTwips(int pixels) const { return PixelsToTwips(pixels, dotsPerInch_); }

// Halves round away from zero, as in the layout's own conversion (TwipsToPixels).
int FormWindow::ToPixels(double twips) const {
  return ToInt32(std::round(twips * dotsPerInch_ / 1440.0));
}

}  // namespace formrt::win32
