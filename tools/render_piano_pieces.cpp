// pemo_render_piano OUT_DIR: plays every built-in piano piece as piano-mode typing plays it, one
// key every 180 ms through the audio thread (sequencer, typing planner, note banks, our mixer),
// into OUT_DIR/<piece>.wav (16-bit mono 44.1 kHz), then estimates the pitch heard at each of the
// first keys and compares it with the melody note the piece data asks for. Listening aid: the
// files are meant for sox (stat, spectrogram) and for the ear.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/audio_command.hpp"
#include "audio/audio_names.hpp"
#include "audio/audio_output.hpp"
#include "audio/audio_thread.hpp"
#include "audio/piano_pieces.hpp"
#include "core/clock.hpp"
#include "doubles/wav_file_audio_output.hpp"
#include "platform/wav_format.hpp"

namespace {

using pemo::audio::PianoPieceId;

constexpr std::uint64_t kKeyMs = 180;
constexpr std::size_t kKeyFrames = pemo::platform::kClipSampleRate * kKeyMs / 1000;
constexpr std::size_t kTailFrames = pemo::platform::kClipSampleRate / 2;
constexpr std::size_t kCheckedKeys = 24;

// The pitch window of a key: past the attack, before the next key.
constexpr std::size_t kWindowDelay = 441;
constexpr std::size_t kWindow = 4096;
// Candidates from the bottom of the melody range to an octave above its top, so a note heard an
// octave high still shows as one; the accompaniment below stays out of the race.
constexpr int kLowestCandidate = 52;
constexpr int kHighestCandidate = 96;
constexpr std::array<double, 4> kHarmonicWeights = {1.0, 0.5, 0.33, 0.25};

struct Rendered {
  std::vector<std::int16_t> frames;
  std::size_t keys = 0;
};

[[nodiscard]] std::optional<Rendered> render_piece(PianoPieceId piece, const std::filesystem::path& file) {
  pemo::core::ManualClock clock;
  pemo::doubles::WavFileAudioOutput device(file);
  pemo::audio::AudioRuntimeSettings settings;
  settings.typing_tone_mode = pemo::audio::TypingToneMode::piano;
  settings.piano_piece = piece;
  pemo::audio::AudioThread thread(settings, true, pemo::audio::init_audio_output(device, clock), clock);
  const std::size_t keys = pemo::audio::piano_piece(piece).notes.size();
  for (std::size_t k = 0; k < keys; ++k) {
    thread.handle(pemo::audio::PlayCue{pemo::audio::typing_key_cue(1, false, false, k + 1)});
    device.render(kKeyFrames);
    clock.advance_ms(kKeyMs);
  }
  device.render(kTailFrames);
  if (auto saved = device.save(); !saved) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), saved.error().c_str());
    return std::nullopt;
  }
  return Rendered{device.device().recorded(), keys};
}

[[nodiscard]] double midi_frequency(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

// The magnitude of one frequency in a Hann-windowed stretch of samples.
[[nodiscard]] double magnitude_at(std::span<const std::int16_t> window, double frequency) {
  const double step = 2.0 * std::numbers::pi * frequency / pemo::platform::kClipSampleRate;
  const double n = static_cast<double>(window.size());
  double re = 0;
  double im = 0;
  for (std::size_t j = 0; j < window.size(); ++j) {
    const double x = static_cast<double>(j);
    const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * x / n);
    re += hann * window[j] * std::cos(step * x);
    im -= hann * window[j] * std::sin(step * x);
  }
  return std::hypot(re, im);
}

// The melody note heard in the window from `start`: the candidate whose harmonics, weighed down
// the series, sound loudest. None past the end of the recording.
[[nodiscard]] std::optional<int> estimate_melody_note(const std::vector<std::int16_t>& frames, std::size_t start) {
  if (start + kWindow > frames.size()) return std::nullopt;
  const std::span<const std::int16_t> window(frames.data() + start, kWindow);
  int best = kLowestCandidate;
  double best_salience = -1;
  for (int note = kLowestCandidate; note <= kHighestCandidate; ++note) {
    double salience = 0;
    for (std::size_t h = 0; h < kHarmonicWeights.size(); ++h) {
      salience += kHarmonicWeights[h] * magnitude_at(window, static_cast<double>(h + 1) * midi_frequency(note));
    }
    if (salience > best_salience) {
      best_salience = salience;
      best = note;
    }
  }
  return best;
}

struct PitchCheck {
  std::size_t checked = 0;
  std::size_t exact = 0;
  std::size_t octave_off = 0;
  std::string misses;
};

[[nodiscard]] PitchCheck check_melody(PianoPieceId piece, const Rendered& rendered) {
  const auto& notes = pemo::audio::piano_piece(piece).notes;
  PitchCheck check;
  for (std::size_t k = 0; k < std::min(kCheckedKeys, rendered.keys); ++k) {
    const int wanted = notes[k].notes[0];
    const std::optional<int> heard = estimate_melody_note(rendered.frames, k * kKeyFrames + kWindowDelay);
    ++check.checked;
    if (heard == wanted) {
      ++check.exact;
      continue;
    }
    if (heard && (*heard - wanted) % 12 == 0) ++check.octave_off;
    check.misses += " k" + std::to_string(k + 1) + ":" + std::to_string(wanted) + "->" +
                    (heard ? std::to_string(*heard) : std::string("?"));
  }
  return check;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir(argv[1]);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "%s: %s\n", dir.c_str(), error.message().c_str());
    return 1;
  }
  int status = 0;
  for (std::uint8_t i = 0; i < pemo::audio::kPieceCount; ++i) {
    const auto piece = static_cast<PianoPieceId>(i);
    const std::string name(pemo::audio::piano_piece_name(piece));
    const std::optional<Rendered> rendered = render_piece(piece, dir / (name + ".wav"));
    if (!rendered) {
      status = 1;
      continue;
    }
    const PitchCheck check = check_melody(piece, *rendered);
    std::printf("%-20s keys %4zu  melody pitch %2zu/%zu (%3.0f%%), octave off %zu%s\n", name.c_str(), rendered->keys,
                check.exact, check.checked,
                100.0 * static_cast<double>(check.exact) / static_cast<double>(check.checked), check.octave_off,
                check.misses.c_str());
  }
  return status;
}
