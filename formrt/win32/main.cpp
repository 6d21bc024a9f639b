// The runtime's main entry: the stages of a program, then the end of the process.
#include <windows.h>

#include "form_window.h"

namespace formrt {

void Main(const Project& project) {
  win32::FormWindow window(project);
  try {
    window.Build();
    window.Load();  // an error in Load goes to the default handling inside
    window.Show();
    ExitProcess(static_cast<UINT>(window.RunMessageLoop()));
  } catch (const Error& error) {
    window.ReportUntrappedError(error);
  } catch (const std::exception&) {
    window.ReportUntrappedError(Error(ErrorCode::PlatformFailure, L"Out of memory"));
  }
}

}  // namespace formrt
