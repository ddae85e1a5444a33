// A private temporary data folder per test, a frozen clock, a file-only vault, and small file
// helpers for the preferences tests.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/clock.hpp"
#include "core/guarded.hpp"
#include "prefs/preferences_context.hpp"
#include "secrets/credential_store.hpp"

namespace pemo::prefs::testing {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void put(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

class PrefsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("pemo-prefs-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(dir_);
  }
  [[nodiscard]] std::filesystem::path file() const { return dir_ / "user_preferences.json"; }
  [[nodiscard]] std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }

  std::filesystem::path dir_;
  core::ManualClock clock_;
  secrets::CredentialStore vault_{nullptr};
};

// The shared parts a command works on, with every emitted event recorded.
struct SharedPrefs {
  core::Guarded<StoredUserPreferences> preferences;
  std::atomic<bool> on_disk{false};
  std::vector<std::pair<std::string, std::string>> events;

  PreferencesContext context(const secrets::CredentialStore& vault, const core::Clock& clock) {
    return {preferences, on_disk, vault, clock,
            [this](std::string_view name, std::string payload) { events.emplace_back(name, std::move(payload)); }};
  }
};

}  // namespace pemo::prefs::testing
