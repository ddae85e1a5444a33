// Commands over the preferences: reading and saving the record and the onboarding state.
#include "shell/commands/bodies.hpp"

#include "ipc/events.hpp"
#include "prefs/preference_commands.hpp"
#include "shell/audio_link.hpp"

namespace pemo::shell::commands {

namespace {

struct SaveArgs {
  prefs::StoredUserPreferences preferences;
};

struct StatusArgs {
  std::string status;
};

const core::json::RecordFields<StatusArgs>& describe(std::type_identity<StatusArgs>) {
  static const core::json::RecordFields<StatusArgs> fields{"StatusArgs",
                                                           {core::json::field("status", &StatusArgs::status)}};
  return fields;
}

prefs::SoundSink sound_sink(App& app) {
  return [&app](const prefs::AudioSettings& s) { send_audio_settings(app, s); };
}

prefs::SaveEffects save_effects(App& app) {
  return {sound_sink(app),
          [&app](const prefs::StoredUserPreferences& p) {
            app.state.companion_controller.write_or_skip(
                [&](companion::CompanionController& c) { c.auto_perch = p.auto_perch_enabled; });
          },
          [](const prefs::StoredUserPreferences&) {}};
}

}  // namespace

prefs::PreferencesContext preferences_context(App& app) {
  return {app.state.user_preferences, app.state.prefs_on_disk, app.vault, app.clock,
          [&app](std::string_view name, std::string payload) { ipc::event::emit(app.host, name, payload); }};
}

void attach_preference_bodies(ipc::Dispatcher& d, App& app) {
  // The sent record is read with the running clock (it fills an install client id the page left out).
  const core::json::RecordFields<SaveArgs> save_args{
      "SaveArgs",
      {core::json::field_read_with(
          "preferences", "StoredUserPreferences", &SaveArgs::preferences,
          [&app](const core::json::Value& v) { return prefs::read_save_preferences_argument(v, app.clock); },
          prefs::write_stored_user_preferences)}};
  d.attach("get_user_preferences", [&app]() -> ipc::Answer {
    auto ctx = preferences_context(app);
    auto r = prefs::get_user_preferences(ctx, app.host.app_data_dir(), sound_sink(app));
    if (!r) return std::unexpected(r.error());
    return prefs::serialize_user_preferences_response(*r);
  });
  d.attach("save_user_preferences", save_args, [&app](SaveArgs args) -> ipc::Answer {
    auto ctx = preferences_context(app);
    auto r = prefs::save_user_preferences(ctx, app.host.app_data_dir(), std::move(args.preferences), save_effects(app));
    if (!r) return std::unexpected(r.error());
    return prefs::serialize_stored_user_preferences(*r);
  });
  d.attach("get_onboarding_state", [&app]() -> ipc::Answer {
    auto ctx = preferences_context(app);
    return prefs::serialize_onboarding_state(prefs::get_onboarding_state(ctx));
  });
  d.attach<StatusArgs>("set_onboarding_status", [&app](const StatusArgs& args) -> ipc::Answer {
    auto ctx = preferences_context(app);
    auto r = prefs::set_onboarding_status(ctx, app.host.app_data_dir(), args.status);
    if (!r) return std::unexpected(r.error());
    return prefs::serialize_onboarding_state(*r);
  });
}

}  // namespace pemo::shell::commands
