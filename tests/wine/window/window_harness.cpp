/*
 * Gives window tests a form whose handlers append their names to shared static records, and drives
 * the real runtime window built from that form. ShownWindow ties the helpers together: it drains
 * the thread's queue, resets the records, builds the window, points Form_Load at its handle, then
 * loads, shows and runs the loop for a while. RunLoopFor ends the runtime's loop with a one-shot
 * thread timer that posts a quit message. The input helpers go through SendInput, so they reach
 * whatever window is under the pointer or has focus. ClientPixels copies the window's client area
 * into a top-down bitmap and converts each pixel to a COLORREF.
 */
#include "window_harness.h"

#include "main_window.h"

namespace window_test {

// ---- The recording form ---------------------------------------------------------------

std::span<const formrt::NamedHandler> RecordingForm::Handlers() const {
  // A function-local static array, so the returned span stays valid after the call.
  static const formrt::NamedHandler handlers[] = {
      FORMRT_HANDLER(RecordingForm, Form_Load),      FORMRT_HANDLER(RecordingForm, Command1_Click),
      FORMRT_HANDLER(RecordingForm, Command2_Click), FORMRT_HANDLER(RecordingForm, Command3_Click),
      FORMRT_HANDLER(RecordingForm, Command4_Click), FORMRT_HANDLER(RecordingForm, Command5_Click),
      FORMRT_HANDLER(RecordingForm, Command6_Click), FORMRT_HANDLER(RecordingForm, Command7_Click),
      FORMRT_HANDLER(RecordingForm, Command8_Click), FORMRT_HANDLER(RecordingForm, Picture1_Click),
  };
  return handlers;
}

std::vector<std::string>& RecordingForm::Calls() {
  // Static, so every RecordingForm instance shares one list and it outlives each form until Reset.
  static std::vector<std::string> calls;
  return calls;
}

HWND& RecordingForm::WatchedWindow() {
  static HWND window = nullptr;
  return window;
}

std::optional<bool>& RecordingForm::VisibleDuringLoad() {
  static std::optional<bool> visible;
  return visible;
}

void RecordingForm::Reset() {
  Calls().clear();
  WatchedWindow() = nullptr;
  VisibleDuringLoad().reset();
}

void RecordingForm::Form_Load() {
  Calls().emplace_back(__func__);
  // With no watched window this stores false, not nothing, so an empty value still means Form_Load
  // never ran.
  VisibleDuringLoad() = WatchedWindow() != nullptr && IsWindowVisible(WatchedWindow()) != FALSE;
}

void RecordingForm::Command1_Click() { Calls().emplace_back(__func__); }
void RecordingForm::Command2_Click() { Calls().emplace_back(__func__); }
void RecordingForm::Command3_Click() { Calls().emplace_back(__func__); }
void RecordingForm::Command4_Click() { Calls().emplace_back(__func__); }
void RecordingForm::Command5_Click() { Calls().emplace_back(__func__); }
void RecordingForm::Command6_Click() { Calls().emplace_back(__func__); }
void RecordingForm::Command7_Click() { Calls().emplace_back(__func__); }
void RecordingForm::Command8_Click() { Calls().emplace_back(__func__); }
void RecordingForm::Picture1_Click() { Calls().emplace_back(__func__); }

const formrt::Project& RecordingProject() {
  // Built once; the factory lambda makes a fresh RecordingForm each time it is called.
  static const formrt::Project project{
      pelvanto::Form1Description(),
      []() -> std::unique_ptr<formrt::Form> { return std::make_unique<RecordingForm>(); },
  };
  return project;
}

// ---- The message loop -----------------------------------------------------------------

void DrainQueue() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Quit messages are removed but not dispatched; PeekMessageW returns nonzero for WM_QUIT too,
    // so the loop keeps draining.
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

namespace {

// A thread timer with no window: it is killed first so it fires once, and quit code 0 is the exit
// code RunLoopFor expects.
void CALLBACK EndTheLoop(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  PostQuitMessage(0);
}

}  // namespace

void RunLoopFor(formrt::win32::FormWindow& window, std::chrono::milliseconds duration) {
  // A quit message left by an earlier window would end the loop at once.
  MSG stale{};
  // The WM_QUIT..WM_QUIT filter removes only quit messages and leaves the rest for the loop.
  while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  // The callback runs only when the loop dispatches the WM_TIMER message, so only a loop that
  // dispatches can end this way.
  const UINT_PTR timer = SetTimer(nullptr, 0, static_cast<UINT>(duration.count()), &EndTheLoop);
  // On failure ASSERT_NE returns from this function, so the loop is never started without a timer
  // to end it.
  ASSERT_NE(timer, 0u) << "SetTimer failed: " << GetLastError();
  EXPECT_EQ(window.RunMessageLoop(), 0);
}

// ---- Places and texts -----------------------------------------------------------------

void PrintTo(const Box& box, std::ostream* out) {
  *out << '{' << box.left << ", " << box.top << ", " << box.width << ", " << box.height << '}';
}

Box PlaceInParent(HWND control) {
  RECT outer{};
  GetWindowRect(control, &outer);
  // Passing the RECT as two POINTs maps both corners from screen to parent client coordinates; a
  // control at screen (110, 220) under a client origin at (100, 200) gives (10, 20).
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&outer), 2);
  return {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top};
}

