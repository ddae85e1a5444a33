#include "audio/audio_channel.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace pemo::audio {
namespace {

using namespace std::chrono_literals;

TEST(AudioChannel, a_full_channel_drops_further_commands_without_waiting) {
  AudioChannel channel = make_audio_channel();
  for (std::uint64_t i = 0; i < 130; ++i) channel.sender.send(PlayCue{{CueId::pet_pat, 0, 0, i}});
  EXPECT_EQ(channel.receiver.pending(), kAudioChannelCapacity);
  const Received first = channel.receiver.receive(0ns);
  EXPECT_EQ(std::get<AudioCommand>(first), AudioCommand(PlayCue{{CueId::pet_pat, 0, 0, 0}}));
  channel.sender.send(SetCompanionActive{false});
  EXPECT_EQ(channel.receiver.pending(), kAudioChannelCapacity);
}

TEST(AudioChannel, the_receiver_drains_what_is_pending_then_sees_every_sender_gone) {
  AudioChannel channel = make_audio_channel();
  AudioSender clone = channel.sender;
  EXPECT_TRUE(std::holds_alternative<ReceiveTimedOut>(channel.receiver.receive(1ms)));
  clone.send(ApplySettings{});
  { AudioSender gone = std::move(channel.sender); }
  { AudioSender gone = std::move(clone); }
  EXPECT_TRUE(std::holds_alternative<AudioCommand>(channel.receiver.receive(std::nullopt)));
  EXPECT_TRUE(std::holds_alternative<ChannelClosed>(channel.receiver.receive(std::nullopt)));
}

TEST(AudioChannel, sends_after_the_receiver_is_gone_go_nowhere) {
  AudioChannel channel = make_audio_channel();
  AudioSender sender = channel.sender;
  { AudioReceiver gone = std::move(channel.receiver); }
  sender.send(SetCompanionActive{true});  // must neither block nor crash
  SUCCEED();
}

}  // namespace
}  // namespace pemo::audio
