// A process a desktop test starts and stops by its id (never by its name), its output in a log.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pemo::e2e {

class Child {
 public:
  // Starts `argv` (looked up on PATH) with this process's environment; stdout and stderr to `log`.
  Child(std::vector<std::string> argv, const std::filesystem::path& log);
  // Ends it (SIGTERM) and waits for it.
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  [[nodiscard]] bool started() const { return pid_ > 0; }
  [[nodiscard]] pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

}  // namespace pemo::e2e
