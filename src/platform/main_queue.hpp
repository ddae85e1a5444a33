// The main thread's queue of the hosts that have no event loop of their own (simulated,
// headless): other threads post closures to it or wait for one to run there; the main thread
// pumps it. A wait is given up only while its closure is still queued (the limit passed, or the
// queue closed), so a closure never runs after its caller has returned.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pemo::platform {

class MainQueue {
 public:
  // The calling thread becomes the main thread.
  MainQueue() = default;
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  [[nodiscard]] bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }
  void post(std::function<void()> fn);
  // Runs `fn` there and waits (inline on the main thread). False when it did not run: nobody
  // pumped within `limit`, or the queue closed first.
  bool call(const std::function<void()>& fn, std::chrono::milliseconds limit);
  // Runs what is queued, and what that queues, on the calling thread.
  void run_pending();
  // Pumps until close(), sleeping while there is nothing to run.
  void run_until_closed();
  // Ends run_until_closed; what is still queued is dropped and its waiters given up.
  void close();

  // Waits that were given up, and threads waiting right now.
  [[nodiscard]] std::size_t unanswered_waits() const { return unanswered_.load(); }
  [[nodiscard]] std::size_t waiters() const { return waiters_.load(); }
  // The most closures queued at once so far.
  [[nodiscard]] std::size_t longest() const { return longest_.load(); }

 private:
  [[nodiscard]] bool take(std::function<void()>& next, bool sleep);

  std::thread::id main_thread_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::deque<std::function<void()>> queue_;
  bool closed_ = false;
  std::atomic<std::size_t> unanswered_{0};
  std::atomic<std::size_t> waiters_{0};
  std::atomic<std::size_t> longest_{0};
};

}  // namespace pemo::platform
