// A focus probe that answers from a script: one queued reply per request, each arriving after its
// own delay on a manual clock, so that late replies can be played out. Stands in for the desktop's
// probe in tests and in the harness.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "core/clock.hpp"
#include "sensing/focus_probe.hpp"

namespace pemo::doubles {

struct ScriptedReply {
  sensing::FocusProbeResult result;
  sensing::Nanos delay = 0;
};

class ScriptedFocusProbe final : public sensing::FocusProbe {
 public:
  // Without a manual clock the delays only decide whether a reply is late.
  explicit ScriptedFocusProbe(core::ManualClock* clock = nullptr) : clock_(clock) {}

  void queue(sensing::FocusProbeResult result, sensing::Nanos delay = 0);
  [[nodiscard]] std::vector<sensing::FocusProbeRequest> requests() const;
  [[nodiscard]] std::size_t pending() const;
  // The processes whose accessibility was woken, in order; 0 for the desktop's wake at start.
  [[nodiscard]] std::vector<std::uint32_t> woken() const;
  void wake_accessibility(std::uint32_t pid) override;
  void wake_desktop_accessibility() override;

 protected:
  // The next reply, or the empty one when the script ran out or the reply came after the wait.
  // The clock moves on by the time the caller waited.
  [[nodiscard]] sensing::FocusProbeResult answer(const sensing::FocusProbeRequest& request) override;

 private:
  core::ManualClock* clock_;
  mutable std::mutex mutex_;
  std::deque<ScriptedReply> replies_;
  std::vector<sensing::FocusProbeRequest> requests_;
  std::vector<std::uint32_t> woken_;
};

// A box found with the given confidence, as the probe reports a chosen input box.
[[nodiscard]] sensing::FocusProbeResult found_box(double left, double top, double right, double bottom,
                                                  std::uint8_t confidence);

}  // namespace pemo::doubles
