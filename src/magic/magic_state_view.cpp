#include "magic/magic_state_view.hpp"

#include "core/json_write.hpp"

namespace pemo::magic {

std::string_view magic_phase_name(MagicPhase phase) {
  switch (phase) {
    case MagicPhase::idle:
      return "idle";
    case MagicPhase::suggest_ready:
      return "suggest_ready";
    case MagicPhase::awaiting_consent:
      return "awaiting_consent";
    case MagicPhase::casting:
      return "casting";
    case MagicPhase::pasting_back:
      return "pasting_back";
    case MagicPhase::success_undoable:
      return "success_undoable";
    case MagicPhase::clipboard_fallback:
      return "clipboard_fallback";
    case MagicPhase::failed_recover:
      return "failed_recover";
  }
  return "idle";
}

std::string serialize_magic_state_view(const MagicStateView& v) {
  return core::json::Writer()
      .begin_object()
      .key("phase")
      .string(magic_phase_name(v.phase))
      .key("shortcutLabel")
      .string(v.shortcut_label)
      .key("targetApp")
      .optional_string(v.target_app)
      .key("matchedRoleTitle")
      .optional_string(v.matched_role_title)
      .key("bubbleText")
      .optional_string(v.bubble_text)
      .key("canConfirmConsent")
      .boolean(v.can_confirm_consent)
      .key("canTriggerCast")
      .boolean(v.can_trigger_cast)
      .key("canCancel")
      .boolean(v.can_cancel)
      .key("canUndo")
      .boolean(v.can_undo)
      .key("canMuteApp")
      .boolean(v.can_mute_app)
      .end_object()
      .take();
}

}  // namespace pemo::magic
