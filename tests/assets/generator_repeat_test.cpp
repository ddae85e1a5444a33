#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assets/generated_art.hpp"

extern char** environ;

namespace pemo::assets_test {
namespace {

int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A second run of the generator, on a different number of threads, redraws the same bytes
// as the build did: for a sample of clips in every skin, the face sheet and the module.
TEST(GeneratorRepeat, a_second_run_gives_identical_bytes) {
  const auto dir = std::filesystem::temp_directory_path() / ("pemo_art_repeat_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  const std::vector<std::string_view> sample{"idle_loop", "peeking_loop", "tail_flick_single", "sip_cocoa_single"};
  std::vector<std::string> args{
      PEMO_ART_GEN, "--sprites", (dir / "sprites").string(), "--module", (dir / "faceLayout.ts").string(),
      "--threads",  "1"};
  for (const auto clip : sample) {
    args.emplace_back("--only");
    args.emplace_back(clip);
  }
  ASSERT_EQ(run(args), 0);
  EXPECT_EQ(read_bytes(dir / "faceLayout.ts"), read_bytes(face_module()));
  EXPECT_EQ(read_bytes(dir / "sprites" / "companion_faces.webp"), read_bytes(sprites_dir() / "companion_faces.webp"));
  for (const auto folder : skin_folders()) {
    for (const auto clip : sample) {
      const auto again = read_bytes(dir / "sprites" / folder / (std::string(clip) + ".webp"));
      EXPECT_FALSE(again.empty()) << folder << clip;
      EXPECT_EQ(again, read_bytes(sheet_of(folder, clip))) << folder << clip;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(GeneratorRepeat, an_unknown_clip_or_a_bad_option_is_refused) {
  EXPECT_EQ(run({PEMO_ART_GEN, "--sprites", "/nonexistent/x", "--module", "/nonexistent/y", "--only", "no_such_clip"}),
            1);
  EXPECT_EQ(run({PEMO_ART_GEN, "--sprites", "/tmp/x"}), 2);
  EXPECT_EQ(run({PEMO_ART_GEN, "--sprites", "/tmp/x", "--module", "/tmp/y", "--threads", "0"}), 2);
}

}  // namespace
}  // namespace pemo::assets_test
