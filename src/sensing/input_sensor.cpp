#include "sensing/input_sensor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pemo::sensing {

namespace {

constexpr Nanos kNanosPerSec = 1'000'000'000U;
constexpr Nanos kNanosPerMs = 1'000'000U;
constexpr Nanos ms(std::uint64_t v) { return v * kNanosPerMs; }

constexpr std::uint64_t kSeedMix = 0x9e3779b97f4a7c15ULL;
constexpr std::uint64_t kZeroSeedStandIn = 0xcafebabe12345678ULL;

constexpr Nanos kFirstFidgetDelay = ms(26'000);
constexpr Nanos kSelfCopyWindow = ms(1'800);
constexpr Nanos kDanceCooldown = ms(25'000);
constexpr Nanos kBrowseCooldown = ms(10'000);
constexpr std::uint64_t kMaxIdleMillis = 86'400'000U;

constexpr float kEnergyDecayPerSec = 1.4F;
constexpr float kEnergyMax = 15.0F;
constexpr std::uint32_t kEnergyPerPassMax = 6;
constexpr std::uint32_t kButtonJumpMax = 299;
constexpr std::uint32_t kMoveJumpMax = 4999;
constexpr std::uint32_t kKeystrokeJumpLimit = 64;  // a jump this large is a re-base, not typing

constexpr float kNoStrikeYet = 999.0F;
constexpr float kRateWeightNew = 0.3F;
constexpr float kRateWeightOld = 0.7F;
constexpr float kRateFloor = 1.5F;
constexpr float kFastTypingKpm = 80.0F;
constexpr float kStrikeRecent = 1.2F;
constexpr float kStrikeStale = 2.5F;

constexpr float kSleepyIdle = 90.0F;
constexpr float kSleepyInState = 3.0F;
constexpr float kBrowseInState = 1.5F;
constexpr float kBrowseNoStrike = 2.2F;
constexpr float kBrowseEnergyStart = 2.2F;
constexpr float kFidgetInState = 4.0F;
constexpr float kFidgetIdle = 6.0F;
constexpr float kDanceSustained = 12.0F;
constexpr float kDanceFast = 3.2F;
constexpr float kTypingPause = 0.75F;
constexpr float kTypingMinInState = 0.8F;
constexpr float kDanceNoStrike = 1.0F;
constexpr float kDanceMaxInState = 5.0F;
constexpr float kDanceSlowKpm = 38.0F;
constexpr float kSustainedAfterSlowDance = 4.0F;
constexpr float kCooldownLength = 1.45F;
constexpr float kBrowseMinInState = 5.0F;
constexpr float kBrowseEnergyEnd = 1.0F;
constexpr float kFidgetLength = 1.5F;
constexpr float kWakeIdle = 1.5F;

[[nodiscard]] bool before(const std::optional<Instant>& until, Instant now) { return until && now < *until; }
[[nodiscard]] bool reached(const std::optional<Instant>& until, Instant now) { return !until || now >= *until; }

[[nodiscard]] std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t sum = a + b;
  return sum < a ? std::numeric_limits<std::uint32_t>::max() : sum;
}

}  // namespace

float seconds_between(Instant later, Instant earlier) {
  if (later <= earlier) return 0.0F;
  const Nanos d = later - earlier;
  return static_cast<float>(d / kNanosPerSec) + static_cast<float>(d % kNanosPerSec) / 1e9F;
}

float round_to_tenth(float v) { return std::round(v * 10.0F) / 10.0F; }

std::uint64_t fidget_seed(std::uint64_t elapsed_ns) {
  const std::uint64_t seed = elapsed_ns ^ kSeedMix;
  return seed == 0 ? kZeroSeedStandIn : seed;
}

InputSensorState::InputSensorState(Instant now, std::uint64_t fidget_rng_seed)
    : state_entered_at_(now),
      last_activity_at_(now),
      last_input_at_(now),
      next_fidget_at_(now + kFirstFidgetDelay),
      fidget_rng_(fidget_rng_seed) {}

InputSensorState InputSensorState::fresh(Instant now, const core::Clock& clock) {
  const std::uint64_t started = clock.monotonic_ns();
  const std::uint64_t seeded = clock.monotonic_ns();
  return InputSensorState(now, fidget_seed(seeded >= started ? seeded - started : 0));
}

ActivitySample InputSensorState::tick_activity(std::optional<std::uint64_t> clipboard_seq, Instant now, float dt) {
  const bool copied = observe_clipboard(clipboard_seq, now);
  browse_energy_ = std::max(0.0F, browse_energy_ - kEnergyDecayPerSec * dt);
  update_typing_rate(dt);
  const Elapsed e{
      .since_strike = last_strike_at_ ? seconds_between(now, *last_strike_at_) : kNoStrikeYet,
      .idle = seconds_between(now, last_activity_at_),
      .in_state = seconds_between(now, state_entered_at_),
  };
  update_endurance(e.since_strike, dt);
  step_state(e, now);
  return {round_to_tenth(ewma_kpm_), state_, sustained_typing_secs_, e.idle, copied};
}

bool InputSensorState::observe_clipboard(std::optional<std::uint64_t> clipboard_seq, Instant now) {
  if (!clipboard_seq) return false;
  bool copied = false;
  if (last_clipboard_seq_ && *last_clipboard_seq_ != *clipboard_seq) {
    last_activity_at_ = now;
    copied = !before(self_copy_until_, now);
  }
  last_clipboard_seq_ = clipboard_seq;
  return copied;
}

void InputSensorState::update_typing_rate(float dt) {
  const std::uint32_t strikes = pending_strikes_;
  pending_strikes_ = 0;
  ewma_kpm_ = kRateWeightNew * (60.0F / dt * static_cast<float>(strikes)) + kRateWeightOld * ewma_kpm_;
  if (strikes == 0 && ewma_kpm_ < kRateFloor) ewma_kpm_ = 0.0F;
}

void InputSensorState::update_endurance(float since_strike, float dt) {
  if (since_strike < kStrikeRecent) {
    sustained_typing_secs_ += dt;
    fast_typing_secs_ =
        ewma_kpm_ >= kFastTypingKpm ? fast_typing_secs_ + dt : std::max(0.0F, fast_typing_secs_ - 0.5F * dt);
  } else if (since_strike >= kStrikeStale) {
    sustained_typing_secs_ = std::max(0.0F, sustained_typing_secs_ - 1.8F * dt);
    fast_typing_secs_ = std::max(0.0F, fast_typing_secs_ - 1.6F * dt);
  }
}

void InputSensorState::step_state(const Elapsed& e, Instant now) {
  if (peeking_) {
    enter(ActivityState::peeking, now);
    return;
  }
  enter(next_state(e, now), now);
}

ActivityState InputSensorState::next_state(const Elapsed& e, Instant now) {
  switch (state_) {
    case ActivityState::idle:
      if (e.idle >= kSleepyIdle && e.in_state >= kSleepyInState) return ActivityState::sleepy;
      if (e.in_state >= kBrowseInState && e.since_strike >= kBrowseNoStrike && reached(browse_cooldown_until_, now) &&
          browse_energy_ >= kBrowseEnergyStart) {
        return ActivityState::browsing;
      }
      if (now >= next_fidget_at_ && e.in_state >= kFidgetInState && e.idle >= kFidgetIdle) {
        next_fidget_at_ = now + next_fidget_interval();
        return ActivityState::fidget;
      }
      return ActivityState::idle;
    case ActivityState::typing:
      if (reached(dance_cooldown_until_, now) &&
          (sustained_typing_secs_ >= kDanceSustained || fast_typing_secs_ >= kDanceFast)) {
        return ActivityState::dancing;
      }
      if (e.since_strike >= kTypingPause && e.in_state >= kTypingMinInState) return ActivityState::cooldown;
      return ActivityState::typing;
    case ActivityState::peeking:
      return ActivityState::idle;
    case ActivityState::dancing:
      if (e.since_strike >= kDanceNoStrike && (e.in_state >= kDanceMaxInState || e.since_strike >= kStrikeStale)) {
        dance_cooldown_until_ = now + kDanceCooldown;
        sustained_typing_secs_ = 0.0F;
        fast_typing_secs_ = 0.0F;
        return ActivityState::cooldown;
      }
      if (e.in_state >= kDanceMaxInState && ewma_kpm_ < kDanceSlowKpm) {
        dance_cooldown_until_ = now + kDanceCooldown;
        sustained_typing_secs_ = kSustainedAfterSlowDance;
        fast_typing_secs_ = 0.0F;
        return ActivityState::typing;
      }
      return ActivityState::dancing;
    case ActivityState::cooldown:
      return e.in_state >= kCooldownLength ? ActivityState::idle : ActivityState::cooldown;
    case ActivityState::browsing:
      if (e.in_state >= kBrowseMinInState && browse_energy_ < kBrowseEnergyEnd) {
        browse_cooldown_until_ = now + kBrowseCooldown;
        return ActivityState::idle;
      }
      return ActivityState::browsing;
    case ActivityState::fidget:
      return e.in_state >= kFidgetLength ? ActivityState::idle : ActivityState::fidget;
    case ActivityState::sleepy:
      return e.idle < kWakeIdle ? ActivityState::idle : ActivityState::sleepy;
  }
  return state_;
}

void InputSensorState::enter(ActivityState next, Instant now) {
  if (next == state_) return;
  state_ = next;
  state_entered_at_ = now;
}

Nanos InputSensorState::next_fidget_interval() {
  std::uint64_t x = fidget_rng_;
  x ^= x << 13U;
  x ^= x >> 7U;
  x ^= x << 17U;
  fidget_rng_ = x;
  const auto r = static_cast<float>(x & 0xFFFFU);
  const float secs = 26.0F + 16.0F * r / 65535.0F;
  return static_cast<Nanos>(std::llround(static_cast<double>(secs) * 1e9));
}

ActivitySample InputSensorState::snapshot_activity(Instant now) const {
  return {round_to_tenth(ewma_kpm_), state_, sustained_typing_secs_, seconds_between(now, last_activity_at_), false};
}

void InputSensorState::register_key_strikes(std::uint32_t n, Instant now) {
  if (n == 0) return;
  last_activity_at_ = now;
  last_input_at_ = now;
  last_strike_at_ = now;
  pending_strikes_ = saturating_add(pending_strikes_, n);
  if (peeking_) {
    enter(ActivityState::peeking, now);
  } else if (state_ == ActivityState::browsing) {
    browse_cooldown_until_ = now + kBrowseCooldown;
    enter(ActivityState::typing, now);
  } else if (state_ != ActivityState::dancing) {
    enter(ActivityState::typing, now);
  }
}

std::uint32_t InputSensorState::ingest_keystroke_counter(KeystrokeReading reading, Instant now) {
  if (reading.modifier == ModifierReading::none) return 0;
  const std::uint32_t previous_count = last_key_count_;
  const ModifierReading previous_modifier = last_modifier_;
  last_key_count_ = reading.keystrokes;
  last_modifier_ = reading.modifier;
  if (previous_modifier == ModifierReading::none || before(ignore_keys_until_, now)) return 0;
  // A chord such as Ctrl+C loses the strikes on both sides of the reading that saw the modifier.
  const std::uint32_t d = reading.keystrokes - previous_count;
  const bool chord = reading.modifier == ModifierReading::held || previous_modifier == ModifierReading::held;
  const std::uint32_t strikes = d < kKeystrokeJumpLimit && !chord ? d : 0;
  register_key_strikes(strikes, now);
  return strikes;
}

void InputSensorState::feed_pointer_counters(std::optional<PointerCounts> reading, Instant now) {
  if (!reading) return;
  if (last_pointer_buttons_) {
    const std::uint32_t d = reading->buttons - *last_pointer_buttons_;
    if (d >= 1 && d <= kButtonJumpMax) {
      browse_energy_ = std::min(kEnergyMax, browse_energy_ + static_cast<float>(std::min(d, kEnergyPerPassMax)));
      last_activity_at_ = now;
      last_input_at_ = now;
    }
  }
  last_pointer_buttons_ = reading->buttons;
  if (last_pointer_moves_) {
    const std::uint32_t d = reading->moves - *last_pointer_moves_;
    if (d >= 1 && d <= kMoveJumpMax) {
      last_activity_at_ = now;
      last_input_at_ = now;
    }
  }
  last_pointer_moves_ = reading->moves;
}

KeyStrikeEvent InputSensorState::next_key_strike_event(std::uint64_t seq) {
  const Hand hand = next_hand_left_ ? Hand::left : Hand::right;
  next_hand_left_ = !next_hand_left_;
  return {.hand = hand, .seq = seq, .kpm = round_to_tenth(std::max(ewma_kpm_, 30.0F)), .state = state_};
}

void InputSensorState::mark_self_clipboard_write(Instant now) { self_copy_until_ = now + kSelfCopyWindow; }

void InputSensorState::suppress_keystroke_counting(Instant now, Nanos duration) {
  const Instant until = now + duration;
  if (!ignore_keys_until_ || *ignore_keys_until_ < until) ignore_keys_until_ = until;
}

ActivityState InputSensorState::set_sensor_peeking(bool flag, Instant now) {
  peeking_ = flag;
  if (flag) {
    enter(ActivityState::peeking, now);
  } else if (state_ == ActivityState::peeking) {
    enter(ActivityState::idle, now);
  }
  return state_;
}

std::uint64_t InputSensorState::millis_since_activity(Instant now) const {
  if (now <= last_input_at_) return 0;
  return std::min((now - last_input_at_) / kNanosPerMs, kMaxIdleMillis);
}

void mark_self_clipboard_write(SensorCell& sensor, Instant now) {
  sensor.write_or_skip([now](InputSensorState& s) { s.mark_self_clipboard_write(now); });
}

void suppress_keystroke_counting(SensorCell& sensor, Instant now, Nanos duration) {
  sensor.write_or_skip([now, duration](InputSensorState& s) { s.suppress_keystroke_counting(now, duration); });
}

}  // namespace pemo::sensing
