#include "magic/magic_cast.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_magic_services.hpp"
#include "magic/input_fingerprint.hpp"
#include "magic/preserved_constraints.hpp"
#include "prompt/hard_tokens.hpp"

using namespace pemo;
using namespace pemo::magic;
using test::FakeMagicServices;
using test::kFakeMs;
using test::kFakeSecond;

namespace {

sensing::ForegroundTarget gedit_box(std::optional<std::string> text, bool input_found = true) {
  sensing::ForegroundTarget t;
  t.app = "gedit";
  t.text = std::move(text);
  t.pid = 42;
  t.window_id = 7;
  t.input_found = input_found;
  return t;
}

prompt::OptimizeStreamEvent chunk(std::string delta, std::optional<std::string> title = std::nullopt) {
  prompt::OptimizeStreamEvent e;
  e.delta = std::move(delta);
  e.matchedRoleTitle = std::move(title);
  return e;
}

prompt::OptimizeStreamEvent done(std::optional<std::vector<std::string>> missing = std::nullopt) {
  prompt::OptimizeStreamEvent e;
  e.done = true;
  e.missingHardTokens = std::move(missing);
  return e;
}

struct Cast : ::testing::Test {
  FakeMagicServices services;

  void SetUp() override {
    services.preferences.write_or_skip([](prefs::StoredUserPreferences& p) {
      p.client_profile = core::json::Value::parse(R"({"modelSettings":{"deepseekApiKey":"dk"}})");
    });
    services.probes = {gedit_box("  draw a cat  ")};
    services.events = {chunk("A detailed "), chunk("cat drawing."), done()};
  }
  std::vector<MagicPhase> emitted_phases() const {
    std::vector<MagicPhase> phases;
    for (const auto& v : services.emitted) phases.push_back(v.phase);
    return phases;
  }
  MagicRuntime runtime() { return services.snapshot(); }
  std::optional<std::string> bubble() const {
    return services.emitted.empty() ? std::nullopt : services.emitted.back().bubble_text;
  }
};

TEST_F(Cast, a_result_written_back_is_undoable_and_never_offered_again) {
  run_magic_cast(services);

  EXPECT_EQ(services.focused_value, "A detailed cat drawing.");
  EXPECT_EQ(services.sent_request->rawInput, "  draw a cat  ");
  EXPECT_EQ(emitted_phases(),
            (std::vector{MagicPhase::casting, MagicPhase::pasting_back, MagicPhase::success_undoable}));
  EXPECT_EQ(services.cues, std::vector{MagicCue::optimize_done});
  EXPECT_EQ(services.stats, (std::vector{prefs::MagicStat::triggered, prefs::MagicStat::succeeded}));
  EXPECT_FALSE(services.clipboard);
  const auto r = runtime();
  const auto* success = std::get_if<SuccessUndoablePhase>(&r.phase);
  ASSERT_NE(success, nullptr);
  EXPECT_EQ(success->deadline, services.clock + 8 * kFakeSecond);
  EXPECT_EQ(success->target, (MagicTarget{"gedit", 7, 42}));
  ASSERT_TRUE(r.undo);
  EXPECT_EQ(r.undo->original_text, "  draw a cat  ");
  const auto written = fingerprint_input_text(42, 7, "A detailed cat drawing.");
  EXPECT_TRUE(r.tracker.suggested_fingerprints.contains(written));
  EXPECT_EQ(r.tracker.fingerprint, written);
  EXPECT_FALSE(r.tracker.armed);
  // The probe read the text: no key was typed into the box.
  for (const auto& step : services.steps) EXPECT_FALSE(step.starts_with("capture")) << step;
}

TEST_F(Cast, a_cast_starts_by_clearing_the_dismissals_of_its_application) {
  services.runtime.write_or_skip([](MagicRuntime& r) { r.dismissal_counts["gedit"] = 2; });
  services.during_stream = [&] {
    const auto r = runtime();
    EXPECT_FALSE(r.dismissal_counts.contains("gedit"));
    EXPECT_EQ(r.phase_name(), MagicPhase::casting);
  };
  run_magic_cast(services);
}

TEST_F(Cast, a_cancel_while_casting_leaves_no_trace_of_the_result) {
  services.during_stream = [&] {
    services.runtime.write_or_skip([](MagicRuntime& r) { EXPECT_TRUE(cancel_magic_cast(r)); });
  };
  services.events = {chunk("A detailed "), chunk("cat.", "A new title"), done()};
  run_magic_cast(services);

  EXPECT_EQ(services.phase(), MagicPhase::idle);
  EXPECT_FALSE(services.focused_value);
  EXPECT_FALSE(services.clipboard);
  EXPECT_EQ(emitted_phases(), std::vector{MagicPhase::casting});
  EXPECT_EQ(services.stats, std::vector{prefs::MagicStat::triggered});
  EXPECT_TRUE(services.cues.empty());
}

TEST_F(Cast, the_role_title_shows_its_first_twelve_characters) {
  services.events = {chunk("", "Prompt Architect Pro"), chunk("Better."), done()};
  services.during_stream = [&] {
    const auto r = runtime();
    EXPECT_EQ(std::get<CastingPhase>(r.phase).role_title, "Prompt Archi");
  };
  run_magic_cast(services);
  ASSERT_GE(services.emitted.size(), 2U);
  EXPECT_EQ(services.emitted[1].bubble_text, "✦ Casting [Prompt Archi] magic… (Alt+E to cancel)");
  EXPECT_EQ(services.emitted.back().matched_role_title, "Prompt Archi");
}

TEST_F(Cast, an_unchanged_role_title_is_not_published_again) {
  services.events = {chunk("", "Prompt Archi"), chunk("", "Prompt Architect"), chunk("Better."), done()};
  run_magic_cast(services);
  EXPECT_EQ(emitted_phases(), (std::vector{MagicPhase::casting, MagicPhase::casting, MagicPhase::pasting_back,
                                           MagicPhase::success_undoable}));
}

TEST_F(Cast, failures_keep_the_box_and_show_their_text_for_five_seconds) {
  struct Case {
    const char* name;
    std::function<void(FakeMagicServices&)> arrange;
    const char* bubble;
  };
  const Case cases[] = {
      {"white space only",
       [](auto& s) {
         s.events = {chunk(" \n\t "), done()};
       },
       "✦ Model returned empty content—original input preserved"},
      {"engine error", [](auto& s) { s.engine_outcome = std::unexpected(std::string("Request timed out")); },
       "✦ Request timed out"},
      {"secret at the end of a sentence", [](auto& s) { s.probes = {gedit_box("use sk-abcdefghijklmnopqrstuv.")}; },
       "✦ Detected secret key/token—upload blocked automatically"},
      {"no key configured",
       [](auto& s) { s.preferences.write_or_skip([](auto& p) { p.client_profile = core::json::Value::parse("{}"); }); },
       "✦ Please click Pemo → Settings to configure your API Key first"},
      {"clipboard write fails after a window switch",
       [](auto& s) {
         s.probes = {gedit_box("draw a cat"), gedit_box("other", true)};
         s.probes.back().pid = 77;
         s.clipboard_error = "no clipboard";
       },
       "✦ Could not write back or copy the result—original input kept"},
      {"delivery never finished", [](auto& s) { s.during_stream = [&s] { s.blocking_completes = false; }; },
       "✦ Could not write back or copy the result—original input kept"},
  };
  for (const auto& c : cases) {
    FakeMagicServices& s = services;
    s.emitted.clear();
    s.stats.clear();
    s.cues.clear();
    s.blocking_completes = true;
    s.during_stream = nullptr;
    s.engine_outcome = {};
    s.clipboard_error.reset();
    SetUp();
    c.arrange(s);
    run_magic_cast(s);
    const auto r = runtime();
    const auto* failed = std::get_if<FailedRecoverPhase>(&r.phase);
    ASSERT_NE(failed, nullptr) << c.name;
    EXPECT_EQ(failed->message, c.bubble) << c.name;
    EXPECT_EQ(failed->deadline, s.clock + 5 * kFakeSecond) << c.name;
    EXPECT_EQ(bubble(), c.bubble) << c.name;
    EXPECT_FALSE(s.focused_value) << c.name;
    EXPECT_TRUE(s.cues.empty()) << c.name;
    for (auto stat : s.stats) EXPECT_EQ(stat, prefs::MagicStat::triggered) << c.name;
  }
  EXPECT_FALSE(services.sent_request && services.sent_request->rawInput.find("sk-") != std::string::npos);
}

TEST_F(Cast, a_switch_to_another_window_copies_the_result) {
  services.probes = {gedit_box("draw a cat"), gedit_box("draw a cat")};
  services.probes.back().window_id = 8;
  run_magic_cast(services);

  EXPECT_EQ(services.clipboard, "A detailed cat drawing.");
  EXPECT_FALSE(services.focused_value);
  const auto r = runtime();
  const auto* fallback = std::get_if<ClipboardFallbackPhase>(&r.phase);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->app_name, "gedit");
  EXPECT_EQ(fallback->deadline, services.clock + 6 * kFakeSecond);
  EXPECT_EQ(services.stats, (std::vector{prefs::MagicStat::triggered, prefs::MagicStat::fallback_copied}));
  EXPECT_EQ(services.cues, std::vector{MagicCue::optimize_done});
  EXPECT_EQ(std::count(services.steps.begin(), services.steps.end(), "mark"), 1);
}

