#include "sensing/selection_capture.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "doubles/sim_desktop.hpp"
#include "doubles/sim_selection_desktop.hpp"

namespace pemo::sensing {
namespace {

using pemo::doubles::SimDesktop;
using pemo::doubles::SimForeignWindow;
using pemo::doubles::SimSelectionDesktop;
using pemo::doubles::text_content;
using platform::BackupFailure;
using platform::ClipboardBackup;
using platform::ClipboardEntry;

constexpr std::uint32_t kEditorPid = 4242;

const ClipboardBackup kEarlier = {
    ClipboardEntry{"UTF8_STRING", "UTF8_STRING", 8, "earlier"},
    ClipboardEntry{"image/png", "image/png", 8, std::string("\x89PNG\0\x01", 6)},
};

// A text editor in front with an earlier clipboard content.
struct CaptureScene {
  SimDesktop desktop;
  SimSelectionDesktop selection;
  std::uint64_t editor = open_editor();

  std::uint64_t open_editor() {
    const auto id = desktop.open(SimForeignWindow{kEditorPid, "editor"});
    desktop.set_process_image(kEditorPid, "/usr/bin/gedit");
    desktop.bring_to_front(id);
    selection.set_content(kEarlier);
    return id;
  }
  CaptureResult capture() { return capture_selected_text(selection, desktop, CaptureTarget{editor, kEditorPid}); }
};

struct CaptureFixture : ::testing::Test, CaptureScene {};

TEST_F(CaptureFixture, returns_the_copied_text_and_serves_the_earlier_content_again) {
  selection.set_copy_answer("  draft text\n");
  const auto result = capture();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->value_or("<none>"), "  draft text\n");  // untrimmed
  EXPECT_EQ(selection.chords(), (std::vector<char>{'a', 'c'}));
  EXPECT_EQ(selection.content(), kEarlier);
  EXPECT_EQ(selection.restores(), 1);
  EXPECT_EQ(selection.modifier_releases(), 0);
}

TEST_F(CaptureFixture, copied_text_ends_at_nul_and_bad_utf8_is_replaced) {
  struct Case {
    const char* name;
    std::string copied;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"nul ends it", std::string("abc\0def", 7), "abc"},
      {"bad byte replaced",
       "ab\xff"
       "cd",
       "ab\xEF\xBF\xBD"
       "cd"},
      {"cut sequence replaced", "ok \xE2\x82", "ok \xEF\xBF\xBD"},
      {"only white space", " \n\t\xE3\x80\x80", std::nullopt},
      {"nul first", std::string("\0text", 5), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    selection.set_content(kEarlier);
    selection.set_copy_answer(c.copied);
    const auto result = capture();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.text);
    EXPECT_EQ(selection.content(), kEarlier);  // restored even when the text is blank
  }
}

TEST_F(CaptureFixture, a_modifier_held_past_the_wait_fails_before_anything_is_touched) {
  struct Case {
    const char* name;
    std::uint64_t held_until_ms;
    bool held;
  };
  const Case cases[] = {
      {"released at once", 0, false},
      {"released within the wait", 590, false},
      {"released at the last poll", 600, false},
      {"held past the wait", 601, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimSelectionDesktop fresh;
    fresh.set_content(kEarlier);
    fresh.set_copy_answer("text");
    fresh.hold_modifier_until(c.held_until_ms);
    const auto result = capture_selected_text(fresh, desktop, CaptureTarget{editor, kEditorPid});
    if (c.held) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), CaptureError::modifier_held);
      EXPECT_EQ(fresh.now_ms(), 600U);
      EXPECT_EQ(fresh.backups(), 0);
      EXPECT_TRUE(fresh.chords().empty());
    } else {
      EXPECT_EQ(result, CaptureResult(std::optional<std::string>("text")));
    }
  }
}

TEST_F(CaptureFixture, a_modifier_pressed_after_the_wait_is_let_go_before_the_next_chord) {
  selection.set_copy_answer("text");
  selection.on_chord([&](char letter) {
    if (letter == 'a') selection.press_modifier_until_release();  // Alt goes down while Ctrl+A is typed
  });
  EXPECT_EQ(capture(), CaptureResult(std::optional<std::string>("text")));
  EXPECT_EQ(selection.modifier_releases(), 1);
  EXPECT_EQ(selection.chords(), (std::vector<char>{'a', 'c'}));
}

