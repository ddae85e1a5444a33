// Key identities and the timing of single keys end in the decoder: nothing the sensor keeps or
// emits can tell two typists apart who struck different keys at different moments, as long as the
// same number of strikes fell into each pass of the loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "core/json_write.hpp"
#include "sensing/input_sensor.hpp"
#include "sensing/raw_input_counters.hpp"
#include "sensing/raw_input_decoder.hpp"

using namespace pemo::sensing;
using pemo::platform::DesktopChange;
using pemo::platform::InputOrigin;
using pemo::platform::KeyCode;
using pemo::platform::KeyReport;
using pemo::platform::KeyRole;
using pemo::platform::KeyTransition;
using pemo::platform::MouseReport;
using pemo::platform::RawInputCounters;
using pemo::platform::RawInputTotals;

namespace {

template <class T>
concept ReadableSlot = requires(const T& k) {
  k.slot_;
};
template <class T>
concept ReadableFilter = requires(const T& k) {
  k.counted_;
};
template <class T>
concept ReadableKeyTable = requires(const T& d) {
  d.down_ticks_;
};

static_assert(!std::is_convertible_v<KeyCode, std::uint32_t>);
static_assert(!std::is_constructible_v<std::uint32_t, KeyCode>);
static_assert(!std::is_constructible_v<std::uint8_t, KeyCode>);
static_assert(!ReadableSlot<KeyCode> && !ReadableFilter<KeyCode>, "a KeyCode is opaque outside the decoder");
static_assert(!ReadableKeyTable<RawInputDecoder>, "the auto-repeat table never leaves the decoder");
static_assert(std::is_void_v<decltype(std::declval<RawInputDecoder&>().key(std::declval<const KeyReport&>()))>,
              "decoding answers nothing");

struct Press {
  std::uint32_t vk;
  std::uint32_t down_ms;
  std::uint32_t up_ms;
};

constexpr std::uint64_t kPassMs = 8;
constexpr std::uint64_t kStartNs = 1'000'000'000U;

// Everything observable downstream of the decoder over a replayed session: the counters after each
// pass, every key-strike event and activity sample as JSON, and the final sensor.
struct Transcript {
  std::vector<std::string> lines;
  InputSensorState sensor{kStartNs, fidget_seed(0)};
};

Transcript replay(const std::vector<Press>& presses, std::uint32_t total_ms) {
  RawInputCounters counters;
  RawInputDecoder decoder(counters);
  Transcript out;
  std::uint64_t seq = 0;
  std::uint64_t last_tick_ms = 0;
  for (std::uint64_t pass = 1; pass * kPassMs <= total_ms; ++pass) {
    const std::uint64_t end = pass * kPassMs;
    for (const auto& p : presses) {
      if (p.down_ms >= end - kPassMs && p.down_ms < end) {
        decoder.key({KeyCode::from_virtual_key(p.vk), KeyTransition::down, InputOrigin::physical, p.down_ms});
      }
      if (p.up_ms >= end - kPassMs && p.up_ms < end) {
        decoder.key({KeyCode::from_virtual_key(p.vk), KeyTransition::up, InputOrigin::physical, p.up_ms});
      }
    }
    const std::uint64_t now = kStartNs + end * 1'000'000U;
    const auto t = counters.totals();
    out.lines.push_back(std::to_string(t.physical_keystrokes) + "/" + std::to_string(t.physical_actions) + "/" +
                        std::to_string(t.injected_inputs));
    if (out.sensor.ingest_keystroke_counter(read_keystroke_counter(counters, false), now) > 0) {
      out.lines.push_back(pemo::core::json::to_json(out.sensor.next_key_strike_event(++seq)));
    }
    if (pass % 56 == 0) {
      const float dt = static_cast<float>(end - last_tick_ms) / 1000.0F;
      last_tick_ms = end;
      out.lines.push_back(pemo::core::json::to_json(out.sensor.tick_activity(std::nullopt, now, dt)));
    }
  }
  out.lines.push_back(pemo::core::json::to_json(out.sensor.snapshot_activity(kStartNs + total_ms * 1'000'000ULL)));
  return out;
}

// One press every 160 ms, each landing `offset_ms` into the same 8 ms pass, held `hold_ms`.
std::vector<Press> typed(const char* keys, std::uint32_t offset_ms, std::uint32_t hold_ms) {
  std::vector<Press> presses;
  std::uint32_t at = 400;
  for (const char* k = keys; *k != '\0'; ++k, at += 160) {
    presses.push_back({static_cast<std::uint32_t>(*k), at + offset_ms, at + offset_ms + hold_ms});
  }
  return presses;
}

}  // namespace

TEST(Privacy, different_keys_at_different_moments_leave_identical_traces) {
  const Transcript secret = replay(typed("HUNTER2", 1, 60), 6'000);
  const Transcript other = replay(typed("CORRECT", 6, 95), 6'000);
  EXPECT_EQ(secret.lines, other.lines);
  EXPECT_EQ(secret.sensor, other.sensor) << "the sensor's whole state, private fields included";
  for (const auto& line : secret.lines) {
    for (const char* leak : {"HUNTER", "hunter", "\"key\"", "\"code\"", "\"vk\""}) {
      EXPECT_EQ(line.find(leak), std::string::npos) << line;
    }
  }
}

TEST(Privacy, the_trace_does_change_with_the_number_of_strikes) {
  // The comparison above is meaningful: one strike fewer is visible.
  const Transcript seven = replay(typed("HUNTER2", 1, 60), 6'000);
  const Transcript six = replay(typed("HUNTER", 1, 60), 6'000);
  EXPECT_NE(seven.lines, six.lines);
}
