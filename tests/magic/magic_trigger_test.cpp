#include "magic/magic_trigger.hpp"

#include <gtest/gtest.h>

#include "fake_magic_services.hpp"
#include "magic/magic_cast.hpp"
#include "magic/magic_undo.hpp"

using namespace pemo;
using namespace pemo::magic;
using test::FakeMagicServices;
using test::kFakeSecond;

namespace {

struct Trigger : ::testing::Test {
  FakeMagicServices services;

  void SetUp() override {
    sensing::ForegroundTarget box;
    box.app = "gedit";
    box.pid = 42;
    box.window_id = 7;
    box.input_found = true;
    services.probes = {box};
  }
  void settings(bool enabled, bool consent) {
    services.preferences.write_or_skip([&](prefs::StoredUserPreferences& p) {
      p.magic_optimize.enabled = enabled;
      p.magic_optimize.consent_granted = consent;
    });
  }
  CastingPhase casting() { return {{"gedit", 7, 42}, "Role", 0, MAGIC_CAST_GENERATION.fetch_add(1) + 1}; }
};

TEST_F(Trigger, a_press_acts_by_phase_and_settings) {
  enum class Then : std::uint8_t { nothing, asks, casts, consents_and_casts, cancels };
  const std::vector<MagicPhaseState> other_phases = {IdlePhase{},
                                                     SuggestReadyPhase{{"gedit", 7, 42}, 0, 1},
                                                     PastingBackPhase{{"gedit", 7, 42}, "Role"},
                                                     SuccessUndoablePhase{{"gedit", 7, 42}, "Role", 0},
                                                     ClipboardFallbackPhase{"gedit", 0},
                                                     FailedRecoverPhase{"x", 0}};
  struct Case {
    MagicPhaseState phase;
    bool enabled;
    bool consent;
    Then then;
  };
  std::vector<Case> cases;
  for (const bool consent : {false, true}) {
    cases.push_back({casting(), false, consent, Then::cancels});
    cases.push_back({casting(), true, consent, Then::cancels});
    cases.push_back({AwaitingConsentPhase{std::nullopt, 0}, false, consent, Then::nothing});
    cases.push_back(
        {AwaitingConsentPhase{std::nullopt, 0}, true, consent, consent ? Then::casts : Then::consents_and_casts});
    for (const auto& p : other_phases) {
      cases.push_back({p, false, consent, Then::nothing});
      cases.push_back({p, true, consent, consent ? Then::casts : Then::asks});
    }
  }
  for (const auto& c : cases) {
    FakeMagicServices& s = services;
    s.casts_started = 0;
    s.emitted.clear();
    s.cues.clear();
    s.consents_saved.clear();
    s.broadcasts.clear();
    settings(c.enabled, c.consent);
    s.set_phase(c.phase);
    const MagicPhase before = phase_of(c.phase);
    const std::uint64_t generation = MAGIC_CAST_GENERATION.load();
    trigger_magic_optimize(s);
    const std::string label = std::string(kMagicPhaseNames[static_cast<std::size_t>(before)]) + " enabled " +
                              std::to_string(c.enabled) + " consent " + std::to_string(c.consent);
    const bool casts = c.then == Then::casts || c.then == Then::consents_and_casts;
    EXPECT_EQ(s.casts_started, casts ? 1 : 0) << label;
    EXPECT_EQ(MAGIC_CAST_GENERATION.load(), generation + (c.then == Then::cancels ? 1 : 0)) << label;
    EXPECT_EQ(s.consents_saved, c.then == Then::consents_and_casts ? std::vector{true} : std::vector<bool>{}) << label;
    EXPECT_EQ(s.broadcasts.size(), c.then == Then::consents_and_casts ? 1U : 0U) << label;
    switch (c.then) {
      case Then::cancels:
        EXPECT_EQ(s.phase(), MagicPhase::idle) << label;
        EXPECT_EQ(s.emitted.size(), 1U) << label;
        break;
      case Then::asks:
        EXPECT_EQ(s.phase(), MagicPhase::awaiting_consent) << label;
        EXPECT_EQ(s.cues, std::vector{MagicCue::magic_suggest}) << label;
        ASSERT_EQ(s.emitted.size(), 1U) << label;
        EXPECT_EQ(s.emitted[0].target_app, "gedit") << label;
        break;
      default:
        EXPECT_EQ(s.phase(), before) << label;
        EXPECT_TRUE(s.emitted.empty()) << label;
        EXPECT_TRUE(s.cues.empty()) << label;
    }
  }
}

TEST_F(Trigger, a_first_press_with_nothing_in_front_asks_without_a_target) {
  settings(true, false);
  services.probes = {sensing::ForegroundTarget{}};
  trigger_magic_optimize(services);
  const auto r = services.snapshot();
  const auto& asking = std::get<AwaitingConsentPhase>(r.phase);
  EXPECT_FALSE(asking.target);
  EXPECT_EQ(asking.asked_at, services.clock);
  EXPECT_TRUE(services.emitted.at(0).can_confirm_consent);
}

TEST_F(Trigger, a_failed_consent_save_on_the_second_press_still_casts) {
  settings(true, false);
  services.set_phase(AwaitingConsentPhase{std::nullopt, 0});
  services.consent_error = "disk full";
  trigger_magic_optimize(services);
  EXPECT_EQ(services.casts_started, 1);
  EXPECT_TRUE(services.preferences.read_or(false, [](const auto& p) { return p.magic_optimize.consent_granted; }));
}

TEST_F(Trigger, a_refusal_idles_the_question_and_a_grant_leaves_it) {
  services.set_phase(AwaitingConsentPhase{std::nullopt, 0});
  const auto granted = set_magic_privacy_consent(services, true);
  ASSERT_TRUE(granted);
  EXPECT_TRUE(granted->magic_optimize.consent_granted);
  EXPECT_EQ(services.phase(), MagicPhase::awaiting_consent);
  EXPECT_TRUE(services.emitted.empty());

  const auto refused = set_magic_privacy_consent(services, false);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->magic_optimize.consent_granted);
  EXPECT_EQ(services.phase(), MagicPhase::idle);
  EXPECT_EQ(services.emitted.size(), 1U);
  EXPECT_EQ(services.broadcasts.size(), 2U);
}

