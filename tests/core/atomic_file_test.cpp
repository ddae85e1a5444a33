#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>

#include "core/atomic_file.hpp"

namespace fs = std::filesystem;
using namespace pemo::core;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "pemo-test-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

AtomicWriteOptions numbered(std::string stem) {
  return {[stem](std::string_view, unsigned attempt) { return stem + std::to_string(attempt) + ".tmp"; }, 4};
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(AtomicFile, replaces_the_target_whole_with_owner_only_mode) {
  TempDir dir;
  const auto target = dir.path / "prefs.json";
  ASSERT_TRUE(write_file_atomically(target, "old", numbered(".t-")));
  ASSERT_TRUE(write_file_atomically(target, "new content", numbered(".t-")));
  EXPECT_EQ(slurp(target), "new content");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600U);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
}

TEST(AtomicFile, a_taken_temporary_name_is_skipped) {
  TempDir dir;
  std::ofstream(dir.path / ".t-0.tmp") << "someone else's";
  ASSERT_TRUE(write_file_atomically(dir.path / "f.json", "x", numbered(".t-")));
  EXPECT_EQ(slurp(dir.path / ".t-0.tmp"), "someone else's");
  EXPECT_EQ(slurp(dir.path / "f.json"), "x");
}

TEST(AtomicFile, without_options_the_temporary_is_named_for_the_target_and_taken_names_are_skipped) {
  TempDir dir;
  std::ofstream(dir.path / ".f.json.0.tmp") << "someone else's";
  ASSERT_TRUE(write_file_atomically(dir.path / "f.json", "x"));
  ASSERT_TRUE(write_file_atomically(dir.path / "f.json", "y", AtomicWriteOptions{}));
  EXPECT_EQ(slurp(dir.path / "f.json"), "y");
  EXPECT_EQ(slurp(dir.path / ".f.json.0.tmp"), "someone else's");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 2);
  EXPECT_EQ(default_temp_name("user_preferences.json", 3), ".user_preferences.json.3.tmp");
}

TEST(AtomicFile, failure_leaves_target_intact_and_no_temporary_file) {
  TempDir dir;
  // The parent "folder" is a regular file: opening it fails even as root.
  std::ofstream(dir.path / "blocker") << "file";
  const auto result = write_file_atomically(dir.path / "blocker" / "f.json", "x", numbered(".t-"));
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("open folder"), std::string::npos) << result.error();
  // A target that is a folder: the rename fails after the write and the temporary is removed.
  fs::create_directory(dir.path / "target");
  std::ofstream(dir.path / "target" / "inner") << "keep";
  ASSERT_FALSE(write_file_atomically(dir.path / "target", "x", numbered(".t-")));
  EXPECT_EQ(slurp(dir.path / "target" / "inner"), "keep");
  EXPECT_FALSE(fs::exists(dir.path / ".t-0.tmp"));
}

TEST(AtomicFile, capped_reads) {
  TempDir dir;
  std::ofstream(dir.path / "f") << std::string(10, 'a');
  EXPECT_EQ(*read_file_capped(dir.path / "f", 10), std::string(10, 'a'));
  EXPECT_EQ(read_file_capped(dir.path / "f", 9).error(), "file too large");
  EXPECT_FALSE(read_file_capped(dir.path / "missing", 9));
  EXPECT_EQ(read_file_capped(dir.path, 9).error(), "not a regular file");
}

// Whatever stands under a data file's name, opening it answers at once: a FIFO with no writer
// must not hold start-up, and a symlink is never followed.
TEST(AtomicFile, only_regular_files_open_and_nothing_else_blocks) {
  TempDir dir;
  std::ofstream(dir.path / "regular") << "x";
  ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir.path / "regular", dir.path / "link");
  fs::create_directory(dir.path / "folder");
  struct Case {
    const char* name;
    bool opens;
    OpenFailure failure;
  };
  const Case cases[] = {
      {"regular", true, {}},
      {"fifo", false, OpenFailure::not_regular},
      {"link", false, OpenFailure::not_regular},
      {"folder", false, OpenFailure::not_regular},
      {"missing", false, OpenFailure::cannot_open},
  };
  for (const auto& c : cases) {
    const auto opened = open_regular_file(dir.path / c.name);
    EXPECT_EQ(opened.has_value(), c.opens) << c.name;
    if (!opened) {
      EXPECT_EQ(opened.error().kind, c.failure) << c.name;
    }
    if (!c.opens) {
      EXPECT_FALSE(read_file_capped(dir.path / c.name, 1024)) << c.name;
    }
  }
  EXPECT_EQ(read_file_capped(dir.path / "fifo", 1024).error(), "not a regular file");
}

// Create-only puts the content in place only where there is none; a target that is there, or
// appears while the write runs, keeps its bytes, and no temporary file is left either way.
TEST(AtomicFile, create_only_never_replaces_and_leaves_no_temporary) {
  TempDir dir;
  auto options = numbered(".t-");
  options.mode = WriteMode::create_only;
  ASSERT_TRUE(write_file_atomically(dir.path / "fresh", "seed", options));
  EXPECT_EQ(slurp(dir.path / "fresh"), "seed");
  ASSERT_TRUE(write_file_atomically(dir.path / "fresh", "again", options));
  EXPECT_EQ(slurp(dir.path / "fresh"), "seed");
  // The target appears between the temporary's creation and the link.
  auto racing = options;
  racing.temp_name = [&dir](std::string_view, unsigned attempt) {
    std::ofstream(dir.path / "raced") << "theirs";
    return ".r-" + std::to_string(attempt) + ".tmp";
  };
  ASSERT_TRUE(write_file_atomically(dir.path / "raced", "ours", racing));
  EXPECT_EQ(slurp(dir.path / "raced"), "theirs");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 2);
}

TEST(AtomicFile, the_name_loop_stops_at_its_bound_with_the_last_error) {
  TempDir dir;
  for (int i = 0; i < 3; ++i) std::ofstream(dir.path / (".t-" + std::to_string(i) + ".tmp")) << "taken";
  auto options = numbered(".t-");
  options.max_attempts = 3;
  const auto result = write_file_atomically(dir.path / "f", "x", options);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "create temporary file: File exists");
  EXPECT_FALSE(fs::exists(dir.path / "f"));
}

// The reader holds at most cap + 1 bytes and tells a file over the cap by its size from one
// that is missing or not a file.
TEST(AtomicFile, bounded_reads_name_why_they_gave_nothing) {
  TempDir dir;
  std::ofstream(dir.path / "f") << std::string(10, 'a');
  ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::size_t cap;
    ReadFailure failure;
  };
  const Case cases[] = {
      {"f", 9, ReadFailure::too_large},
      {"missing", 9, ReadFailure::not_found},
      {"fifo", 9, ReadFailure::not_regular},
      {".", 9, ReadFailure::not_regular},
  };
  for (const auto& c : cases) {
    const auto read = read_regular_file_within(dir.path / c.name, c.cap);
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.error().kind, c.failure) << c.name;
  }
  EXPECT_EQ(*read_regular_file_within(dir.path / "f", 10), std::string(10, 'a'));
  EXPECT_EQ(*read_regular_file_within(dir.path / "f", 1000), std::string(10, 'a'));
}
