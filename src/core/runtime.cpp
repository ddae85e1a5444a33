#include "core/runtime.hpp"

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/diagnostics.hpp"
#include "core/run_caught.hpp"
#include "core/thread_name.hpp"

namespace pemo::core {

namespace {

std::uint64_t next_multiple_after(std::uint64_t origin, std::uint64_t period, std::uint64_t now) {
  const std::uint64_t elapsed = now - origin;
  return origin + (elapsed / period + 1) * period;
}

class AsioRuntime final : public Runtime {
 public:
  AsioRuntime(const Clock& clock, RuntimeOptions options)
      : clock_(clock),
        guard_(asio::make_work_guard(io_)),
        blocking_(options.blocking_threads),
        stop_deadline_ms_(options.stop_deadline_ms) {
    for (unsigned i = 0; i < options.workers; ++i) {
      workers_.emplace_back([this] {
        name_current_thread("pemo-runtime");
        io_.run();
      });
    }
  }
  ~AsioRuntime() override {
    request_stop();
    stop_intervals();
    run_kept_writes();
    guard_.reset();
    io_.stop();
    for (auto& t : workers_) t.join();
    finish_blocking_work();
  }
  AsioRuntime(const AsioRuntime&) = delete;
  AsioRuntime& operator=(const AsioRuntime&) = delete;

  [[nodiscard]] const Clock& clock() const override { return clock_; }
  void spawn(std::function<void()> task) override {
    asio::post(io_, [task = std::move(task)] { run_caught("a task", task); });
  }
  void spawn_blocking(std::function<void()> work) override {
    {
      std::lock_guard lock(blocking_mutex_);
      ++blocking_queued_;
    }
    asio::post(blocking_, [this, work = std::move(work)] {
      {
        std::lock_guard lock(blocking_mutex_);
        --blocking_queued_;
        ++blocking_running_;
      }
      run_caught("blocking work", work);
      std::lock_guard lock(blocking_mutex_);
      --blocking_running_;
      blocking_idle_.notify_all();
    });
  }

  TimerId call_after(std::uint64_t delay_ms, std::function<void()> fn) override {
    auto timer = make_timer();
    timer.second->expires_after(std::chrono::milliseconds(delay_ms));
    timer.second->async_wait([this, id = timer.first, fn = std::move(fn)](const asio::error_code& ec) {
      forget(id);
      if (!ec) run_caught("a timer", fn);
    });
    return timer.first;
  }

  TimerId call_after_or_at_stop(std::uint64_t delay_ms, std::function<void()> fn) override {
    Kept kept{std::make_shared<std::function<void()>>(std::move(fn)), std::make_shared<std::atomic<bool>>(false)};
    const TimerId id = call_after(delay_ms, [kept] {
      if (!kept.claimed->exchange(true)) (*kept.fn)();
    });
    std::lock_guard lock(mutex_);
    std::erase_if(kept_, [](const auto& entry) { return entry.second.claimed->load(); });
    kept_[id] = std::move(kept);
    return id;
  }

  // Each interval runs on a thread of its own that sleeps until its next tick: one wake-up a
  // tick. On the worker pool every expiry woke a second worker to take over the reactor and the
  // re-arm woke it again (several switches a tick, 125 times a second for the companion loop).
  TimerId every(std::uint64_t period_ms, std::function<void()> fn) override {
    auto interval = std::make_shared<Interval>(period_ms, std::move(fn));
    std::lock_guard lock(mutex_);
    const TimerId id = ++next_id_;
    interval->thread = std::jthread([iv = interval.get()](const std::stop_token& stop) { iv->run(stop); });
    intervals_[id] = std::move(interval);
    return id;
  }

  void cancel(TimerId id) override {
    std::lock_guard lock(mutex_);
    if (auto it = timers_.find(id); it != timers_.end()) {
      it->second->cancel();
      timers_.erase(it);
    }
    kept_.erase(id);
    // The thread is only asked to stop (a cancel from inside its own tick must not wait for
    // itself); the runtime's end joins it.
    if (auto it = intervals_.find(id); it != intervals_.end()) it->second->thread.request_stop();
  }

 private:
  struct Interval {
    Interval(std::uint64_t p, std::function<void()> f) : period_ms(p), fn(std::move(f)) {}

