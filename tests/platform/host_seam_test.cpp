// What every host does alike above its primitives (page-call routing, the framework commands, the
// event-name rule, their texts), and the main thread of the hosts without an event loop: the
// simulated host's pumped queue and the headless host's loop.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

#include "doubles/sim_host.hpp"
#include "platform/headless_host.hpp"
#include "support/unique_temp_dir.hpp"

namespace pemo::platform {
namespace {

using namespace std::chrono_literals;

PageAnswer call(pemo::doubles::SimHost& host, std::string command, std::string args, std::string window = "pet") {
  std::optional<PageAnswer> answer;
  int answers = 0;
  host.page_call({std::move(command), std::move(args), std::move(window)}, [&](PageAnswer a) {
    ++answers;
    answer = std::move(a);
  });
  EXPECT_EQ(answers, 1);
  return answer.value_or(std::unexpected(std::string("no answer")));
}

class HostSeam : public ::testing::Test {
 protected:
  HostSeam() {
    WindowSpec pet;
    pet.label = "pet";
    EXPECT_EQ(host_.run({pet}, {}), 0);
    HostHandlers handlers;
    // The program knows one command; like the dispatcher it answers an unknown name itself and
    // still reports it as unknown.
    handlers.command = [](const PageCall& c, Responder respond) {
      if (c.command == "known") {
        respond(std::string("1"));
        return true;
      }
      respond(std::unexpected("Command " + c.command + " not found"));
      return false;
    };
    host_.set_handlers(std::move(handlers));
  }

