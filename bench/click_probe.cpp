// Clicks a converter button of the running Pelvanto window from another process and
// times what the click costs the window, while the program that the click starts takes a
// second to start (slow_explorer.exe stands in for Explorer).
//   click_probe.exe PAIRS FOLDER
// Each pair is two clicks in a row; between them the probe asks the window for an answer
// (WM_NULL). FOLDER is where each stand-in leaves a file. Prints the figures.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kButtonCaption[] = L"长度换算器";  // Command8: length

double NowMs() {
  FILETIME time{};
  GetSystemTimePreciseAsFileTime(&time);
  const unsigned long long count =
      (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return count / 10000.0;
}

BOOL CALLBACK FindButton(HWND child, LPARAM found) {
  wchar_t text[64];
  GetWindowTextW(child, text, 64);
  if (lstrcmpW(text, kButtonCaption) != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Max(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

std::vector<std::pair<double, double>> ReadNotes(const std::wstring& folder) {
  std::vector<std::pair<double, double>> notes;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L"\\*.txt").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return notes;
  do {
    FILE* note = _wfopen((folder + L"\\" + found.cFileName).c_str(), L"r");
    if (note == nullptr) continue;
    unsigned long long created = 0, ready = 0;
    if (std::fscanf(note, "%llu %llu", &created, &ready) == 2) {
      notes.emplace_back(created / 10000.0, ready / 10000.0);
    }
    std::fclose(note);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return notes;
}

struct Click {
  double sent;      // just before the click
  double returned;  // the window's click handling has returned
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: click_probe PAIRS FOLDER\n");
    return 2;
  }
  const int pairs = _wtoi(argv[1]);
  const std::wstring folder = argv[2];
  const HWND window = FindWindowW(nullptr, L"Pelvanto");
  HWND button = nullptr;
  if (window != nullptr) EnumChildWindows(window, &FindButton, reinterpret_cast<LPARAM>(&button));
  if (button == nullptr) {
    std::fprintf(stderr, "click_probe: no Pelvanto window with its length button\n");
    return 1;
  }

  std::vector<Click> clicks;
  std::vector<double> handler, answer;
  for (int pair = 0; pair < pairs; ++pair) {
    for (int second = 0; second < 2; ++second) {
      Click click{NowMs(), 0};
      // Across processes SendMessage returns when the window procedure has returned: the
      // button's click, its BN_CLICKED and the program's handler have all run.
      SendMessageW(button, BM_CLICK, 0, 0);
      click.returned = NowMs();
      clicks.push_back(click);
      handler.push_back(click.returned - click.sent);
      if (second == 0) {
        DWORD_PTR result = 0;
        const double asked = NowMs();
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result)) {
          std::fprintf(stderr, "click_probe: the window did not answer within 10 s\n");
          return 1;
        }
        answer.push_back(NowMs() - asked);
      }
    }
    Sleep(1500);  // both stand-ins have ended
  }

  // The stand-ins' notes, in the order they were created, which is the order of the clicks.
  std::vector<std::pair<double, double>> started;  // created, ready (milliseconds)
  for (int waited = 0; waited < 100; ++waited) {  // the last stand-ins may still be starting
    started = ReadNotes(folder);
    if (started.size() >= clicks.size()) break;
    Sleep(100);
  }
  std::sort(started.begin(), started.end());
  if (started.size() != clicks.size()) {
    std::fprintf(stderr, "click_probe: %zu clicks but %zu stand-ins noted their start\n",
                 clicks.size(), started.size());
    return 1;
  }
  std::vector<double> clickToCreated, secondAfterFirst, standInStartUp;
  for (std::size_t index = 0; index < clicks.size(); ++index) {
    clickToCreated.push_back(started[index].first - clicks[index].sent);
    standInStartUp.push_back(started[index].second - started[index].first);
    if (index % 2 == 1) secondAfterFirst.push_back(started[index].first - started[index - 1].first);
  }

  std::printf("clicks: %zu (%d pairs)\n", clicks.size(), pairs);
  std::printf("click handling, click to return: median %.1f ms, max %.1f ms\n", Median(handler),
              Max(handler));
  std::printf("window's answer to the next message after a click: median %.1f ms, max %.1f ms\n",
              Median(answer), Max(answer));
  std::printf("click to its stand-in's process creation: median %.1f ms, max %.1f ms\n",
              Median(clickToCreated), Max(clickToCreated));
  std::printf("second click's stand-in created after the first's: median %.1f ms, max %.1f ms\n",
              Median(secondAfterFirst), Max(secondAfterFirst));
  std::printf("stand-in's own start-up (creation to ready): median %.1f ms\n",
              Median(standInStartUp));
  std::printf("HANDLER_MEDIAN_MS=%.1f\n", Median(handler));
  std::printf("HANDLER_MAX_MS=%.1f\n", Max(handler));
  std::printf("SECOND_STARTED_MEDIAN_MS=%.1f\n", Median(secondAfterFirst));
  return 0;
}
