#include "doubles/sim_desktop.hpp"

#include <algorithm>

namespace pemo::doubles {

std::optional<platform::DesktopWindow> SimDesktop::describe(std::uint64_t id) const {
  const auto it = windows_.find(id);
  if (it == windows_.end()) return std::nullopt;
  return platform::DesktopWindow{id, it->second.pid, it->second.visible, it->second.minimised};
}

void SimDesktop::raise(std::uint64_t id) {
  std::erase(stacking_, id);
  if (windows_.contains(id)) stacking_.push_back(id);
}

bool SimDesktop::failing(const std::string& operation) const { return failures_.contains(operation); }

std::optional<platform::DesktopWindow> SimDesktop::foreground_window() const {
  std::lock_guard lock(mutex_);
  ++requests_;
  if (failing("foreground_window") || !front_) return std::nullopt;
  return describe(*front_);
}

std::optional<platform::DesktopWindow> SimDesktop::window(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  ++requests_;
  if (failing("window")) return std::nullopt;
  return describe(id);
}

platform::Status SimDesktop::activate(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  ++requests_;
  activations_.push_back(id);
  if (const auto it = failures_.find("activate"); it != failures_.end()) return std::unexpected(it->second);
  const auto w = describe(id);
  if (!w || !w->visible || w->minimised) return std::unexpected(std::string("window cannot be activated"));
  front_ = id;
  raise(id);
  return {};
}

std::optional<platform::WindowFacts> SimDesktop::window_facts(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  ++requests_;
  const auto w = describe(id);
  if (!w) return std::nullopt;
  const SimForeignWindow& s = windows_.at(id);
  return platform::WindowFacts{*w,        s.frame, s.type,        s.fullscreen,     s.above,
                               s.layered, s.alpha, s.input_empty, s.takes_no_focus, s.class_name};
}

std::vector<std::uint64_t> SimDesktop::windows_from_top(std::size_t limit) const {
  std::lock_guard lock(mutex_);
  ++requests_;
  std::vector<std::uint64_t> out(stacking_.rbegin(), stacking_.rend());
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::vector<platform::Monitor> SimDesktop::monitors() const {
  std::lock_guard lock(mutex_);
  ++requests_;
  return monitors_;
}

std::string SimDesktop::process_image(std::uint32_t pid) const {
  std::lock_guard lock(mutex_);
  ++requests_;
  const auto it = images_.find(pid);
  return it == images_.end() ? std::string() : it->second;
}

void SimDesktop::start_raw_input(platform::RawInputSink& /*sink*/) {
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    ++requests_;
    ++starts_.first;
    hook = raw_input_hook_;
  }
  if (hook) hook();
}

void SimDesktop::on_start_raw_input(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  raw_input_hook_ = std::move(hook);
}

void SimDesktop::start_window_events(platform::RawInputSink& /*sink*/) {
  std::lock_guard lock(mutex_);
  ++requests_;
  ++starts_.second;
}

bool SimDesktop::modifier_held() const {
  std::lock_guard lock(mutex_);
  ++requests_;
  return modifier_held_;
}

std::optional<platform::PointerNow> SimDesktop::pointer() const {
  std::lock_guard lock(mutex_);
  ++requests_;
  return pointer_;
}

void SimDesktop::hold_modifier(bool held) {
  std::lock_guard lock(mutex_);
  modifier_held_ = held;
}

void SimDesktop::set_pointer(std::optional<platform::PointerNow> pointer) {
  std::lock_guard lock(mutex_);
  pointer_ = pointer;
}

std::uint64_t SimDesktop::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::pair<int, int> SimDesktop::starts() const {
  std::lock_guard lock(mutex_);
  return starts_;
}

void SimDesktop::set_monitors(std::vector<platform::Monitor> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void SimDesktop::set_process_image(std::uint32_t pid, std::string image) {
  std::lock_guard lock(mutex_);
  images_[pid] = std::move(image);
}

std::uint64_t SimDesktop::open(SimForeignWindow window, std::optional<std::uint64_t> id) {
  std::lock_guard lock(mutex_);
  const std::uint64_t chosen = id.value_or(next_id_++);
  windows_[chosen] = std::move(window);
  raise(chosen);
  return chosen;
}

void SimDesktop::close(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  windows_.erase(id);
  std::erase(stacking_, id);
  if (front_ == id) front_.reset();
}

void SimDesktop::change(std::uint64_t id, SimForeignWindow window) {
  std::lock_guard lock(mutex_);
  if (windows_.contains(id)) windows_[id] = std::move(window);
}

void SimDesktop::bring_to_front(std::optional<std::uint64_t> id) {
  std::lock_guard lock(mutex_);
  front_ = id;
  if (id) raise(*id);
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

}  // namespace pemo::doubles
