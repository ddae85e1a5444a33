#include "support/booted_application.hpp"

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <utility>
#include <variant>

#include "shell/commands/command_handler.hpp"

namespace pemo::test {

namespace {

std::expected<shell::AppConfiguration, std::string> pet_and_hidden_panel() {
  platform::WindowSpec pet;
  pet.label = "pet";
  platform::WindowSpec optimizer;
  optimizer.label = "optimizer";
  optimizer.visible = false;
  return shell::AppConfiguration{{pet, optimizer}, [](std::string_view) { return std::nullopt; }};
}

}  // namespace

BootedApplication::BootedApplication(BootOptions options) {
  if (options.arrange) options.arrange(host);
  if (options.arrange_desktop) options.arrange_desktop(desktop);
  std::optional<audio::AudioSender> recording_sender;
  if (!options.audio_device) {
    audio::AudioChannel channel = audio::make_audio_channel();
    recording_sender = std::move(channel.sender);
    audio_receiver_ = std::move(channel.receiver);
  }
  auto virtual_runtime = std::make_unique<core::VirtualRuntime>(clock);
  runtime = virtual_runtime.get();
  application = std::make_unique<shell::Application>(
      shell::ApplicationParts{
          .host = host,
          .desktop = &desktop,
          .raw_input = raw_input,
          .build_configuration =
              options.build_configuration ? std::move(options.build_configuration) : pet_and_hidden_panel,
          .make_command_handler = [](shell::state::App& app) { return shell::commands::make_command_handler(app); },
          .runtime = std::move(virtual_runtime),
          .audio_device = std::move(options.audio_device),
          .audio_sender = std::move(recording_sender),
          .secrets = nullptr,
          .agent_bridge_port = options.agent_bridge_port,
          .own_origins = {},
          .releases = std::move(options.releases),
          .launcher = launcher,
          .focus_probe = &focus_probe,
          .companion_loop = options.companion_loop,
          .quit = options.quit,
      },
      options.argv);
  exit_code = application->run();
}

BootedApplication::~BootedApplication() = default;

platform::PageAnswer BootedApplication::invoke(std::string command, std::string args_json, std::string window) {
  std::promise<platform::PageAnswer> answered;
  auto answer = answered.get_future();
  host.page_call({std::move(command), std::move(args_json), std::move(window)},
                 [&answered](platform::PageAnswer a) { answered.set_value(std::move(a)); });
  // The test's thread is the host's main thread: it keeps pumping while the command runs.
  while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) host.run_posted();
  host.run_posted();
  drain_audio_commands();
  return answer.get();
}

std::string BootedApplication::saved_preferences() {
  runtime->wait_idle();
  std::ifstream in(data_dir.path() / "user_preferences.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<audio::InteractionCue> BootedApplication::cues_played() {
  drain_audio_commands();
  std::vector<audio::InteractionCue> cues;
  for (const auto& command : audio_commands_) {
    if (const auto* play = std::get_if<audio::PlayCue>(&command)) cues.push_back(play->cue);
  }
  return cues;
}

std::vector<audio::AudioCommand> BootedApplication::audio_commands() {
  drain_audio_commands();
  return audio_commands_;
}

void BootedApplication::drain_audio_commands() {
  if (!audio_receiver_) return;
  while (true) {
    audio::Received got = audio_receiver_->receive(std::chrono::nanoseconds(0));
    auto* command = std::get_if<audio::AudioCommand>(&got);
    if (command == nullptr) return;
    audio_commands_.push_back(std::move(*command));
  }
}

std::string optimize_request_args(const std::string& base_url) {
  return R"({"request":{"rawInput":"帮我写个周报","isAutoRole":false,"roleId":"general","thinkingMode":"direct",)"
         R"("triageMode":"never","roleTitle":"通用","roleSystemSpec":"","candidateRoles":[],"uiLocale":"zh-CN",)"
         R"("apiBaseUrl":")" +
         base_url + R"(","apiKey":" sk-test ","modelName":"m1"}})";
}

}  // namespace pemo::test
