#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "companion_store/companion_config.hpp"
#include "companion_store/companion_packs.hpp"
#include "companion_store/companion_snapshot.hpp"
#include "companion_store/companion_stamp.hpp"
#include "companion_store/default_companion_script.hpp"
#include "companion_test_files.hpp"
#include "core/json_record.hpp"
#include "support/unique_temp_dir.hpp"

namespace fs = std::filesystem;
using namespace pemo::companion_store;
using pemo::test::put_file;

namespace {

void set_mtime(const fs::path& path, std::int64_t seconds, long nanoseconds) {
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string pack_name(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "a%02d.pemopack.json", i);
  return name;
}

}  // namespace

TEST(PackNames, the_rule_by_table) {
  struct Case {
    std::string name;
    bool valid;
  };
  const Case cases[] = {
      {"a.pemopack.json", true},
      {"my-pack_v1.2.pemopack.json", true},
      {"Zed.pemopack.json", true},
      {std::string(82, 'a') + ".pemopack.json", true},   // 96 bytes
      {std::string(83, 'a') + ".pemopack.json", false},  // 97 bytes
      {".pemopack.json", false},
      {".x.pemopack.json", false},
      {"a..b.pemopack.json", false},
      {"a b.pemopack.json", false},
      {"a.PEMOPACK.JSON", false},
      {"mood.json", false},
      {"a/b.pemopack.json", false},
      {"a\\b.pemopack.json", false},
      {"caf\xC3\xA9.pemopack.json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(validate_pack_filename(c.name), c.valid) << c.name;
}

TEST(CompanionStamp, last_write_times_render_as_intervals_since_1601) {
  // 2024-01-01T00:00:00.123456789Z
  EXPECT_EQ(system_time_text(1'704'067'200, 123'456'789), "SystemTime { intervals: 133485408001234567 }");
  EXPECT_EQ(system_time_text(0, 0), "SystemTime { intervals: 116444736000000000 }");
  EXPECT_EQ(system_time_text(-11'644'473'600, 0), "SystemTime { intervals: 0 }");
}

TEST(CompanionStamp, an_empty_folder_and_one_without_packs_end_with_the_third_bar) {
  pemo::test::UniqueTempDir dir;
  EXPECT_EQ(*compute_companion_config_stamp(dir.path()), "v2|missing|missing|");
  put_file(dir.path() / "companion.json", "{}");
  set_mtime(dir.path() / "companion.json", 1'704'067'200, 123'456'789);
  EXPECT_EQ(*compute_companion_config_stamp(dir.path()), "v2|2-SystemTime { intervals: 133485408001234567 }|missing|");
}

TEST(CompanionStamp, a_same_length_rewrite_changes_the_stamp_through_its_time) {
  pemo::test::UniqueTempDir dir;
  put_file(dir.path() / "companion.custom.json", "{\"a\":1}");
  set_mtime(dir.path() / "companion.custom.json", 1'700'000'000, 0);
  const auto before = *compute_companion_config_stamp(dir.path());
  EXPECT_EQ(*compute_companion_config_stamp(dir.path()), before);  // nothing changed: equal
  put_file(dir.path() / "companion.custom.json", "{\"a\":2}");
  set_mtime(dir.path() / "companion.custom.json", 1'700'000'000, 100);
  EXPECT_NE(*compute_companion_config_stamp(dir.path()), before);
}

TEST(CompanionPacks, the_first_24_names_in_byte_order_only_pack_names) {
  pemo::test::UniqueTempDir dir;
  for (int i = 29; i >= 0; --i) put_file(dir.path() / "packs" / pack_name(i), "{}");
  put_file(dir.path() / "packs" / "Zed.pemopack.json", "{}");
  put_file(dir.path() / "packs" / "mood.json", "{}");
  put_file(dir.path() / "packs" / ".hidden.pemopack.json", "{}");
  const auto names = list_companion_packs(dir.path());
  ASSERT_EQ(names.size(), 24U);
  EXPECT_EQ(names.front(), "Zed.pemopack.json");
  EXPECT_EQ(names[1], "a00.pemopack.json");
  EXPECT_EQ(names.back(), "a22.pemopack.json");
  EXPECT_TRUE(list_companion_packs(dir.path() / "nowhere").empty());
}

TEST(CompanionSnapshot, a_fresh_folder_is_seeded_and_reports_no_override) {
  pemo::test::UniqueTempDir dir;
  EXPECT_EQ(*compute_companion_config_stamp(dir.path()), "v2|missing|missing|");
  bool seeded = false;
  const auto snapshot = load_companion_snapshot(seeded, dir.path());
  ASSERT_TRUE(snapshot);
  EXPECT_FALSE(snapshot->custom_overlay);
  EXPECT_FALSE(snapshot->legacy_override);
  EXPECT_TRUE(snapshot->external_packs.empty());
  EXPECT_TRUE(snapshot->stamp.starts_with("v2|40546-SystemTime { intervals: ")) << snapshot->stamp;
  EXPECT_TRUE(snapshot->stamp.ends_with(" }|missing|")) << snapshot->stamp;
  EXPECT_EQ(snapshot->config_dir, dir.path().string());
}

TEST(CompanionSnapshot, the_script_is_an_override_only_when_it_differs_beyond_white_space) {
  const std::string script(default_companion_script());
  std::string changed = script;
  changed[script.find("Pemo")] = 'Q';
  struct Case {
    const char* what;
    std::string text;
    bool override_expected;
  };
  const Case cases[] = {
      {"the default", script, false},
      {"white space added at the end", script + " \r\n\t", false},
      {"white space added at the start", "\n" + script, false},
      {"one character changed", changed, true},
      {"a byte-order mark first", "\xEF\xBB\xBF" + script, true},
  };
  for (const auto& c : cases) {
    pemo::test::UniqueTempDir dir;
    put_file(dir.path() / "companion.json", c.text);
    bool seeded = false;
    const auto snapshot = load_companion_snapshot(seeded, dir.path());
    ASSERT_TRUE(snapshot) << c.what;
    if (c.override_expected) {
      EXPECT_EQ(snapshot->legacy_override, c.text) << c.what;
    } else {
      EXPECT_FALSE(snapshot->legacy_override) << c.what;
    }
  }
}

TEST(CompanionSnapshot, broken_packs_are_left_out_and_listed_but_stay_in_the_stamp) {
  pemo::test::UniqueTempDir dir;
  put_file(dir.path() / "packs" / "big.pemopack.json", std::string(kPackLimit + 1, ' '));
  put_file(dir.path() / "packs" / "edge.pemopack.json", std::string(kPackLimit, ' '));
  put_file(dir.path() / "packs" / "latin.pemopack.json", "\xE9");
  fs::create_directories(dir.path() / "packs" / "x.pemopack.json");
  bool seeded = false;
  const auto snapshot = load_companion_snapshot(seeded, dir.path());
  ASSERT_TRUE(snapshot);
  ASSERT_EQ(snapshot->external_packs.size(), 1U);
  EXPECT_EQ(snapshot->external_packs[0].filename, "edge.pemopack.json");
  EXPECT_NE(snapshot->stamp.find("|big.pemopack.json:65537-SystemTime"), std::string::npos) << snapshot->stamp;
  EXPECT_NE(snapshot->stamp.find(",x.pemopack.json:"), std::string::npos) << snapshot->stamp;
  EXPECT_EQ(snapshot->file_problems,
            (std::vector<CompanionFileProblem>{{"packs/big.pemopack.json", std::string(kNotRegularWithinLimit)},
                                               {"packs/latin.pemopack.json", "invalid UTF-8 sequence at byte 0"},
                                               {"packs/x.pemopack.json", std::string(kNotRegularWithinLimit)}}));
}

// One damaged file falls back alone: the others still arrive, and the damaged one is listed.
TEST(CompanionSnapshot, a_broken_overlay_or_script_falls_back_alone_and_is_listed) {
  struct Case {
    const char* name;
    std::optional<std::string> overlay;
    std::optional<std::string> script;
    std::optional<std::string> expected_overlay;
    bool override_expected;
    std::vector<CompanionFileProblem> problems;
  };
  const std::string big_overlay(kOverlayLimit + 1, ' ');
  const std::string big_script(kScriptLimit + 1, ' ');
  const std::string own_script = R"({"version":1})";
  const std::string too_large(kNotRegularWithinLimit);
  const Case cases[] = {
      {"a broken overlay beside the user's script",
       big_overlay,
       own_script,
       std::nullopt,
       true,
       {{"companion.custom.json", too_large}}},
      {"an overlay that is not UTF-8",
       std::string("{\"a\":\"\xFF\"}"),
       std::nullopt,
       std::nullopt,
       false,
       {{"companion.custom.json", "invalid UTF-8 sequence at byte 6"}}},
      {"a broken script beside an overlay", "{}", big_script, "{}", false, {{"companion.json", too_large}}},
      {"a broken script alone", std::nullopt, big_script, std::nullopt, false, {{"companion.json", too_large}}},
      {"both broken",
       big_overlay,
       big_script,
       std::nullopt,
       false,
       {{"companion.custom.json", too_large}, {"companion.json", too_large}}},
  };
  for (const auto& c : cases) {
    pemo::test::UniqueTempDir dir;
    put_file(dir.path() / "packs" / "ok.pemopack.json", "{}");
    if (c.overlay) put_file(dir.path() / "companion.custom.json", *c.overlay);
    if (c.script) put_file(dir.path() / "companion.json", *c.script);
    bool seeded = false;
    const auto snapshot = load_companion_snapshot(seeded, dir.path());
    ASSERT_TRUE(snapshot) << c.name << ": " << snapshot.error().text;
    EXPECT_EQ(snapshot->custom_overlay, c.expected_overlay) << c.name;
    EXPECT_EQ(snapshot->legacy_override.has_value(), c.override_expected) << c.name;
    EXPECT_EQ(snapshot->external_packs, (std::vector<CompanionPackFile>{{"ok.pemopack.json", "{}"}})) << c.name;
    EXPECT_EQ(snapshot->file_problems, c.problems) << c.name;
    EXPECT_EQ(snapshot->stamp, *compute_companion_config_stamp(dir.path())) << c.name;
  }
}

TEST(CompanionSnapshot, its_json_form_has_the_keys_in_order_and_null_for_absent_texts) {
  CompanionSnapshot snapshot{"v2|missing|missing|",       std::nullopt, "x",
                             {{"a.pemopack.json", "{}"}}, "/d",         {{"companion.json", "why"}}};
  EXPECT_EQ(pemo::core::json::to_json(snapshot),
            R"({"stamp":"v2|missing|missing|","customOverlay":null,"legacyOverride":"x",)"
            R"("externalPacks":[{"filename":"a.pemopack.json","content":"{}"}],"configDir":"/d",)"
            R"("fileProblems":[{"file":"companion.json","reason":"why"}]})");
}
