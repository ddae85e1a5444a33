// One harness run: the whole back end booted on the simulated desktop with a manual clock (or, in
// desktop mode, on this X11 desktop with the system clock and simulated windows), driven by JSON
// lines and printing results and events as JSON lines.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/json_write.hpp"
#include "core/runtime.hpp"
#include "doubles/recording_audio_output.hpp"
#include "doubles/sim_accessibility.hpp"
#include "doubles/sim_desktop.hpp"
#include "doubles/sim_host.hpp"
#include "doubles/sim_process_launcher.hpp"
#include "doubles/sim_secret_store.hpp"
#include "harness/chat_mock.hpp"
#include "harness/scenario_focus_probe.hpp"
#include "harness/shared_selection_desktop.hpp"
#include "harness/standing_focus_probe.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "sensing/accessibility_worker.hpp"
#include "sensing/foreground_target.hpp"
#include "sensing/raw_input_decoder.hpp"
#include "shell/application.hpp"

namespace pemo::harness {

// Where no scenario's release requests go unless it names a host: a closed port on this machine.
inline constexpr std::string_view kNoReleaseHost = "https://127.0.0.1:9";

struct HarnessOptions {
  std::filesystem::path data_dir;
  std::optional<std::uint16_t> bridge_port;
  std::string release_host{kNoReleaseHost};  // an origin, no trailing "/"
  std::string ca_file;                       // "": the system's certificate authorities
  // The real X11 desktop (raw input, window events, queries) instead of the simulated one.
  bool linux_desktop = false;
  bool autostart = false;  // started by the login: no first-run panel
  bool chat_mock = false;  // a loopback chat-completions service the scenario scripts
  // The raw-input selection failed (no XInput2): nothing reaches the raw-input counters, and the
  // companion loop polls the simulated pointer instead.
  bool raw_input_fails = false;
};

// {"error":"<message>"}
[[nodiscard]] std::string error_line(std::string_view message);
// {"desktop":"<name>"} followed by the stimulus's own fields.
[[nodiscard]] std::string desktop_answer(std::string_view name, const core::json::Value& fields);

// A desktop stimulus handler: gets the stimulus object, answers the line to print.
using Stimulus = std::function<std::string(const core::json::Value&)>;

class HarnessSession {
 public:
  HarnessSession(HarnessOptions options, std::ostream& out);
  ~HarnessSession();
  HarnessSession(const HarnessSession&) = delete;
  HarnessSession& operator=(const HarnessSession&) = delete;

  // Handles one input line; returns false after a quit.
  bool handle_line(std::string_view line);
  // Runs what other threads posted to the host's main thread (this one), printing their events.
  void pump() { host_.run_posted(); }
  // Whether the program ended itself (Host::exit); prints {"exit":N} the first time it is seen.
  [[nodiscard]] bool ended();

 private:
  void print(const std::string& line);
  // Serves the main queue (printing what other threads emit) until `done` holds or 10 s have
  // passed on the system clock; false when the time ran out.
  bool pump_until(const std::function<bool()>& done);
  void invoke(const core::json::Value& request);
  void advance(const core::json::Value& ms);
  void desktop(const core::json::Value& stimulus);
  void register_stimuli();
  void register_input_stimuli();
  void register_window_stimuli();
  void register_file_stimuli();
  void register_query_stimuli();
  // Stimuli that stand in for the desktop answer an error where the desktop is real.
  void refuse_desktop_stand_ins();
  [[nodiscard]] platform::Desktop& desktop();
  // `full`: with the window-event count and the two flags the queries add.
  [[nodiscard]] std::string counters_line(std::string_view stimulus, bool full = false) const;
  void register_tray_stimuli();
  void register_desktop_fact_queries();
  void register_focus_target_stimuli();
  void register_loop_stimuli();
  void register_magic_stimuli();
  void register_chat_stimuli();
  // The simulated desktop as a user's starts: the host's monitors, the pointer resting in the
  // middle of the primary one, no button or modifier down, none of our windows in front.
  void start_simulated_desktop();
  // The scale of the monitor that holds the logical point (else the primary one's).
  [[nodiscard]] double pointer_scale(double x, double y) const;
  [[nodiscard]] std::string move_pointer(const core::json::Value& v);
  [[nodiscard]] std::string set_fullscreen(const core::json::Value& v);
  [[nodiscard]] std::string move_front_window(const core::json::Value& v);
  // The application in front and its focused input, as the companion and the optimizer read them.
  [[nodiscard]] sensing::ForegroundTarget foreground_target();

  HarnessOptions options_;
  std::ostream& out_;
  std::mutex out_mutex_;
  core::ManualClock clock_;
  pemo::doubles::SimHost host_;
  pemo::doubles::SimDesktop desktop_;
  pemo::doubles::SimSecretStore secrets_;
  pemo::doubles::SimProcessLauncher launcher_;
  bool exit_printed_ = false;
  std::unique_ptr<platform::x11::X11Desktop> x11_desktop_;  // desktop mode only
  core::VirtualRuntime* runtime_ = nullptr;                 // owned by the application; none in desktop mode
  StandingFocusProbe focus_probe_;                          // the companion loop's probe; outlives the application
  // The focused elements the stimuli set up; in desktop mode AT-SPI answers instead. The worker
  // ends before what it reads and after the application that asks it.
  pemo::doubles::SimAccessibility accessibility_;
  std::unique_ptr<platform::Accessibility> desktop_accessibility_;
  std::unique_ptr<sensing::AccessibilityWorker> focus_worker_;
  std::unique_ptr<ScenarioFocusProbe> program_probe_;  // what the program's focus probe is
  std::unique_ptr<ChatMock> chat_;                     // with --chat-mock; outlives the application's casts
  SharedSelectionDesktop selection_;  // the selection capture's clipboard and keyboard; outlives the application
  std::unique_ptr<shell::Application> application_;
  std::map<std::string, Stimulus, std::less<>> stimuli_;
  // The raw-input counters the companion loop reads and their decoder: the typing stimuli feed them
  // as the raw-input backend would (counts only), or in desktop mode the backend itself does. They
  // live for the rest of the process, as the backend's watcher threads do.
  static sensing::RawInputDecoder& process_raw_input();
  sensing::RawInputDecoder& decoder_ = process_raw_input();
  platform::RawInputCounters& raw_input_ = decoder_.counters();
};

}  // namespace pemo::harness
