#include "prefs/preferences_writer.hpp"

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "core/json_parse.hpp"
#include "core/runtime.hpp"
#include "prefs/install_client_id.hpp"
#include "prefs/preferences_loader.hpp"
#include "prefs/prefs_fixture.hpp"

namespace pemo::prefs {
namespace {

namespace fs = std::filesystem;
namespace json = core::json;
using testing::put;
using testing::slurp;

class Writer : public testing::PrefsFolder {
 protected:
  std::expected<StoredUserPreferences, std::string> write(StoredUserPreferences p) {
    return write_user_preferences(dir_, std::move(p), vault_, clock_);
  }
  [[nodiscard]] json::Value on_disk() const { return json::parse(slurp(file())).value(); }
  static StoredUserPreferences with_profile(const char* profile) {
    StoredUserPreferences p = default_stored_user_preferences("install-client-id");
    p.client_profile = json::Value::parse(profile);
    return p;
  }
};

TEST_F(Writer, keys_are_blanked_in_the_file_and_kept_in_the_returned_record) {
  auto w = write(with_profile(R"({"modelSettings":{"deepseekApiKey":" sk-d ","customApiKey":"sk-c","x":1}})"));
  ASSERT_TRUE(w) << w.error();
  EXPECT_EQ(on_disk()["clientProfile"],
            json::Value::parse(R"({"modelSettings":{"deepseekApiKey":"","customApiKey":"","x":1}})"));
  EXPECT_EQ(w->client_profile["modelSettings"]["deepseekApiKey"], "sk-d");
  EXPECT_EQ(w->client_profile["modelSettings"]["customApiKey"], "sk-c");
  EXPECT_EQ(vault_.load_api_keys(dir_), (secrets::ApiKeyPair{"sk-d", "sk-c"}));
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777U, 0600U);
}

TEST_F(Writer, key_members_left_out_keep_the_stored_keys_and_empty_ones_clear_them) {
  ASSERT_TRUE(vault_.save_api_keys(dir_, {"sk-d", "sk-c"}));
  auto w = write(with_profile(R"({"modelSettings":{"providerMode":"deepseek"}})"));
  ASSERT_TRUE(w);
  EXPECT_EQ(vault_.load_api_keys(dir_), (secrets::ApiKeyPair{"sk-d", "sk-c"}));
  EXPECT_EQ(on_disk()["clientProfile"], json::Value::parse(R"({"modelSettings":{"providerMode":"deepseek"}})"));
  EXPECT_EQ(w->client_profile["modelSettings"]["deepseekApiKey"], "sk-d");

  w = write(with_profile(R"({"modelSettings":{"customApiKey":""}})"));
  ASSERT_TRUE(w);
  EXPECT_EQ(vault_.load_api_keys(dir_), (secrets::ApiKeyPair{"sk-d", ""}));
}

TEST_F(Writer, a_profile_without_model_settings_leaves_the_vault_alone) {
  ASSERT_TRUE(vault_.save_api_keys(dir_, {"sk-d", ""}));
  auto w = write(with_profile("null"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(on_disk()["clientProfile"].is_null());
  EXPECT_EQ(w->client_profile["modelSettings"].size(), 5U);
  EXPECT_EQ(w->client_profile["modelSettings"]["deepseekApiKey"], "sk-d");
  EXPECT_EQ(vault_.load_api_keys(dir_), (secrets::ApiKeyPair{"sk-d", ""}));
}

TEST_F(Writer, the_returned_and_written_record_is_normalised) {
  StoredUserPreferences p = with_profile("null");
  p.schema_version = 1;
  p.custom_update_endpoint = "http://plain";
  auto w = write(p);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->schema_version, 2U);
  EXPECT_EQ(w->custom_update_endpoint, "");
  EXPECT_EQ(on_disk()["schemaVersion"], 2);
}

TEST_F(Writer, size_limit_is_checked_before_any_file_is_created) {
  // Pad a text member so the pretty text lands exactly on the limit, then one byte over.
  StoredUserPreferences p = with_profile(R"({"pad":""})");
  const std::size_t base = json::to_json(p, json::Style::pretty).size();
  p.client_profile["pad"] = std::string(kMaxPreferencesFileBytes - base, 'x');
  ASSERT_EQ(json::to_json(p, json::Style::pretty).size(), kMaxPreferencesFileBytes);
  ASSERT_TRUE(write(p));
  EXPECT_EQ(slurp(file()).size(), kMaxPreferencesFileBytes);

  const fs::path fresh = dir_ / "fresh";
  p.client_profile["pad"] = std::string(kMaxPreferencesFileBytes - base + 1, 'x');
  auto refused = write_user_preferences(fresh, p, vault_, clock_);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kPreferencesTooLarge);
  EXPECT_FALSE(fs::exists(fresh));
}

// A file written by a newer release is read only as far as this one understands it: before this
// release first saves over it, its bytes are kept under its version's name, with one line.
class NewerFile : public Writer {
 protected:
  [[nodiscard]] fs::path kept(std::uint64_t version) const { return dir_ / newer_settings_backup_name(version); }
  // The save's outcome and what it said on standard error.
  std::pair<std::expected<StoredUserPreferences, std::string>, std::string> save(StoredUserPreferences p) {
    ::testing::internal::CaptureStderr();
    auto written = write(std::move(p));
    return {std::move(written), ::testing::internal::GetCapturedStderr()};
  }
};

TEST_F(NewerFile, its_bytes_survive_the_first_save_and_later_saves_keep_nothing_more) {
  const std::string newer = R"({"schemaVersion":3,"audio":{"typingVolume":0.3},"newFeature":{"keep":"me"}})";
  put(file(), newer);
  const LoadedPreferences loaded = load_user_preferences(dir_, vault_, clock_);
  EXPECT_TRUE(loaded.exists_on_disk);
  EXPECT_EQ(loaded.preferences.schema_version, 2U);
  EXPECT_FLOAT_EQ(loaded.preferences.audio.typing_volume, 0.3F);
  EXPECT_EQ(slurp(file()), newer);  // loading writes nothing

  const auto [first, said] = save(loaded.preferences);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(slurp(kept(3)), newer);
  EXPECT_EQ(on_disk()["schemaVersion"], 2);
  EXPECT_FALSE(on_disk().contains("newFeature"));
  EXPECT_NE(said.find("written by a newer version (schemaVersion 3); a copy is kept as " + kept(3).string()),
            std::string::npos)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  const auto [second, said_again] = save(loaded.preferences);
  ASSERT_TRUE(second);
  EXPECT_EQ(said_again, "");
  EXPECT_EQ(slurp(kept(3)), newer);
  EXPECT_EQ(entries(), 2U);
}

TEST_F(NewerFile, a_copy_kept_before_is_never_replaced_nor_a_link_in_its_name_followed) {
  put(kept(4), "kept by an earlier save");
  put(file(), R"({"schemaVersion":4})");
  auto [written, said] = save(with_profile("null"));
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(slurp(kept(4)), "kept by an earlier save");
  EXPECT_EQ(on_disk()["schemaVersion"], 2);
  EXPECT_NE(said.find("the copy kept before as " + kept(4).string() + " stays as it is"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  fs::create_symlink(dir_ / "elsewhere", kept(5));
  put(file(), R"({"schemaVersion":5})");
  std::tie(written, said) = save(with_profile("null"));
  ASSERT_TRUE(written) << written.error();
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
  EXPECT_TRUE(fs::is_symlink(kept(5)));
}

TEST_F(NewerFile, only_a_file_whose_schema_version_is_above_this_releases_is_kept) {
  const std::vector<std::string> not_newer{
      R"({"schemaVersion":2})",
      R"({"schemaVersion":1})",
      "{}",
      R"({"schemaVersion":"3"})",
      R"({"schemaVersion":-3})",
      R"({"schemaVersion":3.5})",
      "[3]",
      R"({"schemaVersion":3)",
      R"({"schemaVersion":3} x)",
      "",
  };
  for (const auto& text : not_newer) {
    put(file(), text);
    const auto [written, said] = save(with_profile("null"));
    ASSERT_TRUE(written) << text;
    EXPECT_EQ(said, "") << text;
    EXPECT_EQ(entries(), 1U) << text;
  }
  put(file(), R"({"schemaVersion":18446744073709551615})");
  ASSERT_TRUE(save(with_profile("null")).first);
  EXPECT_EQ(slurp(dir_ / "user_preferences.v18446744073709551615.bak"), R"({"schemaVersion":18446744073709551615})");
}

// The copy follows the legacy backup's rule: keys the file's profile held in clear text, moved into
// the vault as it is loaded, are not kept in clear text beside it.
TEST_F(NewerFile, keys_in_its_profile_are_blanked_in_the_copy) {
  put(file(), R"({"schemaVersion":3,"newFeature":1,"clientProfile":{"modelSettings":{"customApiKey":"sk-c"}}})");
  const LoadedPreferences loaded = load_user_preferences(dir_, vault_, clock_);
  EXPECT_EQ(vault_.load_api_keys(dir_).custom_api_key, "sk-c");
  const json::Value copy = json::parse(slurp(kept(3))).value();
  EXPECT_EQ(copy["newFeature"], 1);
  EXPECT_EQ(copy["clientProfile"]["modelSettings"]["customApiKey"], "");
  EXPECT_EQ(slurp(file()).find("sk-c"), std::string::npos);
  EXPECT_EQ(loaded.preferences.client_profile["modelSettings"]["customApiKey"], "sk-c");
}

// Where the copy cannot be made, the save does not go on: the newer file stays whole.
TEST_F(NewerFile, a_file_that_cannot_be_kept_is_not_saved_over) {
  const std::string newer = R"({"schemaVersion":3,"newFeature":{"keep":"me"}})";
  put(file(), newer);
  // Files of this process may grow to 8 bytes only: the copy's write fails (as on a full disk).
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit before = limit;
  limit.rlim_cur = 8;
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const auto [written, said] = save(with_profile("null"));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().starts_with(file().string() +
                                          " was written by a newer version (schemaVersion 3) and "
                                          "cannot be kept as " +
                                          kept(3).string() + " ("))
      << written.error();
  EXPECT_TRUE(written.error().ends_with("): it is not saved over")) << written.error();
  EXPECT_EQ(slurp(file()), newer);
  EXPECT_EQ(entries(), 1U);  // no copy, no temporary file
}

TEST_F(Writer, missing_folders_are_created_and_a_stale_temporary_name_is_skipped) {
  const fs::path nested = dir_ / "a" / "b";
  fs::create_directories(nested);
  const std::string stale = preferences_temp_name(PREFERENCES_SEQUENCE.load());
  put(nested / stale, "stale");
  ASSERT_TRUE(write_user_preferences(nested, with_profile("null"), vault_, clock_));
  EXPECT_EQ(slurp(nested / stale), "stale");
  EXPECT_TRUE(fs::exists(nested / "user_preferences.json"));

  ASSERT_TRUE(write_user_preferences(dir_ / "c" / "d", with_profile("null"), vault_, clock_));
  EXPECT_TRUE(fs::exists(dir_ / "c" / "d" / "user_preferences.json"));
}

TEST_F(Writer, failures_leave_the_old_file_untouched) {
  ASSERT_TRUE(write(with_profile(R"({"old":true})")));
  const std::string before = slurp(file());
  // The vault cannot save: its fixed temporary name is taken by a folder.
  fs::create_directory(dir_ / secrets::kVaultTempFileName);
  auto w = write(with_profile(R"({"modelSettings":{"deepseekApiKey":"k"}})"));
  ASSERT_FALSE(w);
  EXPECT_TRUE(w.error().starts_with("Failed to open temp credential vault: ")) << w.error();
  EXPECT_EQ(slurp(file()), before);
  // The folder is reached through a regular file.
  put(dir_ / "plain", "");
  w = write_user_preferences(dir_ / "plain" / "data", with_profile("null"), vault_, clock_);
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error(), "Not a directory");
}

TEST_F(Writer, concurrent_writes_leave_one_whole_file) {
  std::vector<std::string> texts;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    StoredUserPreferences p = with_profile("null");
    p.client_profile = std::string(1000 * (t + 1), static_cast<char>('a' + t));
    texts.push_back(json::to_json(p, json::Style::pretty));
    threads.emplace_back([this, p] { EXPECT_TRUE(write(p)); });
  }
  for (auto& th : threads) th.join();
  EXPECT_NE(std::find(texts.begin(), texts.end(), slurp(file())), texts.end());
  EXPECT_EQ(entries(), 1U);  // no temporary file is left behind
}

