// Decides whether an update package was signed with the update signing key: minisign keys and
// signatures (Ed25519 over the package, or over its BLAKE2b-512 digest), in the text forms that
// key files, signature files and release manifests use. Pure; no state, no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pemo::updater {

// Numbered in the order the checks run; the first failing check decides.
enum class SignatureCheckFailure : std::uint8_t {
  InvalidBase64 = 0,
  InvalidPublicKey = 1,
  InvalidSignatureStructure = 2,
  UnsupportedAlgorithm = 3,
  KeyIdMismatch = 4,
  NonCanonicalScalar = 5,
  InvalidPoint = 6,
  SignatureMismatch = 7,
  GlobalSignatureMismatch = 8,
};

[[nodiscard]] std::string_view signature_failure_message(SignatureCheckFailure failure);

using SignatureCheck = std::expected<void, SignatureCheckFailure>;

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

// The trusted comment and the global signature that covers it.
struct TrustedPart {
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

inline constexpr std::size_t kSignatureRecordSize = 74;
using SignatureRecord = std::span<const std::uint8_t, kSignatureRecordSize>;

// Texts are UTF-8. A key is a key file, one base64 line of the 42-byte key record, or the base64
// of a whole key file; a signature is a signature file, the base64 of one, or the base64 of the
// bare 74-byte record.
[[nodiscard]] SignatureCheck verify_update_signature(std::string_view public_key_text, std::string_view signature_text,
                                                     std::span<const std::uint8_t> package);

[[nodiscard]] std::expected<MinisignPublicKey, SignatureCheckFailure> parse_minisign_public_key(std::string_view text);

[[nodiscard]] SignatureCheck verify_minisign_signature(const MinisignPublicKey& key, SignatureRecord record,
                                                       std::span<const std::uint8_t> package,
                                                       const std::optional<TrustedPart>& trusted);

// Ed25519 verification: NonCanonicalScalar, InvalidPoint or SignatureMismatch on failure.
[[nodiscard]] SignatureCheck ed25519_verify(std::span<const std::uint8_t, 32> public_key,
                                            std::span<const std::uint8_t> message,
                                            std::span<const std::uint8_t, 64> signature);

}  // namespace pemo::updater
