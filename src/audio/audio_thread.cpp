#include "audio/audio_thread.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <type_traits>

#include "audio/preview_planner.hpp"
#include "core/run_caught.hpp"

namespace pemo::audio {

namespace {

constexpr std::size_t kQueueRoomForMoreKeys = 6;
constexpr std::uint8_t kMaxKeysPerCue = 4;
constexpr std::array<std::uint8_t, 4> kChimeNotes = {72, 76, 79, 84};
constexpr std::uint64_t kChimeCloseClip = 4;

[[nodiscard]] std::uint64_t bell_index(std::uint8_t note) { return static_cast<std::uint64_t>(note - kBellLowestNote); }

}  // namespace

AudioThread::AudioThread(const AudioRuntimeSettings& settings, bool companion_active,
                         std::unique_ptr<AudioOutput> output, const core::Clock& clock)
    : clock_(clock),
      settings_(settings),
      companion_active_(companion_active),
      last_applied_piece_(settings.piano_piece),
      output_(std::move(output)) {
  typing_.sequencer = make_score_player(settings.piano_piece);
  queue_.reserve(kNoteQueueCapacity);
  timed_.reserve(kTimedCueCapacity);
}

Nanos AudioThread::drain_due_notes() {
  const Instant now = clock_.monotonic_ns();
  const Nanos next_cue = play_due_timed_cues(now);
  while (!queue_.empty()) {
    const ScheduledNote note = queue_.front();
    if (note.due > now) return std::min({note.due - now, next_cue, kLongestWait});
    queue_.erase(queue_.begin());
    const VoicePlan plan =
        plan_typing_voices(typing_, {note.perched, note.sequence, note.local}, settings_, companion_active_, now);
    play_plan(plan, settings_.typing_volume);
  }
  return std::min(next_cue, kLongestWait);
}

Nanos AudioThread::play_due_timed_cues(Instant now) {
  while (!timed_.empty()) {
    if (timed_.front().due > now) return timed_.front().due - now;
    const InteractionCue cue = timed_.front().cue;
    timed_.erase(timed_.begin());
    play_cue(cue, now);
  }
  return kLongestWait;
}

void AudioThread::schedule_timed_cues(const PlayTimedCues& sound, Instant now) {
  Instant due = now;
  for (std::size_t i = 0; i < sound.count && timed_.size() < kTimedCueCapacity; ++i) {
    due += ms(sound.steps[i].pause_before_ms);
    timed_.push_back({due, sound.steps[i].cue});
  }
  std::stable_sort(timed_.begin(), timed_.end(), [](const DueCue& a, const DueCue& b) { return a.due < b.due; });
  (void)play_due_timed_cues(now);  // a first step without a pause sounds at once
}

void AudioThread::handle(const AudioCommand& command) {
  std::visit(
      [this](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, PlayCue>) {
          play_cue(c.cue, clock_.monotonic_ns());
        } else if constexpr (std::is_same_v<T, ApplySettings>) {
          apply_settings(c.settings);
        } else if constexpr (std::is_same_v<T, PlayTimedCues>) {
          schedule_timed_cues(c, clock_.monotonic_ns());
        } else {
          set_companion_active(c.active);
        }
      },
      command);
}

void AudioThread::on_idle() { typing_.sequencer->expire(clock_.monotonic_ns()); }

bool AudioThread::audible() const { return settings_.interaction_volume > kInaudible; }

void AudioThread::play_plan(const VoicePlan& plan, float scale) {
  if (plan.silent()) return;
  for (const auto* voice : {&plan.tertiary, &plan.secondary, &plan.primary}) {
    if (*voice) output_->play_voice((*voice)->instrument, (*voice)->index, (*voice)->gain * scale, (*voice)->rate);
  }
}

