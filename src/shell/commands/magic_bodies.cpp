// Commands of the in-place optimizer: its state, the trigger, the privacy answer, the mute and the
// undo; and the copy of a prompt to the clipboard, marked as the program's own.
#include "core/unicode.hpp"
#include "magic/magic_publish.hpp"
#include "magic/magic_trigger.hpp"
#include "magic/magic_undo.hpp"
#include "sensing/activity_commands.hpp"
#include "shell/app_magic.hpp"
#include "shell/commands/bodies.hpp"

namespace pemo::shell::commands {

namespace {

struct ConsentArgs {
  bool granted = false;
};

const core::json::RecordFields<ConsentArgs>& describe(std::type_identity<ConsentArgs>) {
  static const core::json::RecordFields<ConsentArgs> fields{"ConsentArgs",
                                                            {core::json::field("granted", &ConsentArgs::granted)}};
  return fields;
}

struct MuteArgs {
  std::optional<std::string> appName;
};

const core::json::RecordFields<MuteArgs>& describe(std::type_identity<MuteArgs>) {
  static const core::json::RecordFields<MuteArgs> fields{"MuteArgs",
                                                         {core::json::field("appName", &MuteArgs::appName)}};
  return fields;
}

struct CopyArgs {
  std::string text;
};

const core::json::RecordFields<CopyArgs>& describe(std::type_identity<CopyArgs>) {
  static const core::json::RecordFields<CopyArgs> fields{"CopyArgs", {core::json::field("text", &CopyArgs::text)}};
  return fields;
}

inline constexpr std::string_view kEmptyCopy = "复制内容为空";
inline constexpr std::string_view kCopyFailed = "写入剪贴板失败: ";

// The mark goes first, so the character does not take this clipboard change for the user's copy.
ipc::Result<ipc::Done> copy_prompt_to_clipboard(state::App& app, const std::string& text) {
  if (core::unicode::trim(text).empty()) return std::unexpected(std::string(kEmptyCopy));
  auto sensor = app.state.companion_controller.with_or_reject([](companion::CompanionController& c) {
    return std::pair{c.sensing, c.sensor};
  });
  if (!sensor) return std::unexpected(sensor.error());
  sensing::mark_self_clipboard_copy(sensor->first, *sensor->second, app.clock);
  if (auto written = app.host.write_clipboard(text); !written) {
    return std::unexpected(std::string(kCopyFailed) + written.error());
  }
  AppMagicServices(app).play_cue(magic::MagicCue::prompt_copied);
  return ipc::kDone;
}

}  // namespace

void attach_magic_bodies(ipc::Dispatcher& d, state::App& app) {
  d.attach("get_magic_state", [&app]() -> ipc::Result<magic::MagicStateView> {
    AppMagicServices services(app);
    return magic::current_magic_state(services);
  });
  d.attach("trigger_magic_optimize_now", [&app]() -> ipc::Result<ipc::Done> {
    AppMagicServices services(app);
    magic::trigger_magic_optimize(services);
    return ipc::kDone;
  });
  d.attach<ConsentArgs>("confirm_magic_privacy_consent",
                        [&app](const ConsentArgs& args) -> ipc::Result<prefs::StoredUserPreferences> {
                          AppMagicServices services(app);
                          return magic::set_magic_privacy_consent(services, args.granted);
                        });
  d.attach<MuteArgs>("mute_magic_for_current_app", [&app](const MuteArgs& args) -> ipc::Result<ipc::Done> {
    AppMagicServices services(app);
    auto muted = magic::mute_magic_for_current_app(services, args.appName);
    if (!muted) return std::unexpected(muted.error());
    return ipc::kDone;
  });
  d.attach("undo_last_magic_optimization", [&app]() -> ipc::Result<bool> {
    AppMagicServices services(app);
    return magic::undo_last_magic_optimization(services);
  });
  d.attach<CopyArgs>("copy_prompt_to_clipboard",
                     [&app](const CopyArgs& args) { return copy_prompt_to_clipboard(app, args.text); });
}

}  // namespace pemo::shell::commands
