#include "app/linux_wiring.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "audio/audio_channel.hpp"
#include "core/clock.hpp"
#include "core/diagnostics.hpp"
#include "core/runtime.hpp"
#include "ipc/commands.hpp"
#include "platform/sim/sim_host.hpp"
#include "shell/startup.hpp"

namespace pemo::app {

namespace {

std::filesystem::path user_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::filesystem::path(xdg) / "pemo-desk-buddy";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share" / "pemo-desk-buddy";
}

shell::AppConfiguration simulated_configuration() {
  platform::WindowSpec pet;
  pet.label = "pet";
  platform::WindowSpec optimizer;
  optimizer.label = "optimizer";
  optimizer.visible = false;
  return {{pet, optimizer}, [](std::string_view) { return std::nullopt; }};
}

// Waits for Ctrl+C or a termination request.
void wait_for_stop_signal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  int signal = 0;
  sigwait(&set, &signal);
}

}  // namespace

int run_on_this_desktop(std::span<const std::string_view> argv) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);  // threads started from here leave the signals to us

  core::diagnostic("Startup", "running on the simulated desktop host (no window is shown); press Ctrl+C to quit");
  core::SystemClock clock;
  auto runtime = core::make_asio_runtime(clock);
  platform::sim::SimHost host(user_data_dir());
  auto channel = std::make_shared<audio::AudioChannel>(audio::make_audio_channel());
  shell::StartupServices services{
      host,
      *runtime,
      clock,
      [] { return std::expected<shell::AppConfiguration, std::string>(simulated_configuration()); },
      [](shell::App& app) { return ipc::make_command_handler(app); },
      [channel] { return channel->sender; },
      nullptr,
      companion::kAgentBridgePort,
      {},
  };
  shell::RunningApp running;
  const int code = shell::run(std::move(services), argv, [&running](shell::RunningApp& r) { running = std::move(r); });
  if (code != 0) return code;
  wait_for_stop_signal();
  core::diagnostic("Startup", "stopped");
  return 0;
}

}  // namespace pemo::app
