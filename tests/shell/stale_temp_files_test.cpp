#include "shell/stale_temp_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/booted_application.hpp"
#include "support/unique_temp_dir.hpp"

using namespace pemo;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kNow = 1'800'000'000'000;
constexpr std::uint64_t kLivePid = 100;
constexpr std::uint64_t kGonePid = 4'194'305;  // above any kernel's pid limit

bool alive(std::uint64_t pid) { return pid == kLivePid; }

void touch(const fs::path& p) { std::ofstream(p) << "partial save"; }

}  // namespace

TEST(StaleTempFiles, only_our_names_that_no_running_writer_can_own_are_stale) {
  struct Case {
    const char* name;
    std::uint64_t age_ms;
    bool stale;
  };
  const Case cases[] = {
      {".pemo-prefs-4194305-3.tmp", 0, true},      // its writer is gone
      {".pemo-companion-4194305-0.tmp", 0, true},  // any writer of ours
      {".pemo-prefs-100-3.tmp", 0, false},         // a live writer may be saving now
      {".pemo-prefs-100-3.tmp", 9'999, false},
      {".pemo-prefs-100-3.tmp", 10'000, true},        // no save takes that long
      {".credentials.vault.json.tmp", 9'999, false},  // no process id in the name: age alone
      {".credentials.vault.json.tmp", 10'000, true},
      {"user_preferences.json", 100'000, false},
      {"pemo-prefs-4194305-3.tmp", 100'000, false},  // not hidden: not our name
      {".pemo-prefs-4194305-3.tmp.bak", 100'000, false},
      {".pemo-prefs-4194305-x.tmp", 100'000, false},
      {".pemo-prefs-x4194305-3.tmp", 100'000, false},
      {".pemo-4194305-3.tmp", 100'000, false},
      {".pemo-prefs--3.tmp", 100'000, false},
      {".pemo-prefs-99999999999999999999999-3.tmp", 100'000, false},
      {".other-prefs-4194305-3.tmp", 100'000, false},
  };
  for (const auto& c : cases) {
    const auto modified = static_cast<std::int64_t>(kNow - c.age_ms);
    EXPECT_EQ(shell::is_stale_temp_file(c.name, modified, kNow, alive), c.stale) << c.name << " " << c.age_ms;
  }
  // A time from the future (a clock set back) is never old.
  EXPECT_FALSE(shell::is_stale_temp_file(".credentials.vault.json.tmp", kNow + 60'000, kNow, alive));
}

// Every folder the program writes: the data folder, its packs (an import killed half-way) and the
// update staging folder (a download cut off).
TEST(StaleTempFiles, the_start_up_removes_stale_files_of_ours_in_every_folder_and_touches_nothing_else) {
  const std::string own_live = ".pemo-prefs-" + std::to_string(::getpid()) + "-0.tmp";
  const std::string kept[] = {own_live, "pemo-prefs-4194305-1.tmp", ".pemo-prefs-4194305-1.tmp.keep",
                              "user_preferences.json.tmp"};
  const fs::path subfolders[] = {".", "packs", "pemo_updater_staging"};
  test::BootOptions options;
  options.arrange = [&](pemo::doubles::SimHost& host) {
    for (const auto& sub : subfolders) {
      const fs::path dir = *host.app_data_dir() / sub;
      fs::create_directories(dir);
      touch(dir / ".pemo-prefs-4194305-1.tmp");
      touch(dir / ".pemo-companion-4194305-2.tmp");
      touch(dir / ".pemo-download-4194305-3.tmp");
      for (const auto& name : kept) touch(dir / name);
      fs::create_directory(dir / ".pemo-companion-4194305-0.tmp");  // not a regular file
      fs::create_symlink(dir / "user_preferences.json.tmp", dir / ".pemo-prefs-4194305-9.tmp");
    }
  };
  test::BootedApplication app(std::move(options));
  for (const auto& sub : subfolders) {
    const fs::path dir = app.data_dir.path() / sub;
    EXPECT_FALSE(fs::exists(dir / ".pemo-prefs-4194305-1.tmp")) << sub;
    EXPECT_FALSE(fs::exists(dir / ".pemo-companion-4194305-2.tmp")) << sub;
    EXPECT_FALSE(fs::exists(dir / ".pemo-download-4194305-3.tmp")) << sub;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << sub << "/" << name;
    EXPECT_TRUE(fs::is_directory(dir / ".pemo-companion-4194305-0.tmp")) << sub;
    EXPECT_TRUE(fs::is_symlink(dir / ".pemo-prefs-4194305-9.tmp")) << sub;
  }
}

TEST(DataFolder, a_new_data_folder_is_the_users_alone_and_an_existing_one_keeps_its_mode) {
  test::UniqueTempDir root;
  const fs::path fresh = root.path() / "new" / "com.pemo.deskbuddy";
  pemo::doubles::SimHost fresh_host(fresh);
  ASSERT_TRUE(fresh_host.app_data_dir());
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700U);

  const fs::path existing = root.path() / "existing";
  fs::create_directory(existing);
  fs::permissions(existing, fs::perms(0755), fs::perm_options::replace);
  pemo::doubles::SimHost existing_host(existing);
  ASSERT_TRUE(existing_host.app_data_dir());
  ASSERT_EQ(::stat(existing.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755U);
}
