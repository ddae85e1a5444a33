// The pump's wake-up: it holds at most one permit and hands it to one consumer run at a time, so
// any number of wakes while a run is under way collapse into one more run, and no thread ever
// sits waiting for work.
#pragma once

#include <functional>
#include <mutex>

namespace pemo::companion {

class PetFrameNotify {
 public:
  // Starts the consumer now when it is attached and idle; otherwise stores the one permit.
  void wake();
  // From now on wakes start `consumer`; a permit stored before starts it at once. The consumer is
  // called without any lock held and must report the end of its run with `finished`.
  void attach(std::function<void()> consumer);
  // The consumer's run is over: a stored permit starts the next one at once.
  void finished();

 private:
  // Takes the permit and marks a run under way when both allow it; answers whether to start one.
  [[nodiscard]] bool take_permit_locked();
  void start_if_permitted();

  std::mutex mutex_;
  std::function<void()> consumer_;
  bool permit_ = false;
  bool running_ = false;
};

}  // namespace pemo::companion
