#include "updater/minisign_verify.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <sstream>

#include "updater/digests.hpp"
#include "updater/lenient_base64.hpp"

namespace pemo::updater {
namespace {

using Bytes = std::vector<std::uint8_t>;
using F = SignatureCheckFailure;

std::string b64(std::span<const std::uint8_t> bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}
std::string b64(std::string_view text) {
  return b64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A signer made from a fixed seed, producing minisign records and texts.
struct Signer {
  std::array<std::uint8_t, 32> pk{};
  std::array<std::uint8_t, 64> sk{};
  std::array<std::uint8_t, 8> key_id{};

  explicit Signer(std::uint8_t seed_byte, std::uint8_t id_byte = 0x11) {
    ensure_sodium_ready();
    std::array<std::uint8_t, 32> seed{};
    seed.fill(seed_byte);
    crypto_sign_seed_keypair(pk.data(), sk.data(), seed.data());
    for (std::size_t i = 0; i < key_id.size(); ++i) key_id[i] = static_cast<std::uint8_t>(id_byte + i);
  }

  [[nodiscard]] std::array<std::uint8_t, 64> sign(std::span<const std::uint8_t> message) const {
    std::array<std::uint8_t, 64> sig{};
    crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(), sk.data());
    return sig;
  }

  [[nodiscard]] Bytes key_record(std::string_view algorithm = "Ed") const {
    Bytes r(algorithm.begin(), algorithm.end());
    r.insert(r.end(), key_id.begin(), key_id.end());
    r.insert(r.end(), pk.begin(), pk.end());
    return r;
  }
  [[nodiscard]] std::string key_file() const {
    return "untrusted comment: minisign public key 1112131415161718\n" + b64(key_record()) + "\n";
  }

  [[nodiscard]] Bytes record(const Bytes& package, std::string_view algorithm) const {
    Bytes r(algorithm.begin(), algorithm.end());
    r.insert(r.end(), key_id.begin(), key_id.end());
    const auto sig = algorithm == "ED" ? sign(blake2b_512(package)) : sign(package);
    r.insert(r.end(), sig.begin(), sig.end());
    return r;
  }
  [[nodiscard]] std::string global(const Bytes& record_bytes, std::string_view comment) const {
    Bytes covered(record_bytes.begin() + 10, record_bytes.end());
    covered.insert(covered.end(), comment.begin(), comment.end());
    return b64(sign(covered));
  }
};

const Bytes kPackage = bytes_of("installer bytes \x01\x02\x03 of a release, long enough to matter");

std::string sig_file(const Bytes& record, std::string_view comment_line, std::string_view global_line,
                     std::string_view eol = "\n") {
  std::string text = "untrusted comment: signature from minisign secret key";
  text += eol;
  text += b64(record);
  text += eol;
  text += comment_line;
  text += eol;
  text += global_line;
  text += eol;
  return text;
}

// Base64 broken over lines of 20 characters with stray spaces, as hand-edited manifests do.
std::string wrapped(std::string_view base64) {
  std::string out;
  for (std::size_t i = 0; i < base64.size(); i += 20) out += "  " + std::string(base64.substr(i, 20)) + " \r\n";
  return out;
}

TEST(LenientBase64, decodes_padding_and_white_space_and_refuses_the_rest) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> decoded;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\r\n\f", ""},
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"TW Fu\nTWE=", "ManMa"},
      {"TR==", "M"},  // leftover low bits are not checked
      {"TWF", std::nullopt},
      {"TQ=", std::nullopt},
      {"T===", std::nullopt},
      {"TQ=a", std::nullopt},
      {"TQ==TWFu", std::nullopt},
      {"TW-u", std::nullopt},
      {"TW_u", std::nullopt},
      {"=WFu", std::nullopt},
      {"TWFu\v", std::nullopt},  // vertical tab is not ASCII white space here
  };
  for (const auto& c : cases) {
    const auto got = decode_base64(c.text);
    ASSERT_EQ(got.has_value(), c.decoded.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(std::string(got->begin(), got->end()), *c.decoded) << c.text;
    }
  }
}

