// The harness's focused-input probe: it answers every request with the box a scenario set up, as
// a desktop keeps answering while the same input holds the focus. A reply slower than the
// request's wait is the empty one, as the real probe's late answer is. Safe from any thread.
#pragma once

#include <cstdint>
#include <mutex>

#include "sensing/focus_probe.hpp"

namespace pemo::harness {

struct StandingReply {
  sensing::FocusProbeResult result;
  std::uint64_t delay_ms = 0;
};

class StandingFocusProbe final : public sensing::FocusProbe {
 public:
  // The answer from now on; the empty result when no input holds the focus.
  void set_reply(StandingReply reply);
  // How many requests were answered (late or not) so far.
  [[nodiscard]] std::uint64_t requests() const;

 protected:
  [[nodiscard]] sensing::FocusProbeResult answer(const sensing::FocusProbeRequest& request) override;

 private:
  mutable std::mutex mutex_;
  StandingReply reply_;
  std::uint64_t requests_ = 0;
};

}  // namespace pemo::harness
