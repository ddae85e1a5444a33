#include "platform/clipboard_backup.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace pemo::platform {
namespace {

TEST(ClipboardBackup, keeps_content_targets_and_skips_requests) {
  struct Case {
    const char* target;
    bool kept;
  };
  const Case cases[] = {
      {"UTF8_STRING", true},
      {"text/plain;charset=utf-8", true},
      {"image/png", true},
      {"STRING", true},
      {"x-special/gnome-copied-files", true},
      {"TARGETS", false},
      {"MULTIPLE", false},
      {"TIMESTAMP", false},
      {"SAVE_TARGETS", false},
      {"DELETE", false},
      {"INSERT_SELECTION", false},
      {"INSERT_PROPERTY", false},
      {"INCR", false},
      {"", false},
      {"targets", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_backed_up_target(c.target), c.kept) << c.target;
}

TEST(ClipboardBackup, budget_allows_the_cap_and_refuses_a_byte_more_saturating) {
  BackupBudget budget;
  EXPECT_TRUE(budget.add(kClipboardBackupCap - 1));
  EXPECT_TRUE(budget.add(1));
  EXPECT_FALSE(budget.add(1));
  EXPECT_TRUE(budget.over());

  BackupBudget huge;
  EXPECT_FALSE(huge.add(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_FALSE(huge.add(std::numeric_limits<std::uint64_t>::max()));  // does not wrap back under
  EXPECT_EQ(huge.total(), std::numeric_limits<std::uint64_t>::max());
}

TEST(ClipboardBackup, text_ends_at_nul_and_is_valid_utf8) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {std::string("cut\0rest", 8), "cut"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xC3", "\xEF\xBF\xBD"},
      {"a\xED\xA0\x80z", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},  // an encoded surrogate
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(clipboard_text(c.bytes), c.text);
}

}  // namespace
}  // namespace pemo::platform
