#include "core/diagnostics.hpp"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace pemo::core {

namespace {

struct LastLines {
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> by_tag;
};

LastLines& last_lines() {
  static LastLines lines;
  return lines;
}

// Records `message` as the tag's last line; false when it already was.
bool is_new_for_tag(std::string_view tag, std::string_view message) {
  LastLines& lines = last_lines();
  const std::scoped_lock lock(lines.mutex);
  const auto it = lines.by_tag.find(tag);
  if (it != lines.by_tag.end()) {
    if (it->second == message) return false;
    it->second = message;
    return true;
  }
  lines.by_tag.emplace(std::string(tag), std::string(message));
  return true;
}

}  // namespace

void diagnostic(std::string_view tag, std::string_view message) {
  if (!is_new_for_tag(tag, message)) return;
  std::string line = "[" + std::string(tag) + "] " + std::string(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace pemo::core
