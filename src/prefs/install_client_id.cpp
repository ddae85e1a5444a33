#include "prefs/install_client_id.hpp"

#include <unistd.h>
#include <bit>
#include <cstdio>

namespace pemo::prefs {

namespace {

// Stands in for the clock reading when the clock has nothing to give.
constexpr std::uint64_t kClocklessSeed = 0x5EED'C1A5'7A11'0A5EULL;

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t kMix1 = 0xBF58476D1CE4E5B9ULL;
constexpr std::uint64_t kMix2 = 0x94D049BB133111EBULL;
constexpr std::uint64_t kSecondStream = 0xD1B54A32D192ED03ULL;

constexpr std::uint64_t splitmix_finalise(std::uint64_t z) {
  z ^= z >> 30U;
  z *= kMix1;
  z ^= z >> 27U;
  z *= kMix2;
  z ^= z >> 31U;
  return z;
}

}  // namespace

std::uint64_t next_preferences_sequence() { return PREFERENCES_SEQUENCE.fetch_add(1); }

std::string generate_install_client_id(const core::Clock& clock) {
  const std::uint64_t wall_ms = clock.wall_ms();
  const std::uint64_t t = wall_ms == 0 ? kClocklessSeed : wall_ms * 1'000'000ULL;
  const auto p = static_cast<std::uint64_t>(static_cast<std::uint32_t>(::getpid()));
  const std::uint64_t n = next_preferences_sequence();
  const std::uint64_t x = t ^ (p << 17U) ^ ((n + 1) * kGolden);
  const std::uint64_t a = splitmix_finalise(x);

  std::uint64_t y = a ^ kSecondStream ^ std::rotl(t, 29);
  y ^= y >> 30U;
  y *= kMix1;
  y ^= y >> 27U;
  y *= kMix2;

  const std::uint64_t g1 = a >> 32U;
  const std::uint64_t g2 = (a >> 16U) & 0xFFFFU;
  const std::uint64_t g3 = (a & 0x0FFFU) | 0x4000U;
  const std::uint64_t g4 = ((y >> 48U) & 0x3FFFU) | 0x8000U;
  const std::uint64_t g5 = (y & 0xFFFF'FFFF'FFFFULL) ^ (y >> 31U);

  char buf[40];
  std::snprintf(buf, sizeof buf, "%08llx-%04llx-%04llx-%04llx-%012llx", static_cast<unsigned long long>(g1),
                static_cast<unsigned long long>(g2), static_cast<unsigned long long>(g3),
                static_cast<unsigned long long>(g4), static_cast<unsigned long long>(g5));
  return std::string(buf, 36);
}

}  // namespace pemo::prefs
