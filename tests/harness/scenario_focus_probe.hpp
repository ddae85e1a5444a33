// The focused-input probe the harness's program asks: the standing reply a scenario set with
// `probe_reply`, or, once a scenario builds a focused element (`focused_element`), the
// accessibility worker over the simulated tree, as the real program's probe is, which also
// writes values into that element. The last of the two stimuli decides. Safe from any thread.
#pragma once

#include <atomic>

#include "harness/standing_focus_probe.hpp"

namespace pemo::harness {

class ScenarioFocusProbe final : public sensing::FocusProbe {
 public:
  ScenarioFocusProbe(StandingFocusProbe& standing, sensing::FocusProbe& accessibility)
      : standing_(standing), accessibility_(accessibility) {}

  void follow_accessibility(bool follow) { follow_.store(follow); }
  [[nodiscard]] bool set_focused_value(std::uint32_t pid, std::string_view text, std::uint64_t wait_ms) override;
  void wake_accessibility(std::uint32_t pid) override;

 protected:
  [[nodiscard]] sensing::FocusProbeResult answer(const sensing::FocusProbeRequest& request) override;

 private:
  StandingFocusProbe& standing_;
  sensing::FocusProbe& accessibility_;
  std::atomic<bool> follow_{false};
};

}  // namespace pemo::harness
