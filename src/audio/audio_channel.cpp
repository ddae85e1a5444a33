#include "audio/audio_channel.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace pemo::audio {

// A plain mutex and condition variable: nothing runs under this lock but queue bookkeeping, so
// it cannot be poisoned by a failing holder.
struct AudioChannelState {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<AudioCommand> queue;
  std::size_t senders = 0;
  bool receiver_alive = true;
  bool closed = false;
};

AudioSender::AudioSender(std::shared_ptr<AudioChannelState> state) : state_(std::move(state)) {
  const std::scoped_lock lock(state_->mutex);
  ++state_->senders;
}

AudioSender::AudioSender(const AudioSender& other) : AudioSender(other.state_) {}

AudioSender& AudioSender::operator=(const AudioSender& other) {
  if (this != &other) {
    AudioSender copy(other);
    *this = std::move(copy);
  }
  return *this;
}

AudioSender::AudioSender(AudioSender&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

AudioSender& AudioSender::operator=(AudioSender&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::exchange(other.state_, nullptr);
  }
  return *this;
}

AudioSender::~AudioSender() { release(); }

void AudioSender::release() {
  if (!state_) return;
  {
    const std::scoped_lock lock(state_->mutex);
    --state_->senders;
  }
  state_->ready.notify_all();
  state_.reset();
}

void AudioSender::send(const AudioCommand& command) const {
  if (!state_) return;
  {
    const std::scoped_lock lock(state_->mutex);
    if (!state_->receiver_alive || state_->closed || state_->queue.size() >= kAudioChannelCapacity) return;
    state_->queue.push_back(command);
  }
  state_->ready.notify_one();
}

AudioReceiver::AudioReceiver(std::shared_ptr<AudioChannelState> state) : state_(std::move(state)) {}

AudioReceiver::~AudioReceiver() {
  if (!state_) return;
  const std::scoped_lock lock(state_->mutex);
  state_->receiver_alive = false;
  state_->queue.clear();
}

Received AudioReceiver::receive(std::optional<std::chrono::nanoseconds> wait) {
  std::unique_lock lock(state_->mutex);
  const auto has_news = [this] { return !state_->queue.empty() || state_->senders == 0 || state_->closed; };
  if (wait) {
    if (!state_->ready.wait_for(lock, *wait, has_news)) return ReceiveTimedOut{};
  } else {
    state_->ready.wait(lock, has_news);
  }
  if (state_->queue.empty() || state_->closed) return ChannelClosed{};
  AudioCommand command = std::move(state_->queue.front());
  state_->queue.pop_front();
  return command;
}

void AudioReceiver::close() {
  {
    const std::scoped_lock lock(state_->mutex);
    state_->closed = true;
    state_->queue.clear();
  }
  state_->ready.notify_all();
}

std::size_t AudioReceiver::pending() const {
  const std::scoped_lock lock(state_->mutex);
  return state_->queue.size();
}

AudioChannel make_audio_channel() {
  auto state = std::make_shared<AudioChannelState>();
  return AudioChannel{AudioSender(state), AudioReceiver(state)};
}

}  // namespace pemo::audio
