#include "sensing/activity_commands.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace pemo::sensing;

namespace {

struct Fixture {
  pemo::core::ManualClock clock;
  SensorCell sensor{InputSensorState(clock.monotonic_ns(), fidget_seed(0))};
  std::uint32_t pending = 0;
};

}  // namespace

TEST(ActivityCommands, pulses_add_up_to_twelve_while_sensing) {
  struct Case {
    const char* name;
    std::vector<std::optional<std::uint32_t>> counts;
    std::uint32_t pending;
  };
  const Case cases[] = {
      {"absent counts one", {std::nullopt}, 1},
      {"five three times", {5, 5, 5}, 12},
      {"the largest u32", {std::numeric_limits<std::uint32_t>::max()}, 12},
      {"saturating on top of a pending count", {3, std::numeric_limits<std::uint32_t>::max()}, 12},
      {"zero", {0}, 0},
  };
  for (const auto& c : cases) {
    Fixture f;
    for (auto count : c.counts) {
      const auto sample =
          record_activity_pulse({.sensor_engaged = true, .perched = false}, f.pending, count, f.sensor, f.clock);
      ASSERT_TRUE(sample) << c.name;
      EXPECT_EQ(sample->state, ActivityState::idle) << c.name << ": a pulse does not step the sensor";
    }
    EXPECT_EQ(f.pending, c.pending) << c.name;
  }
}

TEST(ActivityCommands, without_sensing_the_answer_is_the_zero_sample_and_nothing_changes) {
  for (const bool perched : {false, true}) {
    Fixture f;
    f.pending = 4;
    const SensingGate gate{.sensor_engaged = false, .perched = perched};
    const auto pulse = record_activity_pulse(gate, f.pending, 5, f.sensor, f.clock);
    const auto snap = get_activity_snapshot(gate, f.sensor, f.clock);
    ASSERT_TRUE(pulse && snap);
    EXPECT_EQ(*pulse, zero_activity_sample(perched));
    EXPECT_EQ(*snap, zero_activity_sample(perched));
    EXPECT_EQ(
        pemo::core::json::to_json(*snap),
        perched
            ? R"({"ewmaKpm":0.0,"state":"peeking","sustainedTypingSecs":0.0,"idleSecs":0.0,"clipboardJustCopied":false})"
            : R"({"ewmaKpm":0.0,"state":"idle","sustainedTypingSecs":0.0,"idleSecs":0.0,"clipboardJustCopied":false})");
    EXPECT_EQ(f.pending, 4U);
  }
}

TEST(ActivityCommands, the_snapshot_measures_idle_time_against_the_clock_and_leaves_pulses_alone) {
  Fixture f;
  f.pending = 3;
  f.clock.advance_ms(2'500);
  const auto snap = get_activity_snapshot({.sensor_engaged = true, .perched = true}, f.sensor, f.clock);
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->idle_secs, 2.5F);
  EXPECT_EQ(snap->state, ActivityState::idle) << "perching alone does not make an engaged sensor peek";
  EXPECT_EQ(f.pending, 3U);
}

TEST(ActivityCommands, a_poisoned_sensor_rejects_reads_and_skips_the_copy_mark) {
  Fixture f;
  f.sensor.poison_for_test();
  const SensingGate gate{.sensor_engaged = true, .perched = false};
  EXPECT_EQ(get_activity_snapshot(gate, f.sensor, f.clock).error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(record_activity_pulse(gate, f.pending, 1, f.sensor, f.clock).error(),
            "poisoned lock: another task failed inside");
  mark_self_clipboard_copy(true, f.sensor, f.clock);  // must not throw or block
}

TEST(ActivityCommands, the_self_copy_mark_applies_only_while_sensing) {
  for (const bool engaged : {true, false}) {
    Fixture f;
    {
      auto s = f.sensor.lock();
      (void)s->tick_activity(1, f.clock.monotonic_ns(), 0.05F);
    }
    mark_self_clipboard_copy(engaged, f.sensor, f.clock);
    f.clock.advance_ms(500);
    auto s = f.sensor.lock();
    EXPECT_EQ(s->tick_activity(2, f.clock.monotonic_ns(), 0.05F).clipboard_just_copied, !engaged);
  }
}
