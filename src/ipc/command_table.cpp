#include "ipc/command_table.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace pemo::ipc {

namespace {

constexpr ArgSpec text(std::string_view key) { return {key, ArgKind::text, false, {}}; }
constexpr ArgSpec opt_text(std::string_view key) { return {key, ArgKind::text, true, {}}; }
constexpr ArgSpec boolean(std::string_view key) { return {key, ArgKind::boolean, false, {}}; }
constexpr ArgSpec opt_boolean(std::string_view key) { return {key, ArgKind::boolean, true, {}}; }
constexpr ArgSpec u32(std::string_view key) { return {key, ArgKind::u32, false, {}}; }
constexpr ArgSpec opt_u32(std::string_view key) { return {key, ArgKind::u32, true, {}}; }
constexpr ArgSpec i32(std::string_view key) { return {key, ArgKind::i32, false, {}}; }
constexpr ArgSpec list_u32(std::string_view key) { return {key, ArgKind::list_u32, false, {}}; }
constexpr ArgSpec record(std::string_view key, std::string_view name) { return {key, ArgKind::record, false, name}; }

constexpr std::array<ArgSpec, 0> kNone{};
constexpr std::array kForceOpen{opt_boolean("forceOpen")};
constexpr std::array kHeight{u32("height")};
constexpr std::array kGrip{i32("x"), i32("y"), u32("width"), opt_u32("height"), boolean("finished")};
constexpr std::array kPinned{boolean("pinned")};
constexpr std::array kZone{opt_text("zone")};
constexpr std::array kIgnore{boolean("ignore")};
constexpr std::array kRows{list_u32("rows")};
constexpr std::array kPreferences{record("preferences", "StoredUserPreferences")};
constexpr std::array kStatus{text("status")};
constexpr std::array kChannel{text("channel")};
constexpr std::array kUrl{text("url")};
constexpr std::array kSilent{opt_boolean("silent")};
constexpr std::array kUpdate{record("update", "AppUpdateInfo")};
constexpr std::array kShortcut{text("shortcut")};
constexpr std::array kLocale{text("locale")};
constexpr std::array kEnabled{boolean("enabled")};
constexpr std::array kJson{text("json")};
constexpr std::array kPack{text("filename"), text("content")};
constexpr std::array kFilename{text("filename")};
constexpr std::array kAgentDemo{opt_text("status"), opt_text("agent")};
constexpr std::array kGranted{boolean("granted")};
constexpr std::array kAppName{opt_text("appName")};
constexpr std::array kText{text("text")};
constexpr std::array kCount{opt_u32("count")};
constexpr std::array kCue{text("cue")};
constexpr std::array kToneMode{text("mode"), opt_text("pianoPiece")};
constexpr std::array kOptimizeRequest{record("request", "OptimizeRequest")};
constexpr std::array kConnectionTest{record("req", "ConnectionTestRequest")};

constexpr std::array<CommandSpec, 55> kTable{{
    {"toggle_optimizer_window", kForceOpen, Runs::sync},
    {"toggle_optimizer_window_from_pet", kNone, Runs::sync},
    {"dismiss_optimizer_and_restore_focus", kNone, Runs::sync},
    {"fit_optimizer_height", kHeight, Runs::sync},
    {"resize_optimizer_from_grip", kGrip, Runs::sync},
    {"set_pinned_state", kPinned, Runs::sync},
    {"popup_pet_quick_menu", kNone, Runs::sync},
    {"trigger_pet_pat_interaction", kZone, Runs::sync},
    {"begin_pet_drag", kNone, Runs::sync},
    {"notify_user_dragged_pet", kNone, Runs::sync},
    {"set_pet_click_through", kIgnore, Runs::sync},
    {"update_alpha_mask", kRows, Runs::sync},
    {"restore_focus_after_pet_pat", kNone, Runs::sync},
    {"prepare_pet_click_interaction", kNone, Runs::sync},
    {"get_user_preferences", kNone, Runs::sync},
    {"save_user_preferences", kPreferences, Runs::sync},
    {"get_onboarding_state", kNone, Runs::sync},
    {"set_onboarding_status", kStatus, Runs::sync},
    {"get_app_update_config", kNone, Runs::sync},
    {"set_release_channel", kChannel, Runs::sync},
    {"open_external_update_url", kUrl, Runs::sync},
    {"check_app_update", kSilent, Runs::async},
    {"download_and_install_update", kUpdate, Runs::async},
    {"get_global_shortcut_status", kNone, Runs::sync},
    {"update_global_shortcut", kShortcut, Runs::sync},
    {"get_magic_shortcut_status", kNone, Runs::sync},
    {"update_magic_shortcut", kShortcut, Runs::sync},
    {"set_app_locale", kLocale, Runs::sync},
    {"get_perch_settings", kNone, Runs::sync},
    {"set_auto_perch_enabled", kEnabled, Runs::sync},
    {"request_accessibility_permission", kNone, Runs::sync},
    {"get_companion_enabled", kNone, Runs::sync},
    {"set_companion_enabled", kEnabled, Runs::async},
    {"read_companion_config", kNone, Runs::sync},
    {"read_companion_snapshot", kNone, Runs::sync},
    {"save_companion_overlay", kJson, Runs::sync},
    {"reset_companion_overlay", kNone, Runs::sync},
    {"import_companion_pack", kPack, Runs::sync},
    {"delete_companion_pack", kFilename, Runs::sync},
    {"companion_config_path", kNone, Runs::sync},
    {"companion_config_stamp", kNone, Runs::sync},
    {"trigger_agent_status_demo", kAgentDemo, Runs::sync},
    {"get_magic_state", kNone, Runs::sync},
    {"trigger_magic_optimize_now", kNone, Runs::sync},
    {"confirm_magic_privacy_consent", kGranted, Runs::sync},
    {"mute_magic_for_current_app", kAppName, Runs::sync},
    {"undo_last_magic_optimization", kNone, Runs::sync},
    {"mark_self_clipboard_copy", kNone, Runs::sync},
    {"copy_prompt_to_clipboard", kText, Runs::sync},
    {"record_activity_pulse", kCount, Runs::sync},
    {"get_activity_snapshot", kNone, Runs::sync},
    {"play_interaction_sfx", kCue, Runs::sync},
    {"preview_typing_tone_mode", kToneMode, Runs::sync},
    {"stream_optimize_prompt", kOptimizeRequest, Runs::async},
    {"test_llm_connection", kConnectionTest, Runs::async},
}};

}  // namespace

std::string arg_kind_name(const ArgSpec& arg) {
  switch (arg.kind) {
    case ArgKind::text:
      return "string";
    case ArgKind::boolean:
      return "bool";
    case ArgKind::u32:
      return "u32";
    case ArgKind::i32:
      return "i32";
    case ArgKind::list_u32:
      return "list<u32>";
    case ArgKind::record:
      return std::string(arg.record);
  }
  return {};
}

std::span<const CommandSpec> command_table() { return kTable; }

const CommandSpec* find_command(std::string_view name) {
  const auto it = std::find_if(kTable.begin(), kTable.end(), [&](const CommandSpec& c) { return c.name == name; });
  return it == kTable.end() ? nullptr : &*it;
}

}  // namespace pemo::ipc
