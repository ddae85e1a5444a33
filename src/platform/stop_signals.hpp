// Ctrl+C and termination requests, honoured from the first instruction. SIGINT and SIGTERM are
// blocked before any thread exists (by the launcher before the program loads, and again by the
// program before its libraries' own start-up, as JavaScriptCore starts a thread while it loads),
// so in every thread started later; one watcher thread `pemo-signals` reads them from a signalfd
// and asks the quit. Child processes start with them unblocked again.
#pragma once

#include <thread>

#include "core/quit_request.hpp"
#include "core/unique_fd.hpp"
#include "platform/stop_signal_mask.hpp"

namespace pemo::platform {

class StopSignals {
 public:
  explicit StopSignals(core::QuitRequest& quit);
  // Stops the watcher; the signals stay blocked (the process is ending).
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  core::UniqueFd signals_;
  core::UniqueFd wake_;
  std::thread watcher_;
};

}  // namespace pemo::platform
