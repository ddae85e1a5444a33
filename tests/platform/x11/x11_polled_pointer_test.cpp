// The pointer without XInput2, on a real X server (Xvfb): the raw-input watcher connects as an
// untrusted client, to which the server shows no XInput extension, so its selection fails; the
// companion loop's reader then counts moves and clicks by polling the pointer. Runs in a process
// of its own: the raw-input watcher starts once per process.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/x11/test_connection.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "sensing/raw_input_decoder.hpp"
#include "support/process_raw_input.hpp"

namespace pemo::platform::x11 {
namespace {

using namespace std::chrono_literals;

// The user's hand, through XTest on a trusted connection of the test's own.
class Hand : public TestConnection {
 public:
  void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0) {
    xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE, x, y, 0);
    sync();
  }
};

// Standard error into a pipe while it lives, read back a line at a time.
class StderrPipe {
 public:
  StderrPipe() {
    if (pipe(fds_) != 0) return;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(fds_[1], STDERR_FILENO);
  }
  ~StderrPipe() {
    std::fflush(stderr);
    if (saved_ >= 0) dup2(saved_, STDERR_FILENO);
    for (const int fd : {saved_, fds_[0], fds_[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  StderrPipe(const StderrPipe&) = delete;
  StderrPipe& operator=(const StderrPipe&) = delete;

  // The next whole line (with its line end), or what came before the time ran out.
  std::string next_line(std::chrono::milliseconds within) {
    std::string line;
    const auto until = std::chrono::steady_clock::now() + within;
    while (!line.ends_with('\n')) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd fd{fds_[0], POLLIN, 0};
      if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) != 1) break;
      char c = 0;
      if (read(fds_[0], &c, 1) != 1) break;
      line.push_back(c);
    }
    return line;
  }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

// An untrusted cookie for this display (as `ssh -X` gives a remote program), in its own file.
std::optional<std::filesystem::path> untrusted_cookie() {
  const auto file = std::filesystem::temp_directory_path() / ("pemo-untrusted-" + std::to_string(getpid()));
  const std::string command =
      "xauth -q -f '" + file.string() + "' generate \"$DISPLAY\" . untrusted timeout 0 >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return file;
}

TEST(PolledPointer, without_xinput2_moves_and_clicks_are_counted_by_polling) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  Hand hand;  // connected first and kept: the server does not reset while the test runs
  ASSERT_TRUE(hand.connected());
  auto desktop = X11Desktop::connect();
  ASSERT_TRUE(desktop) << desktop.error();
  const auto cookie = untrusted_cookie();
  ASSERT_TRUE(cookie) << "xauth could not make an untrusted cookie";
  ASSERT_EQ(setenv("XAUTHORITY", cookie->c_str(), 1), 0);

  auto& counters = test::process_raw_input().counters();
  StderrPipe stderr_pipe;
  (*desktop)->start_raw_input(test::process_raw_input());
  // The watcher says so once and keeps running; nothing registers it.
  EXPECT_EQ(stderr_pipe.next_line(10s), "[RawInput] Initial XInput2 selection failed; watchdog will retry\n");
  EXPECT_FALSE(counters.raw_input_registered.load());

  sensing::PointerPollCell poll;
  const auto read = [&] { return sensing::read_pointer_counters(counters, poll, **desktop); };
  hand.fake(XCB_MOTION_NOTIFY, 0, 200, 150);
  EXPECT_EQ(read(), (sensing::PointerCounts{0, 0}));  // the first poll is the baseline
  hand.fake(XCB_MOTION_NOTIFY, 0, 260, 180);
  EXPECT_EQ(read(), (sensing::PointerCounts{0, 1}));
  hand.fake(XCB_BUTTON_PRESS, 1);
  EXPECT_EQ(read(), (sensing::PointerCounts{1, 1}));
  hand.fake(XCB_BUTTON_RELEASE, 1);
  hand.fake(XCB_BUTTON_PRESS, 3);
  hand.fake(XCB_MOTION_NOTIFY, 0, 300, 200);
  EXPECT_EQ(read(), (sensing::PointerCounts{2, 2}));
  hand.fake(XCB_BUTTON_RELEASE, 3);
  EXPECT_EQ(read(), (sensing::PointerCounts{2, 2}));  // a release is no click, and nothing moved
  EXPECT_FALSE(counters.raw_input_registered.load());
  std::filesystem::remove(*cookie);
}

}  // namespace
}  // namespace pemo::platform::x11
