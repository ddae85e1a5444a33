// The main thread's queue, the one way onto the main thread on every host: other threads post
// closures to it or wait for one to run there. A post always queues (it never runs on the poster);
// the main thread drains the queue: the GTK loop on its next turn (the queue wakes it), the
// headless host's pump, or a test. Every closure runs inside the exception boundary. Once the main
// loop has stopped the queue is closed: a post is refused at once and every wait ends with
// kMainLoopStopped, so no thread can wait for the main thread across a stop. A wait is given up
// only while its closure is still queued (the limit passed, or the queue closed), so a closure
// never runs after its caller has returned.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace pemo::platform {

inline constexpr std::string_view kMainLoopStopped = "stopped: the main loop has ended";
inline constexpr std::string_view kMainThreadSilent = "the main thread did not answer in time";

class MainQueue {
 public:
  // Tells a host's own event loop that the queue has work (called from any thread, with the
  // queue's lock held, so it must not call back into the queue).
  using Wake = std::function<void()>;

  // The calling thread becomes the main thread.
  explicit MainQueue(Wake wake = {}) : wake_(std::move(wake)) {}
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  [[nodiscard]] bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }
  // Queues `fn`; false, with `fn` dropped at once, when the queue is closed.
  bool post(std::function<void()> fn);
  // Runs `fn` there and waits (inline on the main thread). Its failure: kMainLoopStopped when the
  // queue closed before it ran, kMainThreadSilent when nobody pumped within `limit`, or the text
  // of what `fn` threw.
  std::expected<void, std::string> call(const std::function<void()>& fn, std::chrono::milliseconds limit);
  // Runs what is queued, and what that queues, on the calling thread.
  void run_pending();
  // Pumps until close(), sleeping while there is nothing to run.
  void run_until_closed();
  // The main loop has stopped: what is still queued is dropped, its waiters released, and every
  // later post refused. Idempotent.
  void close();
  [[nodiscard]] bool closed() const;

  // Waits that were given up, and threads waiting right now.
  [[nodiscard]] std::size_t unanswered_waits() const { return unanswered_.load(); }
  [[nodiscard]] std::size_t waiters() const { return waiters_.load(); }
  // The most closures queued at once so far.
  [[nodiscard]] std::size_t longest() const { return longest_.load(); }

 private:
  [[nodiscard]] bool take(std::function<void()>& next, bool sleep);

  Wake wake_;
  std::thread::id main_thread_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::deque<std::function<void()>> queue_;
  bool closed_ = false;
  bool woken_ = false;
  std::atomic<std::size_t> unanswered_{0};
  std::atomic<std::size_t> waiters_{0};
  std::atomic<std::size_t> longest_{0};
};

}  // namespace pemo::platform
