#include "magic/input_fingerprint.hpp"

#include "core/unicode.hpp"

namespace pemo::magic {

namespace {

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

std::uint64_t fnv_byte(std::uint64_t hash, std::uint8_t byte) { return (hash ^ byte) * kFnvPrime; }

std::uint64_t fnv_u32_le(std::uint64_t hash, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) hash = fnv_byte(hash, static_cast<std::uint8_t>(value >> shift));
  return hash;
}

}  // namespace

std::uint64_t fingerprint_input_text(std::uint32_t pid, std::optional<std::uint32_t> window, std::string_view text) {
  std::uint64_t hash = fnv_u32_le(fnv_u32_le(kFnvOffsetBasis, pid), window.value_or(0));
  for (const char ch : core::unicode::trim(text)) hash = fnv_byte(hash, static_cast<std::uint8_t>(ch));
  return hash;
}

}  // namespace pemo::magic
