// The panel's relay of an optimize run's events: while events wait for the main thread, the plain
// chunks that follow join the newest of them, so the main thread's queue holds a few closures
// however many pieces arrive, and the pages read the same events in the same order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json_record.hpp"
#include "doubles/sim_host.hpp"
#include "shell/commands/optimize_stream_relay.hpp"

namespace pemo::shell::commands {
namespace {

using prompt::OptimizeStreamEvent;

OptimizeStreamEvent chunk(std::string delta) {
  OptimizeStreamEvent e;
  e.delta = std::move(delta);
  return e;
}

OptimizeStreamEvent with_role(std::string delta, std::string id) {
  OptimizeStreamEvent e = chunk(std::move(delta));
  e.matchedRoleId = id;
  e.matchedRoleTitle = id + " title";
  return e;
}

OptimizeStreamEvent with_triage(std::string delta) {
  OptimizeStreamEvent e = chunk(std::move(delta));
  e.triageTriggered = true;
  e.triageIntent = "intent";
  return e;
}

OptimizeStreamEvent final_event() {
  OptimizeStreamEvent e;
  e.done = true;
  e.triageTriggered = false;
  e.missingHardTokens = std::vector<std::string>{"16:9"};
  return e;
}

// One step of a run: events given, then the main thread's queue pumped or not.
struct Step {
  std::vector<OptimizeStreamEvent> given;
  bool pump_after = false;
};

std::vector<std::string> delivered(const pemo::doubles::SimHost& host) {
  std::vector<std::string> payloads;
  for (const auto& e : host.events()) {
    if (e.name == "pemo://optimize-stream") payloads.push_back(e.payload);
  }
  return payloads;
}

std::vector<std::string> as_json(const std::vector<OptimizeStreamEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(core::json::to_json(e));
  return out;
}

TEST(OptimizeStreamRelay, chunks_waiting_for_the_main_thread_join_the_newest_event_in_order) {
  struct Case {
    std::string name;
    std::vector<Step> steps;
    std::vector<OptimizeStreamEvent> want;
  };
  const std::vector<Case> cases{
      {"plain chunks while the main thread is busy", {{{chunk("a"), chunk("b"), chunk("c")}}}, {chunk("abc")}},
      {"chunks after a role and a triage event join them, the final event stands alone",
       {{{with_role("", "poet"), chunk("a"), chunk("b"), with_triage("c"), chunk("d"), final_event()}}},
       {with_role("ab", "poet"), with_triage("cd"), final_event()}},
      {"what the main thread has taken is not joined again",
       {{{chunk("a")}, true}, {{chunk("b"), chunk("c")}, true}, {{final_event()}}},
       {chunk("a"), chunk("bc"), final_event()}},
      {"a role event after chunks keeps its place",
       {{{chunk("a"), with_role("b", "poet"), chunk("c")}}},
       {chunk("a"), with_role("bc", "poet")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pemo::doubles::SimHost host("/tmp/pemo-relay-test");
    OptimizeStreamRelay relay(host);
    for (const auto& step : c.steps) {
      for (const auto& event : step.given) relay.give(event);
      if (step.pump_after) host.run_posted();
    }
    host.run_posted();
    EXPECT_EQ(delivered(host), as_json(c.want));
  }
}

TEST(OptimizeStreamRelay, pieces_given_while_the_main_thread_is_busy_wait_as_one_event_beside_the_final_one) {
  pemo::doubles::SimHost host("/tmp/pemo-relay-test");
  OptimizeStreamRelay relay(host);
  std::string want;
  for (int i = 0; i < 200'000; ++i) {
    const std::string piece(1, static_cast<char>('a' + i % 26));
    relay.give(chunk(piece));
    want += piece;
  }
  relay.give(final_event());
  EXPECT_EQ(host.main_queue_longest(), 2U);
  host.run_posted();
  EXPECT_EQ(delivered(host), as_json({chunk(want), final_event()}));
}

// An event whose emit fails is dropped, as a failed emit's event is; the ones after it still
// reach the pages as they were given.
TEST(OptimizeStreamRelay, an_event_that_cannot_be_emitted_is_dropped_and_the_rest_keep_their_order) {
  pemo::doubles::SimHost host("/tmp/pemo-relay-test");
  OptimizeStreamRelay relay(host);
  host.fail("emit", "no page");
  relay.give(chunk("lost"));
  host.fail("emit", "");
  relay.give(with_role("a", "poet"));
  relay.give(chunk("b"));
  relay.give(final_event());
  host.run_posted();
  EXPECT_EQ(delivered(host), as_json({with_role("ab", "poet"), final_event()}));
}

}  // namespace
}  // namespace pemo::shell::commands
