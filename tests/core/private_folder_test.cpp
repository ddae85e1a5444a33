#include "core/private_folder.hpp"

#include "core/atomic_file.hpp"
#include "core/own_folder.hpp"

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

// A link in a folder's place is refused by every step that writes, whether the folder is opened
// by path, as a subfolder, or as the folder of an atomic write; what it points to stays as it was.
TEST_F(PrivateFolderTest, a_link_in_a_folders_place_is_refused_and_its_target_untouched) {
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "f.json") << "theirs";
  fs::create_directories(root_ / "data");
  fs::create_directory_symlink(outside, root_ / "data" / "packs");
  fs::create_directory_symlink(outside, root_ / "linked");
  const auto link_text = [](const fs::path& p) {
    return p.string() + " is a symbolic link: nothing is written through it";
  };

  const auto opened = OwnFolder::open(root_ / "linked", FolderCreation::create);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().error_number, ELOOP);
  EXPECT_EQ(opened.error().text, link_text(root_ / "linked"));
  const auto data = OwnFolder::open(root_ / "data");
  ASSERT_TRUE(data);
  const auto sub = data->subfolder("packs", FolderCreation::create);
  ASSERT_FALSE(sub);
  EXPECT_EQ(sub.error().text, link_text(root_ / "data" / "packs"));
  const auto written = write_file_atomically(root_ / "linked" / "f.json", "ours");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), link_text(root_ / "linked"));
  EXPECT_FALSE(data->subfolder("../outside", FolderCreation::existing));
  EXPECT_FALSE(data->remove_file("packs/f.json"));

  std::ifstream in(outside / "f.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs");
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator{}), 1);
}

TEST_F(PrivateFolderTest, an_own_folder_renames_without_replacing_and_removes_inside_itself) {
  const auto folder = OwnFolder::open(root_ / "own", FolderCreation::create);
  ASSERT_TRUE(folder);
  EXPECT_EQ(mode_of(root_ / "own"), 0700U);
  ASSERT_TRUE(write_file_atomically(*folder, "a", "first"));
  ASSERT_TRUE(write_file_atomically(*folder, "b", "second"));
  const auto kept = folder->rename_file("a", "b", false);
  ASSERT_FALSE(kept);
  EXPECT_EQ(kept.error().error_number, EEXIST);
  ASSERT_TRUE(folder->rename_file("a", "b", true));
  std::ifstream in(root_ / "own" / "b");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first");
  EXPECT_TRUE(folder->remove_file("b"));
  EXPECT_TRUE(folder->remove_file("b"));  // gone already counts as removed
  EXPECT_EQ(folder->rename_file("a", "c", false).error().error_number, ENOENT);
  EXPECT_TRUE(fs::is_empty(root_ / "own"));
}

}  // namespace
}  // namespace pemo::core
