// The companion activity loop: every 8 ms one pass reads the pointer, keeps the pet window
// click-through over its transparent parts, turns presses on the character into gestures, follows
// the pointer with its eyes, reads the typing, lets the perch find and follow the focused input
// box, and moves the pet. At least every 224 ms a slow pass also advances the activity state,
// offers the optimizer's hint and queues a companion sample. Nothing is shown or emitted here:
// every result goes into the pending pet frame, which the pump applies on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio/audio_channel.hpp"
#include "companion/companion_controller.hpp"
#include "companion/idle_stroll.hpp"
#include "companion/loop_magic_hint.hpp"
#include "companion/loop_shell.hpp"
#include "companion/loop_time.hpp"
#include "companion/pet_drag_motion.hpp"
#include "companion/pet_gaze.hpp"
#include "companion/pointer_classifier.hpp"
#include "core/clock.hpp"
#include "core/guarded.hpp"
#include "platform/desktop.hpp"
#include "sensing/desktop_queries.hpp"
#include "sensing/focus_probe.hpp"
#include "sensing/raw_input_counters.hpp"
#include "sensing/raw_input_decoder.hpp"

namespace pemo::companion {

inline constexpr Nanos kLoopPeriod = millis(8);
inline constexpr Nanos kSlowPassInterval = millis(224);
inline constexpr Nanos kResumeGap = millis(3'000);  // a longer gap between ticks is a resume (or a stall)
inline constexpr std::uint8_t kClickThroughUnknown = 2;

// A press that went through a transparent part of the pet window.
struct TransparentPress {
  Instant started_at = 0;
  double x = 0.0;
  double y = 0.0;
  double max_distance = 0.0;
};

// Re-probes after a click through the pet window: step s fires kReprobeDelays[s] after the click.
struct ReprobeSchedule {
  Instant started_at = 0;
  std::uint8_t step = 0;
};

// What the last whole pass left at rest. While none of it moves and `until` has not come, a fast
// tick would do nothing but the eyes' own timing: it skips the pass.
struct LoopRest {
  // The controller's and its sensor's changes as that pass left them (while it still held the
  // controller): readers elsewhere change nothing, writers elsewhere end the rest.
  std::uint64_t controller_changes = 0;
  std::shared_ptr<sensing::SensorCell> sensor;
  std::uint64_t sensor_changes = 0;
  std::uint64_t shell_changes = 0;
  std::uint64_t pointer_reports = 0;
  std::uint64_t key_reports = 0;
  std::uint32_t keystrokes = 0;
  std::uint64_t window_events = 0;
  Instant until = 0;  // the first instant something falls due
  GazeInputs gaze;    // what the eyes followed, unchanged while at rest
};

// When each failure text was last written, so that a failure repeating every tick is written once
// a minute.
using PassFailureTimes = std::map<std::string, Instant, std::less<>>;

// The loop's own memory across passes; nothing else reads or writes it.
struct CompanionLoopState {
  Instant prev_tick_at = 0;
  std::uint64_t prev_tick_wall = 0;
  Instant last_key_poll_at = 0;
  std::optional<Instant> last_slow_pass_at;  // none: the next pass is a slow one
  Instant last_activity_tick_at = 0;
  bool odd_slow_pass = false;
  std::uint8_t click_through_state = kClickThroughUnknown;  // 0 off, 1 on, 2 unknown
  bool pointer_solid = false;
  bool drag_in_progress = false;
  PetGestureState gesture_state;
  PetDragTracker drag_motion_state;
  PetGazeState gaze_state;
  PetStrollState stroll_state;
  std::uint64_t last_window_events = 0;
  sensing::KeystrokePoll key_poll;
  Instant last_follow_pass_at = 0;
  std::optional<Instant> last_typing_pass_at;
  std::optional<TransparentPress> transparent_press;
  std::optional<ReprobeSchedule> reprobe;
  PassFailureTimes failures_written;
  std::optional<LoopRest> rest;  // none: the next tick runs a whole pass
};

// The loop's state as it starts, at `now` (monotonic) and `wall_ms`: the first pass is a slow one.
[[nodiscard]] CompanionLoopState start_companion_loop_state(Instant now, std::uint64_t wall_ms);

// What the loop works with. The loop never touches a window: the shell answers its questions
// and the frame carries its results.
struct CompanionLoopContext {
  const core::Clock& clock;
  core::Guarded<CompanionController>& controller;
  CompanionActivityShared& frame;
  // The raw-input counters and the sink that counts into them, which the desktop's watchers are
  // started with.
  platform::RawInputSink& raw_input;
  // Without raw input (no XInput2, or its selection failed) the pointer is polled through this.
  sensing::PointerPollCell& pointer_poll;
  platform::Desktop& desktop;
  sensing::FocusProbe& focus_probe;
  const audio::AudioSender& audio;
  LoopShell& shell;
  MagicHint& magic;
  // One line on standard error (the tests catch it here).
  std::function<void(std::string_view line)> write_error;
};

// One tick: a pass, or nothing when the loop is at rest (no input report, no motion in flight,
// nothing due), which takes no lock and asks the desktop nothing. A failure inside a pass is written once a minute per
// text, the controller is restored with a sensing reset, and the next pass runs as usual.
void run_pass(CompanionLoopState& state, CompanionLoopContext& ctx);

}  // namespace pemo::companion
