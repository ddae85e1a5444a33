// The audio thread `pemo-audio`: owns the settings copy, the companion flag, a short queue of
// typing notes due in the next few tens of milliseconds, the planners and the output. Each
// command becomes at most a few voices. The loop is split from the logic so tests can step it
// on a manual clock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_channel.hpp"
#include "audio/audio_command.hpp"
#include "audio/audio_output.hpp"
#include "audio/audio_settings.hpp"
#include "audio/audio_time.hpp"
#include "audio/stream_planner.hpp"
#include "audio/typing_planner.hpp"
#include "core/clock.hpp"

namespace pemo::audio {

inline constexpr std::size_t kNoteQueueCapacity = 8;
inline constexpr Nanos kKeySpacing = ms(24);
inline constexpr Nanos kLongestWait = ms(100);
// Timed cues waiting at once: a few sounds' steps; more are dropped, as a busy mixer would.
inline constexpr std::size_t kTimedCueCapacity = 4 * kMaxTimedCues;

struct ScheduledNote {
  Instant due = 0;
  std::uint64_t sequence = 0;
  bool perched = false;
  bool local = false;

  bool operator==(const ScheduledNote&) const = default;
};

class AudioThread {
 public:
  AudioThread(const AudioRuntimeSettings& settings, bool companion_active, std::unique_ptr<AudioOutput> output,
              const core::Clock& clock);

  // Plays every note and timed cue that has fallen due; answers how long to wait for the next
  // command.
  [[nodiscard]] Nanos drain_due_notes();
  void handle(const AudioCommand& command);
  // A wait that ended without a command: a piece paused for 2 s starts over.
  void on_idle();

  [[nodiscard]] const std::vector<ScheduledNote>& queued_notes() const { return queue_; }
  [[nodiscard]] const AudioRuntimeSettings& settings() const { return settings_; }
  [[nodiscard]] bool companion_active() const { return companion_active_; }

 private:
  void play_cue(const InteractionCue& cue, Instant now);
  void schedule_timed_cues(const PlayTimedCues& sound, Instant now);
  [[nodiscard]] Nanos play_due_timed_cues(Instant now);
  void play_typing_key(const InteractionCue& cue, Instant now);
  void play_plan(const VoicePlan& plan, float scale);
  void play_magic_chime_step(std::uint8_t arg);
  void apply_settings(const AudioRuntimeSettings& next);
  void set_companion_active(bool active);
  [[nodiscard]] bool audible() const;

  const core::Clock& clock_;
  AudioRuntimeSettings settings_;
  bool companion_active_;
  PianoPieceId last_applied_piece_;
  std::vector<ScheduledNote> queue_;
  struct DueCue {
    Instant due = 0;
    InteractionCue cue;
  };
  std::vector<DueCue> timed_;  // in order of their instants; room for kTimedCueCapacity
  TypingPlannerState typing_;
  StreamPlannerState stream_;
  std::unique_ptr<AudioOutput> output_;
};

// Runs until every sender is gone.
void run_audio_loop(AudioReceiver& receiver, AudioThread& thread);

}  // namespace pemo::audio