void AudioThread::play_typing_key(const InteractionCue& cue, Instant now) {
  const auto count = std::clamp<std::uint8_t>(cue.arg, 1, kMaxKeysPerCue);
  const bool perched = (param_low(cue.param) & 1U) != 0;
  const bool local = (param_high(cue.param) & 1U) != 0;
  play_plan(plan_typing_voices(typing_, {perched, cue.sequence, local}, settings_, companion_active_, now),
            settings_.typing_volume);
  if (count < 2 || queue_.size() >= kQueueRoomForMoreKeys) return;
  const Instant base = queue_.empty() ? now : std::max(now, queue_.back().due);
  for (std::uint8_t k = 1; k < count; ++k) {
    queue_.push_back({base + k * kKeySpacing, cue.sequence + k, perched, local});
  }
}

void AudioThread::play_magic_chime_step(std::uint8_t arg) {
  const auto step = static_cast<std::uint8_t>(arg & 3U);
  const std::uint8_t note = std::min<std::uint8_t>(kChimeNotes[step], kHighestNote);
  if (step == 3) output_->play_voice(Instrument::stream, kChimeCloseClip, settings_.interaction_volume * 0.48F, 1.02F);
  output_->play_voice(Instrument::bell, bell_index(note),
                      settings_.interaction_volume * (0.58F + 0.06F * static_cast<float>(step)), 1.0F);
}

void AudioThread::play_cue(const InteractionCue& cue, Instant now) {
  switch (cue.id) {
    case CueId::typing_key:
      play_typing_key(cue, now);
      return;
    case CueId::tone_preview_step: {
      const std::uint8_t mode = param_high(cue.param);
      const std::uint8_t piece = param_low(cue.param);
      const bool loud_enough = settings_.typing_volume > kInaudible || settings_.interaction_volume > kInaudible;
      if (!settings_.enabled || !loud_enough || mode > 3 || piece > kPieceCount) return;
      const float scale = std::fmax(settings_.typing_volume, settings_.interaction_volume * 0.72F);
      play_plan(preview_voice_for_step(static_cast<TypingToneMode>(mode), static_cast<PianoPieceId>(piece), cue.arg),
                scale);
      return;
    }
    case CueId::stream_reset:
      reset_stream_planner(stream_);
      return;
    case CueId::stream_tick:
      play_plan(plan_stream_voice(stream_, {cue.param, cue.arg != 0, cue.sequence}, settings_, now),
                settings_.interaction_volume * 0.56F);
      return;
    case CueId::magic_suggest:
      if (!settings_.enabled || !audible()) return;
      output_->play_voice(Instrument::bell, bell_index(72), settings_.interaction_volume * 0.34F, 1.0F);
      output_->play_voice(Instrument::bell, bell_index(79), settings_.interaction_volume * 0.56F, 1.0F);
      return;
    case CueId::magic_chime_step:
      if (settings_.enabled && audible()) play_magic_chime_step(cue.arg);
      return;
    default:
      if (settings_.enabled && audible()) output_->play_cue_clip(cue.id, settings_);
      return;
  }
}

void AudioThread::apply_settings(const AudioRuntimeSettings& next) {
  if (next.typing_tone_mode != settings_.typing_tone_mode || next.piano_piece != last_applied_piece_ || !next.enabled ||
      !next.typing_sound_enabled) {
    queue_.clear();
  }
  typing_.sequencer->follow_piece(next.piano_piece);
  settings_ = next;
  last_applied_piece_ = next.piano_piece;
}

void AudioThread::set_companion_active(bool active) {
  companion_active_ = active;
  if (!active) std::erase_if(queue_, [](const ScheduledNote& note) { return !note.local; });
}

void run_audio_loop(AudioReceiver& receiver, AudioThread& thread) {
  for (;;) {
    const Nanos wait = thread.drain_due_notes();
    const Received received = receiver.receive(std::chrono::nanoseconds(wait));
    if (const auto* command = std::get_if<AudioCommand>(&received)) {
      // A command that fails is dropped; the thread serves the next one.
      core::run_caught("an audio command", [&] { thread.handle(*command); });
    } else if (std::holds_alternative<ReceiveTimedOut>(received)) {
      thread.on_idle();
    } else {
      return;
    }
  }
}

}  // namespace pemo::audio
