#include "updater/updater_public_key.hpp"

#include "core/unicode.hpp"
#include "updater/built_in_public_key.hpp"

namespace pemo::updater {

std::string updater_public_key_text(const EnvLookup& env) {
  auto value = env(kPublicKeyVariable);
  if (!value || !core::unicode::is_valid_utf8(*value) || core::unicode::is_blank(*value)) {
    return std::string(kBuiltInPublicKey);
  }
  return std::move(*value);
}

}  // namespace pemo::updater
