#include "doubles/scripted_focus_probe.hpp"

#include <algorithm>

namespace pemo::doubles {

void ScriptedFocusProbe::queue(sensing::FocusProbeResult result, sensing::Nanos delay) {
  const std::lock_guard lock(mutex_);
  replies_.push_back({std::move(result), delay});
}

std::vector<sensing::FocusProbeRequest> ScriptedFocusProbe::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::uint32_t> ScriptedFocusProbe::woken() const {
  const std::lock_guard lock(mutex_);
  return woken_;
}

void ScriptedFocusProbe::wake_accessibility(std::uint32_t pid) {
  const std::lock_guard lock(mutex_);
  woken_.push_back(pid);
}

void ScriptedFocusProbe::wake_desktop_accessibility() { wake_accessibility(0); }

std::size_t ScriptedFocusProbe::pending() const {
  const std::lock_guard lock(mutex_);
  return replies_.size();
}

sensing::FocusProbeResult ScriptedFocusProbe::answer(const sensing::FocusProbeRequest& request) {
  const std::lock_guard lock(mutex_);
  requests_.push_back(request);
  if (replies_.empty()) return {};
  ScriptedReply reply = std::move(replies_.front());
  replies_.pop_front();
  const sensing::Nanos wait = request.wait_ms * sensing::kMs;
  if (clock_ != nullptr) clock_->advance_ns(std::min(reply.delay, wait));
  if (reply.delay > wait) return {};
  return std::move(reply.result);
}

sensing::FocusProbeResult found_box(double left, double top, double right, double bottom, std::uint8_t confidence) {
  sensing::FocusProbeResult r;
  r.has_rect = true;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  r.has_confidence = true;
  r.confidence = confidence;
  r.input_found = true;
  return r;
}

}  // namespace pemo::doubles
