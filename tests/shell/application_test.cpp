// The application's ordered stop: whatever is in flight when the user quits (a streamed model
// reply, a cue being played, an agent's connection) ends at once and leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "agents/agent_bridge_raw_client.hpp"
#include "core/quit_request.hpp"
#include "doubles/recording_audio_output.hpp"
#include "doubles/sim_process_launcher.hpp"
#include "platform/headless_host.hpp"
#include "shell/commands/command_handler.hpp"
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
  auto device = std::make_shared<pemo::doubles::RecordingAudioOutput>();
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
  EXPECT_FALSE(agents::testing::RawClient(port).connected()) << "the bridge no longer listens";
}

// A quit asked for from outside (Ctrl+C, a termination request) at each stage of the start ends
// the program with 0 and stops it whole; the stages are reached through the start's own hooks.
enum class Stage : std::uint8_t { before_host, before_setup, during_setup, while_running };
constexpr std::array<Stage, 4> kStages{Stage::before_host, Stage::before_setup, Stage::during_setup,
                                       Stage::while_running};
const char* stage_name(Stage stage) {
  switch (stage) {
    case Stage::before_host:
      return "before the host";
    case Stage::before_setup:
      return "before the setup";
    case Stage::during_setup:
      return "during the setup";
    case Stage::while_running:
      return "while the loop runs";
  }
  return "";
}

std::expected<shell::AppConfiguration, std::string> pet_only() {
  platform::WindowSpec pet;
  pet.label = "pet";
  return shell::AppConfiguration{{pet}, [](std::string_view) { return std::nullopt; }};
}

struct HeadlessRun {
  int exit_code = -1;
  bool bridge_started = false;
};

// The program without a display: the application on a main thread of its own, as in main().
TEST(QuitAtEachStage, the_headless_program_ends_with_0_and_stops_whole) {
  for (const Stage stage : kStages) {
    SCOPED_TRACE(stage_name(stage));
    test::UniqueTempDir dir{"pemo-quit"};
    core::ManualClock clock;
    core::QuitRequest quit;
    pemo::doubles::SimDesktop desktop;
    platform::RawInputCounters raw_input_counters;
    sensing::RawInputDecoder raw_input(raw_input_counters);
    if (stage == Stage::during_setup) desktop.on_start_raw_input([&quit] { quit.request(); });
    pemo::doubles::SimProcessLauncher launcher;
    std::promise<std::pair<platform::HeadlessHost*, core::VirtualRuntime*>> started;
    auto main_thread = std::async(std::launch::async, [&]() -> HeadlessRun {
      platform::HeadlessHost host(dir.path());
      auto runtime = std::make_unique<core::VirtualRuntime>(clock);
      started.set_value({&host, runtime.get()});
      shell::Application application(
          {.host = host,
           .desktop = &desktop,
           .raw_input = raw_input,
           .build_configuration =
               [&] {
                 if (stage == Stage::before_setup) quit.request();
                 return pet_only();
               },
           .make_command_handler = [](shell::state::App& app) { return shell::commands::make_command_handler(app); },
           .runtime = std::move(runtime),
           .audio_device = nullptr,
           .audio_sender = std::nullopt,
           .agent_bridge_port = 0,
           .own_origins = {},
           .releases = {test::kNoReleaseHost, {}, updater::process_environment},
           .launcher = launcher,
           .quit = &quit},
          std::vector<std::string_view>{"pemo"});
      if (stage == Stage::before_host) quit.request();
      const int code = application.run();
      return {code, application.agent_bridge_port().has_value()};
    });
    if (stage == Stage::while_running) {
      auto [host, runtime] = started.get_future().get();
      ASSERT_TRUE(host->call_on_main([] {})) << "answered once the setup has run and the loop pumps";
      runtime->advance_ms(200);  // companion loop passes, each waiting for the main thread's answer
      quit.request();
    }
    ASSERT_EQ(main_thread.wait_for(10s), std::future_status::ready) << "the quit ended the run and the stop";
    const HeadlessRun run = main_thread.get();
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.bridge_started, stage == Stage::while_running) << "what is left of the start is skipped";
  }
}

