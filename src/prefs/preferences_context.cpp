#include "prefs/preferences_context.hpp"

namespace pemo::prefs {

void store_preferences(PreferencesContext& ctx, const StoredUserPreferences& written) {
  ctx.preferences.write_or_skip([&](StoredUserPreferences& p) { p = written; });
}

void broadcast_preferences(PreferencesContext& ctx, const StoredUserPreferences& written) {
  if (ctx.emit) ctx.emit(kPreferencesUpdatedEvent, core::json::to_json(written));
}

}  // namespace pemo::prefs
