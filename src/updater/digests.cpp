#include "updater/digests.hpp"

#include <sodium.h>

namespace pemo::updater {

void ensure_sodium_ready() {
  // sodium_init is itself idempotent and thread-safe; the static only saves the repeated call.
  [[maybe_unused]] static const int ready = sodium_init();
}

std::array<std::uint8_t, 32> sha256_digest(std::span<const std::uint8_t> bytes) {
  ensure_sodium_ready();
  std::array<std::uint8_t, 32> out{};
  crypto_hash_sha256(out.data(), bytes.data(), bytes.size());
  return out;
}

std::array<std::uint8_t, 32> sha256_digest(std::string_view text) {
  return sha256_digest(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::array<std::uint8_t, 64> blake2b_512(std::span<const std::uint8_t> bytes) {
  ensure_sodium_ready();
  std::array<std::uint8_t, 64> out{};
  crypto_generichash(out.data(), out.size(), bytes.data(), bytes.size(), nullptr, 0);
  return out;
}

}  // namespace pemo::updater
