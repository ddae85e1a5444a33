#include <spawn.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/process_launcher.hpp"

extern char** environ;  // NOLINT: POSIX declares it nowhere else

namespace pemo::platform {

namespace {

std::string system_text(int error) { return std::system_category().message(error); }

struct SpawnSetup {
  posix_spawnattr_t attributes{};
  posix_spawn_file_actions_t actions{};
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }

  // A session of its own, so closing our terminal or our process group does not take it along;
  // signals as a freshly started program has them; only the standard handles: a listening
  // socket of ours must not stay open in the installer.
  int prepare() {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (const int e = posix_spawnattr_setflags(&attributes, flags); e != 0) return e;
    if (const int e = posix_spawnattr_setsigmask(&attributes, &none); e != 0) return e;
    if (const int e = posix_spawnattr_setsigdefault(&attributes, &all); e != 0) return e;
    return posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  }
};

}  // namespace

std::expected<void, std::string> SpawnProcessLauncher::launch_detached(const std::filesystem::path& program,
                                                                       const std::vector<std::string>& args) {
  SpawnSetup setup;
  if (const int e = setup.prepare(); e != 0) return std::unexpected(system_text(e));
  std::string path = program.string();
  std::vector<std::string> owned = args;
  std::vector<char*> argv;
  argv.push_back(path.data());
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (const int e = posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ); e != 0) {
    return std::unexpected(system_text(e));
  }
  return {};
}

}  // namespace pemo::platform
