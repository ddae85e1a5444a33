#include "doubles/recording_audio_output.hpp"

#include <algorithm>
#include <atomic>

namespace pemo::doubles {

struct RecordingAudioOutput::StreamSlot {
  platform::PcmFormat format;
  platform::PcmRender render;
  std::atomic<bool> alive{true};
  std::atomic<bool> closed{false};
};

struct RecordingAudioOutput::State {
  std::optional<std::string> device_id = "sim-default";
  std::vector<std::shared_ptr<StreamSlot>> streams;
  std::vector<std::int16_t> recorded;
  std::vector<platform::WavBytes> fallback;
  std::size_t opened = 0;
  std::size_t failures = 0;
  std::size_t id_reads = 0;
};

namespace {

class RecordingStream final : public platform::AudioStream {
 public:
  explicit RecordingStream(std::shared_ptr<RecordingAudioOutput::StreamSlot> slot) : slot_(std::move(slot)) {}
  ~RecordingStream() override { slot_->closed = true; }
  RecordingStream(const RecordingStream&) = delete;
  RecordingStream& operator=(const RecordingStream&) = delete;
  [[nodiscard]] bool alive() const override { return slot_->alive; }

 private:
  std::shared_ptr<RecordingAudioOutput::StreamSlot> slot_;
};

}  // namespace

RecordingAudioOutput::RecordingAudioOutput() : state_(std::make_shared<core::Guarded<State>>()) {}

RecordingAudioOutput::~RecordingAudioOutput() = default;

void RecordingAudioOutput::set_default_device(std::optional<std::string> id) {
  auto g = state_->lock();
  g->device_id = std::move(id);
}

void RecordingAudioOutput::unplug_streams() {
  auto g = state_->lock();
  for (const auto& slot : g->streams) slot->alive = false;
}

std::vector<std::int16_t> RecordingAudioOutput::render(std::size_t frames) {
  std::shared_ptr<StreamSlot> live;
  {
    auto g = state_->lock();
    std::erase_if(g->streams, [](const auto& slot) { return slot->closed.load(); });
    for (const auto& slot : g->streams) {
      if (slot->alive) live = slot;
    }
  }
  const std::size_t channels = live ? live->format.channels : 1;
  std::vector<std::int16_t> out(frames * channels, 0);
  if (live) live->render(out);
  auto g = state_->lock();
  g->recorded.insert(g->recorded.end(), out.begin(), out.end());
  return out;
}

std::vector<std::int16_t> RecordingAudioOutput::recorded() const {
  return state_->read_or(std::vector<std::int16_t>{}, [](const State& s) { return s.recorded; });
}

std::size_t RecordingAudioOutput::streams_opened() const {
  return state_->read_or(std::size_t{0}, [](const State& s) { return s.opened; });
}

std::size_t RecordingAudioOutput::streams_open() const {
  return state_->read_or(std::size_t{0}, [](const State& s) {
    return static_cast<std::size_t>(
        std::count_if(s.streams.begin(), s.streams.end(), [](const auto& slot) { return !slot->closed; }));
  });
}

std::size_t RecordingAudioOutput::open_failures() const {
  return state_->read_or(std::size_t{0}, [](const State& s) { return s.failures; });
}

std::size_t RecordingAudioOutput::device_id_reads() const {
  return state_->read_or(std::size_t{0}, [](const State& s) { return s.id_reads; });
}

std::vector<platform::WavBytes> RecordingAudioOutput::fallback_clips() const {
  return state_->read_or(std::vector<platform::WavBytes>{}, [](const State& s) { return s.fallback; });
}

std::optional<platform::PcmFormat> RecordingAudioOutput::stream_format() const {
  return state_->read_or(std::optional<platform::PcmFormat>{},
                         [](const State& s) -> std::optional<platform::PcmFormat> {
                           if (s.streams.empty()) return std::nullopt;
                           return s.streams.back()->format;
                         });
}

std::expected<std::unique_ptr<platform::AudioStream>, std::string> RecordingAudioOutput::open_default(
    const platform::PcmFormat& format, platform::PcmRender render) {
  auto g = state_->lock();
  if (!g->device_id) {
    ++g->failures;
    return std::unexpected(std::string("no output device available"));
  }
  auto slot = std::make_shared<StreamSlot>();
  slot->format = format;
  slot->render = std::move(render);
  g->streams.push_back(slot);
  ++g->opened;
  return std::make_unique<RecordingStream>(std::move(slot));
}

std::optional<std::string> RecordingAudioOutput::default_device_id() {
  auto g = state_->lock();
  ++g->id_reads;
  return g->device_id;
}

void RecordingAudioOutput::play_fallback(platform::WavBytes wav) {
  auto g = state_->lock();
  g->fallback.push_back(std::move(wav));
}

}  // namespace pemo::doubles
