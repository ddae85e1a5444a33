// A minisign key pair made for one test run with Debian's `minisign` (no password), and
// signatures made with it, prehashed or legacy, as release tooling makes them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "support/unique_temp_dir.hpp"

namespace pemo::test {

class MinisignKey {
 public:
  MinisignKey();  // throws std::runtime_error when minisign fails

  // The public key file's text, as PEMO_UPDATER_PUBKEY takes it.
  [[nodiscard]] const std::string& public_key_text() const { return public_key_; }
  // The signature file's text for `bytes`, or for the file at `path`.
  [[nodiscard]] std::string sign(std::span<const std::uint8_t> bytes, bool legacy = false) const;
  [[nodiscard]] std::string sign_file(const std::filesystem::path& path, bool legacy = false) const;

 private:
  UniqueTempDir dir_{"pemo-minisign"};
  std::string public_key_;
};

}  // namespace pemo::test
