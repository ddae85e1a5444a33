// The agent bridge over loopback: sequential /notify POSTs (requests per second and latency
// percentiles, each request on its own connection as agents send them), /health latency while
// other clients hold connections open (one dripping, 100 or 500 idle, 200 dribbling), and the
// request parser alone.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "agents/agent_bridge.hpp"
#include "agents/agent_bridge_raw_client.hpp"

namespace pemo::agents {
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

// Clients that keep connections open without a whole request, as a hostile local program would:
// each sends `opening` once connected and then `drip` every `drip_every` (never, when zero), and
// connects again at once when the bridge closes it (replaced, or at its deadline), so `count`
// stay open from their side for the whole run.
class HeldClients {
 public:
  HeldClients(std::uint16_t port, int count, std::string opening, std::chrono::milliseconds drip_every)
      : port_(port), opening_(std::move(opening)), drip_every_(drip_every) {
    for (int i = 0; i < count; ++i) clients_.push_back(connect());
    thread_ = std::thread([this] { hold(); });
  }
  HeldClients(const HeldClients&) = delete;
  HeldClients& operator=(const HeldClients&) = delete;
  ~HeldClients() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::unique_ptr<testing::RawClient> connect() const {
    auto client = std::make_unique<testing::RawClient>(port_);
    client->send(opening_);
    return client;
  }
  void hold() {
    auto next_drip = Clock::now() + drip_every_;
    std::string sink;
    while (!stop_) {
      for (auto& client : clients_) {
        if (client->poll_closed(sink)) client = connect();
        sink.clear();
      }
      if (drip_every_.count() > 0 && Clock::now() >= next_drip) {
        for (auto& client : clients_) client->send("x");
        next_drip += drip_every_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::uint16_t port_;
  std::string opening_;
  std::chrono::milliseconds drip_every_;
  std::vector<std::unique_ptr<testing::RawClient>> clients_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// /health latency from one client while others hold connections open (range 0 clients, range 1
// the pause between their drips in ms, 0 for idle ones): one dripping every 100 ms, 100 and 500
// idle, 200 dribbling a byte a second. Far beyond the cap of 128, each new connection takes the
// place of the oldest waiting one, so none of them should delay the check (target p99 <= 5 ms).
void BM_HealthBesideHeldConnections(benchmark::State& state) {
  if (!testing::raise_open_file_limit(4096)) {
    state.SkipWithError("the hard limit on open files is below 4096");
    return;
  }
  const core::SystemClock clock;
  const auto bridge = start_bridge(clock);
  const auto drip_every = std::chrono::milliseconds(state.range(1));
  const HeldClients held(bridge->port(), static_cast<int>(state.range(0)),
                         drip_every.count() > 0 ? "GET /health HTTP/1.1\r\nX-Drip: " : "", drip_every);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the bridge has taken them all
  std::vector<double> latency_ms;
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto answer = testing::exchange(bridge->port(), "GET /health HTTP/1.1\r\n\r\n");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.SetIterationTime(ms / 1000.0);
    latency_ms.push_back(ms);
    if (!answer || !answer->ends_with(R"({"ok":true,"service":"pemo-agent-bridge"})")) {
      state.SkipWithError("no whole answer");
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // spread the checks over the drips
  }
  double load[1] = {0};
  (void)::getloadavg(load, 1);
  state.counters["p50_ms"] = percentile(latency_ms, 0.50);
  state.counters["p99_ms"] = percentile(latency_ms, 0.99);
  state.counters["max_ms"] = percentile(latency_ms, 1.0);
  state.counters["load1"] = load[0];
}
BENCHMARK(BM_HealthBesideHeldConnections)
    ->ArgNames({"clients", "drip_ms"})
    ->Args({1, 100})
    ->Args({100, 0})
    ->Args({500, 0})
    ->Args({200, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400)
    ->UseManualTime();

void BM_ParseNotifyRequest(benchmark::State& state) {
  const AgentBridgeAccess access{{"pemo://localhost"}};
  for (auto _ : state) benchmark::DoNotOptimize(parse_agent_bridge_request(kNotify, access));
}
BENCHMARK(BM_ParseNotifyRequest);

}  // namespace
}  // namespace pemo::agents

BENCHMARK_MAIN();
