#include <gtest/gtest.h>

#include <algorithm>

#include "companion_store/companion_overlay_files.hpp"
#include "companion_test_files.hpp"
#include "support/unique_temp_dir.hpp"

namespace fs = std::filesystem;
using namespace pemo::companion_store;
using pemo::test::file_bytes;
using pemo::test::json_object_of_size;
using pemo::test::names_in;
using pemo::test::put_file;

TEST(OverlaySave, limit_object_check_and_verbatim_storage) {
  pemo::test::UniqueTempDir dir;
  const auto overlay = dir.path() / "companion.custom.json";
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::string> rejection;
  };
  const Case cases[] = {
      {"exactly the limit", json_object_of_size(kOverlayLimit), std::nullopt},
      {"one byte over, refused before parsing", json_object_of_size(kOverlayLimit + 1), std::string(kOverlayTooLarge)},
      {"over the limit and not JSON", std::string(kOverlayLimit + 1, '['), std::string(kOverlayTooLarge)},
      {"a list", "[]", std::string(kOverlayNotObject)},
      {"null", "null", std::string(kOverlayNotObject)},
      {"malformed", "{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"a byte-order mark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"indented", "{\n  \"tempoMode\": \"lively\"\n}", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string before = fs::exists(overlay) ? file_bytes(overlay) : "";
    const auto saved = write_companion_overlay(dir.path(), c.text);
    if (c.rejection) {
      ASSERT_FALSE(saved) << c.what;
      EXPECT_EQ(saved.error().text, *c.rejection) << c.what;
      EXPECT_EQ(saved.error().kind, FileErrorKind::invalid_data) << c.what;
      EXPECT_EQ(fs::exists(overlay) ? file_bytes(overlay) : "", before) << c.what;
    } else {
      ASSERT_TRUE(saved) << c.what;
      EXPECT_EQ(file_bytes(overlay), c.text) << c.what;
      EXPECT_TRUE(saved->starts_with("v2|missing|" + std::to_string(c.text.size()) + "-")) << *saved;
    }
  }
}

// The pages save a fresh overlay over one they could not read (it fell back alone): the damaged
// one is kept under the backup name, with one line saying where it went; a usable one is simply
// replaced.
TEST(OverlaySave, a_damaged_overlay_is_set_aside_before_a_save_replaces_it) {
  struct Case {
    const char* name;
    std::string old_bytes;
    bool set_aside;
  };
  const Case cases[] = {
      {"over the limit", std::string(kOverlayLimit + 1, ' '), true},
      {"not UTF-8", "{\"a\":\"\xFF\"}", true},
      {"not JSON", "{", true},
      {"not an object", "[]", true},
      {"usable", R"({"version":2})", false},
  };
  for (const auto& c : cases) {
    pemo::test::UniqueTempDir dir;
    put_file(dir.path() / kOverlayFileName, c.old_bytes);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(write_companion_overlay(dir.path(), R"({"tempoMode":"lively"})")) << c.name;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(file_bytes(dir.path() / kOverlayFileName), R"({"tempoMode":"lively"})") << c.name;
    if (c.set_aside) {
      EXPECT_EQ(file_bytes(dir.path() / kOverlayBackupFileName), c.old_bytes) << c.name;
      EXPECT_NE(said.find("set aside as " + (dir.path() / kOverlayBackupFileName).string()), std::string::npos)
          << c.name << ": " << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
    } else {
      EXPECT_FALSE(fs::exists(dir.path() / kOverlayBackupFileName)) << c.name;
      EXPECT_EQ(said, "") << c.name;
    }
  }
}

TEST(OverlaySave, nesting_deeper_than_128_is_a_syntax_error) {
  pemo::test::UniqueTempDir dir;
  const std::string deep = "{\"a\":" + std::string(128, '[') + std::string(128, ']') + "}";
  EXPECT_FALSE(write_companion_overlay(dir.path(), deep));
  const std::string shallow = "{\"a\":" + std::string(127, '[') + std::string(127, ']') + "}";
  EXPECT_TRUE(write_companion_overlay(dir.path(), shallow));
}

