// The input sensor: turns keystroke, pointer and clipboard counts into a typing speed, endurance
// accumulators, a browse energy, the idle time and the character's ActivityState. Every operation
// takes the instant from its caller, so minutes of typing replay in microseconds.
//
// The sensor sees counts only: it never learns which key was struck or when any single key went
// down (raw_input_decoder.hpp is where that knowledge ends).
#pragma once

#include <cstdint>
#include <optional>

#include "core/clock.hpp"
#include "core/guarded.hpp"
#include "sensing/activity_sample.hpp"
#include "sensing/key_strike_event.hpp"

namespace pemo::sensing {

using Instant = std::uint64_t;  // monotonic nanoseconds, as core::Clock gives them
using Nanos = std::uint64_t;    // a duration in nanoseconds

enum class ModifierReading : std::uint8_t {
  none,  // the keystroke counter was not read on this pass
  up,
  held,  // Ctrl, Alt or a Windows/Super key was down at the read (Shift is not a modifier here)
};

struct KeystrokeReading {
  std::uint32_t keystrokes = 0;
  ModifierReading modifier = ModifierReading::none;

  bool operator==(const KeystrokeReading&) const = default;
};

struct PointerCounts {
  std::uint32_t buttons = 0;
  std::uint32_t moves = 0;

  bool operator==(const PointerCounts&) const = default;
};

// What the companion loop read of the desktop on one pass; each part is present only on the
// passes that read it (keys every 8 ms at most, pointer on slow passes, clipboard every other one).
struct InputCounters {
  std::optional<std::uint64_t> clipboard_seq;
  KeystrokeReading keys;
  std::optional<PointerCounts> pointer;
};

// The xorshift64 state for a sensor built `elapsed_ns` after construction began.
[[nodiscard]] std::uint64_t fidget_seed(std::uint64_t elapsed_ns);

class InputSensorState {
 public:
  InputSensorState(Instant now, std::uint64_t fidget_rng_seed);
  // A fresh sensor as of `now`, seeded from the time its own construction took on `clock`.
  [[nodiscard]] static InputSensorState fresh(Instant now, const core::Clock& clock);

  // One step of the model; `dt` is the caller's clamped step in seconds (never 0).
  [[nodiscard]] ActivitySample tick_activity(std::optional<std::uint64_t> clipboard_seq, Instant now, float dt);
  [[nodiscard]] ActivitySample snapshot_activity(Instant now) const;
  void register_key_strikes(std::uint32_t n, Instant now);
  // The strikes this reading adds (already registered).
  std::uint32_t ingest_keystroke_counter(KeystrokeReading reading, Instant now);
  void feed_pointer_counters(std::optional<PointerCounts> reading, Instant now);
  [[nodiscard]] KeyStrikeEvent next_key_strike_event(std::uint64_t seq);
  void mark_self_clipboard_write(Instant now);
  void suppress_keystroke_counting(Instant now, Nanos duration);
  ActivityState set_sensor_peeking(bool flag, Instant now);
  [[nodiscard]] std::uint64_t millis_since_activity(Instant now) const;

  [[nodiscard]] ActivityState state() const { return state_; }
  [[nodiscard]] float ewma_kpm() const { return ewma_kpm_; }
  [[nodiscard]] float sustained_typing_secs() const { return sustained_typing_secs_; }
  [[nodiscard]] float fast_typing_secs() const { return fast_typing_secs_; }
  [[nodiscard]] float browse_energy() const { return browse_energy_; }

  bool operator==(const InputSensorState&) const = default;

 private:
  struct Elapsed {
    float since_strike;
    float idle;
    float in_state;
  };

  bool observe_clipboard(std::optional<std::uint64_t> clipboard_seq, Instant now);
  void update_typing_rate(float dt);
  void update_endurance(float since_strike, float dt);
  void step_state(const Elapsed& e, Instant now);
  [[nodiscard]] ActivityState next_state(const Elapsed& e, Instant now);
  void enter(ActivityState next, Instant now);
  [[nodiscard]] Nanos next_fidget_interval();

  std::optional<std::uint64_t> last_clipboard_seq_;
  std::optional<std::uint32_t> last_pointer_buttons_;
  std::optional<std::uint32_t> last_pointer_moves_;
  Instant state_entered_at_;
  Instant last_activity_at_;
  Instant last_input_at_;
  Instant next_fidget_at_;
  std::optional<Instant> last_strike_at_;
  std::optional<Instant> dance_cooldown_until_;
  std::optional<Instant> browse_cooldown_until_;
  std::optional<Instant> self_copy_until_;
  std::optional<Instant> ignore_keys_until_;
  std::uint32_t last_key_count_ = 0;
  ModifierReading last_modifier_ = ModifierReading::none;
  std::uint64_t fidget_rng_;
  float ewma_kpm_ = 0.0F;
  std::uint32_t pending_strikes_ = 0;
  float sustained_typing_secs_ = 0.0F;
  float fast_typing_secs_ = 0.0F;
  float browse_energy_ = 0.0F;
  bool next_hand_left_ = true;
  bool peeking_ = false;
  ActivityState state_ = ActivityState::idle;
};

// The sensor as the companion controller keeps it: behind its own lock, replaced whole on a reset.
using SensorCell = core::Guarded<InputSensorState>;

// The two markers that commands and the in-place optimizer set; both skip a poisoned sensor.
void mark_self_clipboard_write(SensorCell& sensor, Instant now);
void suppress_keystroke_counting(SensorCell& sensor, Instant now, Nanos duration);

// Seconds between two instants in single precision, 0 when `later` is not after `earlier`.
[[nodiscard]] float seconds_between(Instant later, Instant earlier);
// Halves away from zero, to one decimal, in single precision.
[[nodiscard]] float round_to_tenth(float v);

}  // namespace pemo::sensing
