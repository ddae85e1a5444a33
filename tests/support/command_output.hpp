// What a shell command writes to its standard output, for the desktop tests that ask X tools
// (xprop, xdotool, xclip, xinput) about the display.
#pragma once

#include <cstdio>
#include <string>

namespace pemo::test {

inline std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace pemo::test
