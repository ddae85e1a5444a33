#include "platform/sim/sim_desktop.hpp"

namespace pemo::platform::sim {

std::optional<DesktopWindow> SimDesktop::describe(std::uint64_t id) const {
  const auto it = windows_.find(id);
  if (it == windows_.end()) return std::nullopt;
  return DesktopWindow{id, it->second.pid, it->second.visible, it->second.minimised};
}

bool SimDesktop::failing(const std::string& operation) const { return failures_.contains(operation); }

std::optional<DesktopWindow> SimDesktop::foreground_window() const {
  std::lock_guard lock(mutex_);
  if (failing("foreground_window") || !front_) return std::nullopt;
  return describe(*front_);
}

std::optional<DesktopWindow> SimDesktop::window(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  if (failing("window")) return std::nullopt;
  return describe(id);
}

Status SimDesktop::activate(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  activations_.push_back(id);
  if (const auto it = failures_.find("activate"); it != failures_.end()) return std::unexpected(it->second);
  const auto w = describe(id);
  if (!w || !w->visible || w->minimised) return std::unexpected(std::string("window cannot be activated"));
  front_ = id;
  return {};
}

std::uint64_t SimDesktop::open(SimForeignWindow window, std::optional<std::uint64_t> id) {
  std::lock_guard lock(mutex_);
  const std::uint64_t chosen = id.value_or(next_id_++);
  windows_[chosen] = std::move(window);
  return chosen;
}

void SimDesktop::close(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  windows_.erase(id);
  if (front_ == id) front_.reset();
}

void SimDesktop::change(std::uint64_t id, SimForeignWindow window) {
  std::lock_guard lock(mutex_);
  if (windows_.contains(id)) windows_[id] = std::move(window);
}

void SimDesktop::bring_to_front(std::optional<std::uint64_t> id) {
  std::lock_guard lock(mutex_);
  front_ = id;
}

std::optional<std::uint64_t> SimDesktop::find(std::uint32_t pid, const std::string& name) const {
  std::lock_guard lock(mutex_);
  for (const auto& [id, w] : windows_) {
    if (w.pid == pid && w.name == name) return id;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> SimDesktop::front() const {
  std::lock_guard lock(mutex_);
  return front_;
}

std::optional<SimForeignWindow> SimDesktop::foreign(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(id);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::uint64_t> SimDesktop::activations() const {
  std::lock_guard lock(mutex_);
  return activations_;
}

void SimDesktop::fail(const std::string& operation, std::string error) {
  std::lock_guard lock(mutex_);
  if (error.empty()) {
    failures_.erase(operation);
  } else {
    failures_[operation] = std::move(error);
  }
}

}  // namespace pemo::platform::sim
