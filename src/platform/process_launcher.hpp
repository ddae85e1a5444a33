// Starting another program that must outlive this one (the updater's installer): detached, in a
// session of its own, with an argument list and never through a shell.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace pemo::platform {

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts `program` with `args` after its own name; standard handles, environment and working
  // folder are ours. Does not wait for it. The error is the system's text.
  virtual std::expected<void, std::string> launch_detached(const std::filesystem::path& program,
                                                           const std::vector<std::string>& args) = 0;
};

// The real one: posix_spawn in a new session, no descriptor but the standard three handed over,
// default signal dispositions and an empty signal mask.
class SpawnProcessLauncher final : public ProcessLauncher {
 public:
  std::expected<void, std::string> launch_detached(const std::filesystem::path& program,
                                                   const std::vector<std::string>& args) override;
};

}  // namespace pemo::platform
