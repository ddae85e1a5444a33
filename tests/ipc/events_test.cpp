#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ipc/events.hpp"
#include "ipc/pet_payloads.hpp"
#include "platform/sim/sim_host.hpp"

using namespace pemo::ipc;

TEST(EventCatalogue, twenty_six_distinct_valid_names) {
  std::set<std::string_view> names(event::kAll.begin(), event::kAll.end());
  EXPECT_EQ(names.size(), 26U);
  for (auto n : event::kAll) {
    EXPECT_TRUE(n.starts_with("pemo://")) << n;
    EXPECT_TRUE(event::is_valid_name(n)) << n;
  }
  EXPECT_FALSE(names.contains("pemo://bus"));
  EXPECT_FALSE(event::is_valid_name("pemo://bad name"));
}

TEST(EventPayloads, golden_forms) {
  struct Case {
    std::string actual;
    const char* expected;
  };
  const Case cases[] = {
      {pemo::core::json::to_json<PetDragMotion>({"started", 0.0, 0.0, false}),
       R"({"phase":"started","vx":0.0,"vy":0.0,"railSliding":false})"},
      {pemo::core::json::to_json<PetDragMotion>({"moving", -1.5, 2.25, true}),
       R"({"phase":"moving","vx":-1.5,"vy":2.25,"railSliding":true})"},
      {pemo::core::json::to_json<PetStroll>({"walking", -1}), R"({"phase":"walking","dir":-1})"},
      {pemo::core::json::to_json<PetGaze>({0.5, std::nan("")}), R"({"gx":0.5,"gy":null})"},
      {pemo::core::json::to_json<ActivityTick>(
           {{std::nanf(""), pemo::sensing::ActivityState::typing, 3.5F, 0.0F, true}, 1767225600123}),
       R"({"ewmaKpm":null,"state":"typing","sustainedTypingSecs":3.5,"idleSecs":0.0,"clipboardJustCopied":true,"observedAtMs":1767225600123})"},
      {pemo::core::json::to_json<ActivityTick>(
           {{123.4F, pemo::sensing::ActivityState::dancing, 12.0F, 0.1F, false}, 0}),
       R"({"ewmaKpm":123.4,"state":"dancing","sustainedTypingSecs":12.0,"idleSecs":0.1,"clipboardJustCopied":false,"observedAtMs":0})"},
      {pemo::core::json::to_json<CompanionSampleEvent>({{7, 3, 224, 1500, true, false, true}, 1767225600000}),
       R"({"sample":{"seq":7,"count":3,"elapsedMs":224,"idleMs":1500,"perched":true,"targetChanged":false,"enabled":true},"observedAtMs":1767225600000})"},
      {pemo::core::json::to_json<PetTouchFeedback>({PatZone::cheek, 3, true}),
       R"({"zone":"cheek","comboCount":3,"comboTriggered":true})"},
      {pemo::core::json::to_json<PersonaSwitchedEvent>({std::nullopt, "calm", std::nullopt, "✦ 慢慢来"}),
       R"({"presetId":null,"tempoMode":"calm","muted1h":null,"bubbleText":"✦ 慢慢来"})"},
      {pemo::core::json::to_json<PersonaSwitchedEvent>({std::nullopt, std::nullopt, true, "✦ Quiet"}),
       R"({"presetId":null,"tempoMode":null,"muted1h":true,"bubbleText":"✦ Quiet"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(EventEmit, bare_payloads_and_failures_are_ignored) {
  pemo::platform::sim::SimHost host("/tmp/pemo-events-test");
  event::emit_null(host, event::kPetFarewell);
  event::emit_bool(host, event::kCompanionEnabledChanged, true);
  event::emit_text(host, event::kCompanionInterrupt, "drag");
  host.fail("emit", "window being torn down");
  event::emit_null(host, event::kPetDizzy);  // dropped, no throw, no retry
  host.run_posted();
  const auto events = host.events();
  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[0].payload, "null");
  EXPECT_EQ(events[1].payload, "true");
  EXPECT_EQ(events[2].payload, "\"drag\"");
}