// The simulated host, with a streamed reply in flight at the last stage.
TEST(QuitAtEachStage, the_simulated_program_ends_with_0_and_stops_whole) {
  for (const Stage stage : kStages) {
    SCOPED_TRACE(stage_name(stage));
    core::QuitRequest quit;
    if (stage == Stage::before_host) quit.request();
    test::BootOptions options;
    options.quit = &quit;
    options.agent_bridge_port = 0;
    if (stage == Stage::before_setup) {
      options.build_configuration = [&quit] {
        quit.request();
        return pet_only();
      };
    }
    if (stage == Stage::during_setup) {
      options.arrange_desktop = [&quit](pemo::doubles::SimDesktop& d) {
        d.on_start_raw_input([&quit] { quit.request(); });
      };
    }
    test::MockHttpServer model;
    auto reply = test::ScriptedReply::text(200, "text/event-stream", "data: {\"choices\":[]}\n\n");
    reply.end = test::ReplyEnd::stall;
    model.push(reply);
    test::BootedApplication boot(std::move(options));
    std::promise<platform::PageAnswer> answered;
    if (stage == Stage::while_running) {
      boot.host.page_call({"stream_optimize_prompt", test::optimize_request_args(model.base_url()), "optimizer"},
                          [&answered](platform::PageAnswer a) { answered.set_value(std::move(a)); });
      ASSERT_TRUE(model.wait_for_requests(1, 10s));
      boot.runtime->advance_ms(200);
      quit.request();
    }
    EXPECT_EQ(boot.exit_code, 0);
    const auto calls = boot.host.calls();
    const bool ran = std::ranges::find(calls, "run") != calls.end();
    EXPECT_EQ(ran, stage != Stage::before_host);
    EXPECT_EQ(std::ranges::find(calls, "exit 0") != calls.end(), ran) << "the host's loop was ended";
    EXPECT_EQ(boot.application->agent_bridge_port().has_value(), stage == Stage::while_running);
    ASSERT_TRUE(stops_within(boot.application, 10s));
    if (stage == Stage::while_running) {
      auto answer = answered.get_future();
      ASSERT_EQ(answer.wait_for(0s), std::future_status::ready);
      EXPECT_FALSE(answer.get()) << "the stream was cut by the stop";
    }
  }
}

// The stop comes while a task of the runtime waits for the main thread (a window call, as a
// companion pass makes): the stop ends the main loop first, so the wait is released at once and
// the runtime's end, which joins that task, does not wait for good.
TEST(ApplicationStop, a_task_waiting_for_the_main_thread_is_released_by_the_stop) {
  test::BootedApplication boot;
  std::promise<platform::Status> shown;
  boot.runtime->spawn([&] { shown.set_value(boot.host.show("pet")); });
  while (boot.host.main_waiters() == 0) std::this_thread::yield();  // nobody pumps from here on
  ASSERT_TRUE(stops_within(boot.application, 10s));
  EXPECT_EQ(shown.get_future().get(), std::unexpected(std::string(platform::kMainLoopStopped)));
  EXPECT_EQ(boot.host.unanswered_main_waits(), 0U) << "released, not timed out";
}

// What the user was told was kept is on disk after the quit: the settings save queued by a
// command and the panel bounds' write still waiting out its 300 ms.
TEST(ApplicationStop, a_save_and_a_bounds_write_queued_just_before_the_quit_are_on_disk_after_it) {
  test::BootedApplication boot;
  ASSERT_TRUE(boot.invoke("toggle_optimizer_window", "{}"));
  boot.host.user_moves("optimizer", {1281, 736});
  ASSERT_TRUE(boot.invoke("set_auto_perch_enabled", R"({"enabled":false})"));
  const auto folder = boot.data_dir.path();
  ASSERT_TRUE(stops_within(boot.application, 10s));
  std::ifstream bounds(folder / "optimizer_bounds.json");
  std::stringstream bounds_text;
  bounds_text << bounds.rdbuf();
  EXPECT_NE(bounds_text.str().find("\"logicalX\": 1281.0"), std::string::npos) << bounds_text.str();
  std::ifstream prefs(folder / "user_preferences.json");
  std::stringstream prefs_text;
  prefs_text << prefs.rdbuf();
  EXPECT_NE(prefs_text.str().find(R"("autoPerchEnabled": false)"), std::string::npos);
}
