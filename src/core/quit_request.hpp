// A quit asked for from outside the event loop (Ctrl+C, a termination request) at any moment of
// the run: start-up looks at it between its stages, and once the application has a host to end,
// the host is told at once.
#pragma once

#include <functional>
#include <mutex>

namespace pemo::core {

class QuitRequest {
 public:
  // Any thread; later requests change nothing.
  void request();
  [[nodiscard]] bool requested() const;
  // `on_quit` runs now when the quit was already asked for, else on the requesting thread when it
  // is; an empty function detaches (and waits for one under way).
  void on_request(std::function<void()> on_quit);

 private:
  mutable std::mutex mutex_;
  bool requested_ = false;
  std::function<void()> on_quit_;
};

}  // namespace pemo::core
