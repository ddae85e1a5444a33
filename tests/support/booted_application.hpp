// The whole back end booted on the simulated desktop with a manual clock and a virtual runtime,
// in a data folder of its own. Tests drive it through page calls as the pages would.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_channel.hpp"
#include "audio/audio_command.hpp"
#include "core/clock.hpp"
#include "core/quit_request.hpp"
#include "core/runtime.hpp"
#include "doubles/scripted_focus_probe.hpp"
#include "doubles/sim_desktop.hpp"
#include "doubles/sim_host.hpp"
#include "doubles/sim_process_launcher.hpp"
#include "sensing/raw_input_decoder.hpp"
#include "shell/application.hpp"
#include "support/unique_temp_dir.hpp"
#include "updater/release_access.hpp"

namespace pemo::test {

inline const updater::UpdateHosting kNoReleaseHost = updater::hosting_under_origin("https://127.0.0.1:9");

struct BootOptions {
  std::vector<std::string_view> argv{"pemo"};
  // The windows and assets; the default is the pet shown and the panel hidden, with no assets.
  shell::ConfigurationBuilder build_configuration;
  // Done to the host before the application runs (a failure to arrange, say).
  std::function<void(pemo::doubles::SimHost&)> arrange;
  std::function<void(pemo::doubles::SimDesktop&)> arrange_desktop;
  // A quit asked for from outside (Ctrl+C) during the start; null: none comes.
  core::QuitRequest* quit = nullptr;
  // An audio thread playing into this device; none: the audio commands are recorded instead.
  std::shared_ptr<platform::AudioOutput> audio_device;
  std::optional<std::uint16_t> agent_bridge_port;
  // The companion loop runs as in the program; false: not started.
  bool companion_loop = true;
  // Release hosting; by default a closed port on this machine, so no test reaches a real host.
  updater::ReleaseAccess releases{kNoReleaseHost, {}, updater::process_environment};
};

class BootedApplication {
 public:
  explicit BootedApplication(BootOptions options = {});
  ~BootedApplication();
  BootedApplication(const BootedApplication&) = delete;
  BootedApplication& operator=(const BootedApplication&) = delete;

  // A page call from `window`, answered once the command ends (async commands run as tasks).
  platform::PageAnswer invoke(std::string command, std::string args_json, std::string window = "optimizer");
  // Every cue sent to the audio thread since the boot, in order (empty when a device plays them).
  [[nodiscard]] std::vector<audio::InteractionCue> cues_played();
  // Every command sent to the audio thread since the boot (empty when a device plays them).
  [[nodiscard]] std::vector<audio::AudioCommand> audio_commands();
  // The preferences file as saved once every task has ended; empty when there is none.
  [[nodiscard]] std::string saved_preferences();

  UniqueTempDir data_dir{"pemo-app"};
  core::ManualClock clock;
  pemo::doubles::SimHost host{data_dir.path()};
  pemo::doubles::SimProcessLauncher launcher;
  pemo::doubles::SimDesktop desktop;
  pemo::doubles::ScriptedFocusProbe focus_probe;  // answers nothing unless a test queues replies
  platform::RawInputCounters raw_input_counters;  // the simulated desktop starts no watcher on them
  sensing::RawInputDecoder raw_input{raw_input_counters};
  core::VirtualRuntime* runtime = nullptr;  // owned by the application
  std::unique_ptr<shell::Application> application;
  int exit_code = -1;

 private:
  // Takes what waits in the channel; done after every page call, so its 128 places never fill.
  void drain_audio_commands();
  std::optional<audio::AudioReceiver> audio_receiver_;
  std::vector<audio::AudioCommand> audio_commands_;
};

// The arguments of `stream_optimize_prompt` for a run against the model service at `base_url`.
[[nodiscard]] std::string optimize_request_args(const std::string& base_url);

}  // namespace pemo::test
