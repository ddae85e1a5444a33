// shell::Application: the one owner of the running program. It holds the runtime, the host link,
// the audio thread, the agent bridge and the shared state; it builds them, hands the host its
// handlers and runs the host's loop. It stops them in one order on every host: the main loop
// takes no more work (a thread waiting for it is released), every producer is asked to stop (the
// stop signal every async body watches, the companion loop, the bridge, the audio thread), they
// are joined (the blocking work already queued, a save, finishes first), then the host closes its
// windows, and only then is the state they all used dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent_bridge.hpp"
#include "audio/audio_engine.hpp"
#include "core/clock.hpp"
#include "core/quit_request.hpp"
#include "core/runtime.hpp"
#include "platform/audio_output.hpp"
#include "platform/host.hpp"
#include "platform/process_launcher.hpp"
#include "platform/secret_store.hpp"
#include "secrets/credential_store.hpp"
#include "sensing/focus_probe.hpp"
#include "shell/startup.hpp"
#include "shell/state/app.hpp"
#include "shell/state/app_state.hpp"
#include "updater/release_access.hpp"

namespace pemo::shell {

// What the composition root hands the application: the host it runs on and the pieces that
// differ between the program, the harness and the tests.
struct ApplicationParts {
  platform::Host& host;
  // The rest of the desktop (the window in front); null: none (a program without a display).
  platform::Desktop* desktop = nullptr;
  // Where the desktop's raw input is counted and decoded: made by the composition root, it
  // outlives every watcher thread reporting into it.
  platform::RawInputSink& raw_input;
  ConfigurationBuilder build_configuration;
  // Builds the page-call handler once the state exists.
  std::function<platform::CommandHandler(state::App&)> make_command_handler;
  // The runtime, whose clock is the logic's clock; none: worker threads on the system clock.
  std::unique_ptr<core::Runtime> runtime;
  // Where the audio thread plays (on real time); none: no audio thread, and the audio commands go
  // to `audio_sender` (a test's recording channel) or, without one, nowhere.
  std::shared_ptr<platform::AudioOutput> audio_device;
  std::optional<audio::AudioSender> audio_sender;
  // The desktop's secret store for the API keys; null when there is none.
  platform::SecretStore* secrets = nullptr;
  // Where the agent bridge listens (none: no bridge) and the page origins it trusts.
  std::optional<std::uint16_t> agent_bridge_port = agents::kAgentBridgePort;
  std::vector<std::string> own_origins;
  // Where releases are looked for (the built-in hosting by default) and what starts an installer.
  updater::ReleaseAccess releases;
  platform::ProcessLauncher& launcher;
  // Asks which input box has the focus in the window in front; null: none answers.
  sensing::FocusProbe* focus_probe = nullptr;
  // Copies the text of another application's input box through the clipboard; null: none can.
  platform::SelectionDesktop* selection = nullptr;
  // The companion loop starts with the program; false: never (tests of other parts, which would
  // otherwise see its samples among their events).
  bool companion_loop = true;
  // A quit asked for from outside (Ctrl+C) at any moment of the start; null: none comes.
  core::QuitRequest* quit = nullptr;
};

class Application {
 public:
  // Builds the shared state and starts the audio thread; nothing reaches the host before run().
  Application(ApplicationParts parts, std::span<const std::string_view> argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Hands the host its handlers and assets and runs its loop (the setup step runs once the loop is
  // ready); returns the loop's exit code, 0 for a quit asked for before or during the start. A
  // failure before the loop ends the process with 101.
  [[nodiscard]] int run();
  // Stops everything in order; later calls do nothing. The destructor calls it.
  void stop();

  [[nodiscard]] state::App& app() { return *app_; }
  [[nodiscard]] state::SharedAppState& state() { return *state_; }
  [[nodiscard]] bool started_by_login() const { return app_->started_by_login; }
  // The bridge's port once it listens (0 asks the system for a free one), else none.
  [[nodiscard]] std::optional<std::uint16_t> agent_bridge_port() const;

 private:
  void set_up();
  void start_agent_bridge();
  [[nodiscard]] bool quit_requested() const { return quit_ != nullptr && quit_->requested(); }

  core::SystemClock system_clock_;
  platform::Host& host_;
  platform::NoDesktop no_desktop_;
  platform::Desktop& desktop_;
  sensing::NoFocusProbe no_focus_probe_;
  sensing::FocusProbe& focus_probe_;
  ConfigurationBuilder build_configuration_;
  std::function<platform::CommandHandler(state::App&)> make_command_handler_;
  std::optional<std::uint16_t> bridge_port_;
  std::vector<std::string> own_origins_;
  updater::ReleaseAccess releases_;
  platform::ProcessLauncher& launcher_;
  std::unique_ptr<core::Runtime> runtime_;
  std::optional<audio::AudioEngine> audio_;
  std::unique_ptr<state::SharedAppState> state_;
  std::unique_ptr<secrets::CredentialStore> vault_;
  std::unique_ptr<state::App> app_;
  std::unique_ptr<agents::AgentBridge> agent_bridge_;
  core::QuitRequest* quit_;
  bool stopped_ = false;
};

}  // namespace pemo::shell
