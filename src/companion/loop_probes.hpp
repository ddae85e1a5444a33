// The companion loop's probes of the desktop. Each runs inline on the loop's thread inside a probe
// scope {generation, deadline}: it is skipped when the generation has moved on or the deadline has
// passed before it starts, and its result is dropped when either happened by the time it ends.
// The deadline bounds how long the loop trusts a result, not how long the work may block.
#pragma once

#include <optional>

#include "companion/loop_pass.hpp"
#include "perch/perch_passes.hpp"

namespace pemo::companion {

inline constexpr Nanos kRailSlideProbeDeadline = millis(35);
inline constexpr Nanos kLongProbeDeadline = millis(220);
inline constexpr Nanos kFollowProbeDeadline = millis(45);
inline constexpr Nanos kFocusTargetDeadline = millis(120);

// The generation a probe was started under.
struct CompanionProbe {
  sensing::Generation generation;
  std::uint64_t value = 0;
};

[[nodiscard]] CompanionProbe probe_of(const LoopPass& pass);

// The foreground application (none: skipped or late).
[[nodiscard]] std::optional<sensing::ForegroundCapture> probe_foreground_window(CompanionLoopContext& ctx,
                                                                                const CompanionProbe& probe,
                                                                                Instant deadline);
// The perch's follow pass on the loop's copy; false: skipped or late (the copy is then worthless).
// Asks the new application in front to switch its accessibility on (browsers join only then);
// nothing is awaited.
void probe_wake_accessibility(CompanionLoopContext& ctx, const CompanionProbe& probe, Instant deadline,
                              std::uint32_t pid);
[[nodiscard]] bool probe_refresh_perch(CompanionLoopContext& ctx, const CompanionProbe& probe, Instant deadline,
                                       sensing::PerchState& copy, const sensing::ForegroundAppSnapshot& snapshot,
                                       Instant now, bool typed, bool window_moved);
// The perch's acquire pass on the loop's copy; false as above.
[[nodiscard]] bool probe_acquire_perch(CompanionLoopContext& ctx, const CompanionProbe& probe, Instant deadline,
                                       sensing::PerchState& copy, const sensing::ForegroundAppSnapshot& snapshot,
                                       Instant now, perch::AcquireTrigger trigger);
// The focused control of the foreground application, for the optimizer's hint (none: skipped or late).
[[nodiscard]] std::optional<FocusTarget> probe_focus_target(CompanionLoopContext& ctx, const CompanionProbe& probe,
                                                            Instant deadline,
                                                            const sensing::ForegroundAppSnapshot& snapshot);

}  // namespace pemo::companion
