#include "sensing/accessibility_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include "doubles/scripted_focus_probe.hpp"
#include "doubles/sim_accessibility.hpp"
#include "doubles/sim_desktop.hpp"
#include "sensing/foreground_target.hpp"

using namespace pemo::sensing;
using pemo::doubles::SimAccessibility;
using pemo::doubles::SimDesktop;
using pemo::doubles::SimElementNode;
using pemo::platform::ElementFacts;
using pemo::platform::ElementKind;

namespace {

constexpr std::uint32_t kApp = 77;

// The simulated tree behind a gate: the focused element is read only once the gate opens, so a
// request can be held on the worker while the test plays with the channel.
class GatedAccessibility final : public pemo::platform::Accessibility {
 public:
  explicit GatedAccessibility(SimAccessibility& tree) : tree_(tree) {}
  bool connect() override { return tree_.connect(); }
  void disconnect() override {}
  void wake() override { tree_.wake(); }
  void serve_events() override {}
  [[nodiscard]] std::unique_ptr<pemo::platform::AccessibleElement> focused_element() override {
    entered_.fetch_add(1);
    entered_.notify_all();
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [&] { return open_; });
    return tree_.focused_element();
  }
  [[nodiscard]] std::unique_ptr<pemo::platform::AccessibleElement> element_at_point(
      std::uint32_t pid, pemo::platform::PhysicalPosition p) override {
    return tree_.element_at_point(pid, p);
  }
  [[nodiscard]] bool can_climb() const override { return true; }

  void open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void wait_entered(int n) {
    for (int seen = entered_.load(); seen < n; seen = entered_.load()) entered_.wait(seen);
  }

 private:
  SimAccessibility& tree_;
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  std::atomic<int> entered_{0};
};

struct WorkerFixture : ::testing::Test {
  SimDesktop desktop{4000};
  SimAccessibility tree;

  void SetUp() override {
    desktop.bring_to_front(desktop.open({.pid = kApp, .frame = {0, 0, 800, 600}}));
    ElementFacts f;
    f.kind = ElementKind::edit;
    f.rect = pemo::platform::PhysicalRect{100, 100, 400, 30};
    f.pid = kApp;
    f.focusable = f.text_edit = f.has_value = f.has_text = true;
    tree.focus(tree.add(SimElementNode{f, std::nullopt, std::string("typed")}));
  }
};

