#include "magic/magic_suggestion.hpp"

#include <gtest/gtest.h>

#include "magic/input_fingerprint.hpp"

using namespace pemo::magic;

namespace {

constexpr Instant kSecond = 1'000'000'000ULL;
constexpr Instant kMs = 1'000'000ULL;
constexpr std::uint64_t kLongIdleMs = 86'400'000;

ForegroundTarget box(std::optional<std::string> text, std::optional<std::uint32_t> window = 7,
                     std::string app = "gedit", std::uint32_t pid = 4242) {
  ForegroundTarget t;
  t.app = std::move(app);
  t.text = std::move(text);
  t.pid = pid;
  t.window_id = window;
  t.input_found = true;
  return t;
}

// The companion loop's view of the optimizer, on a manual clock.
struct SuggestionTimeline : ::testing::Test {
  MagicRuntime runtime = new_magic_runtime();
  pemo::prefs::MagicOptimizeSettings settings;
  Instant now = 1000 * kSecond;
  std::uint64_t idle_ms = kLongIdleMs;
  bool sensing = true;
  bool panel_open = false;

  SuggestionOutcome evaluate(const ForegroundTarget& target) {
    return evaluate_magic_suggestion(runtime, {target, idle_ms, sensing, panel_open, settings, true, now});
  }
  SuggestionOutcome type_keys() { return dismiss_magic_suggestion(runtime, now, settings.shortcut, true); }

  // Focus the box, see an edit, wait the whole pause: the offer comes (or not) at the end.
  SuggestionOutcome type_and_pause(const ForegroundTarget& target, Instant pause = 10 * kSecond) {
    ForegroundTarget first = target;
    first.text = "";
    evaluate(first);
    evaluate(first);
    evaluate(target);
    now += pause;
    return evaluate(target);
  }
  // A fresh edit in the box that is already tracked, then the pause.
  SuggestionOutcome edit_and_pause(const ForegroundTarget& target) {
    evaluate(target);
    now += 10 * kSecond;
    return evaluate(target);
  }
  MagicPhase phase() const { return runtime.phase_name(); }
};

}  // namespace

TEST_F(SuggestionTimeline, ten_characters_are_offered_nine_are_not) {
  const std::pair<const char*, bool> cases[] = {{"123456789", false},
                                                {"1234567890", true},
                                                {"  123456789 \n", false},
                                                {"一二三四五六七八九十", true},
                                                {"一二三四五六七八九", false}};
  for (const auto& [text, offered] : cases) {
    runtime = new_magic_runtime();
    const auto outcome = type_and_pause(box(text));
    EXPECT_EQ(outcome.change, offered ? SuggestionChange::suggested : SuggestionChange::unchanged) << text;
    EXPECT_EQ(phase(), offered ? MagicPhase::suggest_ready : MagicPhase::idle) << text;
  }
}

TEST_F(SuggestionTimeline, offer_shows_the_suggest_view_for_the_box) {
  const auto outcome = type_and_pause(box("Write me a haiku about autumn"));
  ASSERT_EQ(outcome.change, SuggestionChange::suggested);
  EXPECT_EQ(outcome.view->phase, MagicPhase::suggest_ready);
  EXPECT_EQ(outcome.view->target_app, "gedit");
  EXPECT_EQ(outcome.view->bubble_text, "✦ Optimize prompt? Press Alt+E");
  const auto& offer = std::get<SuggestReadyPhase>(runtime.phase);
  EXPECT_EQ(offer.target, (MagicTarget{"gedit", 7, 4242}));
  EXPECT_EQ(offer.shown_at, now);
  EXPECT_EQ(offer.fingerprint, fingerprint_input_text(4242, 7, "Write me a haiku about autumn"));
  EXPECT_FALSE(runtime.tracker.armed);
}

TEST_F(SuggestionTimeline, threshold_setting_is_held_to_five_to_thirty_seconds) {
  const std::pair<std::uint8_t, Instant> cases[] = {{0, 5}, {4, 5}, {5, 5}, {30, 30}, {255, 30}};
  for (const auto& [secs, pause] : cases) {
    runtime = new_magic_runtime();
    settings.idle_threshold_secs = secs;
    EXPECT_EQ(type_and_pause(box("a text long enough"), pause * kSecond - kMs).change, SuggestionChange::unchanged)
        << int(secs);
    now += kMs;
    EXPECT_EQ(evaluate(box("a text long enough")).change, SuggestionChange::suggested) << int(secs);
  }
}

