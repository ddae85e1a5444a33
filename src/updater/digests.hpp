// The two digests the updater needs outside signature checking proper: SHA-256 for the rollout
// bucket of an install and BLAKE2b-512 for pre-hashed package signatures.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace pemo::updater {

[[nodiscard]] std::array<std::uint8_t, 32> sha256_digest(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::array<std::uint8_t, 32> sha256_digest(std::string_view text);
// Unkeyed, 64-byte output; streams over the bytes without copying them.
[[nodiscard]] std::array<std::uint8_t, 64> blake2b_512(std::span<const std::uint8_t> bytes);

// Must run before any libsodium primitive; picks the fastest implementations once per process.
void ensure_sodium_ready();

}  // namespace pemo::updater
