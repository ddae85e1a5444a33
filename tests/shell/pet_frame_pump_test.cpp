// The pet frame on the simulated desktop: what the main thread does with it and in which order,
// how writes coalesce into one application, and the overlay guard beside full-screen applications.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "companion/companion_activity_shared.hpp"
#include "ipc/events.hpp"
#include "platform/host.hpp"
#include "shell/pet_frame_pump.hpp"
#include "shell/windows/pet_overlay_guard.hpp"
#include "support/booted_application.hpp"

namespace pemo::shell {
namespace {

using companion::CompanionActivityShared;
using companion::DragFollow;
using companion::InterruptReason;

platform::WindowSpec pump_window(std::string label, std::uint32_t width, std::uint32_t height, bool visible) {
  platform::WindowSpec w;
  w.label = std::move(label);
  w.width = width;
  w.height = height;
  w.visible = visible;
  w.resizable = false;
  return w;
}

std::expected<AppConfiguration, std::string> pump_pet_and_panel() {
  return AppConfiguration{{pump_window("pet", 180, 220, true), pump_window("optimizer", 412, 480, false)},
                          [](std::string_view) { return std::nullopt; }};
}

std::expected<AppConfiguration, std::string> pump_panel_only() {
  return AppConfiguration{{pump_window("optimizer", 412, 480, false)}, [](std::string_view) { return std::nullopt; }};
}

struct PetFramePump : ::testing::Test {
  explicit PetFramePump(ConfigurationBuilder configuration = pump_pet_and_panel) {
    test::BootOptions options;
    options.build_configuration = std::move(configuration);
    options.argv = {"pemo", "--autostart"};
    boot = std::make_unique<test::BootedApplication>(std::move(options));
    shared = companion_activity_shared(app());
    boot->host.run_posted();
    mark();
  }

  state::App& app() { return boot->application->app(); }
  state::SharedAppState& state() { return app().state; }
  void mark() {
    boot->host.run_posted();
    seen_events = boot->host.events().size();
    seen_calls = boot->host.calls().size();
  }
  std::vector<std::string> event_names_since_mark() {
    boot->host.run_posted();
    std::vector<std::string> out;
    const auto all = boot->host.events();
    for (std::size_t i = seen_events; i < all.size(); ++i) out.push_back(all[i].name);
    return out;
  }
  std::vector<std::string> payloads_since_mark(std::string_view name) {
    boot->host.run_posted();
    std::vector<std::string> out;
    const auto all = boot->host.events();
    for (std::size_t i = seen_events; i < all.size(); ++i) {
      if (all[i].name == name) out.push_back(all[i].payload);
    }
    return out;
  }
  std::vector<std::string> calls_since_mark() {
    const auto all = boot->host.calls();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_calls, all.size())), all.end()};
  }
  std::optional<state::LogicalPoint> pet_position() { return *state().pet_position.lock(); }

  std::unique_ptr<test::BootedApplication> boot;
  std::shared_ptr<CompanionActivityShared> shared;
  std::size_t seen_events = 0;
  std::size_t seen_calls = 0;
};

// The index of the first call that starts with `prefix`, or the number of calls.
std::size_t pump_call_index(const std::vector<std::string>& calls, std::string_view prefix) {
  const auto it = std::ranges::find_if(calls, [&](const std::string& c) { return c.starts_with(prefix); });
  return static_cast<std::size_t>(it - calls.begin());
}

TEST_F(PetFramePump, the_events_go_out_in_their_fixed_order_whatever_order_they_were_queued_in) {
  companion::queue_companion_interrupt(*shared, InterruptReason::drag, app().clock);
  companion::queue_companion_sample(*shared, companion::CompanionSample{1, 2, 224, 0, false, false, true},
                                    sensing::KeyStrikeEvent{}, std::nullopt, 99);
  companion::queue_pet_drag_ended(*shared);
  companion::queue_magic_state_view(*shared, {});
  companion::queue_pet_gaze(*shared, companion::PetGaze{0.5, 0.5}, true);
  companion::queue_pet_stroll(*shared, companion::PetStroll{"walking", 1});
  companion::queue_pet_move(*shared, 300, 200, companion::PetDragMotion{"moving", 1, 2, false});

  using namespace ipc::event;
  EXPECT_EQ(event_names_since_mark(),
            (std::vector<std::string>{
                std::string(kPetDragMotion), std::string(kPetStroll), std::string(kPetGaze), std::string(kPetDizzy),
                std::string(kMagicState), std::string(kCompanionInterrupt), std::string(kPetDragEnded),
                std::string(kActivityTick), std::string(kKeyStrike), std::string(kCompanionSample)}));
  EXPECT_EQ(payloads_since_mark(kCompanionInterrupt), std::vector<std::string>{R"("drag")"});
  EXPECT_EQ(payloads_since_mark(kPetDizzy), std::vector<std::string>{"null"});
  EXPECT_EQ(payloads_since_mark(kPetDragMotion),
            std::vector<std::string>{R"({"phase":"moving","vx":1.0,"vy":2.0,"railSliding":false})"});
  EXPECT_EQ(payloads_since_mark(kKeyStrike),
            std::vector<std::string>{R"({"hand":"left","seq":0,"kpm":0.0,"state":"idle","observedAtMs":99})"});
}

