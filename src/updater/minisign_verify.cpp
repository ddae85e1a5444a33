#include "updater/minisign_verify.hpp"

#include <sodium.h>

#include <algorithm>
#include <vector>

#include "core/unicode.hpp"
#include "updater/digests.hpp"
#include "updater/lenient_base64.hpp"
#include "updater/updater_texts.hpp"

// Where libsodium is stricter than textbook RFC 8032 verification, its answer stands:
// - a public key that is not a canonical encoding (y >= p), has small order or lies outside the
//   prime-order subgroup is refused as InvalidPoint, like a key that is not on the curve;
// - a signature whose R has small order fails as SignatureMismatch.
// A key made by minisign never meets these cases; only crafted input does.

namespace pemo::updater {

namespace {

using Failure = SignatureCheckFailure;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefixSpaced = "trusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment:";
constexpr std::size_t kKeyRecordSize = 42;
constexpr std::size_t kGlobalSignatureSize = 64;

// The group order L, little-endian.
constexpr std::array<std::uint8_t, 32> kGroupOrder = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                                      0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

bool starts_with_comment(std::string_view line) { return line.starts_with(kUntrustedPrefix); }

// Lines cut at line feeds; a final line feed starts no empty line; trailing carriage returns go.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto lf = text.find('\n');
    auto line = text.substr(0, lf);
    while (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

std::optional<Bytes> decode_public_key_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (const auto line : split_lines(text)) {
    if (const auto trimmed = core::unicode::trim(line); !trimmed.empty()) lines.push_back(trimmed);
  }
  if (lines.empty()) return std::nullopt;
  if (lines.size() == 1) return decode_base64(lines[0]);
  if (!starts_with_comment(lines[0])) return std::nullopt;
  return decode_base64(lines[1]);
}

std::string_view as_text(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

std::expected<Bytes, Failure> decode_or(std::string_view text, Failure failure) {
  auto bytes = decode_base64(text);
  if (!bytes) return std::unexpected(failure);
  return std::move(*bytes);
}

bool scalar_is_canonical(std::span<const std::uint8_t, 32> s) {
  for (std::size_t i = 32; i-- > 0;) {
    if (s[i] != kGroupOrder[i]) return s[i] < kGroupOrder[i];
  }
  return false;  // equal to L
}

std::expected<TrustedPart, Failure> read_trusted_part(std::string_view comment_line, std::string_view signature_line) {
  TrustedPart part;
  if (comment_line.starts_with(kTrustedPrefixSpaced)) {
    part.trusted_comment = comment_line.substr(kTrustedPrefixSpaced.size());
  } else if (comment_line.starts_with(kTrustedPrefix)) {
    part.trusted_comment = comment_line.substr(kTrustedPrefix.size());
  } else {
    return std::unexpected(Failure::InvalidSignatureStructure);
  }
  const auto global = decode_or(core::unicode::trim(signature_line), Failure::InvalidBase64);
  if (!global) return std::unexpected(global.error());
  if (global->size() != kGlobalSignatureSize) return std::unexpected(Failure::InvalidSignatureStructure);
  std::copy(global->begin(), global->end(), part.global_signature.begin());
  return part;
}

SignatureCheck verify_signature_file(const MinisignPublicKey& key, std::string_view file_text,
                                     std::span<const std::uint8_t> package) {
  const auto lines = split_lines(file_text);
  if (lines.size() < 2 || !starts_with_comment(lines[0])) return std::unexpected(Failure::InvalidSignatureStructure);
  const auto record = decode_or(core::unicode::trim(lines[1]), Failure::InvalidBase64);
  if (!record) return std::unexpected(record.error());
  if (record->size() != kSignatureRecordSize) return std::unexpected(Failure::InvalidSignatureStructure);
  std::optional<TrustedPart> trusted;
  if (lines.size() >= 4) {
    auto part = read_trusted_part(lines[2], lines[3]);
    if (!part) return std::unexpected(part.error());
    trusted = std::move(*part);
  }
  return verify_minisign_signature(key, SignatureRecord(record->data(), kSignatureRecordSize), package, trusted);
}

}  // namespace

std::string_view signature_failure_message(SignatureCheckFailure failure) {
  switch (failure) {
    case Failure::InvalidBase64:
      return texts::kInvalidBase64;
    case Failure::InvalidPublicKey:
      return texts::kInvalidPublicKey;
    case Failure::InvalidSignatureStructure:
      return texts::kInvalidSignatureStructure;
    case Failure::UnsupportedAlgorithm:
      return texts::kUnsupportedAlgorithm;
    case Failure::KeyIdMismatch:
      return texts::kKeyIdMismatch;
    case Failure::NonCanonicalScalar:
      return texts::kNonCanonicalScalar;
    case Failure::InvalidPoint:
      return texts::kInvalidPoint;
    case Failure::SignatureMismatch:
      return texts::kSignatureMismatch;
    case Failure::GlobalSignatureMismatch:
      return texts::kGlobalSignatureMismatch;
  }
  return texts::kSignatureMismatch;
}

std::expected<MinisignPublicKey, SignatureCheckFailure> parse_minisign_public_key(std::string_view text) {
  const auto trimmed = core::unicode::trim(text);
  if (trimmed.empty()) return std::unexpected(Failure::InvalidPublicKey);
  std::optional<Bytes> record;
  if (starts_with_comment(trimmed)) {
    record = decode_public_key_lines(trimmed);
  } else {
    auto decoded = decode_or(trimmed, Failure::InvalidBase64);
    if (!decoded) return std::unexpected(decoded.error());
    if (decoded->size() == kKeyRecordSize) {
      record = std::move(*decoded);
    } else if (core::unicode::is_valid_utf8(as_text(*decoded))) {
      record = decode_public_key_lines(as_text(*decoded));
    }
  }
  if (!record || record->size() != kKeyRecordSize) return std::unexpected(Failure::InvalidPublicKey);
  if ((*record)[0] != 'E' || (*record)[1] != 'd') return std::unexpected(Failure::UnsupportedAlgorithm);
  MinisignPublicKey key;
  std::copy_n(record->begin() + 2, key.key_id.size(), key.key_id.begin());
  std::copy_n(record->begin() + 10, key.public_key.size(), key.public_key.begin());
  return key;
}

SignatureCheck verify_update_signature(std::string_view public_key_text, std::string_view signature_text,
                                       std::span<const std::uint8_t> package) {
  const auto key = parse_minisign_public_key(public_key_text);
  if (!key) return std::unexpected(key.error());
  const auto trimmed = core::unicode::trim(signature_text);
  if (trimmed.empty()) return std::unexpected(Failure::InvalidSignatureStructure);
  if (starts_with_comment(trimmed)) return verify_signature_file(*key, trimmed, package);
  const auto decoded = decode_or(trimmed, Failure::InvalidBase64);
  if (!decoded) return std::unexpected(decoded.error());
  if (decoded->size() == kSignatureRecordSize) {
    return verify_minisign_signature(*key, SignatureRecord(decoded->data(), kSignatureRecordSize), package,
                                     std::nullopt);
  }
  if (!core::unicode::is_valid_utf8(as_text(*decoded))) return std::unexpected(Failure::InvalidSignatureStructure);
  return verify_signature_file(*key, as_text(*decoded), package);
}

SignatureCheck verify_minisign_signature(const MinisignPublicKey& key, SignatureRecord record,
                                         std::span<const std::uint8_t> package,
                                         const std::optional<TrustedPart>& trusted) {
  if (!std::equal(key.key_id.begin(), key.key_id.end(), record.begin() + 2)) {
    return std::unexpected(Failure::KeyIdMismatch);
  }
  if (record[0] != 'E' || (record[1] != 'd' && record[1] != 'D')) return std::unexpected(Failure::UnsupportedAlgorithm);
  const auto signature = record.subspan<10, 64>();
  std::array<std::uint8_t, 64> digest{};
  std::span<const std::uint8_t> message = package;
  if (record[1] == 'D') {
    digest = blake2b_512(package);
    message = digest;
  }
  if (auto checked = ed25519_verify(key.public_key, message, signature); !checked) return checked;
  if (!trusted) return {};
  std::vector<std::uint8_t> covered(signature.begin(), signature.end());
  covered.insert(covered.end(), trusted->trusted_comment.begin(), trusted->trusted_comment.end());
  if (!ed25519_verify(key.public_key, covered, trusted->global_signature)) {
    return std::unexpected(Failure::GlobalSignatureMismatch);
  }
  return {};
}

SignatureCheck ed25519_verify(std::span<const std::uint8_t, 32> public_key, std::span<const std::uint8_t> message,
                              std::span<const std::uint8_t, 64> signature) {
  ensure_sodium_ready();
  if (!scalar_is_canonical(signature.subspan<32, 32>())) return std::unexpected(Failure::NonCanonicalScalar);
  if (crypto_core_ed25519_is_valid_point(public_key.data()) != 1) return std::unexpected(Failure::InvalidPoint);
  if (crypto_sign_verify_detached(signature.data(), message.data(), message.size(), public_key.data()) != 0) {
    return std::unexpected(Failure::SignatureMismatch);
  }
  return {};
}

}  // namespace pemo::updater
