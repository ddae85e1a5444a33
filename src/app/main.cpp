// Program entry: prepares the environment and assembles the application on the desktop host.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/linux_wiring.hpp"
#include "shell/startup.hpp"

int main(int argc, char** argv) {
  if (auto env = pemo::shell::prepare_environment(); !env) {
    pemo::shell::fail_startup(pemo::shell::kStartupFailureMessage, env.error());
  }
  std::vector<std::string_view> args(argv, argv + argc);
  return pemo::app::run_on_this_desktop(args);
}
