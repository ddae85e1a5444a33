// Replays the companion loop's calls into the input sensor on a simulated clock: a key-poll pass
// every 8 ms, pointer counters every 224 ms, an activity step every other slow pass.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sensing/input_sensor.hpp"

namespace pemo::sensing::testing {

inline constexpr Instant kStart = 1'000'000'000U;
inline constexpr Nanos kMs = 1'000'000U;

struct Transition {
  double at_secs;  // since the replay started
  ActivityState state;
};

class LoopReplay {
 public:
  static constexpr Nanos kPass = 8 * kMs;
  static constexpr int kPassesPerSlow = 28;

  explicit LoopReplay(std::uint64_t seed = fidget_seed(0)) : sensor_(kStart, seed) {}

  // Runs `ms` of passes; with `key_every_ms` > 0 one key goes down at every multiple of it.
  void run_ms(std::uint64_t ms, std::uint64_t key_every_ms = 0) {
    const Instant end = now_ + ms * kMs;
    while (now_ + kPass <= end) {
      const Instant next = now_ + kPass;
      if (key_every_ms > 0) {
        const Nanos step = key_every_ms * kMs;
        keystrokes_ += static_cast<std::uint32_t>((next - kStart) / step - (now_ - kStart) / step);
      }
      now_ = next;
      pass();
    }
  }

  void click(std::uint32_t n = 1) { pointer_.buttons += n; }
  void move_pointer() { pointer_.moves += 1; }
  void copy_to_clipboard() {
    ++clipboard_seq_;
    clipboard_read_ = true;
  }
  void hold_modifier(bool held) { modifier_held_ = held; }
  void add_keys(std::uint32_t n) { keystrokes_ += n; }

  [[nodiscard]] InputSensorState& sensor() { return sensor_; }
  [[nodiscard]] Instant now() const { return now_; }
  [[nodiscard]] double secs() const { return static_cast<double>(now_ - kStart) / 1e9; }
  [[nodiscard]] const std::vector<Transition>& transitions() const { return transitions_; }
  [[nodiscard]] const std::vector<ActivitySample>& samples() const { return samples_; }
  [[nodiscard]] std::optional<double> first_entry(ActivityState s, double after_secs = -1.0) const {
    for (const auto& t : transitions_) {
      if (t.state == s && t.at_secs > after_secs) return t.at_secs;
    }
    return std::nullopt;
  }

 private:
  void pass() {
    sensor_.ingest_keystroke_counter({keystrokes_, modifier_held_ ? ModifierReading::held : ModifierReading::up}, now_);
    if (++passes_ % kPassesPerSlow == 0) {
      sensor_.feed_pointer_counters(pointer_, now_);
      odd_slow_ = !odd_slow_;
      if (odd_slow_) {
        const float dt = seconds_between(now_, last_tick_);
        last_tick_ = now_;
        const auto clip = clipboard_read_ ? std::optional<std::uint64_t>(clipboard_seq_) : std::nullopt;
        samples_.push_back(sensor_.tick_activity(clip, now_, dt < 0.05F ? 0.05F : (dt > 1.0F ? 1.0F : dt)));
      }
    }
    if (sensor_.state() != last_state_) {
      last_state_ = sensor_.state();
      transitions_.push_back({secs(), last_state_});
    }
  }

  InputSensorState sensor_;
  Instant now_ = kStart;
  Instant last_tick_ = kStart;
  std::uint64_t passes_ = 0;
  bool odd_slow_ = false;
  ActivityState last_state_ = ActivityState::idle;
  std::uint32_t keystrokes_ = 0;
  bool modifier_held_ = false;
  PointerCounts pointer_;
  std::uint64_t clipboard_seq_ = 0;
  bool clipboard_read_ = false;  // the loop reads the clipboard once it has one
  std::vector<Transition> transitions_;
  std::vector<ActivitySample> samples_;
};

}  // namespace pemo::sensing::testing