TEST_F(SuggestionTimeline, recent_activity_holds_the_offer_back_however_long_the_text_rested) {
  idle_ms = 9'999;
  EXPECT_EQ(type_and_pause(box("a text long enough"), 60 * kSecond).change, SuggestionChange::unchanged);
  idle_ms = 10'000;
  EXPECT_EQ(evaluate(box("a text long enough")).change, SuggestionChange::suggested);
}

TEST_F(SuggestionTimeline, a_box_focused_with_text_is_not_offered_until_typed_into) {
  const auto target = box("text that was already there");
  evaluate(target);
  now += 60 * kSecond;
  EXPECT_EQ(evaluate(target).change, SuggestionChange::unchanged);
  type_keys();  // keystrokes arm the tracker and restart the pause
  now += 9 * kSecond;
  EXPECT_EQ(evaluate(target).change, SuggestionChange::unchanged);
  now += kSecond;
  EXPECT_EQ(evaluate(target).change, SuggestionChange::suggested);
}

TEST_F(SuggestionTimeline, an_ignored_offer_ends_after_18_seconds_as_a_dismissal_and_is_not_repeated) {
  const auto target = box("Write me a haiku about autumn");
  ASSERT_EQ(type_and_pause(target).change, SuggestionChange::suggested);
  now += 18 * kSecond - kMs;
  EXPECT_EQ(evaluate(target).change, SuggestionChange::unchanged);
  now += kMs;
  const auto ended = evaluate(target);
  EXPECT_EQ(ended.change, SuggestionChange::changed);
  EXPECT_EQ(ended.view->phase, MagicPhase::idle);
  EXPECT_EQ(runtime.dismissal_counts.at("gedit"), 1);
  type_keys();  // even typing that leaves the text as it was brings no second offer for it
  now += 60 * kSecond;
  EXPECT_EQ(evaluate(target).change, SuggestionChange::unchanged);
}

TEST_F(SuggestionTimeline, third_dismissal_mutes_the_application_for_half_an_hour) {
  ASSERT_EQ(type_and_pause(box("first text to offer")).change, SuggestionChange::suggested);
  EXPECT_EQ(type_keys().change, SuggestionChange::changed);
  ASSERT_EQ(edit_and_pause(box("second text to offer")).change, SuggestionChange::suggested);
  now += 18 * kSecond;
  EXPECT_EQ(evaluate(box("second text to offer")).change, SuggestionChange::changed);  // ignored
  ASSERT_EQ(edit_and_pause(box("third text to offer")).change, SuggestionChange::suggested);
  const auto muted = evaluate(box("third text, edited again"));  // the text changed under the offer
  EXPECT_EQ(muted.change, SuggestionChange::auto_muted);
  EXPECT_EQ(muted.muted_app, "gedit");
  EXPECT_EQ(muted.view->phase, MagicPhase::idle);
  EXPECT_EQ(runtime.dismissal_counts.at("gedit"), 0);
  const Instant until = runtime.muted_until.at("gedit");
  EXPECT_EQ(until, now + 1800 * kSecond);

  now = until - 10 * kSecond;
  evaluate(box("fourth text, typed while muted"));
  now += 10 * kSecond - kMs;
  EXPECT_EQ(evaluate(box("fourth text, typed while muted")).change, SuggestionChange::unchanged);
  now += kMs;  // the stale mute is removed and the evaluation goes on
  EXPECT_EQ(edit_and_pause(box("fifth text after the mute")).change, SuggestionChange::suggested);
  EXPECT_FALSE(runtime.muted_until.contains("gedit"));
}

