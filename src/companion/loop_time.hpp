// The instants the companion loop's per-pass functions receive: monotonic nanoseconds.
#pragma once

#include "sensing/input_sensor.hpp"

namespace pemo::companion {

using sensing::Instant;
using sensing::Nanos;

// The time from `since` to `now`; a monotonic clock never runs back, but if an instant did come
// from before `since`, no time has passed rather than nearly 600 years.
[[nodiscard]] constexpr Nanos elapsed_since(Instant now, Instant since) { return now > since ? now - since : 0; }

[[nodiscard]] constexpr Nanos millis(std::uint64_t ms) { return ms * 1'000'000ULL; }

}  // namespace pemo::companion