TEST_F(Cast, a_box_that_refuses_the_value_or_turned_secure_gets_the_clipboard) {
  for (const bool secure : {false, true}) {
    SetUp();
    services.clipboard.reset();
    services.accepts_value = secure;
    services.probes = {gedit_box("draw a cat"), gedit_box("draw a cat")};
    services.probes.back().secure_input = secure;
    run_magic_cast(services);
    EXPECT_EQ(services.clipboard, "A detailed cat drawing.") << secure;
    EXPECT_EQ(services.phase(), MagicPhase::clipboard_fallback) << secure;
  }
}

TEST_F(Cast, from_the_programs_own_window_the_user_window_comes_back_first) {
  struct Case {
    std::optional<std::uint32_t> panel;
    std::optional<std::uint32_t> companion;
    std::vector<std::string> first_steps;
  };
  const Case cases[] = {
      {42, 9, {"refocus 42", "sleep 65", "probe"}},
      {std::nullopt, 9, {"refocus 9", "sleep 65", "probe"}},
      {std::nullopt, std::nullopt, {"probe"}},
  };
  for (const auto& c : cases) {
    services.steps.clear();
    services.own_in_front = true;
    services.panel_return_pid = c.panel;
    services.companion_pid = c.companion;
    run_magic_cast(services);
    const std::vector<std::string> first(services.steps.begin(),
                                         services.steps.begin() + static_cast<long>(c.first_steps.size()));
    EXPECT_EQ(first, c.first_steps);
  }
}

