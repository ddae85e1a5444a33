// The test program's own process tree, read from /proc: WebKit's helper processes are found among
// its descendants by their name and stopped by their process id.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace pemo::e2e {

struct ProcessEntry {
  pid_t pid = 0;
  pid_t parent = 0;
  std::string name;  // /proc/<pid>/comm (at most 15 bytes)
};

[[nodiscard]] std::vector<ProcessEntry> descendants_of(pid_t root);
// The web processes among this process's descendants.
[[nodiscard]] std::vector<pid_t> web_processes();
// Whether a process named `name` stands between `pid` and this process.
[[nodiscard]] bool runs_under(pid_t pid, std::string_view name);

}  // namespace pemo::e2e
