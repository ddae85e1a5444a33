// One selection capture on a real X server, timed end to end: modifier check, the clipboard's copy,
// Ctrl+A, Ctrl+C, the wait for the copy, the text and the earlier content served again. Run by
// bench/selection_capture.sh with a GTK entry in front, whose pid it is given: it types into no other
// window (run alone on a real desktop it would otherwise copy from whatever is in front). Prints the median, p95 and
// fastest of the captures and the load average.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/x11_clipboard_owner.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "platform/x11/x11_selection_desktop.hpp"
#include "sensing/selection_capture.hpp"

using namespace pemo;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "selection_capture: run by bench/selection_capture.sh; skipped\n");
    return 0;
  }
  const auto entry_pid = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
  auto desktop = platform::x11::X11Desktop::connect();
  platform::RawInputCounters counters;
  auto owner = platform::x11::X11ClipboardOwner::start(counters);
  if (!desktop || !owner) {
    std::fprintf(stderr, "selection_capture: no X display; skipped\n");
    return 0;
  }
  auto selection = platform::x11::X11SelectionDesktop::connect(**owner);
  const auto front = (*desktop)->foreground_window();
  if (!selection || !front || front->pid != entry_pid) {
    std::fprintf(stderr, "selection_capture: the entry is not in front; skipped\n");
    return 0;
  }
  (*owner)->serve_text("earlier");
  const sensing::CaptureTarget target{front->id, front->pid};
  std::vector<double> ms;
  int texts = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = sensing::capture_selected_text(**selection, **desktop, target);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    texts += result && result->has_value() ? 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::sort(ms.begin(), ms.end());
  std::string load;
  std::getline(std::ifstream("/proc/loadavg"), load);
  std::printf("selection capture, %d runs (%d with text): median %.1f ms, p95 %.1f ms, fastest %.1f ms; load %s\n",
              runs, texts, ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.front(),
              load.c_str());
  return texts == runs ? 0 : 1;
}
