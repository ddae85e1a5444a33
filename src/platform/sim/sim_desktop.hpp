// The simulated desktop's other applications: windows with a process, a visibility and a
// minimised state, one of them in front. Tests and the harness script it; it records every
// activation so a test can see where the focus was handed back.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.hpp"

namespace pemo::platform::sim {

struct SimForeignWindow {
  std::uint32_t pid = 0;
  std::string name;  // the application's name, for the test's reading only
  bool visible = true;
  bool minimised = false;
};

class SimDesktop final : public Desktop {
 public:
  explicit SimDesktop(std::uint32_t own_pid = 4000) : own_pid_(own_pid) {}

  [[nodiscard]] std::uint32_t own_pid() const override { return own_pid_; }
  [[nodiscard]] std::optional<DesktopWindow> foreground_window() const override;
  [[nodiscard]] std::optional<DesktopWindow> window(std::uint64_t id) const override;
  // Makes `id` the active window when it exists, is visible and is not minimised.
  Status activate(std::uint64_t id) override;

  // --- test controls ---
  // Opens a window (under `id` when given: a reused id) and returns its id.
  std::uint64_t open(SimForeignWindow window, std::optional<std::uint64_t> id = std::nullopt);
  void close(std::uint64_t id);
  void change(std::uint64_t id, SimForeignWindow window);
  // Puts `id` in front (none: no window is active).
  void bring_to_front(std::optional<std::uint64_t> id);
  // The window of `pid` named `name`, if one is open.
  [[nodiscard]] std::optional<std::uint64_t> find(std::uint32_t pid, const std::string& name) const;
  [[nodiscard]] std::optional<std::uint64_t> front() const;
  [[nodiscard]] std::optional<SimForeignWindow> foreign(std::uint64_t id) const;
  // Every window id `activate` was asked for, in order, whether or not it took effect.
  [[nodiscard]] std::vector<std::uint64_t> activations() const;
  // An operation ("foreground_window", "window", "activate") fails until cleared with "".
  void fail(const std::string& operation, std::string error);

 private:
  [[nodiscard]] std::optional<DesktopWindow> describe(std::uint64_t id) const;
  [[nodiscard]] bool failing(const std::string& operation) const;

  mutable std::mutex mutex_;
  std::uint32_t own_pid_;
  std::map<std::uint64_t, SimForeignWindow> windows_;
  std::optional<std::uint64_t> front_;
  std::uint64_t next_id_ = 0x1200001;
  std::vector<std::uint64_t> activations_;
  std::map<std::string, std::string> failures_;
};

}  // namespace pemo::platform::sim
