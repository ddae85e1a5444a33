// Figures of the X11 desktop on a live display (bench/x11_desktop.sh starts Xvfb, openbox and a
// window in front):
//   - capture_foreground_app: 2,000 calls, median, p95 and p99 in microseconds;
//   - the raw-input thread's CPU while XTest moves the pointer 1,000 times a second for 5 s, as a
//     share of one core (from the thread's scheduler statistics), with the events it counted.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/x11_desktop.hpp"
#include "sensing/desktop_queries.hpp"
#include "support/process_raw_input.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double percentile(std::vector<double> v, double p) {
  std::ranges::sort(v);
  return v[static_cast<std::size_t>(p * double(v.size() - 1))];
}

void capture_figures(const pemo::platform::Desktop& desktop) {
  pemo::sensing::LastExternalForeground last;
  std::vector<double> us;
  bool snapshot = false;
  for (int i = 0; i < 2000; ++i) {
    const auto start = Clock::now();
    const auto got = pemo::sensing::capture_foreground_app(desktop, last, desktop.own_pid());
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    snapshot = got.snapshot.has_value();
  }
  std::printf("capture_foreground_app (%s): median %.1f us, p95 %.1f us, p99 %.1f us\n",
              snapshot ? "a snapshot" : "no snapshot", percentile(us, 0.5), percentile(us, 0.95), percentile(us, 0.99));
}

// Nanoseconds the named thread of this process has run on a CPU, or -1.
long long thread_cpu_ns(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    std::getline(comm, line);
    if (line != name) continue;
    std::ifstream sched(task.path() / "schedstat");
    long long ns = -1;
    sched >> ns;
    return ns;
  }
  return -1;
}

void raw_input_figures(pemo::platform::Desktop& desktop) {
  auto& raw_input = pemo::test::process_raw_input();
  auto& counters = raw_input.counters();
  desktop.start_raw_input(raw_input);
  for (int i = 0; i < 200 && !counters.raw_input_registered.load(); ++i) std::this_thread::sleep_for(10ms);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const long long cpu_before = thread_cpu_ns("pemo-win-rawinp");
  const auto start = Clock::now();
  constexpr int kMoves = 5000;
  for (int i = 0; i < kMoves; ++i) {
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, static_cast<std::int16_t>(100 + i % 500),
                        static_cast<std::int16_t>(100 + (i / 500) % 300), 0);
    xcb_flush(c);
    std::this_thread::sleep_until(start + std::chrono::microseconds((i + 1) * 1000));
  }
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  std::this_thread::sleep_for(100ms);
  const double wall_ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  const long long cpu_after = thread_cpu_ns("pemo-win-rawinp");
  xcb_disconnect(c);
  if (cpu_before < 0 || cpu_after < 0) {
    std::puts("raw input: the thread was not found");
    return;
  }
  std::printf(
      "raw input at 1,000 XTest motions/s for 5 s: %.3f %% of a core (%d moves sent; injected moves "
      "count nothing, so the counters stay at %u)\n",
      100.0 * double(cpu_after - cpu_before) / wall_ns, kMoves, counters.pointer_moves.load());
}

}  // namespace

int main() {
  auto desktop = pemo::platform::x11::X11Desktop::connect();
  if (!desktop) {
    std::fprintf(stderr, "x11_desktop_bench: %s\n", desktop.error().c_str());
    return 1;
  }
  std::printf("load average %s",
              [] {
                std::ifstream in("/proc/loadavg");
                std::string line;
                std::getline(in, line);
                return line + "\n";
              }()
                  .c_str());
  capture_figures(**desktop);
  raw_input_figures(**desktop);
  return 0;
}
