/*
 * Turns a platform error code into text and raises it as the runtime's Error, after the name of
 * what failed.
 */
#include "errors.h"

namespace formrt::win32 {

std::wstring SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message = length > 0 ? std::wstring(buffer, length) : std::wstring();
  LocalFree(buffer);
  // Trailing line breaks, spaces and full stops go, so callers can append text; nothing left falls
  // back to the code's number.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  if (message.empty()) message = L"system error " + std::to_wstring(code);
  return message;
}

void RaiseLastError(std::wstring_view what, ErrorCode code) {
  // Read before any string is built, so nothing called on the way can replace it.
  const DWORD lastError = GetLastError();
  throw Error(code, std::wstring(what) + L": " + SystemMessage(lastError));
}

}  // namespace formrt::win32
