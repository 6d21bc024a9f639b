// Times the stages of Pelvanto's start inside one process, in the order the runtime's
// Main runs them, to show where the start-up goes.
//   startup_stages.exe            the stages of a start, one "<stage>\t<ms>" line each
//   startup_stages.exe pictures   each picture decoded on its own for the part of it that
//                                 the window shows
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "form_window.h"
#include "main_window.h"
#include "pictures.h"
#include "stage_clock.h"

namespace {

using bench::Now;
using bench::ProcessCreated;

void Report(const char* stage, double start, double end) {
  std::printf("%s\t%.1f\n", stage, end - start);
}

void Stages() {
  const double created = ProcessCreated();
  const double entered = Now();
  double start = entered;
  Report("process created to main", created, start);
  formrt::win32::FormWindow window(pelvanto::PelvantoProject());
  double end = Now();
  Report("runtime set-up (dots per inch)", start, end);
  start = end;
  window.Build();
  end = Now();
  Report("Build: window, controls, pictures", start, end);
  start = end;
  window.Load();
  end = Now();
  Report("Load: centring", start, end);
  Report("main to showing (the three above)", entered, end);
  start = end;
  window.Show();
  end = Now();
  Report("Show: shown and painted", start, end);
  Report("process created to painted", created, end);
  start = end;
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  Report("after showing: tool tips and what else was queued", start, Now());
}

void Pictures() {
  formrt::win32::PictureDecoder decoder;
  const std::byte* decoded[32] = {};
  int count = 0;
  for (const auto& control : pelvanto::Form1Description().controls) {
    if (control.picture.empty()) continue;
    bool seen = false;  // the runtime decodes the same bytes once
    for (int index = 0; index < count; ++index) seen |= decoded[index] == control.picture.bytes.data();
    if (seen || count == 32) continue;
    decoded[count++] = control.picture.bytes.data();
    // The part the window shows at 96 dots per inch: the control cut by the client area.
    const auto& window = pelvanto::Form1Description();
    const auto pixels = [](formrt::Twips twips) { return static_cast<LONG>(twips / 15); };
    RECT shown{0, 0, pixels(control.width), pixels(control.height)};
    const RECT client{-pixels(control.left), -pixels(control.top),
                      pixels(window.clientWidth) - pixels(control.left),
                      pixels(window.clientHeight) - pixels(control.top)};
    IntersectRect(&shown, &shown, &client);
    const double start = Now();
    decoder.Decode(control.picture, shown);
    const std::string stage = "decode " + std::string(control.name) + "'s picture (" +
                              std::to_string(control.picture.bytes.size() / 1024) + " KiB)";
    Report(stage.c_str(), start, Now());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "pictures") == 0) {
    Pictures();
  } else {
    Stages();
  }
  return 0;
}
