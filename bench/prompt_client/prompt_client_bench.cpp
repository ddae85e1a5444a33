// Whole-exchange figures of the model client against the loopback mock service:
//  1. relay overhead: from the moment the mock hands a chunk to its socket until the optimize run
//     gives that chunk's event (10,000 chunks, one data line each, paced so each is its own read);
//  2. memory over a 50 MB streamed reply: resident size sampled while it streams, set against the
//     output text the run keeps by design.
// Prints its figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json_write.hpp"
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

long resident_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::stol(line.substr(std::string_view(field).size()));
  }
  return -1;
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

void memory_over_long_reply() {
  constexpr std::size_t kTotal = 50U << 20U;
  const std::string line = data_line(std::string(8000, 'a') + "\n");
  pemo::test::MockHttpServer server;
  pemo::test::ScriptedReply reply;
  reply.headers = {{"Content-Type", "text/event-stream"}};
  std::size_t streamed = 0;
  reply.generator = [&]() -> std::optional<std::string> {
    if (streamed >= kTotal) return std::nullopt;
    streamed += line.size();
    return line;
  };
  server.push(std::move(reply));
  std::vector<long> samples;
  std::size_t events = 0;
  std::size_t output = 0;
  const long before = resident_kib("VmRSS:");
  const auto result = pemo::prompt::optimize_prompt_stream(bench_request(server.base_url()), bench_options(),
                                                           [&](const OptimizeStreamEvent& e) {
                                                             output += e.delta.size();
                                                             if (++events % 640 == 0)
                                                               samples.push_back(resident_kib("VmRSS:"));
                                                           });
  std::printf("50 MB streamed reply: %s, %zu events; RSS before %ld KiB, while streaming (KiB):",
              result ? "ok" : result.error().c_str(), events, before);
  for (long s : samples) std::printf(" %ld", s);
  const long growth = samples.empty() ? 0 : samples.back() - before;
  // The run keeps its output text for the must-keep audit and the appendix rule; everything else
  // it holds is bounded by one network read and one unfinished line.
  std::printf("\n  growth %ld KiB, of which output text kept by the run %zu KiB; the rest %ld KiB\n", growth,
              output >> 10U, growth - static_cast<long>(output >> 10U));
}

}  // namespace

int main() {
  relay_overhead();
  memory_over_long_reply();
  return 0;
}
