#include "core/private_folder.hpp"

#include <fstream>
#include <optional>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pemo::core {
namespace {

namespace fs = std::filesystem;

class PrivateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("pemo-private-folder-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  static unsigned mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 0777U;
  }
  fs::path root_;
};

TEST_F(PrivateFolderTest, missing_folders_are_created_for_the_user_alone) {
  const fs::path target = root_ / "a" / "b" / "c";
  ASSERT_TRUE(create_private_folders(target));
  for (const fs::path& p : {root_ / "a", root_ / "a" / "b", target}) {
    EXPECT_TRUE(fs::is_directory(p));
    EXPECT_EQ(mode_of(p) & 0077U, 0U) << p;
  }
}

TEST_F(PrivateFolderTest, existing_folder_succeeds_and_keeps_its_mode) {
  ::chmod(root_.c_str(), 0755);
  ASSERT_TRUE(create_private_folders(root_));
  EXPECT_EQ(mode_of(root_), 0755U);
}

TEST_F(PrivateFolderTest, a_regular_file_in_the_path_is_refused_with_the_system_reason) {
  std::ofstream(root_ / "file") << "x";
  for (const fs::path& p : {root_ / "file", root_ / "file" / "sub"}) {
    const auto r = create_private_folders(p);
    ASSERT_FALSE(r) << p;
    EXPECT_EQ(r.error(), "Not a directory");
  }
}

}  // namespace
}  // namespace pemo::core

namespace pemo::core {
namespace {

TEST_F(PrivateFolderTest, an_own_subfolder_is_made_or_taken_and_anything_else_is_left_untouched) {
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  ::chmod(elsewhere.c_str(), 0755);
  fs::create_directory_symlink(elsewhere, root_ / "link");
  std::ofstream(root_ / "file") << "x";
  fs::create_directories(root_ / "foreign");
  ASSERT_EQ(::chown((root_ / "foreign").c_str(), 65534, 65534) == 0, ::geteuid() == 0);
  fs::create_directories(root_ / "mine");
  ::chmod((root_ / "mine").c_str(), 0750);
  struct Case {
    std::string name;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"new", std::nullopt},
      {"mine", std::nullopt},
      {"link", "a link is in the folder's place"},
      {"file", "Not a directory"},
      {"missing-parent/sub", "No such file or directory"},
  };
  for (const Case& c : cases) {
    const auto made = create_own_subfolder(root_ / c.name);
    EXPECT_EQ(made.has_value(), !c.error) << c.name;
    if (c.error && !made) {
      EXPECT_EQ(made.error(), *c.error) << c.name;
    }
  }
  EXPECT_EQ(mode_of(root_ / "new"), 0700U);
  EXPECT_EQ(mode_of(root_ / "mine"), 0750U) << "a folder of ours keeps its mode";
  EXPECT_EQ(mode_of(elsewhere), 0755U) << "a link's target is not changed";
  EXPECT_TRUE(fs::is_empty(elsewhere));
  if (::geteuid() == 0) {
    const auto foreign = create_own_subfolder(root_ / "foreign");
    ASSERT_FALSE(foreign);
    EXPECT_EQ(foreign.error(), "the folder belongs to another user");
  }
}

}  // namespace
}  // namespace pemo::core
