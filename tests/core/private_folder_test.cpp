#include "core/private_folder.hpp"

#include <fstream>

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
