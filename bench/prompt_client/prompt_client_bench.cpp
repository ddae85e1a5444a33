// Whole-exchange figures of the model client against the loopback mock service:
//  1. relay overhead: from the moment the mock hands a chunk to its socket until the optimize run
//     gives that chunk's event (10,000 chunks, one data line each, paced so each is its own read);
//  2. memory over 50 MB, 64 MiB and 200 MiB streamed replies: resident size sampled while each
//     streams and its peak, set against the answer text the run keeps by design (at most the
//     16 MiB cap, past which the request is aborted).
// Prints its figures; asserts nothing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json_write.hpp"
#include "process_status.hpp"
#include "prompt/optimize_stream.hpp"
#include "support/mock_http_server.hpp"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using pemo::prompt::OptimizeStreamEvent;

std::string data_line(std::string_view content) {
  pemo::core::json::Writer w;
  w.begin_object().key("choices").begin_array().begin_object().key("delta").begin_object();
  w.key("content").string(content).end_object().end_object().end_array().end_object();
  return "data: " + w.take() + "\n\n";
}

pemo::prompt::OptimizeRequest bench_request(const std::string& base) {
  pemo::prompt::OptimizeRequest r;
  r.rawInput = "写一首关于春天的诗";
  r.roleId = "general_structurer";
  r.triageMode = "off";
  r.apiBaseUrl = base;
  r.apiKey = "sk-bench";
  return r;
}

pemo::prompt::ChatClientOptions bench_options() {
  static const pemo::core::SystemClock clock;
  pemo::prompt::ChatClientOptions o{.clock = clock};
  o.proxy = pemo::net::ProxyMode::direct;
  return o;
}

void relay_overhead() {
  constexpr int kChunks = 10'000;
  std::vector<Steady::time_point> sent(kChunks);
  std::vector<double> micros;
  micros.reserve(kChunks);
  pemo::test::MockHttpServer server;
  pemo::test::ScriptedReply reply;
  reply.headers = {{"Content-Type", "text/event-stream"}};
  int next = 0;
  reply.generator = [&]() -> std::optional<std::string> {
    if (next == kChunks) return std::nullopt;
    std::this_thread::sleep_for(50us);  // let each chunk be its own read
    std::string line = data_line("<" + std::to_string(next) + ">");
    sent[static_cast<std::size_t>(next++)] = Steady::now();
    return line;
  };
  server.push(std::move(reply));
  const auto result = pemo::prompt::optimize_prompt_stream(
      bench_request(server.base_url()), bench_options(), [&](const OptimizeStreamEvent& e) {
        const auto now = Steady::now();
        if (e.done || e.delta.size() < 3) return;
        const auto index = static_cast<std::size_t>(std::stoi(e.delta.substr(1)));
        micros.push_back(std::chrono::duration<double, std::micro>(now - sent[index]).count());
      });
  std::sort(micros.begin(), micros.end());
  if (!result || micros.empty()) {
    std::printf("relay overhead: run failed\n");
    return;
  }
  std::printf("relay overhead over %zu chunks: median %.1f us, p99 %.1f us, max %.1f us\n", micros.size(),
              micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.back());
}

// The process's peak resident size starts again from its current size.
void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// A streamed reply of `total` bytes of answer text (8,000-byte data lines). The run holds its
// answer for the must-keep audit and the appendix rule, up to the 16 MiB cap, where it aborts
// the request; everything else is bounded by one network read and one unfinished line.
void memory_over_long_reply(std::size_t total, const char* label) {
  const std::string line = data_line(std::string(8000, 'a') + "\n");
  pemo::test::MockHttpServer server;
  pemo::test::ScriptedReply reply;
  reply.headers = {{"Content-Type", "text/event-stream"}};
  std::atomic<std::size_t> streamed{0};
  reply.generator = [&]() -> std::optional<std::string> {
    if (streamed.load() >= total) return std::nullopt;
    streamed += line.size();
    return line;
  };
  server.push(std::move(reply));
  std::vector<long> samples;
  std::size_t events = 0;
  std::size_t output = 0;
  const long before = pemo::bench::status_kib("VmRSS:");
  reset_peak_resident();
  const auto started = Steady::now();
  const auto result = pemo::prompt::optimize_prompt_stream(bench_request(server.base_url()), bench_options(),
                                                           [&](const OptimizeStreamEvent& e) {
                                                             output += e.delta.size();
                                                             if (++events % 640 == 0)
                                                               samples.push_back(pemo::bench::status_kib("VmRSS:"));
                                                           });
  const double seconds = std::chrono::duration<double>(Steady::now() - started).count();
  const long peak = pemo::bench::status_kib("VmHWM:");
  std::printf("%s streamed reply (%zu MiB offered): %s after %.2f s, %zu events, %zu MiB sent by the service\n", label,
              total >> 20U, result ? "ok" : result.error().c_str(), seconds, events, streamed.load() >> 20U);
  std::printf("  RSS before %ld KiB, while streaming (KiB):", before);
  for (long s : samples) std::printf(" %ld", s);
  std::printf("\n  peak RSS %ld KiB (%.1f MiB), growth to peak %ld KiB, of which answer text kept %zu KiB\n", peak,
              static_cast<double>(peak) / 1024.0, peak - before, output >> 10U);
}

}  // namespace

int main() {
  std::printf("load average at start: %s\n", load_average().c_str());
  relay_overhead();
  memory_over_long_reply(50'000'000, "50 MB");
  memory_over_long_reply(std::size_t{64} << 20U, "64 MiB");
  memory_over_long_reply(std::size_t{200} << 20U, "200 MiB");
  std::printf("load average at end: %s\n", load_average().c_str());
  return 0;
}
