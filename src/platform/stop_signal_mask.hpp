// The stop signals' mask, shared by the program and its launcher: SIGINT and SIGTERM back to their
// default action (a shell leaves SIGINT ignored in a program it starts in the background) and
// blocked in the calling thread, so that they wait, pending, for the program's one watcher. A
// blocked signal stays blocked, and a pending one pending, across exec: the launcher takes them
// before the program's own libraries load.
#pragma once

#include <pthread.h>

#include <csignal>

namespace pemo::platform {

[[nodiscard]] inline sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

inline void block_stop_signals() {
  const sigset_t set = stop_signal_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // Only now: a signal that came in between stays pending instead of taking the old action.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace pemo::platform
