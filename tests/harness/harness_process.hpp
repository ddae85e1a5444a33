// pemo-harness run as a process of its own by a test: its input written at once, its output read
// to the end.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace pemo::test {

// Runs the harness with `args` and `env` (one "NAME=value", or empty) added, `input` on its
// standard input; its standard output, with the exit status appended when it is not 0.
inline std::string run_harness(const std::vector<std::string>& args, const std::string& env, const std::string& input) {
  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return "pipe failed";
  std::vector<std::string> owned{std::string(PEMO_BINARY_DIR) + "/pemo-harness"};
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string env_entry = env;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    if (!env_entry.empty()) ::putenv(env_entry.data());
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  (void)!::write(in[1], input.data(), input.size());
  ::close(in[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output += "harness status " + std::to_string(status);
  return output;
}

}  // namespace pemo::test
