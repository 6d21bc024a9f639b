#include "process_counters.h"

#include <windows.h>

#include <string>

namespace strain {

namespace {

constexpr int kMade = 16;  // objects made to see whether a counter follows them

long PlatformHandleCount() {
  DWORD count = 0;
  return GetProcessHandleCount(GetCurrentProcess(), &count) ? static_cast<long>(count) : -1;
}

long PlatformGdiCount() {
  return static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
}

long PlatformUserCount() {
  return static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
}

// Kernel handles are multiples of 4, handed out lowest free first; a leak fills the
// table from the bottom, so the scan covers far more than the process ever holds.
long ProbedHandleCount() {
  constexpr UINT_PTR kLastHandle = 0x20000;  // 32768 handles
  long count = 0;
  for (UINT_PTR value = 4; value <= kLastHandle; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

// Wine keeps the process's GDI objects in one table of 65536 entries and accepts a bare
// table index as a handle, so asking the type of every index finds every live object.
long ProbedGdiCount() {
  long count = 0;
  for (UINT_PTR index = 1; index < 0x10000; ++index) {
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++count;
  }
  return count;
}

BOOL CALLBACK CountOne(HWND, LPARAM counted) {
  ++*reinterpret_cast<long*>(counted);
  return TRUE;
}

BOOL CALLBACK CountWithChildren(HWND window, LPARAM counted) {
  ++*reinterpret_cast<long*>(counted);
  EnumChildWindows(window, &CountOne, counted);
  return TRUE;
}

// Windows are the USER objects a window and its controls make; this thread owns all of
// this test's windows.
long ThreadWindowCount() {
  long count = 0;
  EnumThreadWindows(GetCurrentThreadId(), &CountWithChildren, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Makes `kMade` objects of a kind and returns the counter's rise while they are held.
long RiseWhileHolding(const Counter& counter) {
  const long before = counter.read();
  long rise = 0;
  switch (counter.kind) {
    case Kind::KernelHandles: {
      HANDLE events[kMade];
      for (HANDLE& event : events) event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      rise = counter.read() - before;
      for (HANDLE event : events) CloseHandle(event);
      break;
    }
    case Kind::GdiObjects: {
      HGDIOBJ pens[kMade];
      for (HGDIOBJ& pen : pens) pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
      rise = counter.read() - before;
      for (HGDIOBJ pen : pens) DeleteObject(pen);
      break;
    }
    case Kind::UserObjects: {
      HWND windows[kMade];
      for (HWND& window : windows) {
        window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
      }
      rise = counter.read() - before;
      for (HWND window : windows) DestroyWindow(window);
      break;
    }
  }
  return before < 0 ? -1 : rise;
}

}  // namespace

const std::vector<Counter>& AllCounters() {
  static const std::vector<Counter> counters{
      {Kind::KernelHandles, "GetProcessHandleCount", &PlatformHandleCount},
      {Kind::KernelHandles, "valid handle values (GetHandleInformation)", &ProbedHandleCount},
      {Kind::GdiObjects, "GetGuiResources(GR_GDIOBJECTS)", &PlatformGdiCount},
      {Kind::GdiObjects, "live GDI table entries (GetObjectType)", &ProbedGdiCount},
      {Kind::UserObjects, "GetGuiResources(GR_USEROBJECTS)", &PlatformUserCount},
      {Kind::UserObjects, "windows of this thread (EnumThreadWindows)", &ThreadWindowCount},
  };
  return counters;
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::KernelHandles:
      return "kernel handles";
    case Kind::GdiObjects:
      return "GDI objects";
    case Kind::UserObjects:
      return "USER objects";
  }
  return "?";
}

bool CountsGrowth(const Counter& counter, std::string& detail) {
  const long rise = RiseWhileHolding(counter);
  detail = std::string(counter.name) + " rose by " + std::to_string(rise) + " while " +
           std::to_string(kMade) + " new " + KindName(counter.kind) + " were held";
  return rise >= kMade;
}

}  // namespace strain
