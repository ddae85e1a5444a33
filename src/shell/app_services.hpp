// What the running application lends the code that works for it (the command bodies, the companion
// loop's shell side, the optimizer): the preferences as commands see them and the model client's
// options.
#pragma once

#include "prefs/preferences_context.hpp"
#include "prompt/chat_client.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell {

// How a model request is made: the application's clock, and its stop, which ends a request in
// flight at once.
[[nodiscard]] prompt::ChatClientOptions client_options(const state::App& app);

// The preferences as the preference commands see them: record, on-disk flag, vault, clock, events.
[[nodiscard]] prefs::PreferencesContext preferences_context(state::App& app);

}  // namespace pemo::shell
