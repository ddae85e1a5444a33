// The entry points that start, confirm or cancel a cast: the shortcut (and its command), the
// answer to the privacy question, the tap on the pet's bubble, and the mute of an application.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "magic/magic_services.hpp"

namespace pemo::magic {

// A press during a cast cancels it; otherwise, when enabled: a cast with consent, the privacy
// question on a first press without it, consent and a cast on the second press.
void trigger_magic_optimize(MagicServices& services);

// Stores and saves the answer; a refusal also clears the question from the bubble.
[[nodiscard]] std::expected<prefs::StoredUserPreferences, std::string> set_magic_privacy_consent(
    MagicServices& services, bool granted);

// A tap on the bubble: like the shortcut on an offer or the question, the undo after a cast.
void activate_magic_bubble(MagicServices& services);

// Mutes `app_name` (the offered application when none is given) and idles the optimizer; a running
// cast is cancelled. The poisoned-lock text when the runtime lock is unusable.
[[nodiscard]] std::expected<void, std::string> mute_magic_for_current_app(MagicServices& services,
                                                                          const std::optional<std::string>& app_name);

}  // namespace pemo::magic
