// Program entry: takes the stop signals before anything else, prepares the environment and
// assembles the application on the desktop host.
#include <string_view>
#include <vector>

#include "app/linux_wiring.hpp"
#include "core/quit_request.hpp"
#include "platform/stop_signals.hpp"
#include "shell/startup.hpp"

namespace {

// Runs before every library's own start-up (JavaScriptCore starts a thread as it loads), so no
// thread of the process ever has the stop signals unblocked, also when the program is started
// without its launcher.
extern "C" void block_before_libraries(int /*argc*/, char** /*argv*/, char** /*envp*/) {
  pemo::platform::block_stop_signals();
}
using PreinitFunction = void (*)(int, char**, char**);
[[gnu::section(".preinit_array"), gnu::used]] const PreinitFunction block_stop_signals_first = &block_before_libraries;

}  // namespace

int main(int argc, char** argv) {
  // A Ctrl+C from here on is a quit, whatever the moment; one that came earlier waits pending.
  pemo::core::QuitRequest quit;
  const pemo::platform::StopSignals signals(quit);
  if (auto env = pemo::shell::prepare_environment(); !env) {
    pemo::shell::fail_startup(pemo::shell::kStartupFailureMessage, env.error());
  }
  std::vector<std::string_view> args(argv, argv + argc);
  return pemo::app::run_on_this_desktop(args, quit);
}