TEST_F(SuggestionTimeline, another_window_of_the_same_process) {
  struct Case {
    std::optional<std::uint32_t> offered_window;
    std::optional<std::string> next_text;
    SuggestionChange change;
    int counted;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, SuggestionChange::unchanged, 0},  // no window: no move
      {std::nullopt, "another box, another text", SuggestionChange::changed, 1},
      {7, std::nullopt, SuggestionChange::changed, 0},  // withdrawn, not counted
      {7, "another box, another text", SuggestionChange::changed, 1},
  };
  for (const auto& c : cases) {
    runtime = new_magic_runtime();
    ASSERT_EQ(type_and_pause(box("Write me a haiku about autumn", c.offered_window)).change,
              SuggestionChange::suggested);
    now += kSecond;
    EXPECT_EQ(evaluate(box(c.next_text, 9)).change, c.change);
    EXPECT_EQ(runtime.dismissal_counts["gedit"], c.counted);
  }
}

TEST_F(SuggestionTimeline, withdrawn_without_counting) {
  struct Case {
    const char* why;
    void (*apply)(SuggestionTimeline&, ForegroundTarget&);
  };
  const Case cases[] = {
      {"panel open", [](SuggestionTimeline& s, ForegroundTarget&) { s.panel_open = true; }},
      {"sensing off", [](SuggestionTimeline& s, ForegroundTarget&) { s.sensing = false; }},
      {"disabled", [](SuggestionTimeline& s, ForegroundTarget&) { s.settings.enabled = false; }},
      {"secure field", [](SuggestionTimeline&, ForegroundTarget& t) { t.secure_input = true; }},
      {"terminal", [](SuggestionTimeline&, ForegroundTarget& t) { t.terminal = true; }},
      {"no target", [](SuggestionTimeline&, ForegroundTarget& t) { t = ForegroundTarget{}; }},
      {"other process", [](SuggestionTimeline&, ForegroundTarget& t) { t.pid = 1; }},
  };
  for (const auto& c : cases) {
    runtime = new_magic_runtime();
    panel_open = false;
    sensing = true;
    settings.enabled = true;
    auto target = box("Write me a haiku about autumn");
    ASSERT_EQ(type_and_pause(target).change, SuggestionChange::suggested);
    c.apply(*this, target);
    const auto outcome = evaluate(target);
    EXPECT_EQ(outcome.change, SuggestionChange::changed) << c.why;
    EXPECT_EQ(phase(), MagicPhase::idle) << c.why;
    EXPECT_TRUE(runtime.dismissal_counts.empty()) << c.why;
  }
}

TEST_F(SuggestionTimeline, a_secret_is_never_offered) {
  const auto target = box("my key is sk-abcdefghijklmnopqrstuvwx.");
  EXPECT_EQ(type_and_pause(target, 3600 * kSecond).change, SuggestionChange::unchanged);
  now += 3600 * kSecond;
  EXPECT_EQ(evaluate(target).change, SuggestionChange::unchanged);
  EXPECT_EQ(phase(), MagicPhase::idle);
}

TEST_F(SuggestionTimeline, an_application_without_a_name_is_offered_counted_and_muted_as_App) {
  for (int offer = 0; offer < 3; ++offer) {
    const std::string text = "unnamed application text " + std::to_string(offer);
    const auto outcome = offer == 0 ? type_and_pause(box(text, 7, "")) : edit_and_pause(box(text, 7, ""));
    ASSERT_EQ(outcome.change, SuggestionChange::suggested) << offer;
    EXPECT_EQ(outcome.view->target_app, "App");
    EXPECT_EQ(type_keys().change, offer < 2 ? SuggestionChange::changed : SuggestionChange::auto_muted);
  }
  EXPECT_TRUE(runtime.muted_until.contains("App"));
  // The mute holds for the nameless application it was counted for.
  EXPECT_EQ(edit_and_pause(box("unnamed text while muted", 7, "")).change, SuggestionChange::unchanged);
}

