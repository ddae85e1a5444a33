#include <gtest/gtest.h>

#include <sys/stat.h>

#include "companion_store/companion_config.hpp"
#include "companion_store/default_companion_script.hpp"
#include "companion_test_files.hpp"
#include "support/unique_temp_dir.hpp"

namespace fs = std::filesystem;
using namespace pemo::companion_store;
using pemo::test::file_bytes;
using pemo::test::names_in;
using pemo::test::put_file;

TEST(CompanionScriptSeeding, a_missing_script_is_written_once_per_run_byte_for_byte) {
  pemo::test::UniqueTempDir dir;
  bool seeded = false;
  const auto first = ensure_companion_config(seeded, dir.path());
  ASSERT_TRUE(first);
  EXPECT_TRUE(seeded);
  EXPECT_EQ(*first, default_companion_script());
  EXPECT_EQ(file_bytes(dir.path() / "companion.json"), default_companion_script());
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"companion.json"});

  // Deleted while running: reported missing, not written again until the next start.
  fs::remove(dir.path() / "companion.json");
  const auto second = ensure_companion_config(seeded, dir.path());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind, FileErrorKind::not_found);
  EXPECT_FALSE(fs::exists(dir.path() / "companion.json"));

  bool next_run = false;
  ASSERT_TRUE(ensure_companion_config(next_run, dir.path()));
  EXPECT_TRUE(fs::exists(dir.path() / "companion.json"));
}

TEST(CompanionScriptSeeding, a_script_that_is_there_is_never_replaced) {
  pemo::test::UniqueTempDir dir;
  struct Case {
    const char* what;
    std::string content;
    bool readable;
  };
  const Case cases[] = {
      {"own script", "{\"version\":1}", true},
      {"at the limit", std::string(kScriptLimit, ' '), true},
      {"over the limit", std::string(kScriptLimit + 1, ' '), false},
      {"not UTF-8", "\xFF", false},
  };
  for (const auto& c : cases) {
    put_file(dir.path() / "companion.json", c.content);
    bool seeded = false;
    const auto text = ensure_companion_config(seeded, dir.path());
    EXPECT_EQ(text.has_value(), c.readable) << c.what;
    // Found, even unusable: the default must not be written over it later in the run.
    EXPECT_TRUE(seeded) << c.what;
    EXPECT_EQ(file_bytes(dir.path() / "companion.json"), c.content) << c.what;
  }
}

TEST(CompanionScriptSeeding, a_failed_seed_leaves_the_flag_clear_so_the_next_read_tries_again) {
  pemo::test::UniqueTempDir dir;
  const auto folder = dir.path() / "blocked";
  put_file(folder, "a file where the folder should be");
  bool seeded = false;
  EXPECT_FALSE(ensure_companion_config(seeded, folder));
  EXPECT_FALSE(seeded);
}

TEST(CompanionEnabledFlag, only_the_json_literal_true_or_no_file_means_on) {
  pemo::test::UniqueTempDir dir;
  struct Case {
    const char* what;
    std::optional<std::string> content;
    bool on;
  };
  const Case cases[] = {
      {"missing", std::nullopt, true},
      {"true", "true", true},
      {"true and a line end", "true\n", true},
      {"padded", " \t true \r\n", true},
      {"false", "false", false},
      {"number one", "1", false},
      {"upper case", "TRUE", false},
      {"JSON string", "\"true\"", false},
      {"byte-order mark", "\xEF\xBB\xBFtrue", false},
      {"over 16 bytes", "true            \n", false},
      {"malformed", "tru", false},
  };
  for (const auto& c : cases) {
    fs::remove(dir.path() / "companion-enabled.json");
    if (c.content) put_file(dir.path() / "companion-enabled.json", *c.content);
    EXPECT_EQ(read_companion_enabled_flag(dir.path()), c.on) << c.what;
  }
  fs::remove(dir.path() / "companion-enabled.json");
  fs::create_directory(dir.path() / "companion-enabled.json");
  EXPECT_FALSE(read_companion_enabled_flag(dir.path())) << "a folder";
}

TEST(CompanionEnabledFlag, the_switch_writes_the_bare_literal) {
  pemo::test::UniqueTempDir dir;
  ASSERT_TRUE(write_companion_enabled_flag(dir.path(), false));
  EXPECT_EQ(file_bytes(dir.path() / "companion-enabled.json"), "false");
  EXPECT_FALSE(read_companion_enabled_flag(dir.path()));
  ASSERT_TRUE(write_companion_enabled_flag(dir.path(), true));
  EXPECT_EQ(file_bytes(dir.path() / "companion-enabled.json"), "true");
  EXPECT_TRUE(read_companion_enabled_flag(dir.path()));
}
