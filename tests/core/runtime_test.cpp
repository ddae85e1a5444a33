#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/guarded.hpp"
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
