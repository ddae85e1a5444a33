// The update signing key a package must verify against: PEMO_UPDATER_PUBKEY when it holds a
// usable text, else the key built in from the release signing key file.
#pragma once

#include <string>
#include <string_view>

#include "updater/update_endpoints.hpp"

namespace pemo::updater {

inline constexpr std::string_view kPublicKeyVariable = "PEMO_UPDATER_PUBKEY";

// The variable's value, untrimmed, when it is set, valid UTF-8 and not blank.
[[nodiscard]] std::string updater_public_key_text(const EnvLookup& env);

}  // namespace pemo::updater
