#include "magic/magic_undo.hpp"

#include <gtest/gtest.h>

#include "fake_magic_services.hpp"
#include "magic/magic_cast.hpp"

using namespace pemo;
using namespace pemo::magic;
using test::FakeMagicServices;
using test::kFakeSecond;

namespace {

sensing::ForegroundTarget front_window(std::uint32_t pid, std::uint32_t window) {
  sensing::ForegroundTarget t;
  t.app = "gedit";
  t.pid = pid;
  t.window_id = window;
  return t;
}

struct Undo : ::testing::Test {
  FakeMagicServices services;
  const MagicTarget target{"gedit", 7, 42};

  void SetUp() override {
    services.probes = {front_window(42, 7)};
    services.runtime.write_or_skip([&](MagicRuntime& r) {
      r.undo = MagicUndoRecord{target, "  the original  "};
      r.phase = SuccessUndoablePhase{target, "Role", 0};
    });
  }
};

TEST_F(Undo, the_same_box_gets_its_text_back_and_the_undo_is_counted) {
  EXPECT_EQ(undo_last_magic_optimization(services), true);
  EXPECT_EQ(services.focused_value, "  the original  ");
  EXPECT_EQ(services.phase(), MagicPhase::idle);
  EXPECT_FALSE(services.snapshot().undo);
  EXPECT_EQ(services.cues, std::vector{MagicCue::prompt_copied});
  EXPECT_EQ(services.stats, std::vector{prefs::MagicStat::undone});
  EXPECT_EQ(services.steps.front(), "mark");
  EXPECT_EQ(undo_last_magic_optimization(services), false);
}

TEST_F(Undo, which_route_the_text_takes) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> record_window;
    sensing::ForegroundTarget front;
    bool accepts;
    bool written_back;
  };
  const Case cases[] = {
      {"same window", 7, front_window(42, 7), true, true},
      {"record without window, other window of the process", std::nullopt, front_window(42, 9), true, true},
      {"other window of the process", 7, front_window(42, 9), true, false},
      {"other process", 7, front_window(43, 7), true, false},
      {"nothing in front", 7, sensing::ForegroundTarget{}, true, false},
      {"box refuses the value", 7, front_window(42, 7), false, false},
  };
  for (const auto& c : cases) {
    FakeMagicServices s;
    s.probes = {c.front};
    s.accepts_value = c.accepts;
    s.runtime.write_or_skip([&](MagicRuntime& r) {
      r.undo = MagicUndoRecord{{"gedit", c.record_window, 42}, "original"};
    });
    EXPECT_EQ(undo_last_magic_optimization(s), true) << c.name;
    EXPECT_EQ(s.focused_value.has_value(), c.written_back) << c.name;
    EXPECT_EQ(s.clipboard.has_value(), !c.written_back) << c.name;
    EXPECT_EQ(s.stats, std::vector{prefs::MagicStat::undone}) << c.name;
    if (!c.written_back) {
      const auto r = s.snapshot();
      const auto& failed = std::get<FailedRecoverPhase>(r.phase);
      EXPECT_EQ(failed.message, "✦ Original text copied back to clipboard—press Ctrl+V to restore") << c.name;
      EXPECT_EQ(failed.deadline, s.clock + 5 * kFakeSecond) << c.name;
    }
  }
}

TEST_F(Undo, a_failed_clipboard_write_keeps_record_and_phase_for_another_try) {
  struct Case {
    bool english;
    const char* text;
  };
  const Case cases[] = {
      {true, "Undo failed: could not write to the clipboard (no owner). The original text is kept; try undo again."},
      {false, "撤回失败：写入剪贴板出错（no owner），原文仍保留，可再次撤回。"},
  };
  for (const auto& c : cases) {
    SetUp();
    services.english_ui = c.english;
    services.probes = {front_window(43, 1)};
    services.clipboard_error = "no owner";
    services.emitted.clear();
    EXPECT_EQ(undo_last_magic_optimization(services).error(), c.text);
    const auto r = services.snapshot();
    EXPECT_EQ(r.phase_name(), MagicPhase::success_undoable);
    ASSERT_TRUE(r.undo);
    EXPECT_EQ(r.undo->original_text, "  the original  ");
    ASSERT_EQ(services.emitted.size(), 1U);
    EXPECT_TRUE(services.emitted[0].can_undo);
    EXPECT_TRUE(services.stats.empty());
    EXPECT_TRUE(services.cues.empty());
  }
}

TEST_F(Undo, nothing_to_undo_idles_whatever_the_phase) {
  services.runtime.write_or_skip([](MagicRuntime& r) {
    r.undo.reset();
    r.phase = FailedRecoverPhase{"x", 0};
  });
  EXPECT_EQ(undo_last_magic_optimization(services), false);
  EXPECT_EQ(services.phase(), MagicPhase::idle);
  EXPECT_EQ(services.emitted.size(), 1U);
  EXPECT_TRUE(services.stats.empty());
}

TEST_F(Undo, during_a_cast_the_cast_is_cancelled_before_the_text_comes_back) {
  const std::uint64_t generation = MAGIC_CAST_GENERATION.fetch_add(1) + 1;
  services.set_phase(CastingPhase{target, "Role", 0, generation});
  EXPECT_EQ(undo_last_magic_optimization(services), true);
  EXPECT_NE(MAGIC_CAST_GENERATION.load(), generation);
  EXPECT_EQ(services.focused_value, "  the original  ");
  EXPECT_EQ(services.phase(), MagicPhase::idle);
}

TEST_F(Undo, while_the_result_is_written_back_nothing_is_taken) {
  services.set_phase(PastingBackPhase{target, "Role"});
  EXPECT_EQ(undo_last_magic_optimization(services), false);
  const auto r = services.snapshot();
  EXPECT_EQ(r.phase_name(), MagicPhase::pasting_back);
  EXPECT_TRUE(r.undo);
  EXPECT_TRUE(services.steps.empty());
  EXPECT_TRUE(services.emitted.empty());
}

TEST_F(Undo, the_undo_key_is_offered_for_the_cast_window_only_while_the_success_bubble_offers_the_undo) {
  EXPECT_EQ(undo_key_window(services.snapshot()), 7U);
  struct Case {
    MagicPhaseState phase;
    bool record;
    std::optional<std::uint32_t> window;
  };
  const MagicTarget windowless{"gedit", std::nullopt, 42};
  const Case cases[] = {
      {SuccessUndoablePhase{target, "Role", 0}, false, std::nullopt},
      {SuccessUndoablePhase{windowless, "Role", 0}, true, std::nullopt},
      {ClipboardFallbackPhase{"gedit", 0}, true, std::nullopt},
      {PastingBackPhase{target, "Role"}, true, std::nullopt},
      {IdlePhase{}, true, std::nullopt},
  };
  for (const auto& c : cases) {
    MagicRuntime r;
    r.phase = c.phase;
    if (c.record) r.undo = MagicUndoRecord{target, "x"};
    EXPECT_EQ(undo_key_window(r), c.window) << static_cast<int>(r.phase_name());
  }
}

}  // namespace
