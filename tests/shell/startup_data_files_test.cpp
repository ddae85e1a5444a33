#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "core/json_parse.hpp"
#include "prefs/preferences_loader.hpp"
#include "prefs/preferences_writer.hpp"
#include "secrets/credential_store.hpp"
#include "support/booted_application.hpp"

using namespace pemo;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Lets a reader stuck in opening a FIFO go on (it reads an empty file), so that a start-up which
// does block ends with a failed test rather than a hung test program.
void release_fifo_readers(const fs::path& dir) {
  for (const auto name : {prefs::kPreferencesFileName, secrets::kVaultFileName}) {
    const int fd = ::open((dir / name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
}

struct StartOutcome {
  platform::PageAnswer preferences;
  bool fifos_left = false;
  bool damage_backup = false;
};

bool is_fifo_itself(const fs::path& path) {
  std::error_code ec;
  return fs::is_fifo(fs::symlink_status(path, ec));
}

}  // namespace

// Nobody writes to these FIFOs: a plain open of either would wait for ever. The start-up must
// finish at once on plain defaults with no keys, leaving both where they are.
TEST(StartupDataFiles, fifos_in_place_of_the_settings_file_and_the_vault_do_not_hold_up_the_start) {
  fs::path dir;
  test::BootOptions options;
  options.arrange = [&dir](pemo::doubles::SimHost& host) {
    dir = *host.app_data_dir();
    ASSERT_EQ(::mkfifo((dir / prefs::kPreferencesFileName).c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / secrets::kVaultFileName).c_str(), 0600), 0);
  };
  // The thread that boots the application is its host's main thread, which the page call needs.
  auto started = std::async(std::launch::async, [&options, &dir] {
    test::BootedApplication app(std::move(options));
    StartOutcome out;
    out.preferences = app.invoke("get_user_preferences", "{}");
    out.fifos_left = is_fifo_itself(dir / prefs::kPreferencesFileName) && is_fifo_itself(dir / secrets::kVaultFileName);
    out.damage_backup = fs::exists(dir / prefs::kDamagedBackupFileName);
    return out;
  });
  const bool in_time = started.wait_for(5s) == std::future_status::ready;
  for (int i = 0; !in_time && i < 300 && started.wait_for(100ms) != std::future_status::ready; ++i) {
    release_fifo_readers(dir);
  }
  ASSERT_TRUE(in_time) << "the start-up waited on a FIFO";

  const StartOutcome out = started.get();
  ASSERT_TRUE(out.preferences.has_value()) << out.preferences.error();
  const auto response = core::json::parse(*out.preferences);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ((*response)["existsOnDisk"], false);
  EXPECT_TRUE((*response)["preferences"]["clientProfile"].is_null()) << "no keys came from the vault";
  EXPECT_TRUE(out.fifos_left);
  EXPECT_FALSE(out.damage_backup);
}
