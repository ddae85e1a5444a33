#include "prefs/preferences_loader.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/json_parse.hpp"
#include "prefs/preferences_writer.hpp"
#include "prefs/prefs_fixture.hpp"

namespace pemo::prefs {
namespace {

namespace fs = std::filesystem;
namespace json = core::json;
using testing::put;
using testing::slurp;

class Loader : public testing::PrefsFolder {
 protected:
  LoadedPreferences load() { return load_user_preferences(dir_, vault_, clock_); }
  [[nodiscard]] fs::path damaged() const { return dir_ / kDamagedBackupFileName; }
  [[nodiscard]] fs::path legacy() const { return dir_ / kLegacyBackupFileName; }
  [[nodiscard]] std::string profile_key(const LoadedPreferences& l, const char* member) const {
    return l.preferences.client_profile["modelSettings"][member].get<std::string>();
  }
};

TEST_F(Loader, no_file_and_no_keys_gives_defaults_and_writes_nothing) {
  const LoadedPreferences l = load();
  EXPECT_FALSE(l.exists_on_disk);
  EXPECT_EQ(l.preferences, default_stored_user_preferences(l.preferences.install_client_id));
  EXPECT_EQ(entries(), 0U);
}

TEST_F(Loader, no_file_with_a_vault_key_merges_it_and_completes_onboarding) {
  ASSERT_TRUE(vault_.save_api_keys(dir_, {"", "sk-custom"}));
  const LoadedPreferences l = load();
  EXPECT_FALSE(l.exists_on_disk);
  EXPECT_EQ(l.preferences.client_profile, json::Value::parse(R"({"modelSettings":{"providerMode":"custom",
      "deepseekApiKey":"","customBaseUrl":"","customModelName":"","customApiKey":"sk-custom"}})"));
  EXPECT_EQ(l.preferences.onboarding, completed_onboarding(clock_.wall_ms()));
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(Loader, size_limit_is_262144_bytes_and_a_larger_file_is_set_aside) {
  const std::string body = R"({"autoClearOnOpen":false})";
  const std::string exact = body + std::string(kMaxPreferencesFileBytes - body.size(), ' ');
  put(file(), exact);
  LoadedPreferences l = load();
  EXPECT_TRUE(l.exists_on_disk);
  EXPECT_FALSE(l.preferences.auto_clear_on_open);

  put(file(), exact + " ");
  l = load();
  EXPECT_FALSE(l.exists_on_disk);
  EXPECT_TRUE(l.preferences.auto_clear_on_open);
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(slurp(damaged()).size(), kMaxPreferencesFileBytes + 1);
}

TEST_F(Loader, a_folder_in_place_of_the_file_gives_plain_defaults) {
  fs::create_directory(file());
  ASSERT_TRUE(vault_.save_api_keys(dir_, {"sk-deep", ""}));
  const LoadedPreferences l = load();
  EXPECT_FALSE(l.exists_on_disk);
  EXPECT_TRUE(l.preferences.client_profile.is_null());
  EXPECT_FALSE(fs::exists(damaged()));
}

// A FIFO under the settings file's name (nobody writing to it) would block a plain open for ever.
TEST_F(Loader, a_fifo_or_symlink_in_place_of_the_file_gives_plain_defaults_at_once) {
  ASSERT_TRUE(vault_.save_api_keys(dir_, {"sk-deep", ""}));
  put(dir_ / "elsewhere.json", R"({"schemaVersion":2})");
  for (const bool fifo : {true, false}) {
    fs::remove(file());
    if (fifo) {
      ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    } else {
      fs::create_symlink(dir_ / "elsewhere.json", file());
    }
    const LoadedPreferences l = load();
    EXPECT_FALSE(l.exists_on_disk) << fifo;
    EXPECT_TRUE(l.preferences.client_profile.is_null()) << fifo;
    EXPECT_FALSE(fs::exists(damaged())) << fifo;
  }
}

TEST_F(Loader, damaged_files_are_copied_aside_and_defaults_returned) {
  const std::string deep = std::string(129, '[') + std::string(129, ']');
  const std::vector<std::string> damaged_texts = {"", "\xEF\xBB\xBF{}", deep, "{", "{}x", "42", R"({"audio":null})"};
  std::string last_id;
  for (const auto& text : damaged_texts) {
    put(file(), text);
    const LoadedPreferences l = load();
    EXPECT_FALSE(l.exists_on_disk) << text;
    EXPECT_NE(l.preferences.install_client_id, last_id);
    last_id = l.preferences.install_client_id;
    EXPECT_EQ(slurp(damaged()), text);
    EXPECT_EQ(slurp(file()), text);
  }
}

// A number beyond a double is damage like any other: the file is set aside and every start runs
// on defaults. One too small to tell from zero is an ordinary number.
TEST_F(Loader, numbers_beyond_a_double_set_the_file_aside) {
  for (const std::string number : {"1e400", "-1e400"}) {
    const std::string text = R"({"schemaVersion":2,"clientProfile":{"n":)" + number + "}}";
    put(file(), text);
    const LoadedPreferences l = load();
    EXPECT_FALSE(l.exists_on_disk) << number;
    EXPECT_EQ(slurp(damaged()), text);
  }
  fs::remove(damaged());
  put(file(), R"({"schemaVersion":2,"clientProfile":{"n":1e-400}})");
  const LoadedPreferences l = load();
  EXPECT_TRUE(l.exists_on_disk);
  EXPECT_EQ(l.preferences.client_profile["n"], 0.0);
  EXPECT_FALSE(fs::exists(damaged()));
}

// Setting a file aside (or keeping a copy of it) says so in one line naming where it went.
TEST_F(Loader, a_damaged_or_oversized_file_set_aside_is_named_in_one_line) {
  struct Case {
    const char* name;
    std::string text;
    const char* said;
  };
  const Case cases[] = {
      {"damaged", "{", "is damaged ("},
      {"oversized", std::string(kMaxPreferencesFileBytes + 1, ' '), "is larger than 256 KiB; set aside as "},
  };
  for (const auto& c : cases) {
    put(file(), c.text);
    ::testing::internal::CaptureStderr();
    (void)load();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
    EXPECT_NE(said.find(damaged().string()), std::string::npos) << c.name << ": " << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
    EXPECT_EQ(slurp(damaged()), c.text) << c.name;
  }
}

// A settings file that is there but cannot be read is never taken for a missing one: it is moved
// aside under a name nothing holds, or, where it cannot be moved (an older unreadable file holds
// that name), left as it is with every save of this run refused and one line saying so.
class UnreadableSettings : public Loader {
 protected:
  static constexpr const char* kText = R"({"schemaVersion":2,"autoClearOnOpen":false})";
  [[nodiscard]] fs::path aside() const { return dir_ / kUnreadableBackupFileName; }

