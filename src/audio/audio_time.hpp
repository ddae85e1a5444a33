// Instants on the audio thread: monotonic nanoseconds from the injected clock. Spans are compared
// exactly in nanoseconds and handed to the planners' arithmetic as 32-bit milliseconds.
#pragma once

#include <cstdint>
#include <optional>

namespace pemo::audio {

using Instant = std::uint64_t;
using Nanos = std::uint64_t;

inline constexpr Nanos kNanosPerMs = 1'000'000;

[[nodiscard]] constexpr Nanos ms(std::uint64_t milliseconds) { return milliseconds * kNanosPerMs; }

// Time from `then` to `now`; an instant later than now counts as no time at all.
[[nodiscard]] constexpr Nanos elapsed(Instant now, Instant then) { return now > then ? now - then : 0; }

[[nodiscard]] constexpr float elapsed_ms(Instant now, Instant then) {
  return static_cast<float>(static_cast<double>(elapsed(now, then)) / static_cast<double>(kNanosPerMs));
}

// Whether `then` is unset or at least `span` old.
[[nodiscard]] constexpr bool unset_or_older(std::optional<Instant> then, Instant now, Nanos span) {
  return !then || elapsed(now, *then) >= span;
}

}  // namespace pemo::audio