    void run(const std::stop_token& stop) {
      name_current_thread("pemo-interval");
      const auto origin = std::chrono::steady_clock::now();
      std::mutex mutex;
      std::condition_variable_any wake;
      std::uint64_t index = 1;
      for (;;) {
        {
          std::unique_lock lock(mutex);
          const auto due = origin + std::chrono::milliseconds(index * period_ms);
          (void)wake.wait_until(lock, stop, due, [] { return false; });
        }
        if (stop.stop_requested()) return;
        run_caught("an interval", fn);
        const auto elapsed = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin).count());
        index = elapsed / period_ms + 1;  // ticks missed while `fn` ran are skipped
      }
    }

    std::uint64_t period_ms;
    std::function<void()> fn;
    std::jthread thread;
  };

  // Stops and joins every interval's thread; a tick under way ends first.
  void stop_intervals() {
    std::map<TimerId, std::shared_ptr<Interval>> intervals;
    {
      std::lock_guard lock(mutex_);
      intervals.swap(intervals_);
    }
    for (auto& [id, interval] : intervals) interval->thread.request_stop();
    intervals.clear();
  }

  // A delayed write still pending runs now, among the blocking work the end waits for.
  void run_kept_writes() {
    std::map<TimerId, Kept> kept;
    {
      std::lock_guard lock(mutex_);
      kept.swap(kept_);
    }
    for (auto& [id, write] : kept) {
      if (!write.claimed->exchange(true)) spawn_blocking([fn = write.fn] { (*fn)(); });
    }
  }

  // The blocking work already queued finishes, within the deadline; what has not started by then
  // is dropped, and said in one line. Work under way is still waited for: it uses what the
  // runtime's owner is about to drop.
  void finish_blocking_work() {
    std::unique_lock lock(blocking_mutex_);
    const bool done = blocking_idle_.wait_for(lock, std::chrono::milliseconds(stop_deadline_ms_),
                                              [this] { return blocking_queued_ == 0 && blocking_running_ == 0; });
    const std::size_t queued = blocking_queued_;
    const std::size_t running = blocking_running_;
    lock.unlock();
    // Stopped before the line is said, so that what it calls dropped can no longer start.
    blocking_.stop();
    if (!done) {
      diagnostic("Runtime", "at the stop, " + std::to_string(queued) + " queued and " + std::to_string(running) +
                                " running pieces of blocking work (saves, writes) had not finished within " +
                                std::to_string(stop_deadline_ms_) + " ms; the queued ones are dropped");
    }
    blocking_.join();
  }

  std::pair<TimerId, std::shared_ptr<asio::steady_timer>> make_timer() {
    auto timer = std::make_shared<asio::steady_timer>(io_);
    std::lock_guard lock(mutex_);
    const TimerId id = ++next_id_;
    timers_[id] = timer;
    return {id, timer};
  }
  void forget(TimerId id) {
    std::lock_guard lock(mutex_);
    timers_.erase(id);
  }

  struct Kept {
    std::shared_ptr<std::function<void()>> fn;
    std::shared_ptr<std::atomic<bool>> claimed;  // run once: by its timer or at the stop
  };

  const Clock& clock_;
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  asio::thread_pool blocking_;
  std::uint64_t stop_deadline_ms_;
  std::mutex blocking_mutex_;
  std::condition_variable blocking_idle_;
  std::size_t blocking_queued_ = 0;
  std::size_t blocking_running_ = 0;
  std::map<TimerId, Kept> kept_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  TimerId next_id_ = 0;
  std::map<TimerId, std::shared_ptr<asio::steady_timer>> timers_;
  std::map<TimerId, std::shared_ptr<Interval>> intervals_;
};

}  // namespace

std::unique_ptr<Runtime> make_asio_runtime(const Clock& clock, RuntimeOptions options) {
  return std::make_unique<AsioRuntime>(clock, options);
}

struct VirtualRuntime::State {
  explicit State(ManualClock& c, RuntimeOptions options) : clock(c), pool(options.workers + options.blocking_threads) {}
  struct Timer {
    std::uint64_t due_ms;
    std::uint64_t period_ms;  // 0 for a one-off
    std::uint64_t origin_ms;
    std::shared_ptr<std::function<void()>> fn;
    bool kept = false;  // runs at the stop when still pending
  };
  ManualClock& clock;
  asio::thread_pool pool;
  std::mutex mutex;
  std::condition_variable idle_cv;
  std::size_t running = 0;
  TimerId next_id = 0;
  std::map<TimerId, Timer> timers;

  void run_tracked(std::function<void()> work) {
    {
      std::lock_guard lock(mutex);
      ++running;
    }
    asio::post(pool, [this, work = std::move(work)] {
      run_caught("a task", work);
      std::lock_guard lock(mutex);
      if (--running == 0) idle_cv.notify_all();
    });
  }

