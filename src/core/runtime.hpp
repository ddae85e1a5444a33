// The async runtime every subsystem schedules work on: tasks, blocking work, one-off timers and
// intervals that skip missed ticks. A task or timer that throws is caught where it runs and
// reported on standard error; the locks it held are poisoned and the process runs on.
// AsioRuntime runs on real threads and real time; VirtualRuntime runs timers on a ManualClock
// that a test (or the harness) steps by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <stop_token>

#include "core/clock.hpp"

namespace pemo::core {

using TimerId = std::uint64_t;

class Runtime {
 public:
  virtual ~Runtime() = default;
  [[nodiscard]] virtual const Clock& clock() const = 0;
  // A short task on the worker pool.
  virtual void spawn(std::function<void()> task) = 0;
  // Work that may block for long (files, sockets, the desktop) on its own pool.
  virtual void spawn_blocking(std::function<void()> work) = 0;
  // Runs `fn` once, `delay_ms` from now.
  virtual TimerId call_after(std::uint64_t delay_ms, std::function<void()> fn) = 0;
  // The same for a delayed write (a debounced save): still pending when the runtime stops, it
  // runs then, with the blocking work that finishes first. A cancel drops it as ever.
  virtual TimerId call_after_or_at_stop(std::uint64_t delay_ms, std::function<void()> fn) = 0;
  // Runs `fn` every `period_ms`, first one period from now. A tick that falls due while an earlier
  // one is still late is skipped: the next tick is the next multiple of the period after now.
  virtual TimerId every(std::uint64_t period_ms, std::function<void()> fn) = 0;
  virtual void cancel(TimerId id) = 0;

  // The run's stop signal: long work (a streamed model reply) watches it and ends at once when
  // the application stops, instead of holding the runtime's end until its own time-out.
  [[nodiscard]] std::stop_token stop_token() const { return stop_.get_token(); }
  void request_stop() { stop_.request_stop(); }

 private:
  std::stop_source stop_;
};

// A value handed over once from one thread to another.
template <class T>
struct OneShot {
  std::promise<T> sender;
  std::future<T> receiver = sender.get_future();
};

// How long the end of a runtime waits for the work it must not lose.
inline constexpr std::uint64_t kStopDeadlineMs = 2000;

struct RuntimeOptions {
  unsigned workers = 2;
  unsigned blocking_threads = 4;
  std::uint64_t stop_deadline_ms = kStopDeadlineMs;
};

[[nodiscard]] std::unique_ptr<Runtime> make_asio_runtime(const Clock& clock, RuntimeOptions options = {});

class VirtualRuntime final : public Runtime {
 public:
  explicit VirtualRuntime(ManualClock& clock, RuntimeOptions options = {});
  ~VirtualRuntime() override;
  VirtualRuntime(const VirtualRuntime&) = delete;
  VirtualRuntime& operator=(const VirtualRuntime&) = delete;

  [[nodiscard]] const Clock& clock() const override;
  void spawn(std::function<void()> task) override;
  void spawn_blocking(std::function<void()> work) override;
  TimerId call_after(std::uint64_t delay_ms, std::function<void()> fn) override;
  TimerId call_after_or_at_stop(std::uint64_t delay_ms, std::function<void()> fn) override;
  TimerId every(std::uint64_t period_ms, std::function<void()> fn) override;
  void cancel(TimerId id) override;

  // Moves the clock forward through every due instant in order, firing timers on this thread.
  void advance_ms(std::uint64_t ms);
  // Moves the clock at once, as if the process had stalled, then fires what is due once each.
  void jump_ms(std::uint64_t ms);
  // Waits until every spawned task has finished (tasks run on real threads).
  void wait_idle();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pemo::core
