#include "shell/startup.hpp"

#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/setup.hpp"
#include "shell/window_events.hpp"

namespace pemo::shell {

std::expected<void, std::string> prepare_environment() {
  const std::string name(kBackgroundColorVariable);
  if (std::getenv(name.c_str()) != nullptr) return {};
  if (::setenv(name.c_str(), "0", 0) != 0) return std::unexpected(std::string(std::strerror(errno)));
  return {};
}

bool started_by_login(std::span<const std::string_view> argv) {
  for (const auto arg : argv) {
    if (arg == kAutostartArgument) return true;
  }
  return false;
}

namespace {

struct ConfigThreadJob {
  const ConfigurationBuilder* build;
  std::expected<AppConfiguration, std::string> result = std::unexpected(std::string("not run"));
};

void* run_config_job(void* raw) {
  auto* job = static_cast<ConfigThreadJob*>(raw);
  job->result = (*job->build)();
  return nullptr;
}

}  // namespace

std::expected<AppConfiguration, std::string> build_configuration_on_startup_thread(const ConfigurationBuilder& build) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kConfigThreadStack);
  ConfigThreadJob job{&build};
  pthread_t thread{};
  const int rc = pthread_create(&thread, &attr, run_config_job, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    fail_startup("unable to create thread with 8MiB stack", std::strerror(rc));
  }
  pthread_join(thread, nullptr);
  return std::move(job.result);
}

void fail_startup(std::string_view message, std::string_view detail) {
  std::string line = std::string(message) + ": " + std::string(detail) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::_Exit(kStartupFailureExit);
}

int run(StartupServices services, std::span<const std::string_view> argv,
        const std::function<void(RunningApp&)>& on_started) {
  RunningApp running;
  running.started_by_login = started_by_login(argv);
  auto activity_shared = std::make_shared<companion::CompanionActivityShared>();
  audio::AudioSender sender = services.start_audio_engine();
  running.state = build_shared_app_state(services.clock, std::move(sender), activity_shared);
  running.vault = std::make_unique<secrets::CredentialStore>(services.secrets);
  running.app =
      std::make_unique<App>(App{services.host, services.runtime, services.clock, *running.state, *running.vault,
                                running.started_by_login, services.agent_bridge_port, services.own_origins, nullptr});
  App& app = *running.app;

  platform::HostHandlers handlers;
  handlers.window_event = [&app](const platform::WindowEvent& e) { on_window_event(app, e); };
  handlers.command = services.make_command_handler(app);
  services.host.set_handlers(std::move(handlers));

  auto configuration = build_configuration_on_startup_thread(services.build_configuration);
  if (!configuration) fail_startup("failed to build the application configuration", configuration.error());
  services.host.set_assets(std::move(configuration->assets));
  if (on_started) on_started(running);

  auto exit_code = services.host.run(configuration->windows, [&app] { setup_app(app); });
  if (!exit_code) fail_startup(kStartupFailureMessage, exit_code.error());
  return *exit_code;
}

}  // namespace pemo::shell
