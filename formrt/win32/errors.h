// Platform failures as runtime errors.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "formrt/form.h"

namespace formrt::win32 {

// The platform's own text for a system error code, without the trailing line break.
std::wstring SystemMessage(DWORD code);

// Raises an Error that names what failed and why, from GetLastError().
[[noreturn]] void RaiseLastError(std::wstring_view what, ErrorCode code = ErrorCode::PlatformFailure);

}  // namespace formrt::win32
