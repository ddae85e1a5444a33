#include "sensing/input_sensor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "sensing/loop_replay.hpp"

using namespace pemo::sensing;
using pemo::sensing::testing::kMs;
using pemo::sensing::testing::kStart;
using pemo::sensing::testing::LoopReplay;

namespace {

[[nodiscard]] Instant at_ms(std::int64_t ms) { return kStart + static_cast<Nanos>(ms) * kMs; }

// Drives the sensor call by call, for rules that need exact instants.
struct Direct {
  InputSensorState s{kStart, fidget_seed(0)};

  ActivitySample tick(std::int64_t ms, float dt = 0.05F, std::optional<std::uint64_t> clip = std::nullopt) {
    return s.tick_activity(clip, at_ms(ms), dt);
  }
  void strike(std::int64_t ms, std::uint32_t n = 1) { s.register_key_strikes(n, at_ms(ms)); }
  // Ticks every `step` ms over [from, to] and answers the first instant the state is `wanted`.
  std::optional<std::int64_t> tick_until(ActivityState wanted, std::int64_t from, std::int64_t to,
                                         std::int64_t step = 10, float dt = 0.05F) {
    for (std::int64_t t = from; t <= to; t += step) {
      (void)tick(t, dt);
      if (s.state() == wanted) return t;
    }
    return std::nullopt;
  }
  // Typing three keys per 500 ms tick until the fast-typing accumulator makes the pet dance.
  std::int64_t dance_from(std::int64_t ms) {
    for (std::int64_t t = ms;; t += 500) {
      strike(t - 10, 3);
      (void)tick(t, 0.5F);
      if (s.state() == ActivityState::dancing) return t;
    }
  }
};

}  // namespace

TEST(InputSensor, steady_typing_rate_converges_to_its_keys_per_minute) {
  Direct d;
  ActivitySample last;
  for (int i = 1; i <= 40; ++i) {
    d.strike(600 * i - 100, 2);  // two keys per 0.6 s: 200 per minute
    last = d.tick(600 * i, 0.6F);
  }
  EXPECT_NEAR(d.s.ewma_kpm(), 200.0F, 0.01F);
  EXPECT_EQ(last.ewma_kpm, 200.0F);
}

