#include "perch/typing_burst.hpp"

#include <limits>

namespace pemo::perch {

namespace {

constexpr sensing::Nanos kBurstWindow = 1'200 * sensing::kMs;
constexpr sensing::Nanos kBurstLength = 2'200 * sensing::kMs;
constexpr std::uint32_t kBurstPresses = 4;

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  return b > std::numeric_limits<std::uint32_t>::max() - a ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

}  // namespace

bool detect_typing_burst(sensing::PerchState& s, std::uint32_t injected, sensing::Instant now) {
  if (injected == 0) return sensing::running(s.burst_until, now);
  if (!s.burst_window_start || sensing::age(*s.burst_window_start, now) > kBurstWindow) {
    s.burst_window_start = now;
    s.burst_count = 0;
  }
  s.burst_count = saturating_add(s.burst_count, injected);
  if (s.burst_count >= kBurstPresses) s.burst_until = now + kBurstLength;
  return sensing::running(s.burst_until, now);
}

}  // namespace pemo::perch
