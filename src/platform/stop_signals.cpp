#include "platform/stop_signals.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "core/diagnostics.hpp"
#include "core/run_caught.hpp"
#include "core/thread_name.hpp"

namespace pemo::platform {

namespace {

// A forked child (a web process, the URL opener) starts with the signals as a program expects.
extern "C" void unblock_in_child() {
  const sigset_t set = stop_signal_set();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// Waits for a stop signal or the wake-up; each signal read asks the quit once more (the request
// itself keeps only the first).
void watch(int signals, int wake, core::QuitRequest& quit) {
  core::name_current_thread("pemo-signals");
  std::array<pollfd, 2> fds{pollfd{signals, POLLIN, 0}, pollfd{wake, POLLIN, 0}};
  for (;;) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      core::diagnostic("Signals", std::string("cannot wait for Ctrl+C: ") + std::strerror(errno));
      return;
    }
    if ((fds[1].revents & POLLIN) != 0) return;
    if ((fds[0].revents & POLLIN) != 0) {
      signalfd_siginfo info{};
      if (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) quit.request();
    }
  }
}

}  // namespace

StopSignals::StopSignals(core::QuitRequest& quit) {
  block_stop_signals();
  const sigset_t set = stop_signal_set();
  static std::once_flag child_handler;
  std::call_once(child_handler, [] { pthread_atfork(nullptr, nullptr, unblock_in_child); });
  signals_ = core::UniqueFd(::signalfd(-1, &set, SFD_CLOEXEC));
  wake_ = core::UniqueFd(::eventfd(0, EFD_CLOEXEC));
  if (!signals_.valid() || !wake_.valid()) {
    // Without a watcher the signals keep their default action: the process ends at once.
    core::diagnostic("Signals", std::string("cannot watch Ctrl+C: ") + std::strerror(errno));
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return;
  }
  watcher_ = std::thread([signals = signals_.get(), wake = wake_.get(), &quit] {
    (void)core::run_caught("the signal watcher", [&] { watch(signals, wake, quit); });
  });
}

StopSignals::~StopSignals() {
  if (!watcher_.joinable()) return;
  const std::uint64_t one = 1;
  (void)::write(wake_.get(), &one, sizeof one);
  watcher_.join();
}

}  // namespace pemo::platform
