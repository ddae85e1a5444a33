#include "process_tree.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace pemo::e2e {
namespace {

std::map<pid_t, ProcessEntry> all_processes() {
  std::map<pid_t, ProcessEntry> out;
  for (const auto& dir : std::filesystem::directory_iterator("/proc")) {
    const std::string id = dir.path().filename().string();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(dir.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (comm) state ppid …"; comm may hold spaces and parentheses.
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    const auto pid = static_cast<pid_t>(std::stol(id));
    out[pid] = ProcessEntry{pid, parent, line.substr(open + 1, close - open - 1)};
  }
  return out;
}

}  // namespace

std::vector<ProcessEntry> descendants_of(pid_t root) {
  const auto processes = all_processes();
  std::vector<ProcessEntry> out;
  for (const auto& [pid, entry] : processes) {
    for (pid_t up = entry.parent; up > 1;) {
      if (up == root) {
        out.push_back(entry);
        break;
      }
      const auto parent = processes.find(up);
      if (parent == processes.end()) break;
      up = parent->second.parent;
    }
  }
  return out;
}

std::vector<pid_t> web_processes() {
  std::vector<pid_t> out;
  for (const auto& p : descendants_of(::getpid())) {
    if (p.name == "WebKitWebProces") out.push_back(p.pid);
  }
  return out;
}

bool runs_under(pid_t pid, std::string_view name) {
  const auto processes = all_processes();
  for (auto at = processes.find(pid); at != processes.end() && at->first != ::getpid();
       at = processes.find(at->second.parent)) {
    if (at->first != pid && at->second.name == name) return true;
  }
  return false;
}

}  // namespace pemo::e2e
