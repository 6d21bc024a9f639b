// Wall-clock milliseconds for the bench's in-process stage timers.
#pragma once

#include <windows.h>

namespace bench {

inline double Milliseconds(const FILETIME& time) {
  return ((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) /
         10000.0;
}

inline double Now() {
  FILETIME time{};
  GetSystemTimePreciseAsFileTime(&time);
  return Milliseconds(time);
}

// When the process was created, on the same clock as Now().
inline double ProcessCreated() {
  FILETIME created{}, exited{}, kernel{}, user{};
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return Milliseconds(created);
}

}  // namespace bench
