// Process start-up: the environment rule, the "--autostart" scan, the shared state, the audio
// engine, the host's handlers and the application configuration built on a thread with an 8 MiB
// stack. Failures before the event loop end the process with exit code 101.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/runtime.hpp"
#include "platform/host.hpp"
#include "platform/secret_store.hpp"
#include "shell/app.hpp"

namespace pemo::shell {

inline constexpr std::string_view kBackgroundColorVariable = "WEBVIEW2_DEFAULT_BACKGROUND_COLOR";
inline constexpr std::string_view kAutostartArgument = "--autostart";
inline constexpr std::size_t kConfigThreadStack = 8'388'608;
inline constexpr int kStartupFailureExit = 101;
inline constexpr std::string_view kStartupFailureMessage = "启动 PemoDeskBuddy 时发生错误";

// Sets the transparent-background variable to "0" unless it exists (even empty).
[[nodiscard]] std::expected<void, std::string> prepare_environment();

// True when some argument, the program path included, equals "--autostart" byte for byte.
[[nodiscard]] bool started_by_login(std::span<const std::string_view> argv);

// What the web front end gives the host: the windows to create and the embedded files.
struct AppConfiguration {
  std::vector<platform::WindowSpec> windows;
  platform::AssetResolver assets;
};
using ConfigurationBuilder = std::function<std::expected<AppConfiguration, std::string>()>;

// Runs `build` on a new thread with an 8 MiB stack and waits for it.
[[nodiscard]] std::expected<AppConfiguration, std::string> build_configuration_on_startup_thread(
    const ConfigurationBuilder& build);

struct StartupServices {
  platform::Host& host;
  core::Runtime& runtime;
  const core::Clock& clock;
  ConfigurationBuilder build_configuration;
  // Builds the page-call handler once the state exists.
  std::function<platform::CommandHandler(App&)> make_command_handler;
  // Starts the audio engine with the default settings; returns its sender.
  std::function<audio::AudioSender()> start_audio_engine;
  // The desktop's secret store for the API keys; null when there is none.
  platform::SecretStore* secrets = nullptr;
  std::optional<std::uint16_t> agent_bridge_port = companion::kAgentBridgePort;
  std::vector<std::string> own_origins;
};

// Everything `run` assembled, kept alive for the whole run.
struct RunningApp {
  std::unique_ptr<SharedAppState> state;
  std::unique_ptr<secrets::CredentialStore> vault;
  std::unique_ptr<App> app;
  bool started_by_login = false;
};

// Assembles the application and runs the host's event loop; returns the loop's exit code, or
// ends the process with code 101 when start-up fails. `on_started` sees the app once assembled.
[[nodiscard]] int run(StartupServices services, std::span<const std::string_view> argv,
                      const std::function<void(RunningApp&)>& on_started = {});

// Writes "<message>: <detail>" to standard error and ends the process with code 101.
[[noreturn]] void fail_startup(std::string_view message, std::string_view detail);

}  // namespace pemo::shell
