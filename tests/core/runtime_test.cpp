#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/guarded.hpp"
#include "core/quit_request.hpp"
#include "core/runtime.hpp"

using namespace pemo::core;

TEST(VirtualRuntime, interval_fires_at_each_period_when_time_steps_through) {
  ManualClock clock;
  VirtualRuntime rt(clock);
  const auto t0 = clock.monotonic_ms();
  std::vector<std::uint64_t> ticks;
  rt.every(8, [&] { ticks.push_back(clock.monotonic_ms() - t0); });
  rt.advance_ms(40);
  EXPECT_EQ(ticks, (std::vector<std::uint64_t>{8, 16, 24, 32, 40}));
}

TEST(VirtualRuntime, interval_skips_missed_ticks_after_a_stall) {
  ManualClock clock;
  VirtualRuntime rt(clock);
  const auto t0 = clock.monotonic_ms();
  std::vector<std::uint64_t> ticks;
  rt.every(8, [&] { ticks.push_back(clock.monotonic_ms() - t0); });
  rt.jump_ms(100);   // twelve ticks were missed: one fires, no burst
  rt.advance_ms(8);  // the next is at the next multiple of the period: 104
  EXPECT_EQ(ticks, (std::vector<std::uint64_t>{100, 104}));
}

TEST(VirtualRuntime, one_off_timers_fire_once_in_due_order_and_cancel_works) {
  ManualClock clock;
  VirtualRuntime rt(clock);
  std::vector<int> order;
  rt.call_after(450, [&] { order.push_back(450); });
  rt.call_after(15, [&] { order.push_back(15); });
  const auto cancelled = rt.call_after(100, [&] { order.push_back(100); });
  rt.cancel(cancelled);
  rt.advance_ms(449);
  EXPECT_EQ(order, (std::vector<int>{15}));
  rt.advance_ms(10'000);
  EXPECT_EQ(order, (std::vector<int>{15, 450}));
}

TEST(VirtualRuntime, spawned_tasks_run_on_threads_and_can_be_awaited) {
  ManualClock clock;
  VirtualRuntime rt(clock);
  std::atomic<int> done{0};
  for (int i = 0; i < 20; ++i) rt.spawn([&] { done.fetch_add(1); });
  rt.spawn_blocking([&] { done.fetch_add(100); });
  rt.wait_idle();
  EXPECT_EQ(done.load(), 120);
}

TEST(AsioRuntime, tasks_timers_and_one_shot_handover) {
  SystemClock clock;
  auto rt = make_asio_runtime(clock);
  OneShot<int> from_task;
  rt->spawn([&] { from_task.sender.set_value(7); });
  EXPECT_EQ(from_task.receiver.get(), 7);
  OneShot<bool> from_timer;
  rt->call_after(5, [&] { from_timer.sender.set_value(true); });
  EXPECT_TRUE(from_timer.receiver.get());
  std::atomic<int> ticks{0};
  OneShot<void> three;
  const auto id = rt->every(2, [&] {
    if (ticks.fetch_add(1) == 2) three.sender.set_value();
  });
  three.receiver.wait();
  rt->cancel(id);
  EXPECT_GE(ticks.load(), 3);
}

TEST(AsioRuntime, an_interval_never_overlaps_itself_and_may_cancel_itself) {
  SystemClock clock;
  auto rt = make_asio_runtime(clock);
  std::atomic<int> running{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> ticks{0};
  OneShot<void> cancelled;
  TimerId id = 0;
  std::atomic<bool> id_known{false};
  id = rt->every(1, [&] {
    if (running.fetch_add(1) != 0) overlaps.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // five periods late each time
    running.fetch_sub(1);
    if (ticks.fetch_add(1) == 3 && id_known.load()) {
      rt->cancel(id);  // from inside its own tick: must not wait for itself
      cancelled.sender.set_value();
    }
  });
  id_known.store(true);
  cancelled.receiver.wait();
  const int at_cancel = ticks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ticks.load(), at_cancel) << "no tick after the cancel";
  EXPECT_EQ(overlaps.load(), 0);
}

TEST(AsioRuntime, its_end_waits_for_a_tick_under_way) {
  SystemClock clock;
  std::atomic<bool> tick_ended{false};
  OneShot<void> started;
  {
    auto rt = make_asio_runtime(clock);
    std::atomic<bool> first{true};
    rt->every(1, [&] {
      if (!first.exchange(false)) return;
      started.sender.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      tick_ended.store(true);
    });
    started.receiver.wait();
  }
  EXPECT_TRUE(tick_ended.load());
}

// A task that throws while holding a lock poisons that lock; the runtime keeps serving the next
// task, timer and interval, on both runtimes.
TEST(Runtime, a_throwing_task_poisons_its_lock_and_the_runtime_runs_on) {
  SystemClock system_clock;
  ManualClock manual_clock;
  VirtualRuntime virtual_runtime(manual_clock);
  auto asio_runtime = make_asio_runtime(system_clock);
  for (Runtime* rt : {static_cast<Runtime*>(&virtual_runtime), asio_runtime.get()}) {
    Guarded<int> part(1);
    OneShot<void> thrown;
    rt->spawn([&] {
      auto guard = part.lock();
      *guard = 2;
      thrown.sender.set_value();
      throw std::runtime_error("body failed");
    });
    rt->spawn_blocking([] { throw 7; });
    thrown.receiver.wait();
    OneShot<int> next;
    rt->call_after(1, [] { throw std::logic_error("timer failed"); });
    rt->spawn([&] { next.sender.set_value(part.read_or(-1, [](const int& v) { return v; })); });
    virtual_runtime.advance_ms(5);
    EXPECT_EQ(next.receiver.get(), -1);
    EXPECT_TRUE(part.poisoned());
    EXPECT_EQ(part.with_or_reject([](int&) {}).error(), kPoisonedLock);
  }
  virtual_runtime.wait_idle();
}

TEST(Runtime, the_stop_signal_reaches_every_holder_of_the_token) {
  ManualClock clock;
  std::stop_token token;
  {
    VirtualRuntime rt(clock);
    token = rt.stop_token();
    EXPECT_FALSE(token.stop_requested());
    rt.request_stop();
    EXPECT_TRUE(token.stop_requested());
  }
  SystemClock system_clock;
  auto asio_runtime = make_asio_runtime(system_clock);
  token = asio_runtime->stop_token();
  asio_runtime.reset();
  EXPECT_TRUE(token.stop_requested());
}

// What was acknowledged before the quit is not lost: the saves already queued and the delayed
// writes kept for the stop run before the runtime's end returns.
TEST(AsioRuntime, its_end_finishes_the_queued_saves_and_the_kept_writes_first) {
  SystemClock clock;
  std::atomic<int> saves{0};
  std::atomic<bool> kept_write{false};
  std::atomic<bool> dropped_write{false};
  {
    auto rt = make_asio_runtime(clock, {.workers = 1, .blocking_threads = 1});
    for (int i = 0; i < 5; ++i) rt->spawn_blocking([&] { saves.fetch_add(1); });
    rt->call_after_or_at_stop(60'000, [&] { kept_write = true; });
    const TimerId cancelled = rt->call_after_or_at_stop(60'000, [&] { dropped_write = true; });
    rt->cancel(cancelled);
    rt->call_after(60'000, [&] { dropped_write = true; });  // a plain timer goes with the runtime
  }
  EXPECT_EQ(saves.load(), 5);
  EXPECT_TRUE(kept_write.load());
  EXPECT_FALSE(dropped_write.load());
}

// Standard error read through a pipe while the test runs, so a test can wait for a line.
class StderrPipe {
 public:
  StderrPipe() {
    EXPECT_EQ(::pipe(ends_), 0);
    saved_ = ::dup(2);
    ::dup2(ends_[1], 2);
  }
  ~StderrPipe() {
    ::dup2(saved_, 2);
    ::close(saved_);
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  // Reads until `text` has been written; answers everything read.
  std::string wait_for(std::string_view text) {
    std::string seen;
    char buffer[256];
    while (seen.find(text) == std::string::npos) {
      const ssize_t n = ::read(ends_[0], buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    return seen;
  }

 private:
  int ends_[2] = {-1, -1};
  int saved_ = -1;
};

TEST(AsioRuntime, work_that_cannot_finish_by_the_deadline_is_said_in_one_line) {
  SystemClock clock;
  std::atomic<bool> queued_ran{false};
  std::promise<void> release;
  std::promise<void> started;
  std::string said;
  {
    StderrPipe stderr_pipe;
    auto rt = make_asio_runtime(clock, {.workers = 1, .blocking_threads = 1, .stop_deadline_ms = 20});
    rt->spawn_blocking([&, gate = release.get_future().share()] {
      started.set_value();
      gate.wait();
    });
    rt->spawn_blocking([&] { queued_ran = true; });
    started.get_future().wait();
    // The stuck write is let go only once the end has given up on the one queued behind it.
    std::jthread releaser([&] {
      said = stderr_pipe.wait_for("\n");
      release.set_value();
    });
    rt.reset();
  }
  EXPECT_FALSE(queued_ran.load());
  EXPECT_EQ(said,
            "[Runtime] at the stop, 1 queued and 1 running pieces of blocking work (saves, writes) had not finished "
            "within 20 ms; the queued ones are dropped\n");
}

TEST(VirtualRuntime, its_end_runs_the_kept_writes_still_pending) {
  ManualClock clock;
  std::atomic<int> kept{0};
  {
    VirtualRuntime rt(clock);
    rt.call_after_or_at_stop(300, [&] { kept.fetch_add(1); });
    rt.call_after_or_at_stop(300, [&] { kept.fetch_add(10); });
    rt.advance_ms(300);  // both ran on time
    rt.call_after_or_at_stop(300, [&] { kept.fetch_add(100); });
  }
  EXPECT_EQ(kept.load(), 111);
}

TEST(QuitRequest, reaches_its_holder_once_whenever_it_was_asked) {
  QuitRequest early;
  early.request();
  int told = 0;
  early.on_request([&] { ++told; });
  EXPECT_EQ(told, 1) << "asked before anyone listened";
  early.request();
  EXPECT_EQ(told, 1) << "later requests change nothing";

  QuitRequest later;
  later.on_request([&] { ++told; });
  EXPECT_FALSE(later.requested());
  std::thread([&] { later.request(); }).join();
  EXPECT_TRUE(later.requested());
  EXPECT_EQ(told, 2);
  later.on_request({});
}
