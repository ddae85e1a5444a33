// A figure of this process's /proc/self/status in KiB ("VmRSS:", "VmHWM:"), for the benchmarks
// that report memory; -1 when the field is missing.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace pemo::bench {

inline long status_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  }
  return -1;
}

}  // namespace pemo::bench
