#include "companion/companion_personas.hpp"

#include <gtest/gtest.h>

using namespace pemo::companion;

TEST(PersonaTable, greetings_are_exact_and_only_for_the_six_ids) {
  EXPECT_EQ(kPersonaPresets.front().id, "fox_gentle");
  EXPECT_EQ(persona_switch_greeting("fox_gentle", 0), "耳朵在呢。");
  EXPECT_EQ(persona_switch_greeting("fox_gentle", 1), "I'm all ears.");
  EXPECT_EQ(persona_switch_greeting("energetic_junior", 1), "Spark incoming, let's go! (｡•̀ᴗ-)✧");
  EXPECT_EQ(persona_switch_greeting("minimal_hacker", 0), "就绪。给上下文。");
  EXPECT_EQ(kPersonaPresets[1].label_en, "\xF0\x9F\x96\x8B\xEF\xB8\x8F Sharp Reviewer");  // with U+FE0F
  EXPECT_EQ(kPersonaPresets[4].label_zh, "\xE2\x8C\xA8\xEF\xB8\x8F 极简黑客");
  EXPECT_EQ(persona_switch_greeting(" sharp_reviewer ", 1), std::nullopt);
  EXPECT_EQ(persona_switch_greeting("FOX_GENTLE", 0), std::nullopt);
}
