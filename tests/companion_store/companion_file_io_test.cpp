#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "companion_store/companion_file_io.hpp"
#include "companion_test_files.hpp"
#include "support/unique_temp_dir.hpp"

namespace fs = std::filesystem;
using namespace pemo::companion_store;
using pemo::test::file_bytes;
using pemo::test::names_in;
using pemo::test::put_file;

namespace {

std::string temp_name_of(std::uint64_t n) {
  return ".pemo-companion-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
}

}  // namespace

// Every companion file's limit exactly is read; one byte more is refused by its size.
TEST(CompanionFileRead, each_limit_exactly_is_read_and_one_byte_over_is_refused) {
  pemo::test::UniqueTempDir dir;
  for (const std::size_t limit : {kScriptLimit, kOverlayLimit, kPackLimit, kEnabledFlagLimit}) {
    put_file(dir.path() / "at", std::string(limit, 'a'));
    put_file(dir.path() / "over", std::string(limit + 1, 'a'));
    const auto at = read_companion_file_limited(dir.path() / "at", limit);
    ASSERT_TRUE(at) << limit;
    EXPECT_EQ(at->size(), limit);
    EXPECT_EQ(read_companion_file_limited(dir.path() / "over", limit).error(),
              (FileError{FileErrorKind::invalid_data, std::string(kNotRegularWithinLimit)}))
        << limit;
  }
}

// A symlink, a folder and a FIFO are refused at once (a FIFO with no writer must not block).
TEST(CompanionFileRead, anything_but_a_regular_utf8_file_is_refused_with_its_kind) {
  pemo::test::UniqueTempDir dir;
  put_file(dir.path() / "real", "{}");
  fs::create_symlink(dir.path() / "real", dir.path() / "link");
  fs::create_directory(dir.path() / "folder");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  put_file(dir.path() / "latin1", "{\"a\":\"caf\xE9\"}");
  put_file(dir.path() / "bom", "\xEF\xBB\xBFtrue\r\n");
  struct Case {
    const char* name;
    FileErrorKind kind;
    std::string text;
  };
  const Case cases[] = {
      {"link", FileErrorKind::invalid_data, std::string(kNotRegularWithinLimit)},
      {"folder", FileErrorKind::invalid_data, std::string(kNotRegularWithinLimit)},
      {"fifo", FileErrorKind::invalid_data, std::string(kNotRegularWithinLimit)},
      {"latin1", FileErrorKind::invalid_data, "invalid UTF-8 sequence at byte 9"},
      {"missing", FileErrorKind::not_found, "open: No such file or directory"},
  };
  for (const auto& c : cases) {
    const auto read = read_companion_file_limited(dir.path() / c.name, kOverlayLimit);
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.error().kind, c.kind) << c.name;
    EXPECT_EQ(read.error().text, c.text) << c.name;
  }
  // Nothing is stripped: the byte-order mark and the line end stay.
  EXPECT_EQ(*read_companion_file_limited(dir.path() / "bom", kOverlayLimit), "\xEF\xBB\xBFtrue\r\n");
}

TEST(CompanionFileWrite, the_folder_is_made_and_no_temporary_is_left) {
  pemo::test::UniqueTempDir dir;
  const auto target = dir.path() / "a" / "b" / "packs" / "x.pemopack.json";
  ASSERT_TRUE(write_companion_file(target, "{}", pemo::core::WriteMode::replace));
  EXPECT_EQ(file_bytes(target), "{}");
  EXPECT_EQ(names_in(target.parent_path()), std::set<std::string>{"x.pemopack.json"});
  EXPECT_EQ(write_companion_file("bare-name", "x", pemo::core::WriteMode::replace).error().kind,
            FileErrorKind::invalid_input);
}

TEST(CompanionFileWrite, eight_threads_writing_one_target_leave_one_whole_version) {
  pemo::test::UniqueTempDir dir;
  const auto target = dir.path() / "companion.custom.json";
  std::vector<std::jthread> writers;
  std::atomic<int> failures{0};
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([&, t] {
      const std::string content(4096, static_cast<char>('a' + t));
      for (int i = 0; i < 20; ++i) {
        if (!write_companion_file(target, content, pemo::core::WriteMode::replace)) ++failures;
      }
    });
  }
  writers.clear();
  EXPECT_EQ(failures.load(), 0);
  const auto content = file_bytes(target);
  ASSERT_EQ(content.size(), 4096U);
  EXPECT_EQ(content, std::string(4096, content[0]));
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"companion.custom.json"});
}

// The temporary names come from one process-wide counter; a leftover with the name the counter
// picks next is skipped (and kept), and the loop gives up after its bound with the last error.
TEST(CompanionFileWrite, a_stale_temporary_is_skipped_and_the_name_loop_is_bounded) {
  pemo::test::UniqueTempDir dir;
  std::atomic<std::uint64_t> counter{7};
  put_file(dir.path() / temp_name_of(7), "stale");
  const auto target = dir.path() / "companion.json";
  ASSERT_TRUE(pemo::core::write_file_atomically(target, "new",
                                                companion_write_options(pemo::core::WriteMode::replace, counter)));
  EXPECT_EQ(counter.load(), 9U);
  EXPECT_EQ(file_bytes(target), "new");
  EXPECT_EQ(file_bytes(dir.path() / temp_name_of(7)), "stale");
  EXPECT_EQ(companion_write_options(pemo::core::WriteMode::replace).max_attempts, kMaxTempNames);

  for (std::uint64_t n = 9; n < 12; ++n) put_file(dir.path() / temp_name_of(n), "stale");
  auto capped = companion_write_options(pemo::core::WriteMode::replace, counter);
  capped.max_attempts = 3;
  const auto refused = pemo::core::write_file_atomically(target, "newer", capped);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "create temporary file: File exists");
  EXPECT_EQ(file_bytes(target), "new");
}