  // The earliest timer due at or before `limit_ms`, removed or rescheduled, with its function.
  std::shared_ptr<std::function<void()>> take_due(std::uint64_t limit_ms, std::uint64_t now_ms) {
    std::lock_guard lock(mutex);
    auto best = timers.end();
    for (auto it = timers.begin(); it != timers.end(); ++it) {
      if (it->second.due_ms <= limit_ms && (best == timers.end() || it->second.due_ms < best->second.due_ms)) {
        best = it;
      }
    }
    if (best == timers.end()) return nullptr;
    auto fn = best->second.fn;
    if (best->second.period_ms == 0) {
      timers.erase(best);
    } else {
      best->second.due_ms =
          next_multiple_after(best->second.origin_ms, best->second.period_ms, std::max(now_ms, best->second.due_ms));
    }
    return fn;
  }

  std::optional<std::uint64_t> earliest_due() {
    std::lock_guard lock(mutex);
    std::optional<std::uint64_t> best;
    for (const auto& [id, t] : timers) {
      if (!best || t.due_ms < *best) best = t.due_ms;
    }
    return best;
  }
};

VirtualRuntime::VirtualRuntime(ManualClock& clock, RuntimeOptions options)
    : state_(std::make_unique<State>(clock, options)) {}

VirtualRuntime::~VirtualRuntime() {
  request_stop();
  std::vector<std::shared_ptr<std::function<void()>>> kept;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& [id, timer] : state_->timers) {
      if (timer.kept) kept.push_back(timer.fn);
    }
    state_->timers.clear();
  }
  for (auto& fn : kept) state_->run_tracked([fn] { (*fn)(); });
  state_->pool.join();
}

const Clock& VirtualRuntime::clock() const { return state_->clock; }

void VirtualRuntime::spawn(std::function<void()> task) { state_->run_tracked(std::move(task)); }
void VirtualRuntime::spawn_blocking(std::function<void()> work) { state_->run_tracked(std::move(work)); }

TimerId VirtualRuntime::call_after(std::uint64_t delay_ms, std::function<void()> fn) {
  std::lock_guard lock(state_->mutex);
  const std::uint64_t now = state_->clock.monotonic_ms();
  const TimerId id = ++state_->next_id;
  state_->timers[id] = {now + delay_ms, 0, now, std::make_shared<std::function<void()>>(std::move(fn))};
  return id;
}

TimerId VirtualRuntime::call_after_or_at_stop(std::uint64_t delay_ms, std::function<void()> fn) {
  const TimerId id = call_after(delay_ms, std::move(fn));
  std::lock_guard lock(state_->mutex);
  state_->timers[id].kept = true;
  return id;
}

TimerId VirtualRuntime::every(std::uint64_t period_ms, std::function<void()> fn) {
  std::lock_guard lock(state_->mutex);
  const std::uint64_t now = state_->clock.monotonic_ms();
  const TimerId id = ++state_->next_id;
  state_->timers[id] = {now + period_ms, period_ms, now, std::make_shared<std::function<void()>>(std::move(fn))};
  return id;
}

void VirtualRuntime::cancel(TimerId id) {
  std::lock_guard lock(state_->mutex);
  state_->timers.erase(id);
}

void VirtualRuntime::advance_ms(std::uint64_t ms) {
  const std::uint64_t target = state_->clock.monotonic_ms() + ms;
  for (;;) {
    const auto due = state_->earliest_due();
    if (!due || *due > target) break;
    const std::uint64_t now = state_->clock.monotonic_ms();
    if (*due > now) state_->clock.advance_ms(*due - now);
    if (auto fn = state_->take_due(*due, *due)) run_caught("a timer", *fn);
  }
  const std::uint64_t now = state_->clock.monotonic_ms();
  if (target > now) state_->clock.advance_ms(target - now);
}

void VirtualRuntime::jump_ms(std::uint64_t ms) {
  state_->clock.advance_ms(ms);
  const std::uint64_t now = state_->clock.monotonic_ms();
  std::vector<std::shared_ptr<std::function<void()>>> due;
  while (auto fn = state_->take_due(now, now)) due.push_back(std::move(fn));
  for (auto& fn : due) run_caught("a timer", *fn);
}

void VirtualRuntime::wait_idle() {
  std::unique_lock lock(state_->mutex);
  state_->idle_cv.wait(lock, [this] { return state_->running == 0; });
}

}  // namespace pemo::core
