// Owners for Win32 handles: each is released exactly once, on every path.
#pragma once

#include <windows.h>

#include <utility>

namespace formrt::win32 {

// A move-only owner. The Traits give the empty value and the release call, so one template covers
// every kind of handle below.
template <class Handle, class Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Handle get() const { return handle_; }
  // True while it holds anything other than the Traits' empty value.
  explicit operator bool() const { return handle_ != Traits::invalid(); }
  // Hands the handle over without closing it and leaves this owner empty; the caller then has to
  // release it.
  Handle release() { return std::exchange(handle_, Traits::invalid()); }
  // Closes the current handle, if any, before taking the new one. With no argument it just empties
  // the owner.
  void reset(Handle handle = Traits::invalid()) {
    if (handle_ != Traits::invalid()) Traits::close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = Traits::invalid();
};

struct KernelHandleTraits {
  static HANDLE invalid() { return nullptr; }
  static void close(HANDLE handle) { CloseHandle(handle); }
};
using KernelHandle = UniqueHandle<HANDLE, KernelHandleTraits>;

// Fonts, brushes and bitmaps are all released by DeleteObject, so one traits template serves all
// three.
template <class GdiHandle>
struct GdiObjectTraits {
  static GdiHandle invalid() { return nullptr; }
  static void close(GdiHandle handle) { DeleteObject(handle); }
};
using UniqueFont = UniqueHandle<HFONT, GdiObjectTraits<HFONT>>;
using UniqueBrush = UniqueHandle<HBRUSH, GdiObjectTraits<HBRUSH>>;
using UniqueBitmap = UniqueHandle<HBITMAP, GdiObjectTraits<HBITMAP>>;

// Icons are released by DestroyIcon, not DeleteObject.
struct IconTraits {
  static HICON invalid() { return nullptr; }
  static void close(HICON icon) { DestroyIcon(icon); }
};
using UniqueIcon = UniqueHandle<HICON, IconTraits>;

// For a DC from CreateCompatibleDC, which DeleteDC frees. A DC borrowed with GetDC goes back
// through ReleaseDC instead, as WindowDc does.
struct MemoryDcTraits {
  static HDC invalid() { return nullptr; }
  static void close(HDC dc) { DeleteDC(dc); }
};
using MemoryDc = UniqueHandle<HDC, MemoryDcTraits>;

struct ModuleTraits {
  static HMODULE invalid() { return nullptr; }
  static void close(HMODULE module) { FreeLibrary(module); }
};
using UniqueModule = UniqueHandle<HMODULE, ModuleTraits>;

// A device context borrowed from a window (GetDC), given back on scope exit.
class WindowDc {
 public:
  // Keeps the window, since ReleaseDC needs it. If GetDC fails, dc_ is null and the destructor
  // gives nothing back.
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a device context, deselected on scope exit.
class SelectedObject {
 public:
  // SelectObject returns the object it displaced, and the destructor selects it again, so the DC
  // no longer holds the selected object afterwards.
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() { SelectObject(dc_, previous_); }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace formrt::win32
