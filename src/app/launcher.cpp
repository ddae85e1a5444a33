// The program's launcher: a small executable that needs nothing but the C library, so it reaches
// its first instruction at once. It takes the stop signals there (blocked, pending until the
// program's watcher reads them) and becomes the program, libexec/pemo-desk-buddy beside it, with
// the same arguments: a Ctrl+C or a termination request that comes while the program's many
// libraries load waits for the program instead of killing it half-made or being lost. It also
// chooses how the pages are drawn on a machine without a GPU, while nothing else runs in the
// process yet to read the environment it changes.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/software_rendering.hpp"
#include "platform/stop_signal_mask.hpp"
#include "shell/startup.hpp"

namespace {

[[noreturn]] void cannot_start(const char* program, int error) {
  std::fprintf(stderr, "%.*s: cannot start %s: %s\n", static_cast<int>(pemo::shell::kStartupFailureMessage.size()),
               pemo::shell::kStartupFailureMessage.data(), program, std::strerror(error));
  std::exit(pemo::shell::kStartupFailureExit);
}

}  // namespace

int main(int /*argc*/, char** argv) {
  pemo::platform::block_stop_signals();
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) cannot_start("/proc/self/exe", errno);
  path[length] = '\0';
  char* slash = std::strrchr(path, '/');
  const char* name = slash + 1;
  char program[PATH_MAX];
  const int written =
      std::snprintf(program, sizeof program, "%.*s/libexec/%s", static_cast<int>(slash - path), path, name);
  if (written < 0 || written >= static_cast<int>(sizeof program)) cannot_start(path, ENAMETOOLONG);
  pemo::platform::gtk::prefer_cpu_rendering_without_gpu();
  ::execv(program, argv);
  cannot_start(program, errno);
}
