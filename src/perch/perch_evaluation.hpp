// What one look at the foreground window is worth: the focus probe's box turned into a place for
// the pet, with the probe's verdict and how sure it is.
#pragma once

#include <cstdint>
#include <optional>

#include "core/clock.hpp"
#include "sensing/focus_probe.hpp"
#include "sensing/foreground_app.hpp"
#include "sensing/perch_state.hpp"

namespace pemo::perch {

struct PerchEvaluation {
  std::optional<sensing::PerchTarget> target;
  std::optional<std::uint32_t> window_id;
  bool keep_current = false;  // the focus sits in a popup of the box
  bool answered = false;      // a definite verdict; confidence is meaningful
  std::uint8_t confidence = 0;
};

// What the perch passes reach outside themselves: the probe and the time.
struct PerchProbe {
  sensing::FocusProbe& probe;
  const core::Clock& clock;
};

inline constexpr std::uint64_t kAcquireWaitMs = 120;
inline constexpr std::uint64_t kFollowWaitMs = 42;

[[nodiscard]] PerchEvaluation evaluate_perch_target(PerchProbe env, const sensing::ForegroundAppSnapshot& snapshot,
                                                    std::optional<sensing::Point> hint, std::uint64_t wait_ms);

}  // namespace pemo::perch
