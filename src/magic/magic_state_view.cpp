#include "magic/magic_state_view.hpp"

namespace pemo::magic {

namespace json = core::json;

const json::RecordFields<MagicStateView>& describe(std::type_identity<MagicStateView>) {
  using R = MagicStateView;
  static const json::RecordFields<R> fields{
      "MagicStateView",
      {json::field("phase", &R::phase), json::field("shortcutLabel", &R::shortcut_label),
       json::field("targetApp", &R::target_app), json::field("matchedRoleTitle", &R::matched_role_title),
       json::field("bubbleText", &R::bubble_text), json::field("canConfirmConsent", &R::can_confirm_consent),
       json::field("canTriggerCast", &R::can_trigger_cast), json::field("canCancel", &R::can_cancel),
       json::field("canUndo", &R::can_undo), json::field("canMuteApp", &R::can_mute_app)}};
  return fields;
}

}  // namespace pemo::magic
