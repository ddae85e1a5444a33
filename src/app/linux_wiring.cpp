#include "app/linux_wiring.hpp"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/diagnostics.hpp"
#include "shell/commands/command_handler.hpp"
#include "platform/linux/alsa_output.hpp"
#include "platform/linux/gtk_host.hpp"
#include "platform/linux/libsecret_store.hpp"
#include "platform/linux/pulse_output.hpp"
#include "platform/linux/webkit_scheme.hpp"
#include "platform/sim/sim_host.hpp"
#include "shell/application.hpp"
#include "webapp/access_list.hpp"
#include "webapp/app_config.hpp"
#include "webapp/embedded_assets.hpp"

namespace pemo::app {

namespace {

shell::AppConfiguration desktop_configuration() {
  return {webapp::window_definitions(), webapp::make_asset_resolver(webapp::embedded_assets())};
}

std::filesystem::path fallback_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::filesystem::path(xdg) / webapp::app_configuration().identifier;
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share" /
         webapp::app_configuration().identifier;
}

void block_stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Waits for Ctrl+C or a termination request (the simulated host has no event loop of its own).
void wait_for_stop_signal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  int signal = 0;
  sigwait(&set, &signal);
}

// Runs the application on `host` until its loop ends; `after_loop` runs while everything is
// still alive (the simulated host returns from its loop at once and waits there instead). The
// application stops everything in order when it goes out of scope.
int run_with(platform::Host& host, platform::SecretStore* secrets, std::span<const std::string_view> argv,
             const std::function<void()>& after_loop = {}) {
  shell::Application application(
      {
          .host = host,
          .build_configuration =
              [] { return std::expected<shell::AppConfiguration, std::string>(desktop_configuration()); },
          .make_command_handler = [](shell::App& app) { return shell::commands::make_command_handler(app); },
          .runtime = nullptr,
          // PulseAudio first, ALSA as the fallback path; no device at all leaves the engine silent.
          .audio_device = std::make_shared<platform::pulse::PulseOutput>(
              platform::pulse::PulseOptions{}, std::make_shared<platform::alsa::AlsaOutput>()),
          .secrets = secrets,
          .agent_bridge_port = companion::kAgentBridgePort,
          .own_origins = {std::string(platform::gtk::kAppOrigin)},
      },
      argv);
  const int code = application.run();
  if (code == 0 && after_loop) after_loop();
  return code;
}

}  // namespace

int run_on_this_desktop(std::span<const std::string_view> argv) {
  const auto config = webapp::app_configuration();
  auto host = platform::gtk::make_gtk_host({config.identifier,
                                            config.product_name,
                                            [](std::string_view key, std::string_view label) {
                                              return webapp::check_framework_command(webapp::ipc_access_list(), key,
                                                                                     label, true);
                                            },
                                            {}});
  platform::gtk::LibsecretStore secrets("io.pemo.DeskBuddy.ApiKey");
  if (host) return run_with(**host, &secrets, argv);  // the host ends its loop on Ctrl+C

  // Without a display the back end still runs (the agent bridge, the commands' state), headless.
  block_stop_signals();  // before any thread starts, so only the waiting main thread takes them
  core::diagnostic("Startup", "no X11 display (" + (host.error()) +
                                  "); running on the simulated desktop host, no window is shown; press Ctrl+C to quit");
  platform::sim::SimHost sim(fallback_data_dir());
  const int code = run_with(sim, &secrets, argv, wait_for_stop_signal);
  core::diagnostic("Startup", "stopped");
  return code;
}

}  // namespace pemo::app