  // The file (holding kText) is read through `read`.
  void expect_kept(const SettingsFileReader& read) {
    ::testing::internal::CaptureStderr();
    const LoadedPreferences l = load_user_preferences(dir_, vault_, clock_, read);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(l.exists_on_disk);
    EXPECT_EQ(slurp(aside()), kText);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_NE(said.find("cannot be read"), std::string::npos) << said;
    EXPECT_NE(said.find("set aside as " + aside().string()), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // Nothing stands in the way of a fresh save now; the moved file stays as it was.
    ASSERT_TRUE(write_user_preferences(dir_, l.preferences, vault_, clock_));
    EXPECT_EQ(slurp(aside()), kText);
  }
};

TEST_F(UnreadableSettings, a_read_error_sets_the_file_aside_or_keeps_it_and_refuses_saves) {
  const SettingsFileReader failing = [](const fs::path&) {
    return SettingsFile{SettingsRead::unreadable, {}, "read: Input/output error"};
  };
  put(file(), kText);
  expect_kept(failing);

  // The set-aside name is taken: the file stays, every save of this run is refused, one line.
  fs::remove(file());
  put(file(), kText);
  std::string lines;
  for (int round = 0; round < 2; ++round) {
    ::testing::internal::CaptureStderr();
    const LoadedPreferences l = load_user_preferences(dir_, vault_, clock_, failing);
    lines += ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(l.exists_on_disk);
    const auto saved = write_user_preferences(dir_, l.preferences, vault_, clock_);
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find("settings are not saved during this run"), std::string::npos) << saved.error();
    EXPECT_EQ(slurp(file()), kText);
    EXPECT_EQ(slurp(aside()), kText);
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_NE(lines.find("Input/output error"), std::string::npos) << lines;
  EXPECT_NE(lines.find("nor set aside"), std::string::npos) << lines;
}

TEST_F(UnreadableSettings, a_file_of_mode_000_is_set_aside) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads a file of mode 000; the read error is met through the file layer above";
  put(file(), kText);
  fs::permissions(file(), fs::perms::none);
  expect_kept(read_settings_file);
}

TEST_F(Loader, legacy_file_with_a_key_is_backed_up_once_migrated_and_rewritten) {
  const std::string legacy_text =
      R"({"schemaVersion":1,"onboarding":{"status":"pending"},"clientProfile":{"modelSettings":{"deepseekApiKey":" sk-legacy ","customApiKey":""}}})";
  put(file(), legacy_text);
  const LoadedPreferences l = load();
  EXPECT_TRUE(l.exists_on_disk);
  EXPECT_EQ(profile_key(l, "deepseekApiKey"), "sk-legacy");
  EXPECT_EQ(l.preferences.onboarding, completed_onboarding(clock_.wall_ms()));
  EXPECT_EQ(vault_.load_api_keys(dir_), (secrets::ApiKeyPair{"sk-legacy", ""}));

  const std::string rewritten = slurp(file());
  EXPECT_EQ(rewritten.find("sk-legacy"), std::string::npos);
  auto on_disk = json::parse(rewritten);
  ASSERT_TRUE(on_disk);
  EXPECT_EQ((*on_disk)["schemaVersion"], 2);
  EXPECT_EQ((*on_disk)["clientProfile"]["modelSettings"]["deepseekApiKey"], "");
  EXPECT_EQ((*on_disk)["onboarding"]["completedVersion"], "2.1.7");

  // The backup keeps the old settings but not the key in clear text.
  auto backup = json::parse(slurp(legacy()));
  ASSERT_TRUE(backup);
  EXPECT_EQ((*backup)["schemaVersion"], 1);
  EXPECT_EQ((*backup)["clientProfile"]["modelSettings"]["deepseekApiKey"], "");

  // Loading again writes nothing.
  const auto backup_before = slurp(legacy());
  const auto time_before = fs::last_write_time(file());
  clock_.advance_ms(5000);
  const LoadedPreferences again = load();
  EXPECT_TRUE(again.exists_on_disk);
  EXPECT_EQ(profile_key(again, "deepseekApiKey"), "sk-legacy");
  EXPECT_EQ(slurp(file()), rewritten);
  EXPECT_EQ(fs::last_write_time(file()), time_before);
  EXPECT_EQ(slurp(legacy()), backup_before);
}

TEST_F(Loader, legacy_file_without_keys_keeps_raw_backup_and_its_onboarding) {
  const std::string text = R"([1,false])";
  put(file(), text);
  const LoadedPreferences l = load();
  EXPECT_TRUE(l.exists_on_disk);
  EXPECT_FALSE(l.preferences.auto_clear_on_open);
  EXPECT_EQ(l.preferences.onboarding, OnboardingState{});
  EXPECT_EQ(slurp(legacy()), text);
  EXPECT_EQ(json::parse(slurp(file())).value()["schemaVersion"], 2);
}

TEST_F(Loader, current_files_are_rewritten_only_to_move_keys_or_record_onboarding) {
  // Schema 3: not legacy, returned as 2, not rewritten.
  put(file(), R"({"schemaVersion":3})");
  LoadedPreferences l = load();
  EXPECT_EQ(l.preferences.schema_version, 2U);
  EXPECT_EQ(slurp(file()), R"({"schemaVersion":3})");

  // A key in the profile moves into the vault; no legacy backup.
  put(file(), R"({"schemaVersion":2,"onboarding":{},"clientProfile":{"modelSettings":{"customApiKey":"sk-c"}}})");
  l = load();
  EXPECT_EQ(vault_.load_api_keys(dir_).custom_api_key, "sk-c");
  EXPECT_EQ(l.preferences.onboarding, OnboardingState{});
  EXPECT_EQ(slurp(file()).find("sk-c"), std::string::npos);
  EXPECT_FALSE(fs::exists(legacy()));

  // No onboarding member while the vault holds a key: onboarding is recorded as done.
  put(file(), R"({"schemaVersion":2})");
  l = load();
  EXPECT_EQ(l.preferences.onboarding.status, OnboardingStatus::completed);
  EXPECT_EQ(json::parse(slurp(file())).value()["onboarding"]["status"], "completed");
}

TEST_F(Loader, a_profile_key_replaces_its_slot_and_an_empty_one_keeps_the_vault_key) {
  ASSERT_TRUE(vault_.save_api_keys(dir_, {"vault-deep", "vault-custom"}));
  put(file(),
      R"({"schemaVersion":2,"onboarding":{},"clientProfile":{"modelSettings":{"deepseekApiKey":"file-deep","customApiKey":""}}})");
  const LoadedPreferences l = load();
  EXPECT_EQ(profile_key(l, "deepseekApiKey"), "file-deep");
  EXPECT_EQ(profile_key(l, "customApiKey"), "vault-custom");
  EXPECT_EQ(vault_.load_api_keys(dir_), (secrets::ApiKeyPair{"file-deep", "vault-custom"}));
}

TEST_F(Loader, a_failed_write_back_migrates_in_memory_and_again_next_time) {
  // The vault cannot be saved (its temporary name is taken by a folder), so the write-back fails.
  fs::create_directory(dir_ / secrets::kVaultTempFileName);
  const std::string legacy_text = R"({"schemaVersion":1,"clientProfile":{"modelSettings":{"deepseekApiKey":"sk-x"}}})";
  put(file(), legacy_text);
  for (int round = 0; round < 2; ++round) {
    if (round == 1) put(legacy(), "older backup");
    const LoadedPreferences l = load();
    EXPECT_TRUE(l.exists_on_disk);
    EXPECT_EQ(l.preferences.schema_version, 2U);
    EXPECT_EQ(profile_key(l, "deepseekApiKey"), "sk-x");
    EXPECT_EQ(slurp(file()), legacy_text);
  }
  EXPECT_EQ(slurp(legacy()), "older backup");
}

}  // namespace
}  // namespace pemo::prefs