const FocusProbeRequest kWantText{kApp, 0, std::nullopt, true, 10'000};

TEST_F(WorkerFixture, many_first_requests_start_one_thread) {
  AccessibilityWorker worker(tree, desktop);
  EXPECT_EQ(worker.threads_started(), 0);
  std::vector<std::jthread> callers;
  std::latch go(8);
  for (int i = 0; i < 8; ++i) {
    callers.emplace_back([&, i] {
      go.arrive_and_wait();
      if (i % 2 == 0) {
        EXPECT_EQ(worker.request_focus_probe(kWantText).text, "typed");
      } else {
        worker.wake_accessibility(kApp);
      }
    });
  }
  callers.clear();
  EXPECT_EQ(worker.threads_started(), 1);
  EXPECT_TRUE(worker.set_focused_value(kApp, "sent", 10'000));  // after the wakes, in order
  EXPECT_EQ(tree.wakes(), 4);
  EXPECT_EQ(tree.node(0).text, "sent");
}

TEST_F(WorkerFixture, senders_block_only_when_sixteen_are_queued_and_late_replies_are_dropped) {
  GatedAccessibility gated(tree);
  AccessibilityWorker worker(gated, desktop);
  // The first probe gives up after 1 ms while the worker holds it at the gate.
  EXPECT_EQ(worker.request_focus_probe({kApp, 0, std::nullopt, true, 1}), FocusProbeResult{});
  gated.wait_entered(1);
  for (std::size_t i = 0; i < AccessibilityWorker::kChannelSlots; ++i) worker.wake_accessibility(kApp);
  EXPECT_EQ(worker.queued(), AccessibilityWorker::kChannelSlots);
  std::atomic<bool> sent{false};
  std::jthread seventeenth([&] {
    worker.wake_accessibility(kApp);
    sent = true;
  });
  // Nothing can be awaited for a sender that must stay blocked: a short look is all there is.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(sent);
  gated.open();
  seventeenth.join();
  EXPECT_TRUE(sent);
  // The worker went on past the dropped reply and answers the next caller.
  EXPECT_EQ(worker.request_focus_probe(kWantText).text, "typed");
  EXPECT_EQ(tree.wakes(), 17);
}

TEST_F(WorkerFixture, writes_refused_by_the_element_rules_answer_false) {
  AccessibilityWorker worker(tree, desktop);
  EXPECT_FALSE(worker.set_focused_value(kApp + 1, "x", 10'000));  // another process
  auto node = tree.node(0);
  node.facts.read_only = true;
  tree.change(0, node);
  EXPECT_FALSE(worker.set_focused_value(kApp, "x", 10'000));
  node.facts.read_only = false;
  node.facts.password = true;
  tree.change(0, node);
  EXPECT_FALSE(worker.set_focused_value(kApp, "x", 10'000));
  EXPECT_TRUE(tree.writes().empty());
}

TEST_F(WorkerFixture, without_a_service_or_a_thread_every_request_answers_at_once) {
  tree.set_available(false);
  {
    AccessibilityWorker worker(tree, desktop);
    EXPECT_EQ(worker.request_focus_probe(kWantText), FocusProbeResult{});
    EXPECT_FALSE(worker.set_focused_value(kApp, "x", 10'000));
    EXPECT_EQ(worker.threads_started(), 1);
  }
  tree.set_available(true);
  AccessibilityWorker unstarted(tree, desktop, [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  EXPECT_EQ(unstarted.request_focus_probe(kWantText), FocusProbeResult{});
  EXPECT_FALSE(unstarted.set_focused_value(kApp, "x", 10'000));
  unstarted.wake_accessibility(kApp);
  EXPECT_EQ(unstarted.threads_started(), 0);
  EXPECT_EQ(tree.wakes(), 0);
}

TEST(ForegroundTarget, a_terminal_is_not_probed_and_others_are_probed_for_their_text) {
  pemo::doubles::ScriptedFocusProbe probe;
  EXPECT_EQ(probe_foreground_target(probe, std::nullopt), ForegroundTarget{});
  ForegroundAppSnapshot snapshot;
  snapshot.process_name = "gnome-terminal-server";
  snapshot.pid = kApp;
  snapshot.window = 0x400001;
  snapshot.window_id = 0x400001;
  const auto terminal = probe_foreground_target(probe, snapshot);
  EXPECT_TRUE(terminal.terminal);
  EXPECT_EQ(terminal.pid, kApp);
  EXPECT_TRUE(probe.requests().empty());

  snapshot.process_name = "gedit";
  FocusProbeResult reply = pemo::doubles::found_box(0, 0, 100, 30, 80);
  reply.text = "draft";
  probe.queue(reply);
  const auto target = probe_foreground_target(probe, snapshot);
  EXPECT_EQ(target, (ForegroundTarget{"gedit", "draft", kApp, 0x400001, true, false, false}));
  ASSERT_EQ(probe.requests().size(), 1u);
  EXPECT_TRUE(probe.requests()[0].want_text);
  EXPECT_EQ(probe.requests()[0].wait_ms, 120u);
  EXPECT_EQ(probe.requests()[0].window, 0x400001u);
  // No reply in time: the app is still named, with nothing found.
  EXPECT_EQ(probe_foreground_target(probe, snapshot), (ForegroundTarget{"gedit", std::nullopt, kApp, 0x400001}));
}

}  // namespace
