#include <gtest/gtest.h>

#include "companion_store/companion_selection.hpp"
#include "companion_test_files.hpp"
#include "core/json_parse.hpp"
#include "support/unique_temp_dir.hpp"

namespace fs = std::filesystem;
using namespace pemo::companion_store;
using pemo::test::file_bytes;
using pemo::test::put_file;

namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;

CompanionSelection parsed(std::string_view overlay_json) {
  return parse_companion_selection(*pemo::core::json::parse(overlay_json));
}

}  // namespace

TEST(CompanionSelectionRead, each_key_by_table) {
  struct Case {
    const char* overlay;
    CompanionSelection expected;
  };
  const Case cases[] = {
      {"{}", {"fox_gentle", "balanced", std::nullopt}},
      {R"({"activePresetId":"   "})", {"fox_gentle", "balanced", std::nullopt}},
      {R"({"activePresetId":" sharp_reviewer "})", {" sharp_reviewer ", "balanced", std::nullopt}},
      {R"({"activePresetId":"my_own"})", {"my_own", "balanced", std::nullopt}},
      {R"({"activePresetId":7})", {"fox_gentle", "balanced", std::nullopt}},
      {R"({"tempoMode":"lively"})", {"fox_gentle", "lively", std::nullopt}},
      {R"({"tempoMode":"silent"})", {"fox_gentle", "silent", std::nullopt}},
      {R"({"tempoMode":"Lively"})", {"fox_gentle", "balanced", std::nullopt}},
      {R"({"tempoMode":1})", {"fox_gentle", "balanced", std::nullopt}},
      {R"({"muteUntilMs":1700000000000})", {"fox_gentle", "balanced", 1'700'000'000'000}},
      {R"({"muteUntilMs":-5})", {"fox_gentle", "balanced", -5}},
      {R"({"muteUntilMs":9223372036854775807})", {"fox_gentle", "balanced", INT64_MAX}},
      {R"({"muteUntilMs":9223372036854775808})", {"fox_gentle", "balanced", std::nullopt}},
      {R"({"muteUntilMs":1.0})", {"fox_gentle", "balanced", std::nullopt}},
      {R"({"muteUntilMs":1e3})", {"fox_gentle", "balanced", std::nullopt}},
      {R"({"muteUntilMs":null})", {"fox_gentle", "balanced", std::nullopt}},
      {R"({"muteUntilMs":"5"})", {"fox_gentle", "balanced", std::nullopt}},
      {"[1,2]", {"fox_gentle", "balanced", std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.overlay), c.expected) << c.overlay;
}

TEST(CompanionSelectionRead, an_unreadable_overlay_reads_as_the_default) {
  pemo::test::UniqueTempDir dir;
  EXPECT_EQ(read_companion_selection(dir.path()), default_companion_selection());
  for (const std::string& content : {std::string("[]"), std::string("{"), std::string(kOverlayLimit + 1, ' ')}) {
    put_file(dir.path() / "companion.custom.json", content);
    EXPECT_EQ(read_companion_selection(dir.path()), default_companion_selection());
  }
  put_file(dir.path() / "companion.custom.json", R"({"tempoMode":"silent"})");
  EXPECT_EQ(read_companion_selection(dir.path()).tempo_mode, "silent");
}

// The first menu choice writes the pages' default overlay with that choice applied: pretty,
// keys in byte order, LF, no final line end.
TEST(CompanionSelectionUpdate, the_fresh_overlay_golden) {
  pemo::test::UniqueTempDir dir;
  const auto selection = update_companion_selection(dir.path(), {std::nullopt, "lively", false, kNow});
  ASSERT_TRUE(selection);
  EXPECT_EQ(*selection, (CompanionSelection{"fox_gentle", "lively", std::nullopt}));
  EXPECT_EQ(file_bytes(dir.path() / "companion.custom.json"),
            "{\n"
            "  \"activePackIds\": [],\n"
            "  \"activePresetId\": \"fox_gentle\",\n"
            "  \"customPresets\": [],\n"
            "  \"muteUntilMs\": null,\n"
            "  \"mutedLineIds\": [],\n"
            "  \"pinnedLines\": [],\n"
            "  \"skinToneLinkEnabled\": true,\n"
            "  \"starredLineIds\": [],\n"
            "  \"tempoMode\": \"lively\",\n"
            "  \"version\": 2\n"
            "}");
}

TEST(CompanionSelectionUpdate, a_persona_switch_drops_overrides_and_keeps_every_other_key) {
  pemo::test::UniqueTempDir dir;
  put_file(dir.path() / "companion.custom.json",
           R"({"version":1,"overrides":{"fox_gentle":{}},"customPresets":[{"id":"c1","w":2.5}],"zeta":{"b":1,"a":2}})");
  const auto selection = update_companion_selection(dir.path(), {"sharp_reviewer", std::nullopt, false, kNow});
  ASSERT_TRUE(selection);
  EXPECT_EQ(selection->active_preset_id, "sharp_reviewer");
  EXPECT_EQ(file_bytes(dir.path() / "companion.custom.json"),
            "{\n  \"activePresetId\": \"sharp_reviewer\",\n  \"customPresets\": [\n    {\n      \"id\": \"c1\",\n"
            "      \"w\": 2.5\n    }\n  ],\n  \"version\": 2,\n  \"zeta\": {\n    \"a\": 2,\n    \"b\": 1\n  }\n}");
}

TEST(CompanionSelectionUpdate, a_tempo_outside_the_three_still_rewrites_with_version_2) {
  pemo::test::UniqueTempDir dir;
  put_file(dir.path() / "companion.custom.json", R"({"tempoMode":"silent","version":1})");
  const auto selection = update_companion_selection(dir.path(), {std::nullopt, "loud", false, kNow});
  ASSERT_TRUE(selection);
  EXPECT_EQ(selection->tempo_mode, "silent");
  EXPECT_EQ(file_bytes(dir.path() / "companion.custom.json"), "{\n  \"tempoMode\": \"silent\",\n  \"version\": 2\n}");
}

TEST(CompanionSelectionUpdate, the_mute_toggle_by_table) {
  struct Case {
    const char* stored;
    std::optional<std::int64_t> after;
  };
  const Case cases[] = {
      {"null", kNow + kMuteDurationMs},          {"1.0", kNow + kMuteDurationMs},
      {"1e3", kNow + kMuteDurationMs},           {"9223372036854775808", kNow + kMuteDurationMs},
      {"1699999999999", kNow + kMuteDurationMs},  // passed: muted again from now
      {"1700000000000", kNow + kMuteDurationMs},  // ends now: not in the future
      {"1700000000001", std::nullopt},            // still muted: unmute
  };
  for (const auto& c : cases) {
    pemo::test::UniqueTempDir dir;
    put_file(dir.path() / "companion.custom.json", std::string(R"({"muteUntilMs":)") + c.stored + "}");
    const auto selection = update_companion_selection(dir.path(), {std::nullopt, std::nullopt, true, kNow});
    ASSERT_TRUE(selection) << c.stored;
    EXPECT_EQ(selection->mute_until_ms, c.after) << c.stored;
  }
}

TEST(CompanionSelectionUpdate, toggling_twice_within_the_hour_mutes_then_unmutes) {
  pemo::test::UniqueTempDir dir;
  const auto first = update_companion_selection(dir.path(), {std::nullopt, std::nullopt, true, kNow});
  ASSERT_TRUE(first);
  EXPECT_TRUE(is_muted(*first, kNow + 1));
  const auto second = update_companion_selection(dir.path(), {std::nullopt, std::nullopt, true, kNow + 60'000});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->mute_until_ms, std::nullopt);
  EXPECT_NE(file_bytes(dir.path() / "companion.custom.json").find("\"muteUntilMs\": null"), std::string::npos);
}

// A menu click never destroys the user's overlay: a damaged one is moved to the backup name first.
TEST(CompanionSelectionUpdate, a_damaged_overlay_is_kept_as_the_backup_before_the_fresh_one_is_written) {
  const std::string cases[] = {"[\"a list\"]", "{\"broken\":", std::string(kOverlayLimit + 1, ' '), "{\"a\":\"\xFF\"}"};
  for (const auto& content : cases) {
    pemo::test::UniqueTempDir dir;
    put_file(dir.path() / "companion.custom.json", content);
    const auto selection = update_companion_selection(dir.path(), {"lazy_nightowl", std::nullopt, false, kNow});
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->active_preset_id, "lazy_nightowl");
    EXPECT_EQ(file_bytes(dir.path() / "companion.custom.backup.json"), content);
    EXPECT_NE(file_bytes(dir.path() / "companion.custom.json").find("\"skinToneLinkEnabled\": true"),
              std::string::npos);
  }
}

TEST(CompanionSelectionUpdate, a_write_that_fails_keeps_the_previous_overlay) {
  pemo::test::UniqueTempDir dir;
  // Pinned lines that bring the overlay to the limit: one more key pushes it over.
  const std::string near_limit = pemo::test::json_object_of_size(kOverlayLimit - 40);
  put_file(dir.path() / "companion.custom.json", near_limit);
  const auto selection = update_companion_selection(dir.path(), {"sharp_reviewer", "lively", true, kNow});
  ASSERT_FALSE(selection);
  EXPECT_EQ(selection.error().text, "companion custom overlay exceeds 128 KiB limit");
  EXPECT_EQ(file_bytes(dir.path() / "companion.custom.json"), near_limit);
}
