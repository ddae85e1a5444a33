// The values one pass of the companion loop carries from step to step, and the small operations
// its halves share: the sensing reset and arming, the typing and interaction cues, and the rule
// that a poisoned controller fails the pass.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "audio/audio_command.hpp"
#include "companion/companion_activity_shared.hpp"
#include "companion/companion_loop.hpp"
#include "sensing/perch_state.hpp"

namespace pemo::companion {

// The user idle this long, and not yet this long, lets the pet stroll.
inline constexpr std::uint64_t kStrollIdleFromMs = 18'000;
inline constexpr std::uint64_t kStrollIdleUntilMs = 82'000;

struct LoopPass {
  // Taken right after the tick.
  Instant tick_now = 0;
  std::uint64_t tick_wall = 0;
  Nanos tick_dt = 0;
  bool resumed = false;
  bool key_poll_due = false;
  bool slow_pass = false;
  bool odd_pass = false;

  // The counters and the shell's changes as the pass began, before it read anything: what the
  // rest that it may leave compares with.
  LoopRest rest_from;

  // Read under the controller at the start of the pass.
  sensing::Generation generation;
  std::uint64_t generation_value = 0;
  bool companion_enabled = false;
  bool sensor_engaged = false;
  bool perched = false;
  std::optional<sensing::Point> perch_position;

  // The pointer half.
  std::optional<OverlayBusy> busy;  // none: not asked
  bool reprobe_now = false;
  std::optional<GazeInputs> gaze;  // what the eyes followed, when they did

  // The sensing half.
  Instant pass_now = 0;
  sensing::InputCounters inputs;
  std::uint32_t strike_count = 0;
  bool idle_typing_start = false;
  bool follow_due = false;
  bool target_changed = false;
  bool app_changed = false;
  bool window_moved = false;
  bool foreground_probed = false;
  std::optional<sensing::ForegroundCapture> foreground;  // none: skipped or late
  std::optional<sensing::PerchState> perch_copy;
  std::optional<FocusTarget> focus_target;
  std::optional<OverlayBusy> second_busy;

  [[nodiscard]] bool generation_unchanged() const { return generation && generation->load() == generation_value; }
  [[nodiscard]] const sensing::ForegroundAppSnapshot* snapshot() const {
    return foreground && foreground->snapshot ? &*foreground->snapshot : nullptr;
  }
};

// A failure that ends the pass (a lock poisoned where the pass cannot go on without it).
class PassFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Called with the controller locked for a whole step: a poisoned one fails the pass.
void fail_if_poisoned(const core::Guarded<CompanionController>& controller);

// Sensing reset ("focus" or "disabled"): a fresh start, stale probes dropped, the page told.
void reset_companion_sensing(CompanionController& c, InterruptReason reason, const core::Clock& clock);
// Arming: the loop starts sensing as of `now` (no interrupt, the generation unchanged).
void arm_companion_sensing(CompanionController& c, Instant now, const core::Clock& clock);

void send_interaction_cue(CompanionLoopContext& ctx, audio::CueId cue);
void send_typing_cue(CompanionLoopContext& ctx, std::uint32_t count, bool perched, std::uint64_t seq);

// The optimizer shows or works (or the panel is visible); an unreadable phase counts as idle.
[[nodiscard]] bool magic_busy(CompanionLoopContext& ctx);

// A gap between two looks at the clocks that means the machine slept or the task stalled: more
// than 3 s on the monotonic clock (exactly 3 s is not enough), or a wall clock more than 3 s ahead.
// A wall clock set back is none.
[[nodiscard]] constexpr bool is_resume_gap(Nanos monotonic_gap, std::uint64_t wall_now_ms,
                                           std::uint64_t wall_before_ms) {
  if (monotonic_gap > kResumeGap) return true;
  return wall_now_ms > wall_before_ms && (wall_now_ms - wall_before_ms) * 1'000'000ULL > kResumeGap;
}

[[nodiscard]] constexpr double seconds(Nanos ns) { return static_cast<double>(ns) / 1e9; }

}  // namespace pemo::companion
