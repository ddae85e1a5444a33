// The perch's follow probe (no text, 42 ms budget) through the accessibility worker over AT-SPI,
// against a GTK form whose entry has the focus. Run by bench/focus_probe.sh with the form's pid.
// Prints the median, p95 and slowest of the probes (the target is p95 within 21 ms, half the
// follow budget) and the load average.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/atspi/atspi_accessibility.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "sensing/accessibility_worker.hpp"
#include "sensing/raw_input_decoder.hpp"

using namespace pemo;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "focus_probe: run by bench/focus_probe.sh; skipped\n");
    return 0;
  }
  const auto form_pid = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const int runs = argc > 2 ? std::atoi(argv[2]) : 200;
  auto desktop = platform::x11::X11Desktop::connect();
  if (!desktop) {
    std::fprintf(stderr, "focus_probe: no X display; skipped\n");
    return 0;
  }
  platform::RawInputCounters counters;
  sensing::RawInputDecoder raw_input(counters);
  platform::atspi::AtspiAccessibility atspi(raw_input);
  sensing::AccessibilityWorker worker(atspi, **desktop);
  const sensing::FocusProbeRequest follow{form_pid, 0, std::nullopt, false, 42};
  (void)worker.request_focus_probe({form_pid, 0, std::nullopt, false, 2000});  // starts and connects
  std::vector<double> ms;
  int found = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = worker.request_focus_probe(follow);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    found += result.input_found ? 1 : 0;
  }
  std::sort(ms.begin(), ms.end());
  std::string load;
  std::getline(std::ifstream("/proc/loadavg"), load);
  std::printf("follow probe, %d runs (%d found the entry): median %.2f ms, p95 %.2f ms, slowest %.2f ms; load %s\n",
              runs, found, ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back(),
              load.c_str());
  return found > 0 ? 0 : 1;
}
