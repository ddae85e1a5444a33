// The real launcher: a started program gets exactly its arguments, a session of its own and no
// descriptor of ours beyond the standard three; a program that cannot start is the system's text.
#include "platform/process_launcher.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/unique_temp_dir.hpp"

namespace pemo::platform {
namespace {

std::string read_when_present(const std::filesystem::path& path) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the writer's last bytes
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SpawnProcessLauncher, starts_detached_with_its_arguments_and_only_the_standard_handles) {
  test::UniqueTempDir dir("pemo-launch");
  const auto program = dir.path() / "installer with space.run";
  std::ofstream(program) << "#!/bin/sh\n"
                            "ls /proc/$$/fd > \"$0.fds\"\n"
                            "cut -d' ' -f6 /proc/$$/stat > \"$0.sid\"\n"
                            "printf '%s|' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  // A descriptor of ours without close-on-exec must not reach the program.
  const int leaked = ::open(program.c_str(), O_RDONLY);
  ASSERT_GE(::dup2(leaked, 57), 0);

  SpawnProcessLauncher launcher;
  const auto started = launcher.launch_detached(program, {"/S", "$(touch x); `y`"});
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(read_when_present(program.string() + ".args"), "/S|$(touch x); `y`|");
  const auto sid = std::stol(read_when_present(program.string() + ".sid"));
  EXPECT_NE(sid, static_cast<long>(::getsid(0)));
  std::stringstream fds(read_when_present(program.string() + ".fds"));
  for (std::string fd; fds >> fd;) EXPECT_NE(fd, "57");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x"));
  ::close(57);
  ::close(leaked);
}

TEST(SpawnProcessLauncher, a_program_that_cannot_start_gives_the_system_text) {
  SpawnProcessLauncher launcher;
  const auto missing = launcher.launch_detached("/nonexistent/pemo-installer.run", {"/S"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
}

}  // namespace
}  // namespace pemo::platform
