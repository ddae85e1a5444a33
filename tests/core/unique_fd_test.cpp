// One owner per descriptor: a move hands it on, the last holder closes it exactly once.
#include "core/unique_fd.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <utility>

namespace pemo::core {
namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

std::array<int, 2> open_pipe() {
  std::array<int, 2> ends{-1, -1};
  EXPECT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
  return ends;
}

TEST(UniqueFd, a_move_hands_the_descriptor_on_and_the_last_holder_closes_it) {
  const auto [read_end, write_end] = open_pipe();
  {
    UniqueFd first(read_end);
    UniqueFd second(std::move(first));
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.get(), read_end);
    UniqueFd third;
    EXPECT_FALSE(third.valid());
    third = std::move(second);
    EXPECT_TRUE(is_open(read_end));
    // Taking another descriptor closes the one held before.
    third = UniqueFd(write_end);
    EXPECT_FALSE(is_open(read_end));
    EXPECT_TRUE(is_open(write_end));
  }
  EXPECT_FALSE(is_open(write_end));
}

TEST(UniqueFd, closing_early_answers_close_and_leaves_nothing_to_close_again) {
  const auto [read_end, write_end] = open_pipe();
  ::close(write_end);
  UniqueFd fd(read_end);
  EXPECT_EQ(fd.close_now(), 0);
  EXPECT_FALSE(fd.valid());
  EXPECT_FALSE(is_open(read_end));
}

}  // namespace
}  // namespace pemo::core