// A process killed at any moment of a save loop leaves either no file or one whole text.
TEST_F(Writer, kill_during_a_save_loop_never_leaves_a_partial_file) {
  StoredUserPreferences small = with_profile("null");
  StoredUserPreferences large = with_profile("null");
  large.client_profile = std::string(50'000, 'z');
  const std::string texts[] = {json::to_json(small, json::Style::pretty), json::to_json(large, json::Style::pretty)};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  int rounds = 0;
  for (; rounds < 300 && std::chrono::steady_clock::now() < deadline; ++rounds) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      for (unsigned i = 0;; ++i) {
        (void)write_user_preferences(dir_, i % 2 == 0 ? large : small, vault_, clock_);
        if (::write(ready[1], "s", 1) != 1) ::_exit(1);
      }
    }
    ::close(ready[1]);
    // Let the child finish a varying number of saves so the kill lands at varying points.
    char buf[4];
    const auto wanted = static_cast<std::size_t>(1 + rounds % 2);
    std::size_t got = 0;
    while (got < wanted) {
      const ssize_t n = ::read(ready[0], buf, wanted - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    const std::string now = slurp(file());
    ASSERT_TRUE(now == texts[0] || now == texts[1]) << "round " << rounds << ": " << now.size() << " bytes";
  }
  RecordProperty("rounds", rounds);
  EXPECT_GT(rounds, 0);
}

TEST_F(Writer, scheduled_save_stores_the_ratios_and_writes_in_the_background) {
  testing::SharedPrefs shared;
  shared.preferences.lock()->install_client_id = "install-client-id";
  core::ManualClock clock;
  core::VirtualRuntime runtime(clock);
  PreferencesContext ctx = shared.context(vault_, clock_);
  schedule_preferences_save(ctx, dir_, {{"code", 0.25}, {" code ", 3.0}}, runtime);
  runtime.wait_idle();
  EXPECT_EQ(shared.preferences.lock()->preferred_rim_ratios.size(), 2U);
  EXPECT_EQ(on_disk()["preferredRimRatios"], json::Value::parse(R"({"code":0.25})"));
  EXPECT_TRUE(shared.events.empty());
  EXPECT_FALSE(shared.on_disk.load());

  fs::remove(file());
  shared.preferences.poison_for_test();
  schedule_preferences_save(ctx, dir_, {{"x", 0.5}}, runtime);
  runtime.wait_idle();
  EXPECT_FALSE(fs::exists(file()));
}

// A pool that runs its blocking work only when told, last queued first.
class ReversingRuntime final : public core::Runtime {
 public:
  explicit ReversingRuntime(const core::Clock& clock) : clock_(clock) {}
  [[nodiscard]] const core::Clock& clock() const override { return clock_; }
  void spawn(std::function<void()> task) override { task(); }
  void spawn_blocking(std::function<void()> work) override { queued_.push_back(std::move(work)); }
  core::TimerId call_after(std::uint64_t, std::function<void()>) override { return 0; }
  core::TimerId call_after_or_at_stop(std::uint64_t, std::function<void()>) override { return 0; }
  core::TimerId every(std::uint64_t, std::function<void()>) override { return 0; }
  void cancel(core::TimerId) override {}
  void run_newest_first() {
    for (auto it = queued_.rbegin(); it != queued_.rend(); ++it) (*it)();
    queued_.clear();
  }

 private:
  const core::Clock& clock_;
  std::vector<std::function<void()>> queued_;
};

TEST_F(Writer, background_saves_that_run_out_of_order_still_leave_the_latest_record_on_disk) {
  testing::SharedPrefs shared;
  shared.preferences.lock()->install_client_id = "install-client-id";
  ReversingRuntime runtime(clock_);
  PreferencesContext ctx = shared.context(vault_, clock_);
  const auto set_perch = [](bool on) { return [on](StoredUserPreferences& p) { p.auto_perch_enabled = on; }; };
  save_changed_preferences_in_background(ctx, dir_, set_perch(true), runtime);
  save_changed_preferences_in_background(ctx, dir_, set_perch(false), runtime);
  runtime.run_newest_first();  // the save of `true` runs last
  EXPECT_FALSE(shared.preferences.lock()->auto_perch_enabled);
  EXPECT_EQ(on_disk()["autoPerchEnabled"], json::Value(false));
}

}  // namespace
}  // namespace pemo::prefs
