#include "sensing/raw_input_decoder.hpp"
#include "sensing/raw_input_counters.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <vector>

#include "doubles/sim_desktop.hpp"

using namespace pemo::sensing;
using pemo::platform::classify_x11_keysym;
using pemo::platform::DesktopChange;
using pemo::platform::InputOrigin;
using pemo::platform::KeyCode;
using pemo::platform::KeyReport;
using pemo::platform::KeyRole;
using pemo::platform::KeyTransition;
using pemo::platform::MouseReport;
using pemo::platform::RawInputCounters;
using pemo::platform::RawInputTotals;
using pemo::platform::x11_button_press_flags;
namespace mouse_flags = pemo::platform::mouse_flags;

namespace {

constexpr std::uint32_t kVkA = 0x41;

[[nodiscard]] RawInputTotals totals(std::uint32_t actions, std::uint32_t buttons, std::uint32_t moves,
                                    std::uint32_t injected = 0, bool left_injected = false) {
  RawInputTotals t;
  t.physical_actions = actions;
  t.pointer_buttons = buttons;
  t.pointer_moves = moves;
  t.injected_inputs = injected;
  t.last_left_press_injected = left_injected;
  return t;
}

struct Decoding {
  RawInputCounters counters;
  RawInputDecoder decoder{counters};

  void down(std::uint32_t tick, std::uint32_t vk = kVkA, InputOrigin origin = InputOrigin::physical) {
    decoder.key({KeyCode::from_virtual_key(vk), KeyTransition::down, origin, tick});
  }
  void up(std::uint32_t tick, std::uint32_t vk = kVkA, InputOrigin origin = InputOrigin::physical) {
    decoder.key({KeyCode::from_virtual_key(vk), KeyTransition::up, origin, tick});
  }
};

}  // namespace

