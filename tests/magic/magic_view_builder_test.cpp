#include "magic/magic_view_builder.hpp"

#include <gtest/gtest.h>

#include "magic/shortcut_label.hpp"

using namespace pemo::magic;

namespace {

const MagicTarget kGedit{"gedit", 77, 4242};

MagicRuntime runtime_in(MagicPhaseState phase, bool with_undo) {
  MagicRuntime runtime = new_magic_runtime();
  runtime.phase = std::move(phase);
  if (with_undo) runtime.undo = MagicUndoRecord{kGedit, "  the original  "};
  return runtime;
}

}  // namespace

TEST(ShortcutLabel, stored_shortcuts_read_as_their_labels) {
  const std::pair<const char*, const char*> cases[] = {
      {"ctrl + shift+ k", "Ctrl+Shift+K"},
      {"CommandOrControl+Space", "Ctrl+Space"},
      {"option+e", "Alt+E"},
      {"super+f5", "Win+F5"},
      {"cmd+Meta+command", "Win+Win+Win"},
      {"control+CmdOrCtrl+ALT", "Ctrl+Ctrl+Alt"},
      {"Enter", "ENTER"},
      {"alt+é", "Alt+é"},
      {"Ctrl+Ä", "Ctrl+Ä"},
      {"", "Alt+E"},
      {"   ", "Alt+E"},
      {" + +\u3000+", "Alt+E"},
      {"+alt++e+", "Alt+E"},
      {"\u00a0shift\u2003+\tq\n", "Shift+Q"},
  };
  for (const auto& [stored, label] : cases) EXPECT_EQ(format_shortcut_label(stored), label) << stored;
}

TEST(MagicViewBuilder, every_phase_in_both_languages) {
  struct Case {
    MagicPhaseState phase;
    bool with_undo;
    bool english;
    MagicStateView view;
  };
  const std::string label = "Alt+E";
  const Case cases[] = {
      {IdlePhase{}, true, true, {MagicPhase::idle, label, {}, {}, {}, false, false, false, false, false}},
      {IdlePhase{}, false, false, {MagicPhase::idle, label, {}, {}, {}, false, false, false, false, false}},
      {SuggestReadyPhase{kGedit, 5, 9},
       false,
       true,
       {MagicPhase::suggest_ready,
        label,
        "gedit",
        {},
        "✦ Optimize prompt? Press Alt+E",
        false,
        true,
        false,
        false,
        true}},
      {SuggestReadyPhase{kGedit, 5, 9},
       false,
       false,
       {MagicPhase::suggest_ready,
        label,
        "gedit",
        {},
        "✦ 需要帮你施法优化提示词吗？按 Alt+E",
        false,
        true,
        false,
        false,
        true}},
      {AwaitingConsentPhase{kGedit, 3},
       false,
       true,
       {MagicPhase::awaiting_consent,
        label,
        "gedit",
        {},
        "✦ Privacy Confirm: Send input text to your configured LLM (zero logs)? Press Alt+E again",
        true,
        false,
        true,
        false,
        false}},
      {AwaitingConsentPhase{std::nullopt, 3},
       true,
       false,
       {MagicPhase::awaiting_consent,
        label,
        {},
        {},
        "✦ 首次授权：将读取当前输入框文本发往你配置的模型优化（零日志留存），再按 Alt+E 确认施法",
        true,
        false,
        true,
        false,
        false}},
      {CastingPhase{kGedit, "Prompt Archi", 1, 7},
       true,
       true,
       {MagicPhase::casting, label, "gedit", "Prompt Archi", "✦ Casting [Prompt Archi] magic… (Alt+E to cancel)", false,
        false, true, false, false}},
      {CastingPhase{kGedit, "架构师", 1, 7},
       true,
       false,
       {MagicPhase::casting, label, "gedit", "架构师", "✦ 正在以「架构师」施法优化…（按 Alt+E 取消）", false, false,
        true, false, false}},
      {PastingBackPhase{kGedit, "Prompt Archi"},
       true,
       true,
       {MagicPhase::pasting_back, label, "gedit", "Prompt Archi", "✨ Writing optimized prompt back…", false, false,
        false, false, false}},
      {PastingBackPhase{kGedit, "架构师"},
       true,
       false,
       {MagicPhase::pasting_back, label, "gedit", "架构师", "✨ 魔法凝聚完成，正在注入原输入框…", false, false, false,
        false, false}},
      {SuccessUndoablePhase{kGedit, "Prompt Archi", 8},
       true,
       true,
       {MagicPhase::success_undoable, label, "gedit", "Prompt Archi",
        "✨ Magic applied! Press Ctrl+Z or tap here to undo", false, false, false, true, false}},
      // The undo already ran while the cast delivered: the text stays, the tap does not undo.
      {SuccessUndoablePhase{kGedit, "架构师", 8},
       false,
       false,
       {MagicPhase::success_undoable, label, "gedit", "架构师", "✨ 施法完成！按 Ctrl+Z 或点此撤回原文", false, false,
        false, false, false}},
      {ClipboardFallbackPhase{"gedit", 6},
       true,
       true,
       {MagicPhase::clipboard_fallback,
        label,
        "gedit",
        {},
        "✨ Optimized & copied! Press Ctrl+V in your input box to paste",
        false,
        false,
        false,
        true,
        false}},
      {ClipboardFallbackPhase{"gedit", 6},
       false,
       false,
       {MagicPhase::clipboard_fallback,
        label,
        "gedit",
        {},
        "✨ 已优化并复制！回输入框按 Ctrl+V 粘贴即可",
        false,
        false,
        false,
        false,
        false}},
      // The stored message is shown as written, whatever the language now.
      {FailedRecoverPhase{"✦ 结果未能写回", 5},
       true,
       true,
       {MagicPhase::failed_recover, label, {}, {}, "✦ 结果未能写回", false, false, false, false, false}},
      {FailedRecoverPhase{"✦ Could not write back", 5},
       true,
       false,
       {MagicPhase::failed_recover, label, {}, {}, "✦ Could not write back", false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    const auto runtime = runtime_in(c.phase, c.with_undo);
    const auto view = build_magic_state_view(runtime, "  alt + e ", c.english);
    EXPECT_EQ(pemo::core::json::to_json(view), pemo::core::json::to_json(c.view));
  }
}

TEST(MagicViewBuilder, idle_view_writes_its_absent_texts_as_null) {
  const auto view = build_magic_state_view(new_magic_runtime(), "", true);
  EXPECT_EQ(
      pemo::core::json::to_json(view),
      R"({"phase":"idle","shortcutLabel":"Alt+E","targetApp":null,"matchedRoleTitle":null,"bubbleText":null,"canConfirmConsent":false,"canTriggerCast":false,"canCancel":false,"canUndo":false,"canMuteApp":false})");
}

TEST(MagicViewBuilder, texts_carry_the_label_of_the_stored_shortcut) {
  MagicRuntime runtime = runtime_in(CastingPhase{kGedit, "Writer", 1, 1}, false);
  EXPECT_EQ(build_magic_state_view(runtime, "ctrl+shift+space", true).bubble_text,
            "✦ Casting [Writer] magic… (Ctrl+Shift+Space to cancel)");
  runtime.phase = SuggestReadyPhase{kGedit, 1, 1};
  EXPECT_EQ(build_magic_state_view(runtime, "super+f5", false).bubble_text, "✦ 需要帮你施法优化提示词吗？按 Win+F5");
}
