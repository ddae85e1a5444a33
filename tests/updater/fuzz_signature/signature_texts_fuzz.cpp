// Fuzzes the signature texts an update brings: the first byte chooses a public key text, a
// signature text or bare base64. A key read from any text form must read the same from its
// one-line form, and the real key in any form must accept the real signature; a signature text
// is accepted only for the package it signs; base64 that decodes survives re-encoding; every
// refusal has its text.

#include <sodium.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "updater/lenient_base64.hpp"
#include "updater/minisign_verify.hpp"

#ifndef PEMO_SIGNATURE_FIXTURES
#error "the folder of the signed interop package comes from the build"
#endif

namespace {

using namespace pemo::updater;
using Bytes = std::vector<std::uint8_t>;
using Failure = SignatureCheckFailure;

void require(bool holds) {
  if (!holds) std::abort();
}

std::string fixture(std::string_view name) {
  std::ifstream in(std::string(PEMO_SIGNATURE_FIXTURES) + "/" + std::string(name), std::ios::binary);
  require(in.good());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A package signed by minisign itself, its public key and one of its signature files.
struct Interop {
  std::string key_text = fixture("interop.pub");
  std::string signature_text = fixture("interop-package.bin.minisig");
  Bytes package;
  Bytes altered;
  Interop() {
    const std::string bytes = fixture("interop-package.bin");
    package.assign(bytes.begin(), bytes.end());
    altered = package;
    altered.back() ^= 1U;
  }
};

const Interop& interop() {
  static const Interop i;
  return i;
}

std::string base64(std::span<const std::uint8_t> bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

void check_refusal(Failure failure) { require(!signature_failure_message(failure).empty()); }

bool same_key(const MinisignPublicKey& a, const MinisignPublicKey& b) {
  return a.key_id == b.key_id && a.public_key == b.public_key;
}

void check_key_text(std::string_view text) {
  const auto key = parse_minisign_public_key(text);
  if (!key) {
    require(key.error() == Failure::InvalidBase64 || key.error() == Failure::InvalidPublicKey ||
            key.error() == Failure::UnsupportedAlgorithm);
    return check_refusal(key.error());
  }
  Bytes record = {'E', 'd'};
  record.insert(record.end(), key->key_id.begin(), key->key_id.end());
  record.insert(record.end(), key->public_key.begin(), key->public_key.end());
  const std::string line = base64(record);
  for (const std::string& form : {line, "untrusted comment: minisign public key\n" + line + "\n"}) {
    const auto again = parse_minisign_public_key(form);
    require(again.has_value() && same_key(*again, *key));
  }
  const auto checked = verify_update_signature(text, interop().signature_text, interop().package);
  const auto real = parse_minisign_public_key(interop().key_text);
  require(checked.has_value() == same_key(*key, *real));
  if (!checked) check_refusal(checked.error());
}

void check_signature_text(std::string_view text) {
  const auto checked = verify_update_signature(interop().key_text, text, interop().package);
  if (!checked) {
    require(checked.error() != Failure::InvalidPublicKey);
    return check_refusal(checked.error());
  }
  const auto elsewhere = verify_update_signature(interop().key_text, text, interop().altered);
  require(!elsewhere && elsewhere.error() == Failure::SignatureMismatch);
}

void check_base64(std::string_view text) {
  const auto decoded = decode_base64(text);
  if (!decoded) return;
  require(decode_base64(base64(*decoded)) == decoded);
  const auto letters = std::ranges::count_if(text, [](char c) { return c != '=' && c > ' '; });
  require(decoded->size() <= static_cast<std::size_t>(letters) * 3U / 4U);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the engine hands over raw bytes
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3U) {
    case 0:
      check_key_text(text);
      break;
    case 1:
      check_signature_text(text);
      break;
    default:
      check_base64(text);
      break;
  }
  return 0;
}
