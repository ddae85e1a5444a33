#include "platform/audio_out/alsa_output.hpp"

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/run_caught.hpp"
#include "core/thread_name.hpp"

namespace pemo::platform::audio_out {

namespace {

constexpr unsigned kStreamLatencyUs = 20'000;
constexpr unsigned kClipLatencyUs = 50'000;
constexpr snd_pcm_uframes_t kPeriodFrames = 256;
constexpr std::size_t kCanonicalHeader = 44;

// The library writes several lines of its own to standard error at every failed open (its
// configuration, each plugin it tries), which would repeat at every clip while no device answers.
// The audio engine says the absence once itself, so the library says nothing.
void quiet_library_messages(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                            const char* /*fmt*/, ...) {}

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

[[nodiscard]] std::expected<PcmHandle, std::string> open_pcm(const std::string& device, const PcmFormat& format,
                                                             unsigned latency_us) {
  snd_pcm_t* raw = nullptr;
  int rc = snd_pcm_open(&raw, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (rc < 0) return std::unexpected(std::string(snd_strerror(rc)));
  PcmHandle pcm(raw);
  rc = snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                          format.sample_rate, 1, latency_us);
  if (rc < 0) return std::unexpected(std::string(snd_strerror(rc)));
  return pcm;
}

// Writes all frames; false when the device is gone.
[[nodiscard]] bool write_frames(snd_pcm_t* pcm, const std::int16_t* data, snd_pcm_uframes_t frames, unsigned channels) {
  while (frames > 0) {
    snd_pcm_sframes_t written = snd_pcm_writei(pcm, data, frames);
    if (written < 0) written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
    if (written < 0) return false;
    data += static_cast<std::size_t>(written) * channels;
    frames -= static_cast<snd_pcm_uframes_t>(written);
  }
  return true;
}

class AlsaStream final : public AudioStream {
 public:
  AlsaStream(PcmHandle pcm, PcmFormat format, PcmRender render)
      : pcm_(std::move(pcm)),
        format_(format),
        render_(std::move(render)),
        thread_([this] { (void)core::run_caught("the ALSA output", [this] { pump(); }); }) {}
  ~AlsaStream() override {
    stop_ = true;
    thread_.join();
  }
  AlsaStream(const AlsaStream&) = delete;
  AlsaStream& operator=(const AlsaStream&) = delete;
  [[nodiscard]] bool alive() const override { return alive_; }

 private:
  void pump() {
    core::name_current_thread("pemo-alsa-out");
    std::vector<std::int16_t> period(kPeriodFrames * format_.channels);
    while (!stop_ && alive_) {
      render_(period);
      alive_ = write_frames(pcm_.get(), period.data(), kPeriodFrames, format_.channels);
    }
  }
  PcmHandle pcm_;
  PcmFormat format_;
  PcmRender render_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> alive_{true};
  std::thread thread_;
};

}  // namespace

// One worker thread plays the newest clip; a newer one cuts the current one short.
struct AlsaOutput::ClipPlayer {
  explicit ClipPlayer(std::string device)
      : device_(std::move(device)),
        thread_([this] { (void)core::run_caught("the ALSA clip player", [this] { run(); }); }) {}
  ~ClipPlayer() {
    {
      const std::scoped_lock lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  ClipPlayer(const ClipPlayer&) = delete;
  ClipPlayer& operator=(const ClipPlayer&) = delete;

  void play(WavBytes wav) {
    {
      const std::scoped_lock lock(mutex_);
      next_ = std::move(wav);
    }
    wake_.notify_all();
  }

 private:
  [[nodiscard]] WavBytes take_next(bool wait) {
    std::unique_lock lock(mutex_);
    if (wait) wake_.wait(lock, [this] { return stop_ || next_; });
    return std::exchange(next_, nullptr);
  }

  void run() {
    core::name_current_thread("pemo-alsa-clip");
    while (WavBytes clip = take_next(true)) play_clip(*clip);
  }

  // Canonical 16-bit PCM clips, as every built-in clip is stored.
  void play_clip(const std::vector<std::uint8_t>& wav) {
    if (wav.size() <= kCanonicalHeader) return;
    const PcmFormat format{static_cast<std::uint32_t>(wav[24] | (wav[25] << 8U) | (wav[26] << 16U)),
                           static_cast<std::uint16_t>(wav[22] | (wav[23] << 8U))};
    if (format.channels == 0 || format.sample_rate == 0 || (wav[34] | (wav[35] << 8U)) != 16) return;
    auto pcm = open_pcm(device_, format, kClipLatencyUs);
    if (!pcm) return;
    std::vector<std::int16_t> samples((wav.size() - kCanonicalHeader) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(wav[kCanonicalHeader + 2 * i] | (wav[kCanonicalHeader + 2 * i + 1] << 8U));
    }
    const std::size_t frames = samples.size() / format.channels;
    const auto ends = std::chrono::steady_clock::now() +
                      std::chrono::microseconds(frames * 1'000'000 / format.sample_rate + kClipLatencyUs);
    for (std::size_t at = 0; at < frames; at += kPeriodFrames) {
      if (replaced()) {
        snd_pcm_drop(pcm->get());
        return;
      }
      const auto count = static_cast<snd_pcm_uframes_t>(std::min<std::size_t>(kPeriodFrames, frames - at));
      if (!write_frames(pcm->get(), samples.data() + at * format.channels, count, format.channels)) return;
    }
    snd_pcm_drain(pcm->get());
    // Some plugins (the sound server's among them) return from a drain while the server still
    // holds the tail; closing then would cut it off. A newer clip still cuts in at once.
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, ends, [this] { return stop_ || next_; });
  }

  [[nodiscard]] bool replaced() {
    const std::scoped_lock lock(mutex_);
    return stop_ || next_;
  }

  std::string device_;
  std::mutex mutex_;
  std::condition_variable wake_;
  WavBytes next_;
  bool stop_ = false;
  std::thread thread_;
};

AlsaOutput::AlsaOutput(std::string device) : device_(std::move(device)) {
  snd_lib_error_set_handler(&quiet_library_messages);
}

AlsaOutput::~AlsaOutput() = default;

std::expected<std::unique_ptr<AudioStream>, std::string> AlsaOutput::open_default(const PcmFormat& format,
                                                                                  PcmRender render) {
  auto pcm = open_pcm(device_, format, kStreamLatencyUs);
  if (!pcm) return std::unexpected(pcm.error());
  return std::make_unique<AlsaStream>(std::move(*pcm), format, std::move(render));
}

std::optional<std::string> AlsaOutput::default_device_id() { return device_; }

void AlsaOutput::play_fallback(WavBytes wav) {
  if (!player_) player_ = std::make_unique<ClipPlayer>(device_);
  player_->play(std::move(wav));
}

}  // namespace pemo::platform::audio_out
