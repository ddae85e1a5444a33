#include "magic/magic_view_builder.hpp"

#include "magic/shortcut_label.hpp"

namespace pemo::magic {

namespace {

std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const auto piece : pieces) text += piece;
  return text;
}

// The fields each phase fills; phase and label are set by the caller.
struct PhaseViewer {
  const MagicRuntime& runtime;
  const std::string& label;
  bool english;
  MagicStateView& view;

  void operator()(const IdlePhase&) const {}
  void operator()(const SuggestReadyPhase& p) const {
    view.target_app = p.target.app_name;
    view.bubble_text = suggest_bubble_text(label, english);
    view.can_trigger_cast = true;
    view.can_mute_app = true;
  }
  void operator()(const AwaitingConsentPhase& p) const {
    if (p.target) view.target_app = p.target->app_name;
    view.bubble_text = consent_bubble_text(label, english);
    view.can_confirm_consent = true;
    view.can_cancel = true;
  }
  void operator()(const CastingPhase& p) const {
    view.target_app = p.target.app_name;
    view.matched_role_title = p.role_title;
    view.bubble_text = casting_bubble_text(p.role_title, label, english);
    view.can_cancel = true;
  }
  void operator()(const PastingBackPhase& p) const {
    view.target_app = p.target.app_name;
    view.matched_role_title = p.role_title;
    view.bubble_text = std::string(pasting_bubble_text(english));
  }
  void operator()(const SuccessUndoablePhase& p) const {
    view.target_app = p.target.app_name;
    view.matched_role_title = p.role_title;
    view.bubble_text = std::string(success_bubble_text(english));
    view.can_undo = runtime.undo.has_value();
  }
  void operator()(const ClipboardFallbackPhase& p) const {
    view.target_app = p.app_name;
    view.bubble_text = std::string(fallback_bubble_text(english));
    view.can_undo = runtime.undo.has_value();
  }
  void operator()(const FailedRecoverPhase& p) const { view.bubble_text = p.message; }
};

}  // namespace

MagicStateView build_magic_state_view(const MagicRuntime& runtime, std::string_view shortcut, bool english) {
  MagicStateView view;
  view.phase = runtime.phase_name();
  view.shortcut_label = format_shortcut_label(shortcut);
  std::visit(PhaseViewer{runtime, view.shortcut_label, english, view}, runtime.phase);
  return view;
}

std::string suggest_bubble_text(std::string_view label, bool english) {
  return joined({english ? "✦ Optimize prompt? Press " : "✦ 需要帮你施法优化提示词吗？按 ", label});
}

std::string consent_bubble_text(std::string_view label, bool english) {
  if (english)
    return joined({"✦ Privacy Confirm: Send input text to your configured LLM (zero logs)? Press ", label, " again"});
  return joined({"✦ 首次授权：将读取当前输入框文本发往你配置的模型优化（零日志留存），再按 ", label, " 确认施法"});
}

std::string casting_bubble_text(std::string_view role_title, std::string_view label, bool english) {
  if (english) return joined({"✦ Casting [", role_title, "] magic… (", label, " to cancel)"});
  return joined({"✦ 正在以「", role_title, "」施法优化…（按 ", label, " 取消）"});
}

std::string_view pasting_bubble_text(bool english) {
  return english ? "✨ Writing optimized prompt back…" : "✨ 魔法凝聚完成，正在注入原输入框…";
}

std::string_view success_bubble_text(bool english) {
  return english ? "✨ Magic applied! Press Ctrl+Z or tap here to undo" : "✨ 施法完成！按 Ctrl+Z 或点此撤回原文";
}

std::string_view fallback_bubble_text(bool english) {
  return english ? "✨ Optimized & copied! Press Ctrl+V in your input box to paste"
                 : "✨ 已优化并复制！回输入框按 Ctrl+V 粘贴即可";
}

}  // namespace pemo::magic
