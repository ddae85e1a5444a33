// Which model service, key, model and role a cast uses, resolved from the stored preferences once
// per cast: a cast has no page to build its request.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "prefs/user_preferences.hpp"
#include "prompt/optimize_request.hpp"

namespace pemo::magic {

struct CastModelSettings {
  prompt::OptimizeRequest request;
  std::string role_label;  // shown as the role title until the model names its own
};

// The settings, or the bubble text that sends the user to configure a key.
[[nodiscard]] std::expected<CastModelSettings, std::string> resolve_magic_model_settings(
    std::string captured_text, const prefs::StoredUserPreferences& preferences, bool english);

}  // namespace pemo::magic
