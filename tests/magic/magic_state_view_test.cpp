#include <gtest/gtest.h>

#include "magic/magic_state_view.hpp"

using namespace pemo::magic;

TEST(MagicStateView, every_key_is_written_in_order_with_absent_texts_as_null) {
  struct Case {
    MagicStateView view;
    const char* json;
  };
  const Case cases[] = {
      {{MagicPhase::idle, "Alt + E", std::nullopt, std::nullopt, std::nullopt, false, false, false, false, false},
       R"({"phase":"idle","shortcutLabel":"Alt + E","targetApp":null,"matchedRoleTitle":null,"bubbleText":null,"canConfirmConsent":false,"canTriggerCast":false,"canCancel":false,"canUndo":false,"canMuteApp":false})"},
      {{MagicPhase::success_undoable, "Alt + E", "gedit", "Prompt engineer", "✦ Done \"now\"", false, false, false,
        true, false},
       R"({"phase":"success_undoable","shortcutLabel":"Alt + E","targetApp":"gedit","matchedRoleTitle":"Prompt engineer","bubbleText":"✦ Done \"now\"","canConfirmConsent":false,"canTriggerCast":false,"canCancel":false,"canUndo":true,"canMuteApp":false})"},
  };
  for (const auto& c : cases) EXPECT_EQ(pemo::core::json::to_json(c.view), c.json);
}

TEST(MagicStateView, phase_names) {
  const char* names[] = {"idle",         "suggest_ready",    "awaiting_consent",   "casting",
                         "pasting_back", "success_undoable", "clipboard_fallback", "failed_recover"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pemo::core::json::spelling_of(static_cast<MagicPhase>(i)), names[i]);
}
