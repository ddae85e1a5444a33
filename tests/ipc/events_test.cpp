#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "companion/pet_payloads.hpp"
#include "doubles/sim_host.hpp"
#include "ipc/events.hpp"
#include "support/golden_payloads.hpp"

using namespace pemo::ipc;
using namespace pemo::companion;
using pemo::test::golden_payload;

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
    std::string expected;
  };
  const Case cases[] = {
      {pemo::core::json::to_json<PetDragMotion>({"started", 0.0, 0.0, false}),
       golden_payload("pet-drag-motion.started")},
      {pemo::core::json::to_json<PetDragMotion>({"moving", -1.5, 2.25, true}),
       golden_payload("pet-drag-motion.moving")},
      {pemo::core::json::to_json<PetStroll>({"walking", -1}), golden_payload("pet-stroll.walking")},
      {pemo::core::json::to_json<PetGaze>({0.5, std::nan("")}), golden_payload("pet-gaze.half-unknown")},
      {pemo::core::json::to_json<ActivityTick>(
           {{std::nanf(""), pemo::sensing::ActivityState::typing, 3.5F, 0.0F, true}, 1767225600123}),
       golden_payload("activity-tick.typing")},
      {pemo::core::json::to_json<ActivityTick>(
           {{123.4F, pemo::sensing::ActivityState::dancing, 12.0F, 0.1F, false}, 0}),
       golden_payload("activity-tick.dancing")},
      {pemo::core::json::to_json<CompanionSampleEvent>({{7, 3, 224, 1500, true, false, true}, 1767225600000}),
       golden_payload("companion-sample.typing-perched")},
      {pemo::core::json::to_json<PetTouchFeedback>({PatZone::cheek, 3, true}),
       golden_payload("pet-touch-feedback.cheek-combo")},
      {pemo::core::json::to_json<PersonaSwitchedEvent>({std::nullopt, "calm", std::nullopt, "✦ 慢慢来"}),
       golden_payload("companion-persona-switched.tempo")},
      {pemo::core::json::to_json<PersonaSwitchedEvent>({std::nullopt, std::nullopt, true, "✦ Quiet"}),
       golden_payload("companion-persona-switched.mute")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(EventEmit, bare_payloads_and_failures_are_ignored) {
  pemo::doubles::SimHost host("/tmp/pemo-events-test");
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
  EXPECT_EQ(events[2].payload, golden_payload("companion-interrupt.drag"));
}
