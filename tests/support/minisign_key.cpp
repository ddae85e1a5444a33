#include "support/minisign_key.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace pemo::test {
namespace {

// Runs minisign with `args` and no shell in between; stdin and stdout closed to it.
void run_minisign(std::vector<std::string> args) {
  args.insert(args.begin(), "minisign");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);  // only async-signal-safe calls after fork
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::execvp("minisign", argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("minisign " + args[1] + " failed");
  }
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

MinisignKey::MinisignKey() {
  const auto pub = dir_.path() / "key.pub";
  run_minisign({"-G", "-W", "-p", pub.string(), "-s", (dir_.path() / "key.sec").string()});
  public_key_ = read_text(pub);
}

std::string MinisignKey::sign(std::span<const std::uint8_t> bytes, bool legacy) const {
  const auto file = dir_.path() / "package.bin";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto signature = sign_file(file, legacy);
  std::filesystem::remove(file);
  return signature;
}

std::string MinisignKey::sign_file(const std::filesystem::path& path, bool legacy) const {
  const auto signature = dir_.path() / "signature.minisig";
  std::vector<std::string> args{"-S",
                                "-s",
                                (dir_.path() / "key.sec").string(),
                                "-m",
                                path.string(),
                                "-x",
                                signature.string(),
                                "-t",
                                "pemo test release"};
  if (legacy) args.insert(args.begin() + 1, "-l");
  run_minisign(std::move(args));
  auto text = read_text(signature);
  std::filesystem::remove(signature);
  return text;
}

}  // namespace pemo::test
