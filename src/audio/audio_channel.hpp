// The bounded channel into the audio thread: many senders, one receiver, room for 128 commands.
// A send is one attempt that never waits: with 128 pending, or the receiver gone, it is dropped.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <variant>

#include "audio/audio_command.hpp"

namespace pemo::audio {

inline constexpr std::size_t kAudioChannelCapacity = 128;

struct AudioChannelState;
struct AudioChannel;
[[nodiscard]] AudioChannel make_audio_channel();

// The sending end. Copies are clones; the receiver's loop ends once every clone is gone.
class AudioSender {
 public:
  AudioSender(const AudioSender& other);
  AudioSender& operator=(const AudioSender& other);
  AudioSender(AudioSender&& other) noexcept;
  AudioSender& operator=(AudioSender&& other) noexcept;
  ~AudioSender();

  // Fire and forget: nobody learns whether the command was taken.
  void send(const AudioCommand& command) const;

 private:
  friend AudioChannel make_audio_channel();
  explicit AudioSender(std::shared_ptr<AudioChannelState> state);
  void release();
  std::shared_ptr<AudioChannelState> state_;
};

struct ReceiveTimedOut {};
struct ChannelClosed {};
using Received = std::variant<AudioCommand, ReceiveTimedOut, ChannelClosed>;

class AudioReceiver {
 public:
  AudioReceiver(AudioReceiver&&) noexcept = default;
  AudioReceiver& operator=(AudioReceiver&&) noexcept = default;
  AudioReceiver(const AudioReceiver&) = delete;
  AudioReceiver& operator=(const AudioReceiver&) = delete;
  ~AudioReceiver();

  // Waits for one command at most `wait` (without limit when none). Pending commands are still
  // handed out after the last sender has gone; then it answers closed.
  [[nodiscard]] Received receive(std::optional<std::chrono::nanoseconds> wait);
  // Ends the channel now, from any thread: what is pending is dropped, later sends go nowhere
  // and every receive answers closed.
  void close();
  [[nodiscard]] std::size_t pending() const;

 private:
  friend AudioChannel make_audio_channel();
  explicit AudioReceiver(std::shared_ptr<AudioChannelState> state);
  std::shared_ptr<AudioChannelState> state_;
};

struct AudioChannel {
  AudioSender sender;
  AudioReceiver receiver;
};

}  // namespace pemo::audio
