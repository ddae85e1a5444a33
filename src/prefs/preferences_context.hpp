// What the preference operations work on, handed in by the shell: the record in force with its
// lock, the preferences-on-disk flag, the credential vault, time, and the pages' event channel.
#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "core/guarded.hpp"
#include "prefs/user_preferences.hpp"
#include "secrets/credential_store.hpp"

namespace pemo::prefs {

inline constexpr std::string_view kPreferencesUpdatedEvent = "pemo://user-preferences-updated";

// Broadcasts an event with its compact JSON payload to every page; a failed emit is the
// emitter's to drop.
using EventSink = std::function<void(std::string_view event, std::string payload_json)>;

// The application-data folder as the path service resolved it, or its error text.
using DataDir = std::expected<std::filesystem::path, std::string>;

struct PreferencesContext {
  core::Guarded<StoredUserPreferences>& preferences;
  std::atomic<bool>& prefs_on_disk;
  const secrets::CredentialStore& vault;
  const core::Clock& clock;
  EventSink emit;
};

// Replaces the record in force by `written`; a poisoned lock makes this a silent no-op.
void store_preferences(PreferencesContext& ctx, const StoredUserPreferences& written);
// `pemo://user-preferences-updated` with the record as written (keys in place).
void broadcast_preferences(PreferencesContext& ctx, const StoredUserPreferences& written);

}  // namespace pemo::prefs
