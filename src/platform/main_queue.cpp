#include "platform/main_queue.hpp"

#include <memory>
#include <utility>

namespace pemo::platform {

namespace {

struct Wait {
  enum class Stage : std::uint8_t { queued, running, done, abandoned };
  std::mutex mutex;
  std::condition_variable changed;
  Stage stage = Stage::queued;

  bool start() {
    const std::lock_guard lock(mutex);
    if (stage == Stage::abandoned) return false;
    stage = Stage::running;
    return true;
  }
  void end(Stage last) {
    const std::lock_guard lock(mutex);
    if (last == Stage::abandoned && stage != Stage::queued) return;
    stage = last;
    changed.notify_all();
  }
  // Done, or given up while still queued (false).
  bool await(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    const auto settled = [this] { return stage == Stage::done || stage == Stage::abandoned; };
    if (!changed.wait_for(lock, limit, settled) && stage == Stage::queued) stage = Stage::abandoned;
    changed.wait(lock, settled);
    return stage == Stage::done;
  }
};

// Held by the queued closure: when the closure goes without having run (the queue closed), the
// waiter is told at once.
struct Ticket {
  explicit Ticket(std::shared_ptr<Wait> waiting) : wait(std::move(waiting)) {}
  std::shared_ptr<Wait> wait;
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;
  ~Ticket() { wait->end(Wait::Stage::abandoned); }
};

}  // namespace

void MainQueue::post(std::function<void()> fn) {
  {
    const std::lock_guard lock(mutex_);
    if (closed_) return;
    queue_.push_back(std::move(fn));
    if (queue_.size() > longest_.load()) longest_.store(queue_.size());
  }
  work_.notify_one();
}

bool MainQueue::call(const std::function<void()>& fn, std::chrono::milliseconds limit) {
  if (on_main_thread()) {
    fn();
    return true;
  }
  auto wait = std::make_shared<Wait>();
  post([ticket = std::make_shared<Ticket>(wait), &fn] {
    if (!ticket->wait->start()) return;
    fn();
    ticket->wait->end(Wait::Stage::done);
  });
  ++waiters_;
  const bool ran = wait->await(limit);
  --waiters_;
  if (!ran) ++unanswered_;
  return ran;
}

bool MainQueue::take(std::function<void()>& next, bool sleep) {
  std::unique_lock lock(mutex_);
  if (sleep) work_.wait(lock, [this] { return closed_ || !queue_.empty(); });
  if (closed_ || queue_.empty()) return false;
  next = std::move(queue_.front());
  queue_.pop_front();
  return true;
}

void MainQueue::run_pending() {
  std::function<void()> next;
  while (take(next, false)) next();
}

void MainQueue::run_until_closed() {
  std::function<void()> next;
  while (take(next, true)) next();
}

void MainQueue::close() {
  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(queue_);
  }
  work_.notify_all();
  dropped.clear();  // their waiters give up at once instead of waiting out their limit
}

}  // namespace pemo::platform
