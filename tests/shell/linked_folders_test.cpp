// No write escapes the data folder: a symbolic link in place of the data folder, its `packs`
// folder or the update staging folder is refused by every writer with a text that says so, and
// the folder it points to (holding files under the very names the writers use) is left exactly
// as it was: nothing created, replaced, renamed or removed there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "companion_store/companion_config.hpp"
#include "companion_store/companion_overlay_files.hpp"
#include "core/clock.hpp"
#include "prefs/preferences_writer.hpp"
#include "prefs/user_preferences.hpp"
#include "secrets/credential_store.hpp"
#include "support/unique_temp_dir.hpp"
#include "updater/release_staging.hpp"

using namespace pemo;
namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> contents_of(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::ostringstream bytes;
    if (entry.is_regular_file()) bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
    files[fs::relative(entry.path(), folder).string()] = bytes.str();
  }
  return files;
}

void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The writer's refusal text, or none when it wrote.
template <class Result>
std::optional<std::string> refusal(const Result& result) {
  if (result) return std::nullopt;
  if constexpr (requires { result.error().text; }) {
    return result.error().text;
  } else {
    return std::string(result.error());
  }
}

}  // namespace

TEST(LinkedFolders, writers_refuse_a_linked_data_packs_or_staging_folder_and_touch_nothing_outside) {
  using Write = std::function<std::optional<std::string>(const fs::path& data)>;
  const core::ManualClock clock;
  const secrets::CredentialStore vault{nullptr};
  const Write import_pack = [](const fs::path& data) {
    return refusal(companion_store::import_companion_pack_file(data, "victim.pemopack.json", R"({"id":"new"})"));
  };
  const Write delete_pack = [](const fs::path& data) {
    return refusal(companion_store::delete_companion_pack_file(data, "victim.pemopack.json"));
  };
  const Write save_overlay = [](const fs::path& data) {
    return refusal(companion_store::write_companion_overlay(data, R"({"version":2})"));
  };
  const Write reset_overlay = [](const fs::path& data) {
    return refusal(companion_store::reset_companion_overlay_file(data));
  };
  const Write switch_companion = [](const fs::path& data) {
    return refusal(companion_store::write_companion_enabled_flag(data, false));
  };
  const Write save_settings = [&](const fs::path& data) {
    return refusal(prefs::write_user_preferences(data, prefs::default_stored_user_preferences(clock), vault, clock));
  };
  const Write open_staging = [](const fs::path& data) { return refusal(updater::StagingFolder::open(data)); };
  struct Case {
    const char* link;  // inside the data folder; "." for the data folder itself
    const char* write_name;
    Write write;
  };
  const Case cases[] = {
      {"packs", "import a pack", import_pack},
      {"packs", "delete a pack", delete_pack},
      {".", "import a pack", import_pack},
      {".", "delete a pack", delete_pack},
      {".", "save the overlay", save_overlay},
      {".", "reset the overlay", reset_overlay},
      {".", "switch the companion", switch_companion},
      {".", "save the settings", save_settings},
      {"pemo_updater_staging", "open the staging folder", open_staging},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.link) + ": " + c.write_name;
    test::UniqueTempDir root("pemo-linked");
    const fs::path outside = root.path() / "outside";
    fs::create_directories(outside / "packs");
    for (const auto* file : {"companion.custom.json", "companion-enabled.json", "user_preferences.json",
                             "packs/victim.pemopack.json", "victim.pemopack.json"}) {
      put(outside / file, "the user's own file");
    }
    const fs::path data = root.path() / "data";
    if (std::string_view(c.link) == ".") {
      fs::create_directory_symlink(outside, data);
    } else {
      fs::create_directories(data);
      fs::create_directory_symlink(outside, data / c.link);
    }
    const auto before = contents_of(outside);

    const auto refused = c.write(data);
    ASSERT_TRUE(refused) << name;
    EXPECT_NE(refused->find("is a symbolic link: nothing is written through it"), std::string::npos)
        << name << ": " << *refused;
    EXPECT_EQ(contents_of(outside), before) << name;
  }
}