TEST(InputSensor, typing_two_hundred_keys_per_minute_dances_once_fast_typing_held_3_2_seconds) {
  LoopReplay loop;
  loop.run_ms(20'000, 300);
  const auto& samples = loop.samples();
  std::size_t first_fast = 0;
  while (first_fast < samples.size() && samples[first_fast].ewma_kpm < 80.0F) ++first_fast;
  ASSERT_LT(first_fast, samples.size());
  const double fast_since = 0.224 + 0.448 * static_cast<double>(first_fast);
  const auto dancing = loop.first_entry(ActivityState::dancing);
  ASSERT_TRUE(dancing);
  EXPECT_GE(*dancing, fast_since + 3.2 - 0.449);
  EXPECT_LE(*dancing, fast_since + 3.2 + 0.449);
  EXPECT_LT(*dancing, 12.0);
  float sum = 0.0F;
  for (std::size_t i = 20; i < samples.size(); ++i) sum += samples[i].ewma_kpm;
  EXPECT_NEAR(sum / static_cast<float>(samples.size() - 20), 200.0F, 12.0F);
  EXPECT_EQ(loop.sensor().state(), ActivityState::dancing);
}

TEST(InputSensor, typing_below_the_fast_rate_dances_after_twelve_sustained_seconds) {
  LoopReplay loop;
  loop.run_ms(20'000, 1'000);  // one key a second: the rate never reaches 80
  for (const auto& s : loop.samples()) ASSERT_LT(s.ewma_kpm, 80.0F);
  const auto dancing = loop.first_entry(ActivityState::dancing);
  ASSERT_TRUE(dancing);
  // The first key falls at 1 s; the accumulator then grows by a whole 0.448 s step per step.
  EXPECT_GE(*dancing, 1.0 + 12.0 - 0.449);
  EXPECT_LE(*dancing, 1.0 + 12.0 + 0.449);
}

TEST(InputSensor, a_short_burst_types_then_cools_down_then_idles) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> strikes_ms;
    std::int64_t cooldown_ms;  // since_strike >= 0.75 and in_state >= 0.8
  };
  const Case cases[] = {
      {"burst of 0.7 s", {0, 100, 200, 300, 400, 500, 600, 700}, 700 + 750},
      {"single key", {0}, 800},
  };
  for (const auto& c : cases) {
    Direct d;
    for (auto ms : c.strikes_ms) {
      d.strike(ms);
      (void)d.tick(ms + 5);
    }
    ASSERT_EQ(d.s.state(), ActivityState::typing) << c.name;
    // Steps 50 ms apart, as the loop's clamp allows, then single steps on either side of each edge.
    const auto last = c.strikes_ms.back();
    EXPECT_FALSE(d.tick_until(ActivityState::cooldown, last + 50, c.cooldown_ms - 50, 50)) << c.name;
    EXPECT_EQ(d.tick(c.cooldown_ms - 1).state, ActivityState::typing) << c.name;
    EXPECT_EQ(d.tick(c.cooldown_ms).state, ActivityState::cooldown) << c.name;
    EXPECT_FALSE(d.tick_until(ActivityState::idle, c.cooldown_ms + 50, c.cooldown_ms + 1'400, 50)) << c.name;
    EXPECT_EQ(d.tick(c.cooldown_ms + 1'449).state, ActivityState::cooldown) << c.name;
    EXPECT_EQ(d.tick(c.cooldown_ms + 1'451).state, ActivityState::idle) << c.name;
  }
}

TEST(InputSensor, slow_dancing_returns_to_typing_and_dancing_waits_25_seconds) {
  Direct d;
  const std::int64_t dance = d.dance_from(500);
  // Keys keep coming (never 2.5 s apart), but slowly.
  d.strike(dance + 2'000);
  for (std::int64_t t = dance + 2'050; t < dance + 4'000; t += 50) (void)d.tick(t);
  d.strike(dance + 4'000);
  for (std::int64_t t = dance + 4'050; t <= dance + 4'900; t += 50) (void)d.tick(t);
  ASSERT_EQ(d.s.state(), ActivityState::dancing);
  d.strike(dance + 4'950);
  (void)d.tick(dance + 5'010, 1.0F);  // one key in a one-second step: 18 per minute
  ASSERT_LT(d.s.ewma_kpm(), 38.0F);
  EXPECT_EQ(d.s.state(), ActivityState::typing);
  EXPECT_EQ(d.s.sustained_typing_secs(), 4.0F);
  EXPECT_EQ(d.s.fast_typing_secs(), 0.0F);

  const std::int64_t back = dance + 5'010;
  std::optional<std::int64_t> again;
  for (std::int64_t t = back + 500; t <= back + 30'000 && !again; t += 500) {
    d.strike(t - 10, 3);
    (void)d.tick(t, 0.5F);
    if (d.s.state() == ActivityState::dancing) again = t;
  }
  ASSERT_TRUE(again);
  EXPECT_GE(*again, back + 25'000);
  EXPECT_LE(*again, back + 25'500);
}

TEST(InputSensor, a_pause_while_dancing_cools_down_and_clears_both_accumulators) {
  Direct d;
  const std::int64_t dance = d.dance_from(500);
  const std::int64_t last_strike = dance - 10;
  EXPECT_FALSE(d.tick_until(ActivityState::cooldown, dance + 10, last_strike + 2'499, 10));
  EXPECT_EQ(d.s.state(), ActivityState::dancing);
  const auto cooled = d.tick_until(ActivityState::cooldown, last_strike + 2'500, last_strike + 2'600, 10);
  ASSERT_TRUE(cooled);
  EXPECT_LE(*cooled, last_strike + 2'510);
  EXPECT_EQ(d.s.sustained_typing_secs(), 0.0F);
  EXPECT_EQ(d.s.fast_typing_secs(), 0.0F);
  // Typing hard again right away does not dance inside the 25 s cool-down.
  for (std::int64_t t = *cooled + 500; t < *cooled + 24'900; t += 500) {
    d.strike(t - 10, 3);
    (void)d.tick(t, 0.5F);
    ASSERT_NE(d.s.state(), ActivityState::dancing) << t - *cooled;
  }
}

TEST(InputSensor, ninety_idle_seconds_make_the_pet_sleepy) {
  LoopReplay loop;
  loop.run_ms(120'000);
  const auto& tr = loop.transitions();
  const auto sleepy = loop.first_entry(ActivityState::sleepy);
  ASSERT_TRUE(sleepy);
  EXPECT_GE(*sleepy, 90.0);
  // Sleepy needs 3 s in idle, so it follows an idle entry at least 3 s earlier.
  std::optional<double> idle_since;
  for (const auto& t : tr) {
    if (t.at_secs >= *sleepy) break;
    idle_since = t.state == ActivityState::idle ? std::optional<double>(t.at_secs) : std::nullopt;
  }
  if (idle_since) {
    EXPECT_GE(*sleepy - *idle_since, 3.0);
  }
  EXPECT_LE(*sleepy, std::max(90.0, idle_since.value_or(0.0) + 3.0) + 0.449);
}

TEST(InputSensor, sleepy_wakes_to_idle_on_a_click_or_copy_and_to_typing_on_a_key) {
  struct Case {
    const char* name;
    void (*wake)(LoopReplay&);
    ActivityState expected;
  };
  const Case cases[] = {
      {"click", [](LoopReplay& l) { l.click(); }, ActivityState::idle},
      {"pointer move", [](LoopReplay& l) { l.move_pointer(); }, ActivityState::idle},
      {"clipboard copy", [](LoopReplay& l) { l.copy_to_clipboard(); }, ActivityState::idle},
      {"key", [](LoopReplay& l) { l.add_keys(1); }, ActivityState::typing},
  };
  for (const auto& c : cases) {
    LoopReplay loop;
    loop.copy_to_clipboard();  // the first sequence number is only a base
    loop.run_ms(100'000);
    ASSERT_EQ(loop.sensor().state(), ActivityState::sleepy) << c.name;
    c.wake(loop);
    loop.run_ms(460);
    EXPECT_EQ(loop.sensor().state(), c.expected) << c.name;
  }
}

TEST(InputSensor, fidget_comes_26_to_42_seconds_apart_and_lasts_one_and_a_half) {
  std::set<std::int64_t> second_fidgets;
  for (std::uint64_t elapsed = 0; elapsed < 16; ++elapsed) {
    LoopReplay loop(fidget_seed(elapsed * 7919));
    loop.run_ms(89'000);
    std::vector<double> fidgets;
    const auto& tr = loop.transitions();
    for (std::size_t i = 0; i < tr.size(); ++i) {
      if (tr[i].state != ActivityState::fidget) continue;
      fidgets.push_back(tr[i].at_secs);
      ASSERT_LT(i + 1, tr.size());
      EXPECT_EQ(tr[i + 1].state, ActivityState::idle);
      EXPECT_GE(tr[i + 1].at_secs - tr[i].at_secs, 1.5);
      EXPECT_LE(tr[i + 1].at_secs - tr[i].at_secs, 1.5 + 0.449);
    }
    ASSERT_GE(fidgets.size(), 2U);
    EXPECT_GE(fidgets[0], 26.0);
    EXPECT_LE(fidgets[0], 26.449);
    for (std::size_t i = 1; i < fidgets.size(); ++i) {
      EXPECT_GE(fidgets[i] - fidgets[i - 1], 26.0);
      EXPECT_LE(fidgets[i] - fidgets[i - 1], 42.0 + 0.449);
    }
    second_fidgets.insert(std::llround(fidgets[1] * 1000));
  }
  EXPECT_GT(second_fidgets.size(), 4U) << "the interval should depend on the seed";
}

TEST(InputSensor, the_seed_of_the_fidget_generator_is_never_zero) {
  EXPECT_EQ(fidget_seed(0x9e3779b97f4a7c15ULL), 0xcafebabe12345678ULL);
  EXPECT_EQ(fidget_seed(0), 0x9e3779b97f4a7c15ULL);
  EXPECT_EQ(fidget_seed(1), 0x9e3779b97f4a7c14ULL);
}

TEST(InputSensor, clicks_and_wheel_turns_fill_browse_energy_with_per_pass_and_total_caps) {
  struct Case {
    const char* name;
    std::vector<PointerCounts> readings;  // fed in turn at the same instant
    float energy;
    bool activity;
  };
  const Case cases[] = {
      {"first reading is only a base", {{5, 5}}, 0.0F, false},
      {"one click", {{5, 0}, {6, 0}}, 1.0F, true},
      {"six clicks", {{5, 0}, {11, 0}}, 6.0F, true},
      {"seven clicks count six", {{5, 0}, {12, 0}}, 6.0F, true},
      {"299 is still counted", {{5, 0}, {304, 0}}, 6.0F, true},
      {"300 is a jump that only re-bases", {{5, 0}, {305, 0}}, 0.0F, false},
      {"a wrapping counter", {{0xFFFFFFFEU, 0}, {1, 0}}, 3.0F, true},
      {"fifteen at most", {{0, 0}, {6, 0}, {12, 0}, {18, 0}}, 15.0F, true},
      {"moves give activity, never energy", {{0, 0}, {0, 4999}}, 0.0F, true},
      {"5000 moves are a jump", {{0, 0}, {0, 5000}}, 0.0F, false},
  };
  for (const auto& c : cases) {
    InputSensorState s(kStart, fidget_seed(0));
    const Instant later = at_ms(10'000);
    for (const auto& r : c.readings) s.feed_pointer_counters(r, later);
    s.feed_pointer_counters(std::nullopt, later);  // a pass without a pointer read changes nothing
    EXPECT_EQ(s.browse_energy(), c.energy) << c.name;
    EXPECT_EQ(s.millis_since_activity(later), c.activity ? 0U : 10'000U) << c.name;
  }
}

TEST(InputSensor, browsing_starts_from_energy_ends_when_it_decays_and_then_rests_ten_seconds) {
  LoopReplay loop;
  loop.run_ms(2'000);
  loop.click(2);
  loop.run_ms(460);
  EXPECT_EQ(loop.sensor().state(), ActivityState::idle) << "energy 2 is below 2.2";
  loop.click(6);
  loop.run_ms(460);
  ASSERT_EQ(loop.sensor().state(), ActivityState::browsing);
  const double started = *loop.first_entry(ActivityState::browsing);
  loop.run_ms(8'000);
  const auto ended = loop.first_entry(ActivityState::idle, started);
  ASSERT_TRUE(ended);
  EXPECT_GE(*ended - started, 5.0);
  EXPECT_LE(*ended - started, 5.0 + 0.449);
  // Fresh clicks inside the 10 s rest do not browse again.
  for (int i = 0; i < 6; ++i) {
    loop.click(6);
    loop.run_ms(1'000);
    ASSERT_NE(loop.sensor().state(), ActivityState::browsing) << i;
  }
  loop.click(6);
  loop.run_ms(2'600);
  const auto again = loop.first_entry(ActivityState::browsing, started);
  ASSERT_TRUE(again);
  EXPECT_GE(*again - *ended, 10.0);
}

TEST(InputSensor, a_key_while_browsing_types_and_starts_the_browse_rest) {
  Direct d;
  d.s.feed_pointer_counters(PointerCounts{0, 0}, at_ms(0));
  d.s.feed_pointer_counters(PointerCounts{6, 0}, at_ms(100));
  ASSERT_EQ(d.tick_until(ActivityState::browsing, 1'500, 3'000).has_value(), true);
  d.strike(3'100);
  EXPECT_EQ(d.s.state(), ActivityState::typing);
  EXPECT_TRUE(d.tick_until(ActivityState::idle, 3'200, 9'000, 50));
  d.s.feed_pointer_counters(PointerCounts{12, 0}, at_ms(9'000));
  // Small steps keep the energy above the browsing threshold through the rest.
  EXPECT_FALSE(d.tick_until(ActivityState::browsing, 9'050, 13'090, 50, 0.01F)) << "rest lasts until 13.1 s";
  EXPECT_EQ(d.tick_until(ActivityState::browsing, 13'100, 13'200, 50, 0.01F), 13'100);
}

TEST(InputSensor, clipboard_changes_count_as_copies_except_the_first_and_the_programs_own) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> marked_at_ms;
    std::int64_t change_at_ms;
    bool copied;
  };
  const Case cases[] = {
      {"user copy", std::nullopt, 5'000, true},
      {"own copy just after the mark", 5'000, 5'000, false},
      {"own copy 1.799 s after the mark", 5'000, 6'799, false},
      {"1.8 s after the mark it is the user's again", 5'000, 6'800, true},
  };
  for (const auto& c : cases) {
    Direct d;
    const auto base = d.tick(1'000, 0.05F, 7);
    EXPECT_FALSE(base.clipboard_just_copied) << c.name << ": the first number is a base";
    if (c.marked_at_ms) d.s.mark_self_clipboard_write(at_ms(*c.marked_at_ms));
    const auto same = d.tick(c.change_at_ms - 1, 0.05F, 7);
    EXPECT_FALSE(same.clipboard_just_copied) << c.name;
    const auto changed = d.tick(c.change_at_ms, 0.05F, 8);
    EXPECT_EQ(changed.clipboard_just_copied, c.copied) << c.name;
    EXPECT_EQ(changed.idle_secs, 0.0F) << c.name << ": every change is activity";
    EXPECT_EQ(d.s.millis_since_activity(at_ms(c.change_at_ms)), static_cast<std::uint64_t>(c.change_at_ms))
        << c.name << ": but not input";
    const auto absent = d.tick(c.change_at_ms + 1, 0.05F, std::nullopt);
    EXPECT_FALSE(absent.clipboard_just_copied) << c.name;
  }
}

TEST(InputSensor, keystroke_readings_turn_into_strikes_except_chords_jumps_and_the_first) {
  struct Step {
    std::uint32_t count;
    ModifierReading modifier;
    std::uint32_t strikes;
    const char* why;
  };
  const Step steps[] = {
      {5, ModifierReading::up, 0, "the first reading is a base"},
      {8, ModifierReading::up, 3, "three keys"},
      {20, ModifierReading::none, 0, "not read on this pass: nothing stored"},
      {10, ModifierReading::up, 2, "counted from the last stored reading"},
      {11, ModifierReading::held, 0, "Ctrl+C: read with Ctrl down"},
      {12, ModifierReading::up, 0, "the reading after a chord"},
      {13, ModifierReading::up, 1, "typing again"},
      {77, ModifierReading::up, 0, "64 at once is a re-base"},
      {140, ModifierReading::up, 63, "63 at once is typing"},
      {0xFFFFFFFEU, ModifierReading::up, 0, "a jump backwards re-bases"},
      {1, ModifierReading::up, 3, "the counter wraps"},
  };
  InputSensorState s(kStart, fidget_seed(0));
  std::int64_t ms = 0;
  for (const auto& step : steps) {
    EXPECT_EQ(s.ingest_keystroke_counter({step.count, step.modifier}, at_ms(ms += 8)), step.strikes) << step.why;
  }
  EXPECT_EQ(s.state(), ActivityState::typing);
}

TEST(InputSensor, suppression_swallows_the_programs_own_keystrokes_and_never_shortens) {
  InputSensorState s(kStart, fidget_seed(0));
  (void)s.ingest_keystroke_counter({0, ModifierReading::up}, at_ms(0));
  s.suppress_keystroke_counting(at_ms(100), 1'000 * kMs);
  s.suppress_keystroke_counting(at_ms(100), 300 * kMs);
  EXPECT_EQ(s.ingest_keystroke_counter({2, ModifierReading::up}, at_ms(1'099)), 0U);
  EXPECT_EQ(s.state(), ActivityState::idle);
  EXPECT_EQ(s.ingest_keystroke_counter({3, ModifierReading::up}, at_ms(1'100)), 1U)
      << "counted from the swallowed reading";
}

TEST(InputSensor, peeking_holds_against_strikes_and_timers) {
  Direct d;
  EXPECT_EQ(d.s.set_sensor_peeking(true, at_ms(0)), ActivityState::peeking);
  d.strike(100, 5);
  EXPECT_EQ(d.s.state(), ActivityState::peeking);
  for (std::int64_t t = 200; t < 120'000; t += 500) {
    (void)d.tick(t, 0.5F);
    ASSERT_EQ(d.s.state(), ActivityState::peeking) << t;
  }
  EXPECT_EQ(d.s.set_sensor_peeking(false, at_ms(120'000)), ActivityState::idle);
  d.strike(120'100);
  EXPECT_EQ(d.s.set_sensor_peeking(false, at_ms(120'200)), ActivityState::typing) << "clearing leaves other states";
  EXPECT_EQ(d.s.set_sensor_peeking(true, at_ms(120'300)), ActivityState::peeking);
}

TEST(InputSensor, millis_since_activity_counts_input_only_and_is_capped_at_a_day) {
  InputSensorState s(kStart, fidget_seed(0));
  EXPECT_EQ(s.millis_since_activity(kStart), 0U);
  EXPECT_EQ(s.millis_since_activity(kStart - 5 * kMs), 0U) << "an instant before the last input";
  EXPECT_EQ(s.millis_since_activity(at_ms(1'500)), 1'500U);
  EXPECT_EQ(s.millis_since_activity(at_ms(30LL * 3'600'000)), 86'400'000U);
}

TEST(InputSensor, key_strike_events_alternate_hands_and_floor_the_rate_at_thirty) {
  Direct d;
  const auto first = d.s.next_key_strike_event(7);
  EXPECT_EQ(first.hand, Hand::left);
  EXPECT_EQ(first.seq, 7U);
  EXPECT_EQ(first.kpm, 30.0F);
  EXPECT_EQ(first.state, ActivityState::idle);
  EXPECT_EQ(d.s.next_key_strike_event(8).hand, Hand::right);
  d.strike(100, 1);
  (void)d.tick(600, 0.448F);  // 0.3 x 60 / 0.448 = 40.178...
  const auto third = d.s.next_key_strike_event(9);
  EXPECT_EQ(third.hand, Hand::left);
  EXPECT_EQ(third.kpm, 40.2F);
  EXPECT_EQ(third.state, ActivityState::typing);
}

TEST(InputSensor, a_snapshot_reads_without_stepping) {
  Direct d;
  d.strike(100, 3);
  (void)d.tick(500, 0.4F, 1);
  const InputSensorState before = d.s;
  const auto snap = d.s.snapshot_activity(at_ms(2'600));
  EXPECT_EQ(d.s, before);
  EXPECT_FALSE(snap.clipboard_just_copied);
  EXPECT_EQ(snap.state, ActivityState::typing);
  EXPECT_FLOAT_EQ(snap.idle_secs, 2.5F);
  EXPECT_EQ(snap.ewma_kpm, round_to_tenth(d.s.ewma_kpm()));
}

TEST(InputSensor, rates_round_to_a_tenth_with_halves_away_from_zero) {
  struct Case {
    float in;
    float out;
  };
  const Case cases[] = {{0.0F, 0.0F},     {0.25F, 0.3F},     {-0.25F, -0.3F},
                        {40.178F, 40.2F}, {199.96F, 200.0F}, {1.04F, 1.0F}};
  for (const auto& c : cases) EXPECT_EQ(round_to_tenth(c.in), c.out) << c.in;
  EXPECT_TRUE(std::isnan(round_to_tenth(std::nanf(""))));
}

TEST(InputSensor, seconds_between_instants_are_never_negative) {
  EXPECT_EQ(seconds_between(at_ms(1'500), at_ms(0)), 1.5F);
  EXPECT_EQ(seconds_between(at_ms(0), at_ms(1'500)), 0.0F);
  EXPECT_EQ(seconds_between(at_ms(750), at_ms(0)), 0.75F);
}
