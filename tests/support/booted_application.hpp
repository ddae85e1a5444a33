// The whole back end booted on the simulated desktop with a manual clock and a virtual runtime,
// in a data folder of its own. Tests drive it through page calls as the pages would.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.hpp"
#include "core/runtime.hpp"
#include "platform/sim/sim_host.hpp"
#include "shell/application.hpp"
#include "support/unique_temp_dir.hpp"

namespace pemo::test {

struct BootOptions {
  std::vector<std::string_view> argv{"pemo"};
  // The windows and assets; the default is the pet shown and the panel hidden, with no assets.
  shell::ConfigurationBuilder build_configuration;
  // Done to the host before the application runs (a failure to arrange, say).
  std::function<void(platform::sim::SimHost&)> arrange;
  std::shared_ptr<platform::AudioOutput> audio_device;
  std::optional<std::uint16_t> agent_bridge_port;
};

class BootedApplication {
 public:
  explicit BootedApplication(BootOptions options = {});
  ~BootedApplication();
  BootedApplication(const BootedApplication&) = delete;
  BootedApplication& operator=(const BootedApplication&) = delete;

  // A page call from `window`, answered once the command ends (async commands run as tasks).
  platform::PageAnswer invoke(std::string command, std::string args_json, std::string window = "optimizer");

  UniqueTempDir data_dir{"pemo-app"};
  core::ManualClock clock;
  platform::sim::SimHost host{data_dir.path()};
  core::VirtualRuntime* runtime = nullptr;  // owned by the application
  std::unique_ptr<shell::Application> application;
  int exit_code = -1;
};

// The arguments of `stream_optimize_prompt` for a run against the model service at `base_url`.
[[nodiscard]] std::string optimize_request_args(const std::string& base_url);

}  // namespace pemo::test
