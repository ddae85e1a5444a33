// The pages are packaged under the version the build states, so the program and its pages never
// disagree about what release they are.
#include "core/app_version.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace pemo::core {
namespace {

nlohmann::json read_json(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(AppVersion, the_pages_package_and_its_lock_state_the_build_version) {
  const nlohmann::json package = read_json(PEMO_SOURCE_DIR "/web/package.json");
  ASSERT_TRUE(package.is_object());
  EXPECT_EQ(package.value("version", ""), kAppVersion);

  const nlohmann::json lock = read_json(PEMO_SOURCE_DIR "/web/package-lock.json");
  ASSERT_TRUE(lock.is_object());
  EXPECT_EQ(lock.value("version", ""), kAppVersion);
  EXPECT_EQ(lock["packages"][""].value("version", ""), kAppVersion);
}

}  // namespace
}  // namespace pemo::core
