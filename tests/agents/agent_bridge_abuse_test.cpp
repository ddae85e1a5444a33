// Clients that misbehave: trickling, bursting, vanishing. The bridge must keep answering, and no
// client may hold it for longer than one connection's deadline.

#include <dirent.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "agents/agent_bridge_test_client.hpp"

namespace pemo::agents {
namespace {

using testing::BridgeFixture;
using testing::exchange;
using testing::RawClient;

constexpr std::string_view kHealthRequest = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
constexpr std::string_view kHealthAnswer =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 41\r\n"
    "Connection: close\r\n\r\n{\"ok\":true,\"service\":\"pemo-agent-bridge\"}";

bool is_health_answer(const std::optional<std::string>& answer) {
  return answer && answer->starts_with("HTTP/1.1 200 OK\r\n") && answer->ends_with("\"pemo-agent-bridge\"}");
}

class AbuseTest : public BridgeFixture {};

TEST_F(AbuseTest, a_dripping_client_is_cut_at_its_deadline_and_a_waiting_health_check_is_answered_next) {
  RawClient dripper(port());
  ASSERT_TRUE(dripper.send("GET /health HTTP/1.1\r\nX-Drip: "));
  RawClient health(port());
  ASSERT_TRUE(health.send(kHealthRequest));

  // One byte per 100 ms of bridge time, for ever: a per-read time-out would never end this, and
  // only a full buffer (thousands of bytes later) would.
  const std::uint64_t start = clock.monotonic_ms();
  std::string cut_answer;
  bool still_dripping = true;
  int drips = 0;
  ASSERT_TRUE(step_clock_until([&] {
    if (dripper.poll_closed(cut_answer)) return true;
    still_dripping = dripper.send("x");
    return ++drips > 1000;
  }));
  EXPECT_TRUE(still_dripping);
  EXPECT_LE(drips, 1000);
  EXPECT_GE(clock.monotonic_ms() - start, kAgentBridgeReadDeadlineMs);
  EXPECT_TRUE(cut_answer.ends_with("{\"ok\":false,\"error\":\"incomplete http header\"}")) << cut_answer;

  // The health check needs no more bridge time, though the dripper is still connected: it only
  // waited for the dripper's deadline.
  EXPECT_TRUE(is_health_answer(health.read_to_end()));
}

// Served at once, each connection on its own deadline: a health check from another client needs
// none of the bridge's time while one client dribbles or a hundred sit idle.
TEST_F(AbuseTest, a_health_check_is_answered_at_once_while_others_dribble_or_idle) {
  RawClient dripper(port());
  ASSERT_TRUE(dripper.send("GET /health HTTP/1.1\r\nX-Drip: "));
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<RawClient>(port()));
  const std::uint64_t start = clock.monotonic_ms();
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(dripper.send("x"));
    EXPECT_TRUE(is_health_answer(exchange(port(), kHealthRequest))) << round;
  }
  EXPECT_EQ(clock.monotonic_ms(), start) << "no deadline had to pass";
  std::string cut_answer;
  EXPECT_FALSE(dripper.poll_closed(cut_answer)) << "the dribbling client keeps its own time";
}

// Clients that hold connections without a whole request, far beyond the cap: each new connection
// takes the place of the oldest such one, so every health check is answered whole at once (the
// clock never moves) and the bridge's descriptors stay at the cap.
TEST_F(AbuseTest, a_health_check_is_answered_whole_at_once_however_many_connections_are_held) {
  struct Held {
    std::string_view name;
    int clients;
    std::string_view opening;  // sent once at connection
    std::string_view drip;     // sent by every client before each health check
  };
  const Held cases[] = {
      {"idle", 500, "", ""},
      {"dribbling", 200, "GET /health HTTP/1.1\r\nX-Drip: ", "x"},
      {"body awaited", 200, "POST /notify HTTP/1.1\r\nContent-Length: 17\r\n\r\n{", ""},
  };
  ASSERT_TRUE(testing::raise_open_file_limit(4096)) << "the hard limit on open files is below 4096";
  for (const Held& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = testing::open_descriptor_count();
    const std::uint64_t start = clock.monotonic_ms();
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < c.clients; ++i) {
      held.push_back(std::make_unique<RawClient>(port()));
      ASSERT_TRUE(held.back()->connected());
      if (!c.opening.empty()) {
        ASSERT_TRUE(held.back()->send(c.opening));
      }
    }
    for (int round = 0; round < 5; ++round) {
      // A client whose place was taken finds its connection closed; the others keep dripping.
      if (!c.drip.empty()) {
        for (auto& client : held) (void)client->send(c.drip);
      }
      EXPECT_EQ(exchange(port(), kHealthRequest), kHealthAnswer) << round;
    }
    EXPECT_EQ(clock.monotonic_ms(), start) << "no deadline had to pass";
    // Every held connection was accepted before the last health check was.
    const auto bridge_side = testing::open_descriptor_count() - before - c.clients;
    EXPECT_LE(bridge_side, static_cast<long>(kAgentBridgeMaxConnections));
  }
}

