#include "prefs/preferences_context.hpp"

namespace pemo::prefs {

void store_preferences(PreferencesContext& ctx, const StoredUserPreferences& written) {
  ctx.preferences.write_or_skip([&](StoredUserPreferences& p) { p = written; });
}

void broadcast_preferences(PreferencesContext& ctx, const StoredUserPreferences& written) {
  if (ctx.emit) ctx.emit(kPreferencesUpdatedEvent, serialize_stored_user_preferences(written));
}

}  // namespace pemo::prefs
