// The simulated desktop's other applications: windows with a process, a visibility, a minimised
// state and the facts the queries read, stacked in opening order, one of them in front; monitors
// and process images as a test sets them. Tests and the harness script it; it records every
// activation so a test can see where the focus was handed back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.hpp"

namespace pemo::doubles {

struct SimForeignWindow {
  std::uint32_t pid = 0;
  std::string name{};  // the application's name, for the test's reading only
  bool visible = true;
  bool minimised = false;
  platform::PhysicalRect frame{100, 100, 800, 600};
  platform::WindowType type = platform::WindowType::normal;
  bool fullscreen = false;
  bool above = false;
  bool layered = false;
  std::optional<std::uint8_t> alpha{};
  bool input_empty = false;
  bool takes_no_focus = false;
  std::string class_name{};
};

class SimDesktop final : public platform::Desktop {
 public:
  explicit SimDesktop(std::uint32_t own_pid = 4000) : own_pid_(own_pid) {}

  [[nodiscard]] std::uint32_t own_pid() const override { return own_pid_; }
  [[nodiscard]] std::optional<platform::DesktopWindow> foreground_window() const override;
  [[nodiscard]] std::optional<platform::DesktopWindow> window(std::uint64_t id) const override;
  // Makes `id` the active window when it exists, is visible and is not minimised.
  platform::Status activate(std::uint64_t id) override;
  [[nodiscard]] std::optional<platform::WindowFacts> window_facts(std::uint64_t id) const override;
  [[nodiscard]] std::vector<std::uint64_t> windows_from_top(std::size_t limit) const override;
  [[nodiscard]] std::vector<platform::Monitor> monitors() const override;
  [[nodiscard]] std::string process_image(std::uint32_t pid) const override;
  // The simulated desktop has no input devices: the test's stimuli feed the counters themselves.
  void start_raw_input(platform::RawInputSink& sink) override;
  void start_window_events(platform::RawInputSink& sink) override;
  [[nodiscard]] bool modifier_held() const override;
  [[nodiscard]] std::optional<platform::PointerNow> pointer() const override;

  // --- test controls ---
  // Opens a window on top of the others (under `id` when given: a reused id) and returns its id.
  std::uint64_t open(SimForeignWindow window, std::optional<std::uint64_t> id = std::nullopt);
  void close(std::uint64_t id);
  void change(std::uint64_t id, SimForeignWindow window);
  // Makes `id` the active window and raises it (none: no window is active).
  void bring_to_front(std::optional<std::uint64_t> id);
  // The window of `pid` named `name`, if one is open.
  [[nodiscard]] std::optional<std::uint64_t> find(std::uint32_t pid, const std::string& name) const;
  [[nodiscard]] std::optional<std::uint64_t> front() const;
  [[nodiscard]] std::optional<SimForeignWindow> foreign(std::uint64_t id) const;
  // Every window id `activate` was asked for, in order, whether or not it took effect.
  [[nodiscard]] std::vector<std::uint64_t> activations() const;
  void set_monitors(std::vector<platform::Monitor> monitors);
  void hold_modifier(bool held);
  void set_pointer(std::optional<platform::PointerNow> pointer);
  // How many calls of the Desktop interface above were made (on a real display, each is a request
  // to the server).
  [[nodiscard]] std::uint64_t requests() const;
  // How often start_raw_input and start_window_events were called.
  [[nodiscard]] std::pair<int, int> starts() const;
  // Runs `hook` each time the raw input is started (a moment inside the program's setup).
  void on_start_raw_input(std::function<void()> hook);
  void set_process_image(std::uint32_t pid, std::string image);
  // An operation ("foreground_window", "window", "activate") fails until cleared with "".
  void fail(const std::string& operation, std::string error);

 private:
  [[nodiscard]] std::optional<platform::DesktopWindow> describe(std::uint64_t id) const;
  [[nodiscard]] bool failing(const std::string& operation) const;
  void raise(std::uint64_t id);

  mutable std::mutex mutex_;
  std::function<void()> raw_input_hook_;
  std::uint32_t own_pid_;
  std::map<std::uint64_t, SimForeignWindow> windows_;
  std::vector<std::uint64_t> stacking_;  // bottom first
  std::vector<platform::Monitor> monitors_;
  std::map<std::uint32_t, std::string> images_;
  bool modifier_held_ = false;
  std::optional<platform::PointerNow> pointer_;
  std::pair<int, int> starts_;
  std::optional<std::uint64_t> front_;
  std::uint64_t next_id_ = 0x1200001;
  std::vector<std::uint64_t> activations_;
  std::map<std::string, std::string> failures_;
  mutable std::uint64_t requests_ = 0;
};

}  // namespace pemo::doubles