TEST_F(PetFramePump, the_window_moves_before_click_through_and_the_pet_actions_in_their_order) {
  companion::queue_pet_quick_menu(*shared);
  companion::queue_pet_pat(*shared, 0);
  companion::queue_optimizer_toggle_from_pet(*shared);
  companion::queue_pet_click_through(*shared, true);
  companion::queue_pet_move(*shared, 400, 300, std::nullopt);
  boot->host.run_posted();

  const auto calls = calls_since_mark();
  const std::size_t moved = pump_call_index(calls, "set_position pet");
  const std::size_t click_through = pump_call_index(calls, "set_extended_style pet");
  const std::size_t panel_shown = pump_call_index(calls, "show optimizer");
  const std::size_t menu = pump_call_index(calls, "popup_menu pet");
  ASSERT_LT(menu, calls.size()) << testing::PrintToString(calls);
  EXPECT_LT(moved, click_through);
  EXPECT_LT(click_through, panel_shown);
  EXPECT_LT(panel_shown, menu);
  EXPECT_EQ(pet_position(), (state::LogicalPoint{400, 300}));
  EXPECT_TRUE(boot->host.window("optimizer").visible);
  const auto pats = payloads_since_mark(ipc::event::kPetTouchFeedback);
  ASSERT_EQ(pats.size(), 1U);
  EXPECT_NE(pats[0].find(R"("zone":"head")"), std::string::npos) << pats[0];
}

TEST_F(PetFramePump, no_pat_zone_means_no_pat) {
  companion::queue_pet_move(*shared, 400, 300, std::nullopt);
  companion::queue_pet_pat(*shared, companion::kNoPatZone);
  EXPECT_EQ(event_names_since_mark(), std::vector<std::string>{});
  EXPECT_EQ(pet_position(), (state::LogicalPoint{400, 300}));
}

