// A private PulseAudio server for the device tests and the latency benchmark: its own runtime
// folder, one null sink as the default, anonymous access; started and stopped by its process id.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pemo::audio::testing {

// Starts `argv` with `env` added to ours, stdout into `out` when given.
inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::filesystem::path* out = nullptr) {
  std::vector<std::string> envs = env;
  for (char** e = environ; *e != nullptr; ++e) envs.emplace_back(*e);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out != nullptr) posix_spawn_file_actions_addopen(&actions, 1, out->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline void stop(pid_t pid, int signal = SIGTERM) {
  if (pid <= 0) return;
  kill(pid, signal);
  int status = 0;
  waitpid(pid, &status, 0);
}

// A private server: its own runtime folder, one null sink as the default, anonymous access.
class SoundServer {
 public:
  SoundServer() {
    char pattern[] = "/tmp/pemo-pulse-XXXXXX";
    dir_ = mkdtemp(pattern);
    const std::string native = (dir_ / "native").string();
    pid_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-L",
                  "module-native-protocol-unix socket=" + native + " auth-anonymous=1", "-L",
                  "module-null-sink sink_name=pemo_test_sink rate=44100 channels=1"},
                 {"HOME=" + dir_.string(), "XDG_RUNTIME_DIR=" + dir_.string(), "PULSE_RUNTIME_PATH=" + dir_.string()});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && !std::filesystem::exists(native) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (pid_ > 0 && std::filesystem::exists(native))
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // modules after the socket
    up_ = pid_ > 0 && std::filesystem::exists(native);
  }
  ~SoundServer() {
    stop(pid_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  [[nodiscard]] bool up() const { return up_; }
  [[nodiscard]] std::string address() const { return "unix:" + (dir_ / "native").string(); }
  [[nodiscard]] std::filesystem::path folder() const { return dir_; }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  bool up_ = false;
};

}  // namespace pemo::audio::testing