TEST_F(Trigger, a_failed_save_rejects_with_its_text_and_touches_nothing_else) {
  services.set_phase(AwaitingConsentPhase{std::nullopt, 0});
  services.consent_error = "disk full";
  EXPECT_EQ(set_magic_privacy_consent(services, false).error(), "disk full");
  EXPECT_EQ(services.phase(), MagicPhase::awaiting_consent);
  EXPECT_TRUE(services.broadcasts.empty());
  services.preferences.poison_for_test();
  EXPECT_EQ(set_magic_privacy_consent(services, true).error(), "poisoned lock: another task failed inside");
}

TEST_F(Trigger, a_bubble_tap_asks_casts_or_undoes_by_phase) {
  settings(true, true);
  struct Case {
    MagicPhaseState phase;
    bool casts;
    bool undoes;
  };
  const Case cases[] = {
      {SuggestReadyPhase{{"gedit", 7, 42}, 0, 1}, true, false},
      {AwaitingConsentPhase{std::nullopt, 0}, true, false},
      {SuccessUndoablePhase{{"gedit", 7, 42}, "Role", 0}, false, true},
      {casting(), false, false},
      {PastingBackPhase{{"gedit", 7, 42}, "Role"}, false, false},
      {ClipboardFallbackPhase{"gedit", 0}, false, false},
      {FailedRecoverPhase{"x", 0}, false, false},
      {IdlePhase{}, false, false},
  };
  for (const auto& c : cases) {
    services.casts_started = 0;
    services.focused_value.reset();
    services.runtime.write_or_skip([&](MagicRuntime& r) {
      r.phase = c.phase;
      r.undo = MagicUndoRecord{{"gedit", 7, 42}, "original"};
    });
    const std::uint64_t generation = MAGIC_CAST_GENERATION.load();
    activate_magic_bubble(services);
    const auto name = kMagicPhaseNames[static_cast<std::size_t>(phase_of(c.phase))];
    EXPECT_EQ(services.casts_started, c.casts ? 1 : 0) << name;
    EXPECT_EQ(services.focused_value.has_value(), c.undoes) << name;
    EXPECT_EQ(MAGIC_CAST_GENERATION.load(), generation) << name;
  }
}

TEST_F(Trigger, mute_names_the_offered_application_and_cancels_a_cast) {
  struct Case {
    MagicPhaseState phase;
    std::optional<std::string> given;
    std::optional<std::string> muted;
    bool cancels;
  };
  const Case cases[] = {
      {SuggestReadyPhase{{"gedit", 7, 42}, 0, 1}, std::nullopt, "gedit", false},
      {SuggestReadyPhase{{"gedit", 7, 42}, 0, 1}, "kate", "kate", false},
      {SuggestReadyPhase{{"gedit", 7, 42}, 0, 1}, "", std::nullopt, false},
      {casting(), std::nullopt, std::nullopt, true},
      {SuccessUndoablePhase{{"gedit", 7, 42}, "Role", 0}, std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    FakeMagicServices s;
    s.set_phase(c.phase);
    const std::uint64_t generation = MAGIC_CAST_GENERATION.load();
    ASSERT_TRUE(mute_magic_for_current_app(s, c.given));
    const auto r = s.snapshot();
    EXPECT_EQ(r.phase_name(), MagicPhase::idle);
    EXPECT_EQ(s.emitted.size(), 1U);
    EXPECT_EQ(MAGIC_CAST_GENERATION.load(), generation + (c.cancels ? 1 : 0));
    if (c.muted) {
      EXPECT_EQ(r.muted_until.at(*c.muted), s.clock + 1800 * kFakeSecond);
    } else {
      EXPECT_TRUE(r.muted_until.empty());
    }
  }
  FakeMagicServices poisoned;
  poisoned.runtime.poison_for_test();
  EXPECT_EQ(mute_magic_for_current_app(poisoned, std::nullopt).error(), "poisoned lock: another task failed inside");
}

}  // namespace
