// The application's ordered stop: whatever is in flight when the user quits (a streamed model
// reply, a cue being played, an agent's connection) ends at once and leaves nothing behind.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "companion/agent_bridge_raw_client.hpp"
#include "platform/sim/recording_audio_output.hpp"
#include "support/booted_application.hpp"
#include "support/mock_http_server.hpp"

using namespace pemo;
using namespace std::chrono_literals;

namespace {

// Quitting is stopping the application on its own thread; a bound far above the expected instant
// tells a hang from a slow sanitizer build.
bool stops_within(std::unique_ptr<shell::Application>& application, std::chrono::seconds bound) {
  auto stopped = std::async(std::launch::async, [&application] { application.reset(); });
  return stopped.wait_for(bound) == std::future_status::ready;
}

}  // namespace

TEST(ApplicationStop, a_stream_in_flight_is_cancelled_and_the_application_stops) {
  test::MockHttpServer model;
  auto reply = test::ScriptedReply::text(200, "text/event-stream",
                                         "data: {\"choices\":[{\"delta\":{\"content\":\"周报\"}}]}\n\n");
  reply.end = test::ReplyEnd::stall;  // the service goes quiet mid-reply, for minutes
  model.push(reply);
  test::BootedApplication boot;
  std::promise<platform::PageAnswer> answered;
  boot.host.page_call({"stream_optimize_prompt", test::optimize_request_args(model.base_url()), "optimizer"},
                      [&answered](platform::PageAnswer a) { answered.set_value(std::move(a)); });
  ASSERT_TRUE(model.wait_for_requests(1, 10s));

  ASSERT_TRUE(stops_within(boot.application, 10s));
  auto answer = answered.get_future();
  ASSERT_EQ(answer.wait_for(0s), std::future_status::ready);
  const auto result = answer.get();
  ASSERT_FALSE(result) << *result;
  // Worded by the phase it was cut in (before or after the reply's head), always as cancelled.
  EXPECT_TRUE(result.error().ends_with("request cancelled")) << result.error();
}

TEST(ApplicationStop, a_cue_being_played_ends_with_the_audio_thread) {
  auto device = std::make_shared<platform::sim::RecordingAudioOutput>();
  test::BootOptions options;
  options.audio_device = device;
  test::BootedApplication boot(std::move(options));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(boot.invoke("play_interaction_sfx", R"({"cue":"pet_pat"})"));

  ASSERT_TRUE(stops_within(boot.application, 10s));
  EXPECT_EQ(device.use_count(), 1) << "the audio thread has let go of the device";
}

TEST(ApplicationStop, nothing_reaches_the_stopped_application) {
  test::BootOptions options;
  options.agent_bridge_port = 0;
  test::BootedApplication boot(std::move(options));
  ASSERT_TRUE(boot.application->agent_bridge_port().has_value());
  const auto port = *boot.application->agent_bridge_port();
  boot.application->stop();

  EXPECT_EQ(boot.invoke("get_activity_snapshot", "{}", "pet"),
            std::unexpected(std::string("Command get_activity_snapshot not found")));
  EXPECT_FALSE(companion::testing::RawClient(port).connected()) << "the bridge no longer listens";
}
