// Process start-up rules: the environment variable, the "--autostart" scan and the application
// configuration built on a thread with an 8 MiB stack. Failures before the event loop end the
// process with exit code 101.
#pragma once

#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.hpp"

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
  std::vector<unsigned char> default_window_icon{};  // PNG; empty: the program has none
};
using ConfigurationBuilder = std::function<std::expected<AppConfiguration, std::string>()>;

// Runs `build` on a new thread with an 8 MiB stack and waits for it.
[[nodiscard]] std::expected<AppConfiguration, std::string> build_configuration_on_startup_thread(
    const ConfigurationBuilder& build);

// Writes "<message>: <detail>" to standard error and ends the process with code 101.
[[noreturn]] void fail_startup(std::string_view message, std::string_view detail);

}  // namespace pemo::shell
