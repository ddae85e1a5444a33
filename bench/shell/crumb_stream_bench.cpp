// Memory while the whole back end relays a 300 MB reply of one-character pieces to the panel:
// the application booted on the simulated desktop (its main thread pumped every millisecond, as a
// command's caller does), the loopback model service streaming 6.4 million data lines of one
// character each. Prints the resident size at rest before the reply, the peak while it streams
// (target: at most 64 MiB above rest), the text relayed, the events it took and the main
// thread's longest queue. Asserts nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "core/json_parse.hpp"
#include "process_status.hpp"
#include "support/booted_application.hpp"
#include "support/crumb_reply.hpp"
#include "support/mock_http_server.hpp"

namespace {

// One data line is 47 bytes: 300 MB of stream.
constexpr std::uint32_t kCrumbs = 300'000'000 / 47;

// From here VmHWM reports the peak from now on.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace

int main() {
  pemo::test::MockHttpServer model;
  model.push(pemo::test::crumb_reply(kCrumbs));
  pemo::test::BootOptions options;
  options.companion_loop = false;
  pemo::test::BootedApplication app(std::move(options));
  const long rest_kib = pemo::bench::status_kib("VmRSS:");
  reset_peak();

  const auto start = std::chrono::steady_clock::now();
  const auto answer = app.invoke("stream_optimize_prompt", pemo::test::optimize_request_args(model.base_url()));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long peak_kib = pemo::bench::status_kib("VmHWM:");

  std::size_t text = 0;
  std::size_t events = 0;
  for (const auto& e : app.host.events()) {
    if (e.name != "pemo://optimize-stream") continue;
    ++events;
    if (const auto payload = pemo::core::json::parse(e.payload)) text += payload->value("delta", std::string()).size();
  }
  double load[1] = {0};
  (void)::getloadavg(load, 1);
  std::printf("crumb stream: %u one-character data lines (300 MB) in %.1f s, %s\n", kCrumbs, seconds,
              answer ? "answered" : ("rejected: " + answer.error()).c_str());
  std::printf("  resident at rest %.1f MiB, peak while streaming %.1f MiB: %.1f MiB above rest (target <= 64)\n",
              static_cast<double>(rest_kib) / 1024.0, static_cast<double>(peak_kib) / 1024.0,
              static_cast<double>(peak_kib - rest_kib) / 1024.0);
  std::printf("  text relayed %zu bytes in %zu events; main thread's longest queue %zu; load %.1f\n", text, events,
              app.host.main_queue_longest(), load[0]);
  return 0;
}