TEST_F(CaptureFixture, the_target_leaving_the_front_stops_the_keys) {
  struct Case {
    const char* name;
    bool after_select_all;  // the front changes between the two chords, else before the first
    std::function<void(CaptureScene&)> change;
  };
  const Case cases[] = {
      {"another window in front", false,
       [](CaptureScene& f) {
         f.desktop.bring_to_front(f.desktop.open(SimForeignWindow{kEditorPid + 1, "other"}));
       }},
      {"nothing in front", true, [](CaptureScene& f) { f.desktop.bring_to_front(std::nullopt); }},
      {"its id reused by another process", false,
       [](CaptureScene& f) {
         f.desktop.close(f.editor);
         f.desktop.open(SimForeignWindow{kEditorPid + 7, "reuse"}, f.editor);
         f.desktop.bring_to_front(f.editor);
       }},
      {"a terminal in front", true,
       [](CaptureScene& f) {
         const auto term = f.desktop.open(SimForeignWindow{5000, "term"});
         f.desktop.set_process_image(5000, "/usr/bin/xterm");
         f.desktop.bring_to_front(term);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureScene f;
    f.selection.set_copy_answer("text");
    if (c.after_select_all) {
      f.selection.on_chord([&](char letter) {
        if (letter == 'a') c.change(f);
      });
    } else {
      c.change(f);
    }
    const auto result = f.capture();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_EQ(f.selection.chords(), c.after_select_all ? std::vector<char>{'a'} : std::vector<char>{});
    EXPECT_EQ(f.selection.content(), kEarlier);
    EXPECT_EQ(f.selection.restores(), 0);
  }
}

TEST_F(CaptureFixture, a_terminal_target_gets_no_keys_at_all) {
  desktop.set_process_image(kEditorPid, "/usr/bin/gnome-terminal-server");
  selection.set_copy_answer("text");
  EXPECT_EQ(capture(), CaptureResult(std::nullopt));
  EXPECT_TRUE(selection.chords().empty());
}

TEST_F(CaptureFixture, a_clipboard_that_cannot_be_copied_fails_busy_before_any_key) {
  for (const auto failure : {BackupFailure::cannot_open, BackupFailure::too_large}) {
    SimSelectionDesktop fresh;
    fresh.fail_backup(failure);
    const auto result = capture_selected_text(fresh, desktop, CaptureTarget{editor, kEditorPid});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), CaptureError::clipboard_busy);
    EXPECT_TRUE(fresh.chords().empty());
  }
}

TEST_F(CaptureFixture, content_over_the_cap_is_refused_and_at_the_cap_is_kept) {
  for (const std::uint64_t size : {platform::kClipboardBackupCap, platform::kClipboardBackupCap + 1}) {
    SimSelectionDesktop fresh;
    const std::string half(size / 2, 'x');
    fresh.set_content({ClipboardEntry{"UTF8_STRING", "UTF8_STRING", 8, half},
                       ClipboardEntry{"TARGETS", "ATOM", 32, std::string(4096, 't')},
                       ClipboardEntry{"image/png", "image/png", 8, std::string(size - half.size(), 'p')}});
    fresh.set_copy_answer("text");
    const auto result = capture_selected_text(fresh, desktop, CaptureTarget{editor, kEditorPid});
    const bool over = size > platform::kClipboardBackupCap;
    EXPECT_EQ(result.has_value(), !over) << size;
    EXPECT_EQ(fresh.chords().empty(), over) << size;
  }
}

TEST_F(CaptureFixture, an_ignored_copy_gives_no_text_and_no_restore) {
  selection.set_copy_answer(std::nullopt);
  EXPECT_EQ(capture(), CaptureResult(std::nullopt));
  EXPECT_EQ(selection.restores(), 0);
  EXPECT_EQ(selection.content(), kEarlier);
  // 32 ms between the chords and 25 polls of 16 ms.
  EXPECT_EQ(selection.now_ms(), 32U + 25U * 16U);
}

TEST_F(CaptureFixture, a_copy_answered_after_the_last_poll_is_not_read) {
  selection.set_copy_answer("late", 401);
  EXPECT_EQ(capture(), CaptureResult(std::nullopt));
  EXPECT_EQ(selection.restores(), 0);
}

TEST_F(CaptureFixture, a_write_by_another_program_after_the_copy_stays) {
  // Counter reads: before the keys, the poll that sees the copy, then the two reads before the
  // restore. A write right after the third is seen by the fourth; one after the fourth is seen
  // when the backup is about to be served.
  for (const int write_after_read : {3, 4}) {
    SCOPED_TRACE(write_after_read);
    CaptureScene f;
    f.selection.set_copy_answer("text");
    f.selection.on_sequence_read([&](int reads) {
      if (reads == write_after_read) f.selection.set_content(text_content("newer"));
    });
    EXPECT_EQ(f.capture(), CaptureResult(std::optional<std::string>("text")));
    EXPECT_EQ(f.selection.restores(), 0);
    EXPECT_EQ(f.selection.content(), text_content("newer"));
  }
}

TEST_F(CaptureFixture, a_failed_chord_ends_the_capture_without_restoring) {
  selection.fail_chords(true);
  selection.set_copy_answer("text");
  EXPECT_EQ(capture(), CaptureResult(std::nullopt));
  EXPECT_EQ(selection.restores(), 0);
  EXPECT_EQ(selection.content(), kEarlier);
}

}  // namespace
}  // namespace pemo::sensing
