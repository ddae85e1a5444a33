#include "core/diagnostics.hpp"

#include <cstdio>
#include <string>

namespace pemo::core {

void diagnostic(std::string_view tag, std::string_view message) {
  std::string line = "[" + std::string(tag) + "] " + std::string(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace pemo::core