// An answer in progress is never cut to make room: with every place taken by connections still
// being answered, a new one waits in the listening queue until one of them ends.
TEST_F(AbuseTest, connections_being_answered_keep_their_places_and_a_newcomer_waits_for_one) {
  std::vector<std::unique_ptr<RawClient>> answered;
  for (std::size_t i = 0; i < kAgentBridgeMaxConnections; ++i) {
    answered.push_back(std::make_unique<RawClient>(port()));
    ASSERT_TRUE(answered.back()->send(kHealthRequest));
  }
  // Each has its whole answer; the bridge still holds the connection, reading what the peer may
  // still send, for as long as its clock does not move.
  for (auto& client : answered) ASSERT_EQ(client->read_to_end(), kHealthAnswer);
  RawClient late(port());
  ASSERT_TRUE(late.send(kHealthRequest));
  EXPECT_EQ(late.read_to_end(300), std::nullopt) << "answered while every place was being answered";
  std::string got;
  ASSERT_TRUE(step_clock_until([&] { return late.poll_closed(got); }, 50));
  EXPECT_EQ(got, kHealthAnswer);
}

TEST_F(AbuseTest, a_burst_of_dropped_connections_leaves_the_bridge_answering) {
  const std::uint64_t start = clock.monotonic_ms();
  for (int i = 0; i < 500; ++i) {
    RawClient client(port());
    ASSERT_TRUE(client.connected()) << i;
    if (i % 2 == 0) client.reset();
  }
  // The health check may reach the bridge before it has read every hang-up, while the dropped
  // connections still fill its cap; once it has read them it answers, with no deadline to wait.
  std::optional<std::string> answer;
  for (int attempt = 0; attempt < 100 && !is_health_answer(answer); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    answer = exchange(port(), kHealthRequest);
  }
  EXPECT_TRUE(is_health_answer(answer));
  EXPECT_EQ(clock.monotonic_ms(), start) << "no deadline had to pass";
}

TEST_F(AbuseTest, clients_that_vanish_before_reading_do_not_end_the_process) {
  for (int i = 0; i < 20; ++i) {
    {
      // Part of a head, then a reset: the bridge reads, meets the reset and answers into a dead
      // connection, which raises SIGPIPE unless every send suppresses it.
      RawClient partial(port());
      ASSERT_TRUE(partial.send("GET /health HTTP/1.1\r\n"));
      partial.reset();
    }
    {
      RawClient whole(port());
      ASSERT_TRUE(whole.send(kHealthRequest));
      whole.close();
    }
  }
  EXPECT_TRUE(is_health_answer(exchange(port(), kHealthRequest)));
}

std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  DIR* dir = ::opendir("/proc/self/task");
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    if (std::getline(comm, name)) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

TEST_F(AbuseTest, the_bridge_serves_on_its_named_thread) {
  // The thread names itself as it starts; a request answered proves it has started.
  ASSERT_TRUE(is_health_answer(exchange(port(), kHealthRequest)));
  EXPECT_EQ(std::ranges::count(thread_names(), std::string(kAgentBridgeThreadName)), 1);
}

TEST_F(AbuseTest, a_taken_port_leaves_no_bridge_and_one_diagnostic_line) {
  ::testing::internal::CaptureStderr();
  auto second = spawn_agent_bridge(AgentBridgeConfig{.port = port(), .access = {}}, {}, clock);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(second.has_value());
  EXPECT_TRUE(err.starts_with("[AgentBridge] cannot listen on 127.0.0.1:" + std::to_string(port()) + ": ")) << err;
  EXPECT_EQ(std::ranges::count(err, '\n'), 1);
  EXPECT_TRUE(is_health_answer(exchange(port(), kHealthRequest)));
}

TEST_F(AbuseTest, a_restarted_bridge_binds_its_port_again_at_once) {
  // After an answered request the bridge's side of the connection lingers in TIME_WAIT.
  ASSERT_TRUE(is_health_answer(exchange(port(), kHealthRequest)));
  const std::uint16_t taken = port();
  bridge.reset();
  auto again = spawn_agent_bridge(AgentBridgeConfig{.port = taken, .access = {}}, delivery.callbacks(), clock);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_TRUE(is_health_answer(exchange(taken, kHealthRequest)));
}

}  // namespace
}  // namespace pemo::agents
