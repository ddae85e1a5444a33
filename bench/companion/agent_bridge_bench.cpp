// The agent bridge over loopback: sequential /notify POSTs (requests per second and latency
// percentiles, each request on its own connection as agents send them), /health latency while
// another client drips one byte at a time or 100 sit idle, and the request parser alone.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "companion/agent_bridge.hpp"
#include "companion/agent_bridge_raw_client.hpp"

namespace pemo::companion {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kNotifyBody = R"({"status":"running","agent":"Claude Code","message":"editing src/main"})";
const std::string kNotify =
    "POST /notify HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
    std::to_string(kNotifyBody.size()) + "\r\n\r\n" + kNotifyBody;

AgentStatusDelivery quiet_delivery() {
  return {.delivery_enabled = [] { return true; },
          .play_cue = [](AgentCue) {},
          .emit_agent_status = [](const AgentStatusPayload& p) { benchmark::DoNotOptimize(p); }};
}

std::unique_ptr<AgentBridge> start_bridge(const core::Clock& clock) {
  auto bridge = spawn_agent_bridge({.port = 0, .access = {}}, quiet_delivery(), clock);
  if (!bridge) std::abort();
  return std::move(*bridge);
}

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::ranges::sort(samples);
  const auto at = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
  return samples[at];
}

void BM_NotifyPostSequential(benchmark::State& state) {
  const core::SystemClock clock;
  const auto bridge = start_bridge(clock);
  std::vector<double> latency_us;
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto answer = testing::exchange(bridge->port(), kNotify);
    latency_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    if (!answer || !answer->ends_with(R"({"ok":true,"delivered":true})")) {
      state.SkipWithError("unexpected answer");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(latency_us.size()));
  state.counters["p50_us"] = percentile(latency_us, 0.50);
  state.counters["p99_us"] = percentile(latency_us, 0.99);
  state.counters["max_us"] = percentile(latency_us, 1.0);
}
BENCHMARK(BM_NotifyPostSequential)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// /health latency from one client while others hold connections open: one dripping a byte every
// 100 ms (range 0) or 100 sitting idle (range 1). Every connection is served at once, so neither
// should delay the check.
void BM_HealthBesideHeldConnections(benchmark::State& state) {
  const core::SystemClock clock;
  const auto bridge = start_bridge(clock);
  const bool dripping = state.range(0) == 0;
  std::vector<std::unique_ptr<testing::RawClient>> held;
  for (int i = 0; i < (dripping ? 1 : 100); ++i) held.push_back(std::make_unique<testing::RawClient>(bridge->port()));
  std::atomic<bool> stop{false};
  std::thread drip([&] {
    if (!dripping) return;
    held.front()->send("GET /health HTTP/1.1\r\nX-Drip: ");
    while (!stop) {
      held.front()->send("x");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::vector<double> latency_ms;
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto answer = testing::exchange(bridge->port(), "GET /health HTTP/1.1\r\n\r\n");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.SetIterationTime(ms / 1000.0);
    latency_ms.push_back(ms);
    if (!answer) state.SkipWithError("no answer");
  }
  stop = true;
  drip.join();
  double load[1] = {0};
  (void)::getloadavg(load, 1);
  state.counters["p50_ms"] = percentile(latency_ms, 0.50);
  state.counters["p99_ms"] = percentile(latency_ms, 0.99);
  state.counters["load1"] = load[0];
}
BENCHMARK(BM_HealthBesideHeldConnections)
    ->ArgName("idle100")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->UseManualTime();

void BM_ParseNotifyRequest(benchmark::State& state) {
  const AgentBridgeAccess access{{"pemo://localhost"}};
  for (auto _ : state) benchmark::DoNotOptimize(parse_agent_bridge_request(kNotify, access));
}
BENCHMARK(BM_ParseNotifyRequest);

}  // namespace
}  // namespace pemo::companion

BENCHMARK_MAIN();
