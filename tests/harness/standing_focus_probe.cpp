#include "harness/standing_focus_probe.hpp"

namespace pemo::harness {

void StandingFocusProbe::set_reply(StandingReply reply) {
  const std::lock_guard lock(mutex_);
  reply_ = std::move(reply);
}

std::uint64_t StandingFocusProbe::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

sensing::FocusProbeResult StandingFocusProbe::answer(const sensing::FocusProbeRequest& request) {
  const std::lock_guard lock(mutex_);
  ++requests_;
  if (reply_.delay_ms > request.wait_ms) return {};
  auto result = reply_.result;
  if (!request.want_text) result.text.reset();
  return result;
}

}  // namespace pemo::harness