TEST_F(SuggestionTimeline, timed_phases_expire) {
  struct Case {
    MagicPhaseState phase;
    Instant still_at;  // after 1000 s
    Instant over_at;
  };
  const Instant t0 = 1000 * kSecond;
  const Case cases[] = {
      {AwaitingConsentPhase{std::nullopt, t0}, t0 + 20 * kSecond - 1, t0 + 20 * kSecond},
      {SuccessUndoablePhase{{"gedit", 7, 1}, "Writer", t0 + 8 * kSecond}, t0 + 8 * kSecond - 1, t0 + 8 * kSecond},
      {ClipboardFallbackPhase{"gedit", t0 + 6 * kSecond}, t0 + 6 * kSecond - 1, t0 + 6 * kSecond},
      {FailedRecoverPhase{"✦ failed", t0 + 5 * kSecond}, t0 + 5 * kSecond - 1, t0 + 5 * kSecond},
  };
  for (const auto& c : cases) {
    runtime = new_magic_runtime();
    runtime.phase = c.phase;
    runtime.undo = MagicUndoRecord{{"gedit", 7, 1}, "original"};
    now = c.still_at;
    EXPECT_EQ(evaluate(ForegroundTarget{}).change, SuggestionChange::unchanged) << c.phase.index();
    now = c.over_at;
    const auto outcome = evaluate(ForegroundTarget{});
    EXPECT_EQ(outcome.change, SuggestionChange::changed) << c.phase.index();
    EXPECT_EQ(outcome.view->phase, MagicPhase::idle);
    EXPECT_TRUE(runtime.undo.has_value());  // the undo record outlives the phase
  }
}

TEST_F(SuggestionTimeline, open_panel_cancels_consent_and_casts_never_expire) {
  runtime.phase = AwaitingConsentPhase{std::nullopt, now};
  panel_open = true;
  EXPECT_EQ(evaluate(ForegroundTarget{}).change, SuggestionChange::changed);
  for (MagicPhaseState busy : {MagicPhaseState{CastingPhase{{"gedit", 7, 1}, "Writer", 0, 3}},
                               MagicPhaseState{PastingBackPhase{{"gedit", 7, 1}, "Writer"}}}) {
    runtime.phase = busy;
    now += 86'400 * kSecond;
    EXPECT_EQ(evaluate(box("anything long enough")).change, SuggestionChange::unchanged);
    EXPECT_EQ(runtime.phase.index(), busy.index());
  }
}

TEST_F(SuggestionTimeline, typing_dismisses_offers_and_consent_requests_only) {
  runtime.phase = AwaitingConsentPhase{std::nullopt, now};
  EXPECT_EQ(type_keys().change, SuggestionChange::changed);
  EXPECT_EQ(phase(), MagicPhase::idle);
  EXPECT_TRUE(runtime.dismissal_counts.empty());
  runtime.phase = CastingPhase{{"gedit", 7, 1}, "Writer", 0, 3};
  runtime.tracker.armed = false;
  EXPECT_EQ(type_keys().change, SuggestionChange::unchanged);
  EXPECT_EQ(phase(), MagicPhase::casting);
  EXPECT_TRUE(runtime.tracker.armed);
  EXPECT_EQ(runtime.tracker.steady_since, now);
}

TEST_F(SuggestionTimeline, offered_texts_are_forgotten_past_256) {
  for (std::uint64_t i = 0; i < 257; ++i) runtime.tracker.suggested_fingerprints.insert(i);
  ASSERT_EQ(type_and_pause(box("Write me a haiku about autumn")).change, SuggestionChange::suggested);
  EXPECT_EQ(runtime.tracker.suggested_fingerprints.size(), 1U);
}

TEST(MagicMute, explicit_mute_and_dismissal_counting) {
  const Instant now = 50 * kSecond;
  MagicRuntime runtime = new_magic_runtime();
  runtime.phase = CastingPhase{{"gedit", 7, 1}, "Writer", 0, 3};
  mute_magic_for_app(runtime, "  ", now);  // no name: nothing muted, the phase still ends
  EXPECT_EQ(runtime.phase_name(), MagicPhase::idle);
  EXPECT_TRUE(runtime.muted_until.empty());

  runtime.dismissal_counts["gedit"] = 2;
  mute_magic_for_app(runtime, "gedit", now);
  EXPECT_FALSE(runtime.dismissal_counts.contains("gedit"));
  EXPECT_EQ(runtime.muted_until.at("gedit"), now + 1800 * kSecond);

  EXPECT_FALSE(count_magic_dismissal(runtime, "", now));
  EXPECT_TRUE(runtime.dismissal_counts.empty());
  runtime.dismissal_counts["kate"] = 255;  // a count past the mute saturates, then mutes
  EXPECT_TRUE(count_magic_dismissal(runtime, "kate", now + 1));
  EXPECT_EQ(runtime.dismissal_counts.at("kate"), 0);
  EXPECT_EQ(runtime.muted_until.at("kate"), now + 1 + 1800 * kSecond);
}
