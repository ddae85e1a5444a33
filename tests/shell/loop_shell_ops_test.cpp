#include "shell/loop_shell_ops.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/booted_application.hpp"

namespace pemo::shell::loop_ops_test {

// The default boot: the pet shown, the panel hidden, nothing of ours in front.
struct LoopShellOpsFixture : ::testing::Test {
  LoopShellOpsFixture() { options.argv = {"pemo", "--autostart"}; }
  test::BootOptions options;
  test::BootedApplication boot{options};
  state::App& app() { return boot.application->app(); }
};

TEST_F(LoopShellOpsFixture, the_guard_answers_a_waiting_loop_from_the_main_thread_and_runs_inline_there) {
  LoopShellOps ops(app());
  std::atomic<int> answer{-1};
  std::thread loop([&] { answer = static_cast<int>(ops.check_pet_overlay_busy(true)); });
  while (answer.load() < 0) boot.host.run_posted();
  loop.join();
  EXPECT_EQ(answer.load(), static_cast<int>(companion::OverlayBusy::free));

  const auto own = boot.desktop.open({.pid = boot.desktop.own_pid(), .name = "pemo"});
  boot.desktop.bring_to_front(own);
  EXPECT_EQ(ops.check_pet_overlay_busy(true), companion::OverlayBusy::busy) << "our own window in front";
  EXPECT_EQ(ops.check_pet_overlay_busy(false), companion::OverlayBusy::free)
      << "the cached flags know nothing of the window in front";
  app().state.optimizer_visible.store(true);
  EXPECT_EQ(ops.check_pet_overlay_busy(false), companion::OverlayBusy::busy);
}

// The quit ends the main loop while a pass waits for the guard's answer: the wait ends at once,
// unanswered, and a pass begun after it is refused at once, so the stop that joins the loop's
// thread never waits for good.
TEST_F(LoopShellOpsFixture, the_guard_answers_unavailable_once_the_main_loop_has_stopped) {
  LoopShellOps ops(app());
  std::atomic<int> answer{-1};
  std::thread loop([&] { answer = static_cast<int>(ops.check_pet_overlay_busy(true)); });
  boot.host.close_main_queue();  // before or after its closure is queued: dropped or refused
  loop.join();
  EXPECT_EQ(answer.load(), static_cast<int>(companion::OverlayBusy::unavailable));
  std::thread([&] { answer = static_cast<int>(ops.check_pet_overlay_busy(true)); }).join();
  EXPECT_EQ(answer.load(), static_cast<int>(companion::OverlayBusy::unavailable));
}

TEST_F(LoopShellOpsFixture, the_pointer_is_read_in_logical_pixels_with_its_buttons) {
  LoopShellOps ops(app());
  app().state.pet_monitor_cache.lock()->scale = 2.0;  // as the overlay guard caches it
  boot.desktop.set_pointer(platform::PointerNow{1000, 600, true, false});
  auto& counters = boot.raw_input_counters;
  const bool injected_before = counters.last_left_press_injected.exchange(true);
  auto p = ops.read_pointer_state();
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, 500.0);
  EXPECT_DOUBLE_EQ(p->y, 300.0);
  EXPECT_TRUE(p->left_down);
  EXPECT_FALSE(p->left_down_physical) << "the last left press was injected";
  counters.last_left_press_injected.store(false);
  EXPECT_TRUE(ops.read_pointer_state()->left_down_physical);
  counters.last_left_press_injected.store(injected_before);
  EXPECT_TRUE(ops.left_button_down());
  boot.desktop.set_pointer(std::nullopt);
  EXPECT_FALSE(ops.read_pointer_state());
  EXPECT_FALSE(ops.left_button_down());
}

TEST_F(LoopShellOpsFixture, the_rest_count_moves_with_changes_and_flags_but_not_with_the_loops_reads) {
  LoopShellOps ops(app());
  const auto before = ops.rest().changes;
  (void)ops.pet_position();
  (void)ops.stroll_range();
  (void)ops.magic_shortcut();
  (void)ops.magic_enabled();
  EXPECT_EQ(ops.rest().changes, before);
  ops.set_pet_position({10.0, 20.0});
  const auto moved = ops.rest().changes;
  EXPECT_NE(moved, before);
  app().state.pet_shown.store(!app().state.pet_shown.load());
  const auto flipped = ops.rest().changes;
  EXPECT_NE(flipped, moved);
  app().state.magic_runtime.write_or_skip([](magic::MagicRuntime&) {});
  EXPECT_NE(ops.rest().changes, flipped);
}

TEST_F(LoopShellOpsFixture, the_clipboard_counter_is_read_only_while_a_watcher_counts_it) {
  LoopShellOps ops(app());
  auto& counters = boot.raw_input_counters;
  const bool watched_before = counters.clipboard_watched.exchange(false);
  EXPECT_FALSE(ops.clipboard_sequence()) << "nothing watches the clipboard";
  counters.clipboard_watched.store(true);
  const auto first = ops.clipboard_sequence();
  ASSERT_TRUE(first);
  counters.clipboard_changes.fetch_add(1);
  EXPECT_EQ(ops.clipboard_sequence(), *first + 1);
  counters.clipboard_watched.store(watched_before);
}

TEST_F(LoopShellOpsFixture, unreadable_records_give_the_loops_fallbacks) {
  LoopShellOps ops(app());
  app().state.user_preferences.poison_for_test();
  app().state.pet_stroll_range.poison_for_test();
  app().state.pet_position.poison_for_test();
  EXPECT_EQ(ops.magic_shortcut(), "Alt+E");
  EXPECT_TRUE(ops.magic_enabled());
  EXPECT_DOUBLE_EQ(ops.stroll_range().min_x, 16.0);
  EXPECT_DOUBLE_EQ(ops.stroll_range().max_x, 1244.0);
  EXPECT_FALSE(ops.pet_position());
  ops.set_pet_position({10.0, 20.0});  // skipped, no throw
}

}  // namespace pemo::shell::loop_ops_test
