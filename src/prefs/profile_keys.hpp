// Moving the two API keys between the pages' `clientProfile.modelSettings` and a key pair: the
// file never holds them, the record the pages see always does.
#pragma once

#include <string>

#include "core/json_write.hpp"
#include "prefs/model_settings.hpp"
#include "secrets/credential_store.hpp"

namespace pemo::prefs {

// The profile's key members, trimmed; a member that is missing or not a text gives "".
[[nodiscard]] secrets::ApiKeyPair extract_profile_api_keys(const core::json::Value& profile);

// `base` with each slot replaced by the profile's member of that slot when it is a text (trimmed,
// so a present empty member clears the slot); a missing member keeps `base`'s key.
[[nodiscard]] secrets::ApiKeyPair overlay_profile_api_keys(const core::json::Value& profile, secrets::ApiKeyPair base);

// Puts the non-empty keys of a present pair into the profile; a null profile receives a whole
// five-member `modelSettings`. Profiles of other kinds are left alone.
void merge_vault_keys_into_profile(core::json::Value& profile, const secrets::ApiKeyPair& keys);

// Replaces each existing key member of `modelSettings` by "" (a missing member is not added).
// Returns whether any member was there.
bool blank_profile_api_keys(core::json::Value& profile);

// The bytes of a settings file for a backup: as they are, unless the file's profile (`parsed` is
// the file read as JSON) holds API keys, which must not outlive their move into the vault in
// clear text: then the parsed file with them blanked.
[[nodiscard]] std::string settings_backup_bytes(const std::string& raw, core::json::Value parsed);

}  // namespace pemo::prefs