TEST(Digests, match_the_published_vectors) {
  const auto sha = sha256_digest(std::string_view("abc"));
  EXPECT_EQ(b64(sha), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
  const auto empty = blake2b_512({});
  EXPECT_EQ(empty[0], 0x78);  // 786a02f7...
  EXPECT_EQ(empty[1], 0x6a);
  EXPECT_EQ(empty[63], 0xce);
}

enum class KeyForm : std::uint8_t { file, file_crlf, record_line, base64_of_file, wrapped_base64_of_file };
enum class SigForm : std::uint8_t {
  four_lines_prehashed,
  four_lines_legacy,
  no_space_after_colon,
  crlf,
  two_lines,
  three_lines_any_third,
  base64_of_file,
  wrapped_base64_of_file,
  bare_record,
};
enum class Tamper : std::uint8_t { none, package_byte, trusted_comment };

std::string key_text(const Signer& s, KeyForm form) {
  switch (form) {
    case KeyForm::file:
      return s.key_file();
    case KeyForm::file_crlf:
      return "untrusted comment: minisign public key\r\n" + b64(s.key_record()) + "\r\n\r\n";
    case KeyForm::record_line:
      return "  " + b64(s.key_record()) + "\n";
    case KeyForm::base64_of_file:
      return b64(s.key_file());
    case KeyForm::wrapped_base64_of_file:
      return wrapped(b64(s.key_file()));
  }
  return {};
}

bool has_trusted_part(SigForm form) {
  return form != SigForm::two_lines && form != SigForm::three_lines_any_third && form != SigForm::bare_record;
}

std::string signature_text(const Signer& s, SigForm form, Tamper tamper) {
  const bool legacy = form == SigForm::four_lines_legacy;
  const auto record = s.record(kPackage, legacy ? "Ed" : "ED");
  const std::string comment = "timestamp:1765720800\tfile:setup.exe";
  const auto global = s.global(record, comment);
  const std::string shown = tamper == Tamper::trusted_comment ? comment + "!" : comment;
  const auto file = sig_file(record, "trusted comment: " + shown, global);
  switch (form) {
    case SigForm::four_lines_prehashed:
    case SigForm::four_lines_legacy:
      return file;
    case SigForm::no_space_after_colon:
      return sig_file(record, "trusted comment:" + shown, s.global(record, comment));
    case SigForm::crlf:
      return sig_file(record, "trusted comment: " + shown, global, "\r\n");
    case SigForm::two_lines:
      return "untrusted comment: x\n" + b64(record) + "\n";
    case SigForm::three_lines_any_third:
      return "untrusted comment: x\n" + b64(record) + "\nanything at all\n";
    case SigForm::base64_of_file:
      return b64(file);
    case SigForm::wrapped_base64_of_file:
      return wrapped(b64(file));
    case SigForm::bare_record:
      return b64(record);
  }
  return {};
}

TEST(MinisignVerify, every_key_form_and_signature_form_gives_one_outcome_per_tampering) {
  const Signer signer(7);
  const KeyForm key_forms[] = {KeyForm::file, KeyForm::file_crlf, KeyForm::record_line, KeyForm::base64_of_file,
                               KeyForm::wrapped_base64_of_file};
  const SigForm sig_forms[] = {SigForm::four_lines_prehashed,
                               SigForm::four_lines_legacy,
                               SigForm::no_space_after_colon,
                               SigForm::crlf,
                               SigForm::two_lines,
                               SigForm::three_lines_any_third,
                               SigForm::base64_of_file,
                               SigForm::wrapped_base64_of_file,
                               SigForm::bare_record};
  for (const auto kf : key_forms) {
    for (const auto sf : sig_forms) {
      for (const auto tamper : {Tamper::none, Tamper::package_byte, Tamper::trusted_comment}) {
        auto package = kPackage;
        if (tamper == Tamper::package_byte) package[17] ^= 0x01;
        const auto got = verify_update_signature(key_text(signer, kf), signature_text(signer, sf, tamper), package);
        std::optional<F> expected;
        if (tamper == Tamper::package_byte) expected = F::SignatureMismatch;
        if (tamper == Tamper::trusted_comment && has_trusted_part(sf)) expected = F::GlobalSignatureMismatch;
        const auto where = "key form " + std::to_string(static_cast<int>(kf)) + ", signature form " +
                           std::to_string(static_cast<int>(sf)) + ", tamper " +
                           std::to_string(static_cast<int>(tamper));
        if (expected) {
          ASSERT_FALSE(got) << where;
          EXPECT_EQ(got.error(), *expected) << where;
        } else {
          EXPECT_TRUE(got) << where << " failed with " << (got ? -1 : static_cast<int>(got.error()));
        }
      }
    }
  }
}

std::string read_fixture(std::string_view name) {
  std::ifstream in(std::string(PEMO_SOURCE_DIR) + "/tests/fixtures/updater/" + std::string(name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(MinisignVerify, accepts_what_the_minisign_tool_produces) {
  const auto key = read_fixture("interop.pub");
  const auto package_text = read_fixture("interop-package.bin");
  ASSERT_FALSE(key.empty());
  ASSERT_EQ(package_text.size(), 16416U);
  auto package = bytes_of(package_text);
  for (const auto name : {"interop-package.bin.minisig", "interop-package.bin.legacy.minisig"}) {
    const auto sig = read_fixture(name);
    EXPECT_TRUE(verify_update_signature(key, sig, package)) << name;
    EXPECT_TRUE(verify_update_signature(b64(key), b64(sig), package)) << name << " as manifest base64";
  }
  package[package.size() / 2] ^= 0x80;
  const auto tampered = verify_update_signature(key, read_fixture("interop-package.bin.minisig"), package);
  ASSERT_FALSE(tampered);
  EXPECT_EQ(tampered.error(), F::SignatureMismatch);
}

// Signature record with its 64 signature bytes replaced by R = zero and the given S.
Bytes with_scalar(Bytes record, std::span<const std::uint8_t, 32> s) {
  std::copy(s.begin(), s.end(), record.begin() + 42);
  return record;
}

TEST(MinisignVerify, crafted_inputs_fail_with_the_first_failing_check) {
  const Signer signer(7);
  const Signer other(9, 0x21);
  const auto key = signer.key_file();
  const auto record = signer.record(kPackage, "ED");
  const auto global = signer.global(record, "c");
  auto renamed = [&](std::string_view algorithm) {
    auto r = record;
    r[0] = static_cast<std::uint8_t>(algorithm[0]);
    r[1] = static_cast<std::uint8_t>(algorithm[1]);
    return r;
  };
  std::array<std::uint8_t, 32> order = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                        0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                        0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
  auto below_order = order;
  below_order[0] -= 1;
  auto key_with_point = [&](std::array<std::uint8_t, 32> point) {
    Bytes r = {'E', 'd'};
    r.insert(r.end(), signer.key_id.begin(), signer.key_id.end());
    r.insert(r.end(), point.begin(), point.end());
    return b64(r);
  };
  std::array<std::uint8_t, 32> off_curve{};  // y = 2 has no x on the curve
  off_curve[0] = 2;
  std::array<std::uint8_t, 32> zero_x_negative{};  // y = 1, x = 0 with the sign bit set
  zero_x_negative[0] = 1;
  zero_x_negative[31] = 0x80;
  auto record_of_size = [&](std::size_t n) {
    auto r = record;
    r.resize(n);
    return b64(r);
  };
  const std::string l1 = "untrusted comment: x\n";
  auto short_key_record = signer.key_record();
  short_key_record.pop_back();
  struct Case {
    std::string name;
    std::string key;
    std::string signature;
    F expected;
  };
  const std::vector<Case> cases = {
      {"empty key", "", b64(record), F::InvalidPublicKey},
      {"blank key", " \n\t", b64(record), F::InvalidPublicKey},
      {"key line not base64 in a key file", "untrusted comment: k\nRW!!\n", b64(record), F::InvalidPublicKey},
      {"one-line key not base64", "RW!!", b64(record), F::InvalidBase64},
      {"key record of 41 bytes", b64(short_key_record), b64(record), F::InvalidPublicKey},
      {"key file with only its comment", "untrusted comment: minisign public key", b64(record), F::InvalidPublicKey},
      {"base64 of a key file whose first line is no comment", b64("comment\n" + b64(signer.key_record())), b64(record),
       F::InvalidPublicKey},
      {"base64 of bytes that are not UTF-8", key_with_point({}).substr(0, 4) + "////", b64(record),
       F::InvalidPublicKey},
      {"key algorithm ED", b64(signer.key_record("ED")), b64(record), F::UnsupportedAlgorithm},
      {"empty signature", key, "", F::InvalidSignatureStructure},
      {"signature of one line", key, "untrusted comment: only", F::InvalidSignatureStructure},
      {"first line without the comment prefix", key, b64("untrusted: x\n" + b64(record)), F::InvalidSignatureStructure},
      {"short first line", key, b64("untrusted\n" + b64(record)), F::InvalidSignatureStructure},
      {"record of 73 bytes", key, l1 + record_of_size(73), F::InvalidSignatureStructure},
      {"bare base64 that is neither a record nor UTF-8", key, b64(Bytes(75, 0xff)), F::InvalidSignatureStructure},
      {"trusted comment line of 15 bytes", key, l1 + b64(record) + "\ntrusted comment\n" + global,
       F::InvalidSignatureStructure},
      {"third line of four not a trusted comment", key, l1 + b64(record) + "\nnote: c\n" + global,
       F::InvalidSignatureStructure},
      {"global signature of 63 bytes", key, l1 + b64(record) + "\ntrusted comment: c\n" + b64(Bytes(63, 1)),
       F::InvalidSignatureStructure},
      {"signature text not whole base64 groups", key, "RUQ", F::InvalidBase64},
      {"record line not base64", key, l1 + "RUQ*\n", F::InvalidBase64},
      {"global line not base64", key, l1 + b64(record) + "\ntrusted comment: c\n%%%%", F::InvalidBase64},
      {"padding inside the text", key, "RQ==" + b64(record), F::InvalidBase64},
      {"algorithm EX", key, b64(renamed("EX")), F::UnsupportedAlgorithm},
      {"algorithm ed", key, b64(renamed("ed")), F::UnsupportedAlgorithm},
      {"key id of another key", key, b64(other.record(kPackage, "ED")), F::KeyIdMismatch},
      {"key id of another key and a bad algorithm", key, b64([&] {
         auto r = other.record(kPackage, "ED");
         r[0] = 'X';
         return r;
       }()),
       F::KeyIdMismatch},
      {"S equal to L", key, b64(with_scalar(record, order)), F::NonCanonicalScalar},
      {"S equal to L is tested before the key point", key_with_point(off_curve), b64(with_scalar(record, order)),
       F::NonCanonicalScalar},
      {"S = L - 1 reaches the equation", key, b64(with_scalar(record, below_order)), F::SignatureMismatch},
      {"key point off the curve", key_with_point(off_curve), b64(record), F::InvalidPoint},
      {"key point with x = 0 and the sign bit", key_with_point(zero_x_negative), b64(record), F::InvalidPoint},
      {"signature by another key under this key id", key, b64([&] {
         auto r = other.record(kPackage, "ED");
         std::copy(signer.key_id.begin(), signer.key_id.end(), r.begin() + 2);
         return r;
       }()),
       F::SignatureMismatch},
      {"legacy record over a prehashed signature", key, b64(renamed("Ed")), F::SignatureMismatch},
      {"global signature made by another key", key,
       l1 + b64(record) + "\ntrusted comment: c\n" + other.global(record, "c"), F::GlobalSignatureMismatch},
      {"global signature with S >= L still counts as a global failure", key,
       l1 + b64(record) + "\ntrusted comment: c\n" + b64(Bytes(64, 0xff)), F::GlobalSignatureMismatch},
  };
  for (const auto& c : cases) {
    const auto got = verify_update_signature(c.key, c.signature, kPackage);
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error(), c.expected) << c.name << ": got " << static_cast<int>(got.error());
  }
}

TEST(MinisignVerify, trusted_comment_is_the_rest_of_its_line_untrimmed) {
  const Signer signer(3);
  const auto record = signer.record(kPackage, "ED");
  const std::string l1 = "untrusted comment: x\n";
  for (const auto& [line, signed_comment] : std::vector<std::pair<std::string, std::string>>{
           {"trusted comment:abc", "abc"}, {"trusted comment: abc", "abc"}, {"trusted comment:  abc ", " abc "}}) {
    const auto text = l1 + b64(record) + "\n" + line + "\n" + signer.global(record, signed_comment) + "\nignored\n";
    EXPECT_TRUE(verify_update_signature(signer.key_file(), text, kPackage)) << line;
  }
}

TEST(MinisignVerify, every_failure_kind_has_its_message) {
  EXPECT_EQ(signature_failure_message(F::InvalidBase64), "签名或公钥 Base64 编码格式无效");
  EXPECT_EQ(signature_failure_message(F::SignatureMismatch), "更新包 Ed25519 数字签名校验失败（文件可能被篡改）");
  EXPECT_EQ(signature_failure_message(F::GlobalSignatureMismatch), "更新包 Trusted Comment 全局签名校验失败");
  EXPECT_EQ(static_cast<int>(F::GlobalSignatureMismatch), 8);
}

}  // namespace
}  // namespace pemo::updater
