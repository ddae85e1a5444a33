#include "platform/main_queue.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "core/run_caught.hpp"

namespace pemo::platform {

namespace {

constexpr std::string_view kMainThreadTask = "a main-thread task";

struct Wait {
  enum class Stage : std::uint8_t { queued, running, done, abandoned };
  std::mutex mutex;
  std::condition_variable changed;
  Stage stage = Stage::queued;
  std::optional<std::string> failure;

  bool start() {
    const std::lock_guard lock(mutex);
    if (stage == Stage::abandoned) return false;
    stage = Stage::running;
    return true;
  }
  void finish(std::optional<std::string> thrown) {
    const std::lock_guard lock(mutex);
    failure = std::move(thrown);
    stage = Stage::done;
    changed.notify_all();
  }
  // Dropped unrun: the queue closed.
  void drop() {
    const std::lock_guard lock(mutex);
    if (stage != Stage::queued) return;
    stage = Stage::abandoned;
    failure = std::string(kMainLoopStopped);
    changed.notify_all();
  }
  std::expected<void, std::string> await(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    const auto settled = [this] { return stage == Stage::done || stage == Stage::abandoned; };
    if (!changed.wait_for(lock, limit, settled) && stage == Stage::queued) {
      stage = Stage::abandoned;
      failure = std::string(kMainThreadSilent);
    }
    changed.wait(lock, settled);
    if (failure) return std::unexpected(*failure);
    return {};
  }
};

// Held by the queued closure: when the closure goes without having run (the queue closed), the
// waiter is told at once.
struct Ticket {
  explicit Ticket(std::shared_ptr<Wait> waiting) : wait(std::move(waiting)) {}
  std::shared_ptr<Wait> wait;
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;
  ~Ticket() { wait->drop(); }
};

}  // namespace

bool MainQueue::post(std::function<void()> fn) {
  {
    const std::lock_guard lock(mutex_);
    if (closed_) return false;
    queue_.push_back(std::move(fn));
    if (queue_.size() > longest_.load()) longest_.store(queue_.size());
    if (wake_ && !woken_) {
      woken_ = true;
      wake_();
    }
  }
  work_.notify_one();
  return true;
}

std::expected<void, std::string> MainQueue::call(const std::function<void()>& fn, std::chrono::milliseconds limit) {
  if (on_main_thread()) {
    if (auto failure = core::run_caught(kMainThreadTask, fn)) return std::unexpected(std::move(*failure));
    return {};
  }
  auto wait = std::make_shared<Wait>();
  const bool queued = post([ticket = std::make_shared<Ticket>(wait), &fn] {
    if (!ticket->wait->start()) return;
    ticket->wait->finish(core::run_caught(kMainThreadTask, fn));
  });
  if (!queued) return std::unexpected(std::string(kMainLoopStopped));
  ++waiters_;
  auto ran = wait->await(limit);
  --waiters_;
  if (!ran && ran.error() == kMainThreadSilent) ++unanswered_;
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
  {
    const std::lock_guard lock(mutex_);
    woken_ = false;
  }
  std::function<void()> next;
  while (take(next, false)) (void)core::run_caught(kMainThreadTask, next);
}

void MainQueue::run_until_closed() {
  std::function<void()> next;
  while (take(next, true)) (void)core::run_caught(kMainThreadTask, next);
}

void MainQueue::close() {
  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(queue_);
  }
  work_.notify_all();
  dropped.clear();  // their waiters are released at once instead of waiting out their limit
}

bool MainQueue::closed() const {
  const std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace pemo::platform