TEST_F(PetFramePump, a_position_beats_a_follow_and_a_follow_moves_only_in_its_own_generation) {
  struct Case {
    const char* name;
    bool position;
    bool generation_moved_on;
    state::LogicalPoint expected;
  };
  const std::vector<Case> cases = {
      {"a follow alone moves the pet", false, false, {500, 250}},
      {"a follow after a drag step or reset moves nothing", false, true, {100, 100}},
      {"a position wins and the follow is dropped", true, false, {320, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    companion::queue_pet_move(*shared, 100, 100, std::nullopt);
    boot->host.run_posted();
    const sensing::Generation generation = std::make_shared<std::atomic<std::uint64_t>>(3);
    companion::queue_pet_drag_follow(*shared, DragFollow{generation, 3, 500, 250});
    if (c.position) companion::queue_pet_move(*shared, 320, 240, std::nullopt);
    if (c.generation_moved_on) generation->fetch_add(1);
    boot->host.run_posted();
    EXPECT_EQ(pet_position(), c.expected);
    EXPECT_EQ(generation.use_count(), 1) << "the applied frame still holds the follow";
  }
}

TEST_F(PetFramePump, writes_before_the_main_thread_runs_coalesce_into_one_application) {
  companion::queue_pet_gaze(*shared, companion::PetGaze{0.1, 0.1}, false);
  companion::queue_pet_gaze(*shared, companion::PetGaze{0.2, 0.2}, false);
  companion::queue_pet_gaze(*shared, companion::PetGaze{-0.3, 0.4}, false);
  EXPECT_EQ(payloads_since_mark(ipc::event::kPetGaze), std::vector<std::string>{R"({"gx":-0.3,"gy":0.4})"});
}

TEST_F(PetFramePump, a_write_made_while_the_frame_is_applied_goes_out_right_after_without_another_wake) {
  bool queued = false;
  boot->host.on_emit([&](const pemo::doubles::EmittedEvent& e) {
    if (queued || e.name != ipc::event::kPetGaze) return;
    queued = true;
    companion::queue_pet_stroll(*shared, companion::PetStroll{"stopped", -1});
  });
  companion::queue_pet_gaze(*shared, companion::PetGaze{0.1, 0.1}, false);
  EXPECT_EQ(event_names_since_mark(),
            (std::vector<std::string>{std::string(ipc::event::kPetGaze), std::string(ipc::event::kPetStroll)}));
  boot->host.on_emit({});
}

TEST_F(PetFramePump, failed_emits_are_skipped_and_the_pump_goes_on) {
  boot->host.fail("emit", "no page");
  companion::queue_pet_gaze(*shared, companion::PetGaze{0.1, 0.1}, true);
  companion::queue_pet_drag_ended(*shared);
  boot->host.run_posted();
  boot->host.fail("emit", "");
  mark();
  companion::queue_pet_drag_ended(*shared);
  EXPECT_EQ(event_names_since_mark(), std::vector<std::string>{std::string(ipc::event::kPetDragEnded)});
}

// A foreign window that asks for full screen and covers the monitor.
pemo::doubles::SimForeignWindow full_screen_player() {
  pemo::doubles::SimForeignWindow w;
  w.pid = 777;
  w.name = "player";
  w.frame = {0, 0, 1920, 1080};
  w.fullscreen = true;
  return w;
}

TEST_F(PetFramePump, the_guard_hides_the_pet_for_full_screen_and_shows_it_again_restyled) {
  const auto player = boot->desktop.open(full_screen_player());
  boot->desktop.bring_to_front(player);
  EXPECT_TRUE(windows::guard_pet_overlay(app())) << "a hidden pet is busy";
  EXPECT_FALSE(boot->host.window("pet").visible);
  EXPECT_TRUE(state().pet_hidden_for_fullscreen.load());
  EXPECT_FALSE(state().pet_shown.load());
  EXPECT_TRUE(windows::guard_pet_overlay(app())) << "still full screen";
  EXPECT_FALSE(boot->host.window("pet").visible);

  boot->desktop.close(player);
  boot->desktop.bring_to_front(std::nullopt);
  ASSERT_TRUE(boot->host.set_extended_style("pet", 0));  // spoilt, so the restyle shows as a call
  mark();
  EXPECT_FALSE(windows::guard_pet_overlay(app()));
  EXPECT_TRUE(boot->host.window("pet").visible);
  EXPECT_FALSE(state().pet_hidden_for_fullscreen.load());
  EXPECT_TRUE(state().pet_shown.load());
  const auto calls = calls_since_mark();
  EXPECT_LT(pump_call_index(calls, "show pet"), pump_call_index(calls, "set_extended_style pet"));
  EXPECT_LT(pump_call_index(calls, "set_extended_style pet"), calls.size()) << testing::PrintToString(calls);
}

TEST_F(PetFramePump, a_pet_hidden_before_the_full_screen_stays_hidden_after_it) {
  ASSERT_TRUE(boot->host.hide("pet"));
  const auto player = boot->desktop.open(full_screen_player());
  boot->desktop.bring_to_front(player);
  EXPECT_TRUE(windows::guard_pet_overlay(app()));
  EXPECT_FALSE(state().pet_hidden_for_fullscreen.load());
  boot->desktop.close(player);
  boot->desktop.bring_to_front(std::nullopt);
  mark();
  EXPECT_TRUE(windows::guard_pet_overlay(app()));
  EXPECT_FALSE(boot->host.window("pet").visible);
  EXPECT_EQ(pump_call_index(calls_since_mark(), "show pet"), calls_since_mark().size());
}

TEST_F(PetFramePump, the_guard_answers_busy_for_the_panel_or_an_own_window_in_front_and_caches_what_it_saw) {
  EXPECT_FALSE(windows::guard_pet_overlay(app()));
  EXPECT_FALSE(state().optimizer_visible.load());
  EXPECT_TRUE(state().pet_shown.load());

  pemo::doubles::SimForeignWindow own;
  own.pid = boot->desktop.own_pid();
  own.name = "settings";
  const auto own_window = boot->desktop.open(own);
  boot->desktop.bring_to_front(own_window);
  EXPECT_TRUE(windows::guard_pet_overlay(app()));
  EXPECT_FALSE(state().optimizer_visible.load()) << "an own window in front is not cached";
  boot->desktop.close(own_window);
  boot->desktop.bring_to_front(std::nullopt);

  ASSERT_TRUE(boot->host.show("optimizer"));
  EXPECT_TRUE(windows::guard_pet_overlay(app()));
  EXPECT_TRUE(state().optimizer_visible.load());
  ASSERT_TRUE(boot->host.hide("optimizer"));
  EXPECT_FALSE(windows::guard_pet_overlay(app()));
  EXPECT_FALSE(state().optimizer_visible.load());
}

TEST_F(PetFramePump, the_guard_refreshes_the_stroll_range) {
  state().pet_stroll_range.lock()->max_x = 5;
  (void)windows::guard_pet_overlay(app());
  EXPECT_EQ(*state().pet_stroll_range.lock(), (state::StrollRange{16, 1920 - 196}));
}

struct PetFramePumpWithoutPet : PetFramePump {
  PetFramePumpWithoutPet() : PetFramePump(pump_panel_only) {}
};

TEST_F(PetFramePumpWithoutPet, click_through_and_the_guard_do_nothing_and_the_pet_counts_as_busy) {
  companion::queue_pet_click_through(*shared, true);
  companion::queue_pet_drag_ended(*shared);
  EXPECT_EQ(event_names_since_mark(), std::vector<std::string>{std::string(ipc::event::kPetDragEnded)});
  const auto player = boot->desktop.open(full_screen_player());
  boot->desktop.bring_to_front(player);
  EXPECT_TRUE(windows::guard_pet_overlay(app()));
  EXPECT_FALSE(state().pet_hidden_for_fullscreen.load());
  const auto calls = calls_since_mark();
  for (const auto& call : calls) EXPECT_EQ(call.find(" pet"), std::string::npos) << call;
}

}  // namespace
}  // namespace pemo::shell
