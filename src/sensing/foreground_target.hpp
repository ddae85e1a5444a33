// The focused input of the application in front: what the in-place optimizer reads and writes and
// what the companion loop watches. A terminal is never probed: it is reported as one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sensing/desktop_queries.hpp"
#include "sensing/focus_probe.hpp"

namespace pemo::sensing {

struct ForegroundTarget {
  std::string app;
  std::optional<std::string> text;
  std::optional<std::uint32_t> pid;
  std::optional<std::uint32_t> window_id;
  bool input_found = false;
  bool terminal = false;
  bool secure_input = false;
  bool operator==(const ForegroundTarget&) const = default;
};

inline constexpr std::uint64_t kForegroundTargetWaitMs = 120;

[[nodiscard]] ForegroundTarget probe_foreground_target(FocusProbe& probe,
                                                       const std::optional<ForegroundAppSnapshot>& snapshot);

}  // namespace pemo::sensing
