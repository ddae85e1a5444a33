// A bridge on a free loopback port with a recording delivery and a clock the test steps by hand.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "agents/agent_bridge.hpp"
#include "agents/agent_bridge_raw_client.hpp"
#include "core/clock.hpp"

namespace pemo::agents::testing {

struct Delivered {
  std::vector<AgentCue> cues;
  std::vector<AgentStatusPayload> events;
};

// A delivery that records what it was asked to play and emit.
class RecordingDelivery {
 public:
  std::atomic<bool> enabled{true};

  [[nodiscard]] AgentStatusDelivery callbacks() {
    return AgentStatusDelivery{
        .delivery_enabled = [this] { return enabled.load(); },
        .play_cue =
            [this](AgentCue cue) {
              std::scoped_lock lock(mutex_);
              seen_.cues.push_back(cue);
            },
        .emit_agent_status =
            [this](const AgentStatusPayload& p) {
              std::scoped_lock lock(mutex_);
              seen_.events.push_back(p);
            },
    };
  }
  [[nodiscard]] Delivered take() {
    std::scoped_lock lock(mutex_);
    return std::exchange(seen_, {});
  }

 private:
  std::mutex mutex_;
  Delivered seen_;
};

inline const std::vector<std::string> kOwnOrigins = {"pemo://localhost", "http://pemo.localhost"};

// A bridge on a free loopback port, timed by a clock the test steps by hand.
class BridgeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = spawn_agent_bridge(AgentBridgeConfig{.port = 0, .access = {.own_origins = kOwnOrigins}},
                                      delivery.callbacks(), clock);
    ASSERT_TRUE(started.has_value()) << started.error();
    bridge = std::move(*started);
  }

  [[nodiscard]] std::uint16_t port() const { return bridge->port(); }

  // Steps the clock until `done` holds, pausing briefly in real time between steps.
  template <class Done>
  bool step_clock_until(Done done, std::uint64_t step_ms = 100) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      clock.advance_ms(step_ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  core::ManualClock clock;
  RecordingDelivery delivery;
  std::unique_ptr<AgentBridge> bridge;
};

}  // namespace pemo::agents::testing