// Integer division: a width of 75 puts the centre 37 pixels in.
POINT Centre(const Box& box) { return {box.left + box.width / 2, box.top + box.height / 2}; }

std::wstring ClassNameOf(HWND window) {
  wchar_t name[128]{};
  const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
  // GetClassNameW returns 0 on failure, giving an empty string; names over 127 characters are cut
  // short.
  return std::wstring(name, length > 0 ? length : 0);
}

std::wstring TextOf(HWND window) {
  // One extra slot for the terminator GetWindowTextW writes; the length is an upper bound, so the
  // text is then cut to what was copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(length > 0 ? length : 0);
  return text;
}

// ---- Input ----------------------------------------------------------------------------

namespace {

void Send(std::span<INPUT> inputs) {
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // A fatal failure here returns from Send only; the caller carries on.
  ASSERT_EQ(sent, inputs.size()) << "SendInput failed: " << GetLastError();
}

INPUT Key(WORD virtualKey, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  // No KEYEVENTF_SCANCODE flag is set, so the virtual key decides the key and the scan code only
  // travels with it.
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

}  // namespace

void MoveMouseTo(HWND window, POINT client) {
  POINT screen = client;
  ClientToScreen(window, &screen);
  ASSERT_TRUE(SetCursorPos(screen.x, screen.y));
  // A movement of nothing, so that the windows under the pointer hear of it at once.
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dwFlags = MOUSEEVENTF_MOVE;
  Send({&move, 1});
}

namespace {

INPUT MouseButton(bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  return input;
}

}  // namespace

void ClickAt(HWND window, POINT client) {
  MoveMouseTo(window, client);
  // Down and up go in one SendInput call, so no other input lands between them.
  INPUT click[2] = {MouseButton(true), MouseButton(false)};
  Send(click);
}

void PressMouseAt(HWND window, POINT client) {
  MoveMouseTo(window, client);
  INPUT press = MouseButton(true);
  Send({&press, 1});
}

void ReleaseMouseAt(HWND window, POINT client) {
  MoveMouseTo(window, client);
  INPUT release = MouseButton(false);
  Send({&release, 1});
}

void PressKey(WORD virtualKey, bool withShift) {
  std::vector<INPUT> keys;
  // With Shift the order is Shift down, key down, key up, Shift up; without it just the two key
  // events.
  if (withShift) keys.push_back(Key(VK_SHIFT, false));
  keys.push_back(Key(virtualKey, false));
  keys.push_back(Key(virtualKey, true));
  if (withShift) keys.push_back(Key(VK_SHIFT, true));
  Send(keys);
}

ShiftHeld::ShiftHeld() {
  // The whole 256-byte state is saved; 0x80 marks a key as down. Only this thread's state changes,
  // not the physical keys, and the destructor puts back the saved copy, undoing any other change
  // made meanwhile.
  GetKeyboardState(saved_);
  BYTE state[256];
  std::copy(std::begin(saved_), std::end(saved_), state);
  state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
  SetKeyboardState(state);
}

ShiftHeld::~ShiftHeld() { SetKeyboardState(saved_); }

// ---- Pixels ---------------------------------------------------------------------------

BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes row 0 the top row, so pixel (x, y) sits at index y * width + x.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

COLORREF FromDibPixel(std::uint32_t pixel) {
  // Swaps the red and blue bytes: 0x00112233 becomes 0x00332211.
  return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

ClientPixels::ClientPixels(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // The client rectangle always starts at (0, 0), so right and bottom are the width and height.
  width_ = client.right;
  height_ = client.bottom;
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
  // The window's own surface, children included: what the screen shows of it.
  const HDC source = GetDCEx(window, nullptr, DCX_CACHE);
  const HDC memory = CreateCompatibleDC(source);
  const BITMAPINFO info = TopDown32(width_, height_);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width_, height_, source, 0, 0, SRCCOPY);
  // Makes sure the BitBlt has finished before the DIB's bits are read.
  GdiFlush();
  const auto* rows = static_cast<const std::uint32_t*>(bits);
  // 32-bit rows need no padding, so the bits are width * height contiguous values, matching
  // pixels_.
  for (std::size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = FromDibPixel(rows[i]);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, source);
}

COLORREF ClientPixels::at(int x, int y) const {
  // Expects 0 <= x < width() and 0 <= y < height(); nothing here checks it.
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

// ---- The window under test ------------------------------------------------------------

ShownWindow::ShownWindow(const formrt::Project& project) {
  DrainQueue();
  RecordingForm::Reset();
  runtime_ = std::make_unique<formrt::win32::FormWindow>(project);
  runtime_->Build();
  // Set after Build, once the window exists, and before Load, so Form_Load can check its
  // visibility.
  RecordingForm::WatchedWindow() = runtime_->window();
  runtime_->Load();
  runtime_->Show();
  Settle(std::chrono::milliseconds(300));
}

ShownWindow::~ShownWindow() {
  // The runtime is destroyed first so that the drain removes whatever its destruction left in the
  // queue.
  runtime_.reset();
  DrainQueue();
}

HWND ShownWindow::control(std::string_view name) const {
  const HWND found = runtime_->ControlWindow(name);
  EXPECT_NE(found, nullptr) << "no control named " << name;
  return found;
}

Box ShownWindow::place(std::string_view name) const {
  const std::optional<RECT> found = runtime_->ControlPlace(name);
  EXPECT_TRUE(found.has_value()) << "no control named " << name;
  // A missing control yields a zero box, so the test can go on after the expectation fails.
  const RECT r = found.value_or(RECT{});
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::string ShownWindow::NameOf(HWND window) const {
  if (window == nullptr) return "none";
  if (window == runtime_->window()) return "window";
  for (const std::string& name : ControlNames()) {
    if (runtime_->ControlWindow(name) == window) return name;
  }
  std::string other = "other window of class ";
  // Non-ASCII characters of the class name become '?'.
  for (wchar_t c : ClassNameOf(window)) other.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return other;
}

std::vector<std::string> ControlNames() {
  std::vector<std::string> names;
  // Names follow the order of the description's controls.
  for (const auto& control : pelvanto::Form1Description().controls) {
    names.emplace_back(control.name);
  }
  return names;
}

}  // namespace window_test