TEST(PackImport, names_are_trimmed_and_normalised_then_checked) {
  struct Case {
    std::string given;
    std::optional<std::string> stored_as;
  };
  const Case cases[] = {
      {"tea", "tea.pemopack.json"},
      {"tea.json", "tea.pemopack.json"},
      {" tea.pemopack.json ", "tea.pemopack.json"},
      {" mood.json ", "mood.pemopack.json"},
      {"mood.JSON", "mood.JSON.pemopack.json"},
      {"\u3000tea\u3000", "tea.pemopack.json"},
      {"../evil.json", std::nullopt},
      {"../tea", std::nullopt},
      {"a/b", std::nullopt},
      {"", std::nullopt},
      {".json", std::nullopt},
  };
  for (const auto& c : cases) {
    pemo::test::UniqueTempDir dir;
    const auto imported = import_companion_pack_file(dir.path(), c.given, "{\"id\":\"t\"}");
    if (c.stored_as) {
      ASSERT_TRUE(imported) << c.given;
      EXPECT_EQ(names_in(dir.path() / "packs"), std::set<std::string>{*c.stored_as}) << c.given;
      EXPECT_EQ(file_bytes(dir.path() / "packs" / *c.stored_as), "{\"id\":\"t\"}");
      EXPECT_NE(imported->find(*c.stored_as + ":10-"), std::string::npos) << *imported;
    } else {
      ASSERT_FALSE(imported) << c.given;
      EXPECT_EQ(imported.error(), (FileError{FileErrorKind::invalid_input, std::string(kInvalidPackName)}));
      EXPECT_FALSE(fs::exists(dir.path() / "packs")) << c.given;
      EXPECT_FALSE(fs::exists(dir.path().parent_path() / "evil.pemopack.json"));
    }
  }
}

TEST(PackImport, content_checks_in_order) {
  pemo::test::UniqueTempDir dir;
  struct Case {
    std::string content;
    std::optional<std::string_view> rejection;
  };
  const Case cases[] = {
      {json_object_of_size(kPackLimit), std::nullopt},
      {json_object_of_size(kPackLimit + 1), kPackTooLarge},
      {"[]", kPackNotObject},
  };
  for (const auto& c : cases) {
    const auto imported = import_companion_pack_file(dir.path(), "tea", c.content);
    if (c.rejection) {
      EXPECT_EQ(imported.error().text, *c.rejection);
    } else {
      EXPECT_TRUE(imported);
    }
  }
  // The name is checked before the content.
  EXPECT_EQ(import_companion_pack_file(dir.path(), "a/b", "[]").error().text, kInvalidPackName);
  EXPECT_EQ(file_bytes(dir.path() / "packs" / "tea.pemopack.json").size(), kPackLimit);
}

TEST(PackDelete, takes_the_name_as_given_and_missing_counts_as_deleted) {
  pemo::test::UniqueTempDir dir;
  put_file(dir.path() / "packs" / "tea.pemopack.json", "{}");
  EXPECT_EQ(delete_companion_pack_file(dir.path(), "tea").error().text, kInvalidPackName);
  EXPECT_EQ(delete_companion_pack_file(dir.path(), "mood.json").error().text, kInvalidPackName);
  EXPECT_EQ(delete_companion_pack_file(dir.path(), " tea.pemopack.json").error().text, kInvalidPackName);
  EXPECT_TRUE(fs::exists(dir.path() / "packs" / "tea.pemopack.json"));
  EXPECT_EQ(*delete_companion_pack_file(dir.path(), "tea.pemopack.json"), "v2|missing|missing|");
  EXPECT_EQ(*delete_companion_pack_file(dir.path(), "tea.pemopack.json"), "v2|missing|missing|");
}

TEST(OverlayReset, the_overlay_is_moved_to_the_backup_whatever_it_holds) {
  pemo::test::UniqueTempDir dir;
  EXPECT_EQ(*reset_companion_overlay_file(dir.path()), "v2|missing|missing|");
  EXPECT_FALSE(fs::exists(dir.path() / "companion.custom.backup.json"));

  std::string big(200'000, 'x');
  big[17] = '\xFF';  // over the limit and not UTF-8: still the user's, kept byte for byte
  put_file(dir.path() / "companion.custom.json", big);
  put_file(dir.path() / "companion.custom.backup.json", "older backup");
  EXPECT_EQ(*reset_companion_overlay_file(dir.path()), "v2|missing|missing|");
  EXPECT_FALSE(fs::exists(dir.path() / "companion.custom.json"));
  EXPECT_EQ(file_bytes(dir.path() / "companion.custom.backup.json"), big);
}

TEST(OverlayReset, a_failed_move_keeps_the_overlay) {
  pemo::test::UniqueTempDir dir;
  put_file(dir.path() / "companion.custom.json", "{}");
  put_file(dir.path() / "companion.custom.backup.json" / "inside", "a folder stands at the backup name");
  const auto reset = reset_companion_overlay_file(dir.path());
  ASSERT_FALSE(reset);
  EXPECT_EQ(reset.error().kind, FileErrorKind::system);
  EXPECT_EQ(file_bytes(dir.path() / "companion.custom.json"), "{}");
}