TEST(KeyDecoding, auto_repeat_and_lost_key_ups_follow_the_1200_ms_rule) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> downs;  // ticks of downs of one key with no key up in between
    std::uint32_t counted;
  };
  std::vector<std::uint32_t> held;
  for (std::uint32_t t = 1'000; t <= 6'000; t += 33) held.push_back(t);
  const Case cases[] = {
      {"held five seconds with auto-repeat", held, 1},
      {"twice 1.3 s apart, key up lost", {1'000, 2'300}, 2},
      {"twice 1.2 s apart, key up lost", {1'000, 2'200}, 1},
      {"1201 ms apart", {1'000, 2'201}, 2},
      {"the tick wraps", {0xFFFFFF00U, 0x100}, 1},
      {"the tick wraps, long gap", {0xFFFFFF00U, 0x600}, 2},
      {"a tick of 0 still marks the key down", {0, 1'000}, 1},
  };
  for (const auto& c : cases) {
    Decoding d;
    for (auto t : c.downs) d.down(t);
    EXPECT_EQ(d.counters.physical_keystrokes.load(), c.counted) << c.name;
    EXPECT_EQ(d.counters.physical_actions.load(), c.counted) << c.name;
    EXPECT_EQ(d.counters.injected_inputs.load(), 0U) << c.name;
  }
}

TEST(KeyDecoding, a_key_up_releases_the_key) {
  Decoding d;
  d.down(1'000);
  d.up(1'050);
  d.down(1'100);
  d.down(1'133);      // auto-repeat of the second press
  d.up(1'200, 0x42);  // another key's release does not touch this one
  d.down(1'166);
  EXPECT_EQ(d.counters.physical_keystrokes.load(), 2U);
}

TEST(KeyDecoding, modifiers_locks_and_out_of_range_codes_never_count) {
  const std::uint32_t ignored[] = {0, 1, 7, 16, 17, 18, 20, 91, 92, 160, 161, 162, 163, 164, 165, 255, 256, 0x1041};
  for (auto vk : ignored) {
    Decoding d;
    d.down(1'000, vk);
    d.down(1'000, vk, InputOrigin::injected);
    EXPECT_EQ(d.counters.totals(), RawInputTotals{}) << vk;
  }
  const std::uint32_t counted[] = {8, 9, 13, 19, 32, 0x41, 0x5A, 93, 144, 159, 166, 254};
  for (auto vk : counted) {
    Decoding d;
    d.down(1'000, vk);
    EXPECT_EQ(d.counters.physical_keystrokes.load(), 1U) << vk;
  }
}

TEST(KeyDecoding, x11_keys_count_unless_the_keymap_makes_them_shift_lock_or_chord_modifiers) {
  struct Case {
    std::uint32_t keycode;
    std::uint32_t keysym;
    bool counted;
    KeyRole role;
  };
  const Case cases[] = {
      {38, 0x61, true, KeyRole::ordinary},            // a
      {36, 0xff0d, true, KeyRole::ordinary},          // Return
      {77, 0xff7f, true, KeyRole::ordinary},          // Num_Lock counts, as on Windows
      {50, 0xffe1, false, KeyRole::shift_or_lock},    // Shift_L
      {66, 0xffe5, false, KeyRole::shift_or_lock},    // Caps_Lock
      {37, 0xffe3, false, KeyRole::chord_modifier},   // Control_L
      {64, 0xffe9, false, KeyRole::chord_modifier},   // Alt_L
      {133, 0xffeb, false, KeyRole::chord_modifier},  // Super_L
      {108, 0xfe03, false, KeyRole::chord_modifier},  // ISO_Level3_Shift (AltGr)
      {7, 0x61, false, KeyRole::ordinary},            // below the keycode range
      {256, 0x61, false, KeyRole::ordinary},          // above it
  };
  for (const auto& c : cases) {
    RawInputCounters counters;
    RawInputDecoder decoder(counters);
    decoder.key({KeyCode::from_x11(c.keycode, c.keysym), KeyTransition::down, InputOrigin::physical, 5});
    EXPECT_EQ(counters.physical_keystrokes.load(), c.counted ? 1U : 0U) << c.keycode;
    EXPECT_EQ(classify_x11_keysym(c.keysym), c.role) << c.keysym;
  }
}

TEST(KeyDecoding, injected_keys_count_as_injected_downs_only) {
  Decoding d;
  d.down(1'000, kVkA, InputOrigin::injected);
  d.up(1'010, kVkA, InputOrigin::injected);
  d.down(1'020, kVkA, InputOrigin::injected);
  EXPECT_EQ(d.counters.injected_inputs.load(), 2U);
  EXPECT_EQ(d.counters.physical_keystrokes.load(), 0U);
  EXPECT_EQ(d.counters.physical_actions.load(), 0U);
  d.down(1'030);  // the injected downs left the physical slot untouched
  EXPECT_EQ(d.counters.physical_keystrokes.load(), 1U);
}

TEST(KeyDecoding, a_poisoned_key_table_drops_reports) {
  Decoding d;
  d.decoder.poison_for_test();
  d.down(1'000);
  EXPECT_EQ(d.counters.physical_keystrokes.load(), 0U);
}

TEST(MouseDecoding, buttons_wheels_moves_and_injection) {
  namespace f = mouse_flags;
  struct Case {
    const char* name;
    MouseReport report;
    RawInputTotals expected;
  };
  const Case cases[] = {
      {"physical left click", {f::kLeftDown, 0, 0, InputOrigin::physical}, totals(1, 1, 0)},
      {"physical right click", {f::kRightDown, 0, 0, InputOrigin::physical}, totals(0, 1, 0)},
      {"physical middle click", {f::kMiddleDown, 0, 0, InputOrigin::physical}, totals(0, 1, 0)},
      {"physical wheel", {f::kWheel, 0, 0, InputOrigin::physical}, totals(0, 1, 0)},
      {"physical horizontal wheel", {f::kHorizontalWheel, 0, 0, InputOrigin::physical}, totals(0, 1, 0)},
      {"side button", {f::kX1Down, 0, 0, InputOrigin::physical}, totals(0, 0, 0)},
      {"button ups", {f::kLeftUp | f::kRightUp | f::kMiddleUp, 0, 0, InputOrigin::physical}, totals(0, 0, 0)},
      {"physical move", {0, 3, 0, InputOrigin::physical}, totals(0, 0, 1)},
      {"a report with no motion", {0, 0, 0, InputOrigin::physical}, totals(0, 0, 0)},
      {"click while moving", {f::kRightDown, 0, -2, InputOrigin::physical}, totals(0, 1, 1)},
      {"injected move", {0, 5, 5, InputOrigin::injected}, totals(0, 0, 0)},
      {"injected wheel", {f::kWheel, 0, 0, InputOrigin::injected}, totals(0, 0, 0)},
      {"injected left click", {f::kLeftDown | f::kWheel, 4, 0, InputOrigin::injected}, totals(0, 0, 0, 1, true)},
  };
  for (const auto& c : cases) {
    RawInputCounters counters;
    decode_mouse_report(counters, c.report);
    EXPECT_EQ(counters.totals(), c.expected) << c.name;
  }
}

TEST(MouseDecoding, every_report_of_either_origin_is_counted_as_a_pointer_report) {
  RawInputCounters counters;
  decode_mouse_report(counters, {0, 0, 0, InputOrigin::physical});
  decode_mouse_report(counters, {0, 5, 5, InputOrigin::injected});
  decode_mouse_report(counters, {mouse_flags::kLeftDown, 0, 0, InputOrigin::injected});
  decode_mouse_report(counters, {mouse_flags::kLeftUp, 0, 0, InputOrigin::physical});
  EXPECT_EQ(counters.pointer_reports.load(), 4U);
}

TEST(MouseDecoding, a_physical_left_click_clears_the_injected_mark) {
  RawInputCounters counters;
  decode_mouse_report(counters, {mouse_flags::kLeftDown, 0, 0, InputOrigin::injected});
  ASSERT_TRUE(counters.last_left_press_injected.load());
  decode_mouse_report(counters, {mouse_flags::kRightDown, 0, 0, InputOrigin::physical});
  EXPECT_TRUE(counters.last_left_press_injected.load()) << "only a left press decides";
  decode_mouse_report(counters, {mouse_flags::kLeftDown, 0, 0, InputOrigin::physical});
  EXPECT_FALSE(counters.last_left_press_injected.load());
}

TEST(MouseDecoding, x11_buttons_map_onto_the_counted_flags) {
  const std::uint16_t expected[] = {0,
                                    mouse_flags::kLeftDown,
                                    mouse_flags::kMiddleDown,
                                    mouse_flags::kRightDown,
                                    mouse_flags::kWheel,
                                    mouse_flags::kWheel,
                                    mouse_flags::kHorizontalWheel,
                                    mouse_flags::kHorizontalWheel,
                                    mouse_flags::kX1Down,
                                    mouse_flags::kX2Down,
                                    0};
  for (std::uint32_t b = 0; b <= 10; ++b) EXPECT_EQ(x11_button_press_flags(b), expected[b]) << b;
}

TEST(WindowEventCounting, focus_and_foreground_anywhere_moves_only_of_the_tracked_process) {
  struct Case {
    const char* name;
    std::int32_t tracked;
    DesktopChange kind;
    std::optional<std::uint32_t> window_pid;
    std::uint64_t counted;
  };
  const Case cases[] = {
      {"foreground change", 0, DesktopChange::foreground, std::nullopt, 1},
      {"focus change", 0, DesktopChange::focus, 42, 1},
      {"move while nothing is tracked", 0, DesktopChange::location_change, 42, 0},
      {"move of another process", 7, DesktopChange::location_change, 42, 0},
      {"move of the tracked process", 42, DesktopChange::location_change, 42, 1},
      {"move of a null window", 42, DesktopChange::location_change, std::nullopt, 0},
      {"a negative tracked id", -1, DesktopChange::location_change, 0xFFFFFFFFU, 0},
      {"selection and state changes", 42, DesktopChange::other, 42, 0},
  };
  for (const auto& c : cases) {
    RawInputCounters counters;
    counters.tracked_pid = c.tracked;
    count_window_event(counters, c.kind, c.window_pid);
    EXPECT_EQ(counters.window_events.load(), c.counted) << c.name;
  }
}

TEST(PointerPolling, the_fallback_sees_only_edges_between_polls) {
  PointerPoll poll;
  EXPECT_EQ(poll.poll({10, 10, false, false}), (PointerCounts{0, 0})) << "the first poll is a base";
  EXPECT_EQ(poll.poll({10, 10, false, false}), (PointerCounts{0, 0})) << "a click between polls is missed";
  EXPECT_EQ(poll.poll({10, 10, true, false}), (PointerCounts{1, 0}));
  EXPECT_EQ(poll.poll({10, 10, true, false}), (PointerCounts{1, 0})) << "a held button is one edge";
  EXPECT_EQ(poll.poll({12, 10, true, true}), (PointerCounts{2, 1})) << "a new right press while left is held";
  EXPECT_EQ(poll.poll({12, 10, false, false}), (PointerCounts{2, 1}));
  EXPECT_EQ(poll.poll({12, 10, true, true}), (PointerCounts{3, 1})) << "at most one per poll";
}

TEST(PointerPolling, raw_counters_are_used_once_registered) {
  RawInputCounters counters;
  counters.pointer_buttons = 5;
  counters.pointer_moves = 9;
  PointerPollCell fallback;
  int sampled = 0;
  auto sample = [&] {
    ++sampled;
    return PointerSample{sampled, 0, false, false};
  };
  EXPECT_EQ(read_pointer_counters(counters, fallback, sample), (PointerCounts{0, 0}));
  EXPECT_EQ(read_pointer_counters(counters, fallback, sample), (PointerCounts{0, 1}));
  counters.raw_input_registered = true;
  EXPECT_EQ(read_pointer_counters(counters, fallback, sample), (PointerCounts{5, 9}));
  EXPECT_EQ(sampled, 2) << "no cursor read once raw input works";
  counters.raw_input_registered = false;
  fallback.poison_for_test();
  EXPECT_EQ(read_pointer_counters(counters, fallback, sample), (PointerCounts{0, 0}));
}

TEST(KeystrokeCounter, a_reading_is_the_count_and_whether_a_chord_modifier_is_down) {
  RawInputCounters counters;
  counters.physical_keystrokes = 17;
  EXPECT_EQ(read_keystroke_counter(counters, false), (KeystrokeReading{17, ModifierReading::up}));
  EXPECT_EQ(read_keystroke_counter(counters, true), (KeystrokeReading{17, ModifierReading::held}));
}

TEST(KeystrokeCounter, from_the_desktop_it_starts_the_watcher_only_once_setup_has_started) {
  RawInputCounters counters;
  counters.physical_keystrokes = 3;
  RawInputDecoder raw_input(counters);
  pemo::doubles::SimDesktop desktop;
  desktop.hold_modifier(true);
  EXPECT_EQ(read_keystroke_counter(raw_input, desktop), (KeystrokeReading{3, ModifierReading::held}));
  EXPECT_EQ(desktop.starts().first, 0) << "before setup nothing may start it";
  counters.setup_started = true;
  desktop.hold_modifier(false);
  EXPECT_EQ(read_keystroke_counter(raw_input, desktop), (KeystrokeReading{3, ModifierReading::up}));
  EXPECT_EQ(desktop.starts().first, 1);
}

TEST(KeystrokeCounter, the_poll_asks_for_the_modifiers_again_only_after_a_key_report) {
  struct Case {
    const char* name;
    std::function<void(RawInputCounters&, RawInputDecoder&)> between;
    bool asks_again;
  };
  const auto key = [](std::uint32_t keysym, KeyTransition t, InputOrigin o) {
    return KeyReport{KeyCode::from_x11(37, keysym), t, o, 0};
  };
  const Case cases[] = {
      {"nothing happened", [](RawInputCounters&, RawInputDecoder&) {}, false},
      {"a letter typed",
       [&](auto&, RawInputDecoder& d) { d.key(key(0x61, KeyTransition::down, InputOrigin::physical)); }, true},
      {"Ctrl released (a modifier counts no keystroke)",
       [&](auto&, RawInputDecoder& d) { d.key(key(0xffe3, KeyTransition::up, InputOrigin::physical)); }, true},
      {"an injected key",
       [&](auto&, RawInputDecoder& d) { d.key(key(0x61, KeyTransition::down, InputOrigin::injected)); }, true},
      {"raw input not running", [](RawInputCounters& c, RawInputDecoder&) { c.raw_input_registered = false; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawInputCounters counters;
    counters.raw_input_registered = true;
    RawInputDecoder decoder(counters);
    pemo::doubles::SimDesktop desktop;
    desktop.hold_modifier(true);
    KeystrokePoll poll;
    ASSERT_EQ(poll.read(decoder, desktop).modifier, ModifierReading::held);
    desktop.hold_modifier(false);  // the desktop's state changes; only a question finds out
    c.between(counters, decoder);
    EXPECT_EQ(poll.read(decoder, desktop).modifier, c.asks_again ? ModifierReading::up : ModifierReading::held);
    EXPECT_EQ(poll.read(decoder, desktop).keystrokes, counters.physical_keystrokes.load()) << "counts always fresh";
  }
}

TEST(PointerPolling, the_fallback_polls_the_desktop_pointer_and_an_unreadable_one_is_the_origin) {
  RawInputCounters counters;
  PointerPollCell fallback;
  pemo::doubles::SimDesktop desktop;
  desktop.set_pointer(pemo::platform::PointerNow{10, 10, false, false});
  EXPECT_EQ(read_pointer_counters(counters, fallback, desktop), (PointerCounts{0, 0}));
  desktop.set_pointer(pemo::platform::PointerNow{10, 10, true, false});
  EXPECT_EQ(read_pointer_counters(counters, fallback, desktop), (PointerCounts{1, 0}));
  desktop.set_pointer(std::nullopt);  // read as (0, 0) with no button: a move
  EXPECT_EQ(read_pointer_counters(counters, fallback, desktop), (PointerCounts{1, 1}));
}
