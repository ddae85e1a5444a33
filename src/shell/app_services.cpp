#include "shell/app_services.hpp"

#include "ipc/events.hpp"

namespace pemo::shell {

prompt::ChatClientOptions client_options(const state::App& app) {
  prompt::ChatClientOptions options{.clock = app.clock};
  options.stop = app.runtime.stop_token();
  return options;
}

prefs::PreferencesContext preferences_context(state::App& app) {
  return {app.state.user_preferences, app.state.prefs_on_disk, app.vault, app.clock,
          [&app](std::string_view name, std::string payload) { ipc::event::emit(app.host, name, payload); }};
}

}  // namespace pemo::shell
