#include "platform/audio_out/pulse_output.hpp"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace pemo::platform::audio_out {

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(2);

// Holds the threaded main loop's lock for a scope.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// Waits (the loop lock held) until `done` is true or the time is up.
template <class Done>
bool wait_on_loop(pa_threaded_mainloop* loop, Done done) {
  const auto until = std::chrono::steady_clock::now() + kConnectTimeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    pa_threaded_mainloop_wait(loop);
  }
  return true;
}

}  // namespace

// One connection to the server: its own loop thread, the context, and the default sink's name.
struct PulseOutput::Connection {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  std::mutex sink_mutex;  // the name is read by the audio thread, written on the loop thread
  std::optional<std::string> default_sink;
  std::string error;

  explicit Connection(const PulseOptions& options) {
    loop = pa_threaded_mainloop_new();
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), options.application.c_str());
    pa_context_set_state_callback(context, &Connection::on_state, this);
    pa_context_set_subscribe_callback(context, &Connection::on_event, this);
    pa_threaded_mainloop_set_name(loop, "pemo-audio-out");
    const LoopLock lock(loop);
    // Never start a server of our own: no server is a normal state.
    if (pa_context_connect(context, options.server ? options.server->c_str() : nullptr, PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0 ||
        pa_threaded_mainloop_start(loop) < 0) {
      error = pa_strerror(pa_context_errno(context));
      return;
    }
    const bool settled =
        wait_on_loop(loop, [this] { return PA_CONTEXT_IS_GOOD(state()) == 0 || state() == PA_CONTEXT_READY; });
    if (!settled || state() != PA_CONTEXT_READY) {
      error = settled ? pa_strerror(pa_context_errno(context)) : "timed out connecting to the sound server";
      return;
    }
    pa_operation_unref(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
    // Know the default sink before the first stream opens, so that it does not count as a change.
    pa_operation* op = pa_context_get_server_info(context, &Connection::on_server_info, this);
    if (op == nullptr) return;
    (void)wait_on_loop(loop, [op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    pa_operation_unref(op);
  }

  ~Connection() {
    pa_threaded_mainloop_stop(loop);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_threaded_mainloop_free(loop);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  [[nodiscard]] pa_context_state_t state() const { return pa_context_get_state(context); }
  [[nodiscard]] bool ready() {
    const LoopLock lock(loop);
    return state() == PA_CONTEXT_READY;
  }

  // Called with the loop lock held.
  void refresh_default_sink() {
    pa_operation* op = pa_context_get_server_info(context, &Connection::on_server_info, this);
    if (op != nullptr) pa_operation_unref(op);
  }

  static void on_state(pa_context* context, void* self) {
    auto* c = static_cast<Connection*>(self);
    if (PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) == 0) {
      const std::scoped_lock lock(c->sink_mutex);
      c->default_sink.reset();
    }
    pa_threaded_mainloop_signal(c->loop, 0);
  }

  static void on_event(pa_context*, pa_subscription_event_type_t, uint32_t, void* self) {
    static_cast<Connection*>(self)->refresh_default_sink();
  }

  static void on_server_info(pa_context*, const pa_server_info* info, void* self) {
    auto* c = static_cast<Connection*>(self);
    {
      const std::scoped_lock lock(c->sink_mutex);
      if (info != nullptr && info->default_sink_name != nullptr) {
        c->default_sink = info->default_sink_name;
      } else {
        c->default_sink.reset();
      }
    }
    pa_threaded_mainloop_signal(c->loop, 0);
  }
};

namespace {

class PulseStream final : public AudioStream {
 public:
  PulseStream(std::shared_ptr<PulseOutput::Connection> connection, PcmRender render)
      : connection_(std::move(connection)), render_(std::move(render)) {}
  ~PulseStream() override {
    if (stream_ == nullptr) return;
    const LoopLock lock(connection_->loop);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

  [[nodiscard]] std::expected<void, std::string> connect(const PulseOptions& options, const PcmFormat& format) {
    const LoopLock lock(connection_->loop);
    pa_context* context = connection_->context;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, format.sample_rate, static_cast<std::uint8_t>(format.channels)};
    stream_ = pa_stream_new(context, "Pemo sounds", &spec, nullptr);
    if (stream_ == nullptr) return std::unexpected(std::string(pa_strerror(pa_context_errno(context))));
    pa_stream_set_state_callback(stream_, &PulseStream::on_state, this);
    pa_stream_set_write_callback(stream_, &PulseStream::on_write, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(options.target_latency_us, &spec));
    attr.prebuf = 0;  // play from the first request on; a stream waiting to fill would hold back the first key
    attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(options.request_us, &spec));
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_INTERPOLATE_TIMING);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
      return std::unexpected(std::string(pa_strerror(pa_context_errno(context))));
    }
    const bool settled = wait_on_loop(connection_->loop, [this] {
      const pa_stream_state_t s = pa_stream_get_state(stream_);
      return s == PA_STREAM_READY || PA_STREAM_IS_GOOD(s) == 0;
    });
    if (!settled || pa_stream_get_state(stream_) != PA_STREAM_READY) {
      return std::unexpected(settled ? std::string(pa_strerror(pa_context_errno(context)))
                                     : std::string("timed out opening the playback stream"));
    }
    return {};
  }

  [[nodiscard]] bool alive() const override { return alive_; }

 private:
  static void on_state(pa_stream* stream, void* self) {
    auto* s = static_cast<PulseStream*>(self);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) == 0) s->alive_ = false;
    pa_threaded_mainloop_signal(s->connection_->loop, 0);
  }

  // The server wants `bytes` more: our mixer renders exactly that.
  static void on_write(pa_stream* stream, std::size_t bytes, void* self) {
    auto* s = static_cast<PulseStream*>(self);
    s->buffer_.resize(bytes / sizeof(std::int16_t));
    s->render_(s->buffer_);
    pa_stream_write(stream, s->buffer_.data(), s->buffer_.size() * sizeof(std::int16_t), nullptr, 0, PA_SEEK_RELATIVE);
  }

  std::shared_ptr<PulseOutput::Connection> connection_;
  PcmRender render_;
  pa_stream* stream_ = nullptr;
  std::vector<std::int16_t> buffer_;
  std::atomic<bool> alive_{true};
};

}  // namespace

PulseOutput::PulseOutput(PulseOptions options, std::shared_ptr<AudioOutput> fallback)
    : options_(std::move(options)), fallback_(std::move(fallback)) {}

PulseOutput::~PulseOutput() = default;

std::expected<std::unique_ptr<AudioStream>, std::string> PulseOutput::open_default(const PcmFormat& format,
                                                                                   PcmRender render) {
  if (!connection_ || !connection_->ready()) {
    connection_.reset();
    auto fresh = std::make_shared<Connection>(options_);
    if (!fresh->error.empty()) return std::unexpected(fresh->error);
    connection_ = std::move(fresh);
  }
  auto stream = std::make_unique<PulseStream>(connection_, std::move(render));
  if (auto connected = stream->connect(options_, format); !connected) return std::unexpected(connected.error());
  return stream;
}

std::optional<std::string> PulseOutput::default_device_id() {
  if (!connection_) return std::nullopt;
  const std::scoped_lock lock(connection_->sink_mutex);
  return connection_->default_sink;
}

void PulseOutput::play_fallback(WavBytes wav) {
  if (fallback_) fallback_->play_fallback(std::move(wav));
}

}  // namespace pemo::platform::audio_out
