// Commands over the preferences: reading and saving the record and the onboarding state.
#include "shell/commands/bodies.hpp"

#include "companion/pet_transitions.hpp"
#include "ipc/events.hpp"
#include "prefs/preference_commands.hpp"
#include "shell/app_magic.hpp"
#include "shell/app_services.hpp"
#include "shell/audio_link.hpp"
#include "shell/global_shortcuts.hpp"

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

prefs::SoundSink sound_sink(state::App& app) {
  return [&app](const prefs::AudioSettings& s) { send_audio_settings(app, s); };
}

prefs::SaveEffects save_effects(state::App& app) {
  return {sound_sink(app),
          [&app](const prefs::StoredUserPreferences& p) {
            app.state.companion_controller.write_or_skip([&](companion::CompanionController& c) {
              companion::take_saved_perch_preferences(c, p.auto_perch_enabled, p.preferred_rim_ratios, app.clock);
            });
          },
          [&app](const prefs::StoredUserPreferences& p) {
            const std::string panel = app.state.panel_shortcut.read_or(std::string(state::kDefaultPanelShortcut),
                                                                       [](const std::string& t) { return t; });
            (void)register_global_shortcuts(app, panel, p.magic_optimize.shortcut, p.magic_optimize.enabled);
            if (!p.magic_optimize.enabled) {
              app.state.magic_runtime.write_or_skip([](magic::MagicRuntime& r) { r.phase = magic::IdlePhase{}; });
            }
            publish_magic_state(app);
          }};
}

}  // namespace

void attach_preference_bodies(ipc::Dispatcher& d, state::App& app) {
  // The sent record is read with the running clock (it fills an install client id the page left out).
  const core::json::RecordFields<SaveArgs> save_args{
      "SaveArgs",
      {core::json::field_read_with(
          "preferences", "StoredUserPreferences", &SaveArgs::preferences,
          [&app](const core::json::Value& v) { return prefs::read_save_preferences_argument(v, app.clock); },
          core::json::write_value<prefs::StoredUserPreferences>)}};
  d.attach("get_user_preferences", [&app]() -> ipc::Result<prefs::UserPreferencesResponse> {
    auto ctx = preferences_context(app);
    return prefs::get_user_preferences(ctx, app.host.app_data_dir(), sound_sink(app));
  });
  d.attach("save_user_preferences", save_args, [&app](SaveArgs args) -> ipc::Result<prefs::StoredUserPreferences> {
    auto ctx = preferences_context(app);
    return prefs::save_user_preferences(ctx, app.host.app_data_dir(), std::move(args.preferences), save_effects(app));
  });
  d.attach("get_onboarding_state", [&app]() -> ipc::Result<prefs::OnboardingState> {
    auto ctx = preferences_context(app);
    return prefs::get_onboarding_state(ctx);
  });
  d.attach<StatusArgs>("set_onboarding_status", [&app](const StatusArgs& args) -> ipc::Result<prefs::OnboardingState> {
    auto ctx = preferences_context(app);
    return prefs::set_onboarding_status(ctx, app.host.app_data_dir(), args.status);
  });
}

}  // namespace pemo::shell::commands