  test::UniqueTempDir dir_{"pemo-host-seam"};
  pemo::doubles::SimHost host_{dir_.path(), [](std::string_view key, std::string_view label) -> Status {
                                 if (key == "plugin:menu|popup" || label == "stranger") {
                                   return std::unexpected("Command " + std::string(key) + " not allowed by ACL");
                                 }
                                 return {};
                               }};
};

TEST_F(HostSeam, page_calls_are_routed_and_answered_once_with_the_shared_texts) {
  struct Case {
    std::string command;
    std::string args;
    std::string window;
    PageAnswer expected;
  };
  const std::string bad_name(kInvalidEventName);
  const Case cases[] = {
      {"known", "{}", "pet", std::string("1")},
      {"unknown", "{}", "pet", std::unexpected(std::string("Command unknown not found"))},
      {"plugin:event|listen", R"({"event":"pemo://x"})", "pet", std::string("null")},
      {"plugin:event|listen", R"({"event":"bad name"})", "pet", std::unexpected(bad_name)},
      {"plugin:event|emit", R"({"event":5})", "pet", std::unexpected(bad_name)},
      {"plugin:event|emit", R"({"event":"pemo://bus","payload":{"type":"x"}})", "pet", std::string("null")},
      {"plugin:event|emit", R"({"event":"pemo://magic-state","payload":{}})", "pet",
       std::unexpected(std::string("a page may emit only pemo://bus, not pemo://magic-state"))},
      {"plugin:event|emit", R"({"event":"pemo://agent-status"})", "pet",
       std::unexpected(std::string("a page may emit only pemo://bus, not pemo://agent-status"))},
      {"plugin:event|emit", R"({"event":"x","n":1e400})", "pet",
       std::unexpected(std::string("invalid args for command plugin:event|emit: expected an object"))},
      {"plugin:window|hide", "{}", "ghost", std::unexpected(std::string("window not found: ghost"))},
      {"plugin:window|start_dragging", "{}", "pet", std::string("null")},
      {"plugin:window|outer_position", "{}", "pet", std::string(R"({"x":0,"y":0})")},
      {"plugin:menu|popup", "{}", "pet", std::unexpected(std::string("Command plugin:menu|popup not allowed by ACL"))},
      {"plugin:event|listen", R"({"event":"x"})", "stranger",
       std::unexpected(std::string("Command plugin:event|listen not allowed by ACL"))},
      {"plugin:app|version", "{}", "pet", std::unexpected(std::string("Command plugin:app|version not found"))},
  };
  for (const auto& c : cases) EXPECT_EQ(call(host_, c.command, c.args, c.window), c.expected) << c.command;
  host_.run_posted();
  ASSERT_EQ(host_.events().size(), 1U) << "a refused emit reaches no window";
  EXPECT_EQ(host_.events()[0].name, kPageBusEvent);
}

// Each subscription a page holds is counted, so that the host can leave a page out of an event it
// does not listen to; a refused or malformed one counts for nothing.
TEST_F(HostSeam, a_page_listens_while_it_holds_a_subscription_to_the_event) {
  const auto listen = [&](const char* verb, const char* event, const char* window = "pet") {
    (void)call(host_, std::string("plugin:event|") + verb, std::string(R"({"event":")") + event + R"("})", window);
  };
  EXPECT_FALSE(host_.page_listens("pet", "pemo://tick"));
  listen("listen", "pemo://tick");
  listen("listen", "pemo://tick");
  listen("listen", "pemo://tick", "stranger");
  listen("listen", "bad name");
  listen("unlisten", "pemo://tick");
  EXPECT_TRUE(host_.page_listens("pet", "pemo://tick")) << "one of two subscriptions is still held";
  EXPECT_FALSE(host_.page_listens("optimizer", "pemo://tick"));
  EXPECT_FALSE(host_.page_listens("stranger", "pemo://tick"));
  EXPECT_FALSE(host_.page_listens("pet", "bad name"));
  listen("unlisten", "pemo://tick");
  listen("unlisten", "pemo://tick");
  EXPECT_FALSE(host_.page_listens("pet", "pemo://tick"));
  listen("listen", "pemo://tick");
  EXPECT_TRUE(host_.page_listens("pet", "pemo://tick")) << "an extra unlisten leaves no debt behind";
}

TEST_F(HostSeam, emit_posts_to_the_main_thread_and_never_waits) {
  std::thread worker([this] { EXPECT_TRUE(host_.emit("pemo://from-worker", "1")); });
  worker.join();
  EXPECT_TRUE(call(host_, "plugin:event|emit", R"({"event":"pemo://bus","payload":[2]})"));
  ASSERT_EQ(host_.events().size(), 1U) << "a page's emit is delivered where it is handled, on the main thread";
  host_.run_posted();
  const auto events = host_.events();
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].name, "pemo://bus");
  EXPECT_EQ(events[1].name, "pemo://from-worker");
  EXPECT_EQ(events[1].payload, "1");
}

TEST_F(HostSeam, a_worker_waiting_on_the_main_thread_waits_for_the_pump) {
  auto shown = std::async(std::launch::async, [this] { return host_.show("pet"); });
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (host_.main_waiters() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(host_.main_waiters(), 1U);
  EXPECT_EQ(shown.wait_for(50ms), std::future_status::timeout) << "nothing runs until the main thread pumps";
  while (shown.wait_for(1ms) != std::future_status::ready) host_.run_posted();
  EXPECT_TRUE(shown.get());
  EXPECT_TRUE(host_.window("pet").visible);
}

TEST_F(HostSeam, a_main_thread_that_never_pumps_is_caught) {
  host_.set_main_wait_limit(50ms);
  // As a command body would when the main thread blocks on it: the wait is given up and counted.
  const auto hidden = std::async(std::launch::async, [this] { return host_.hide("pet"); }).get();
  ASSERT_FALSE(hidden);
  EXPECT_EQ(hidden.error(), "the main thread did not answer: hide");
  EXPECT_EQ(host_.unanswered_main_waits(), 1U);
  host_.run_posted();  // the given-up closure does not run late
  EXPECT_TRUE(host_.window("pet").visible);
}

TEST_F(HostSeam, both_data_folders_are_one_as_on_the_desktop) {
  EXPECT_EQ(host_.local_data_dir(), host_.app_data_dir());
  HeadlessHost headless(dir_.path() / "headless");
  EXPECT_EQ(headless.local_data_dir(), headless.app_data_dir());
  EXPECT_TRUE(std::filesystem::is_directory(*headless.app_data_dir()));
  EXPECT_FALSE(HeadlessHost({}).app_data_dir());
}

TEST_F(HostSeam, a_window_belongs_to_the_monitor_it_overlaps_most_and_takes_its_scale) {
  EXPECT_EQ(host_.monitors()->size(), 1U);
  ASSERT_TRUE(host_.set_size("pet", {180, 220}));
  EXPECT_EQ(host_.monitor_of("pet")->value().work_area, (PhysicalRect{0, 0, 1920, 1032}));
  const Monitor left{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true};
  const Monitor right{{1920, 0, 2880, 1620}, {1920, 0, 2880, 1580}, 1.5, false};
  host_.set_monitors({left, right});
  ASSERT_TRUE(host_.set_position("pet", {1800, 100}));  // 120 px on the left, 60 on the right
  EXPECT_EQ(host_.monitor_of("pet")->value(), left);
  ASSERT_TRUE(host_.set_position("pet", {1880, 100}));
  EXPECT_EQ(host_.monitor_of("pet")->value(), right);
  host_.set_monitors({right});
  EXPECT_EQ(*host_.scale_factor("pet"), 1.5);
  ASSERT_TRUE(host_.set_position("pet", {-500, -500}));
  EXPECT_EQ(*host_.monitor_of("pet"), std::nullopt);
  host_.fail("monitors", "no screen");
  EXPECT_EQ(host_.monitors().error(), "no screen");
}

TEST(HeadlessHost, runs_its_queue_until_exit_and_keeps_nothing) {
  HeadlessHost host("");
  std::atomic<int> ran{0};
  std::jthread worker;
  const auto code = host.run({}, [&] {
    EXPECT_TRUE(host.on_main_thread());
    worker = std::jthread([&] {
      for (int i = 0; i < 1000; ++i) EXPECT_TRUE(host.emit("pemo://tick", "null"));  // delivered to no page
      host.call_on_main([&] { ran.fetch_add(host.on_main_thread() ? 1 : 100); });
      host.exit(3);
    });
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(host.show("pet").error(), "window not found: pet");
  EXPECT_TRUE(host.set_tray({}));
  EXPECT_FALSE(host.register_shortcut("Alt+S"));
}

TEST(HeadlessHost, a_wait_on_an_ended_loop_is_given_up) {
  HeadlessHost host("");
  host.exit(0);
  EXPECT_EQ(host.run({}, {}), 0);
  bool ran = false;
  Status answer;
  std::thread([&] { answer = host.call_on_main([&] { ran = true; }); }).join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(answer, std::unexpected(std::string(kMainLoopStopped)));
}

// The main-thread rules every host shares, on the queue that holds them.
std::size_t wait_for_waiters(const MainQueue& queue, std::size_t count) {
  while (queue.waiters() < count) std::this_thread::yield();
  return queue.waiters();
}

TEST(MainQueue, a_post_waits_for_the_main_thread_and_never_runs_on_the_poster) {
  MainQueue queue;
  std::thread::id ran_on;
  std::thread([&] { EXPECT_TRUE(queue.post([&] { ran_on = std::this_thread::get_id(); })); }).join();
  EXPECT_EQ(ran_on, std::thread::id());
  queue.run_pending();
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(MainQueue, once_the_loop_has_stopped_a_post_is_refused_and_every_waiter_released) {
  MainQueue queue;
  bool ran = false;
  auto waiting = std::async(std::launch::async, [&] { return queue.call([&] { ran = true; }, 24h); });
  wait_for_waiters(queue, 1);
  queue.close();
  EXPECT_EQ(waiting.get(), std::unexpected(std::string(kMainLoopStopped)));
  EXPECT_FALSE(queue.post([&] { ran = true; }));
  const auto late = std::async(std::launch::async, [&] { return queue.call([&] { ran = true; }, 24h); }).get();
  EXPECT_EQ(late, std::unexpected(std::string(kMainLoopStopped))) << "refused at once, not after the limit";
  queue.run_pending();
  EXPECT_FALSE(ran);
  EXPECT_EQ(queue.unanswered_waits(), 0U) << "released, not timed out";
}

TEST(MainQueue, a_closure_that_throws_gives_its_waiter_the_failure_and_the_queue_runs_on) {
  MainQueue queue;
  ::testing::internal::CaptureStderr();
  auto waiting = std::async(std::launch::async,
                            [&] { return queue.call([] { throw std::runtime_error("the window has gone"); }, 24h); });
  wait_for_waiters(queue, 1);
  int later = 0;
  queue.post([] { throw std::logic_error("a posted fault"); });
  queue.post([&] { ++later; });
  queue.run_pending();
  EXPECT_EQ(waiting.get(), std::unexpected(std::string("the window has gone")));
  EXPECT_EQ(later, 1);
  EXPECT_EQ(queue.call([] { throw 7; }, 24h), std::unexpected(std::string("an unknown exception"))) << "inline too";
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[Runtime] a main-thread task failed: the window has gone"), std::string::npos) << log;
  EXPECT_NE(log.find("[Runtime] a main-thread task failed: a posted fault"), std::string::npos) << log;
}

TEST(MainQueue, a_host_loop_is_woken_once_for_work_posted_while_it_sleeps) {
  std::atomic<int> wakes{0};
  MainQueue queue([&] { wakes.fetch_add(1); });
  std::thread([&] {
    for (int i = 0; i < 3; ++i) queue.post([] {});
  }).join();
  EXPECT_EQ(wakes.load(), 1);
  queue.run_pending();
  queue.post([] {});
  EXPECT_EQ(wakes.load(), 2);
  queue.close();
  EXPECT_FALSE(queue.post([] {}));
  EXPECT_EQ(wakes.load(), 2) << "a closed queue wakes nobody";
}

}  // namespace
}  // namespace pemo::platform
