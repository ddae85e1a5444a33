#include "shell/startup.hpp"

#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/run_caught.hpp"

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

// A builder that throws is a failure of the start like any other (its text, exit 101).
void* run_config_job(void* raw) {
  auto* job = static_cast<ConfigThreadJob*>(raw);
  if (auto thrown = core::run_caught("the configuration thread", [job] { job->result = (*job->build)(); })) {
    job->result = std::unexpected(std::move(*thrown));
  }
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

}  // namespace pemo::shell