TEST_F(Cast, generator_roles_keep_only_their_parameter_tokens) {
  struct Case {
    const char* role;
    std::vector<std::string> missing;
    bool appended;
  };
  const Case cases[] = {
      {"image_generator", {"--ar 16:9", "35mm", "moody"}, true},
      {" video_generator ", {"F/1.8"}, true},
      {"image_generator", {"moody"}, false},
      {"writing_assistant", {"--ar 16:9", "35mm"}, false},
      {"Image_generator", {"--ar 16:9"}, false},
  };
  for (const auto& c : cases) {
    SetUp();
    auto first = chunk("A cat.");
    first.matchedRoleId = c.role;
    services.events = {first, done(c.missing)};
    run_magic_cast(services);
    const std::string written = services.focused_value.value_or("");
    std::vector<std::string> kept;
    for (const auto& t : c.missing) {
      if (is_generator_parameter_token(t)) kept.push_back(t);
    }
    if (c.appended) {
      EXPECT_EQ(written, prompt::append_preserved_constraints("A cat.", kept, true)) << c.role;
      EXPECT_EQ(written.find("moody"), std::string::npos) << c.role;
    } else {
      EXPECT_EQ(written, "A cat.") << c.role;
    }
  }
}

TEST(GeneratorTokens, the_parameter_filter) {
  const std::pair<const char*, bool> cases[] = {
      {"--ar", true},  {"-ar", false}, {"35mm", true},   {"f/2.8", true}, {"F/2.8", true},
      {"af/2", false}, {"16:9", true}, {"moody", false}, {"", false},
  };
  for (const auto& [token, kept] : cases) EXPECT_EQ(is_generator_parameter_token(token), kept) << token;
}

}  // namespace
