// The panel beside the pet on the simulated desktop: open and close, user placement and its saved
// bounds, the grip, the content height, the pet's pats and drags, click-through and the focus
// handed back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/audio_command.hpp"
#include "ipc/events.hpp"
#include "platform/host.hpp"
#include "shell/state/optimizer_bounds.hpp"
#include "shell/windows/native_window_style.hpp"
#include "shell/windows/panel_placement.hpp"
#include "shell/windows/pet_window_helpers.hpp"
#include "support/booted_application.hpp"

namespace pemo::shell {
namespace {

using pemo::doubles::EmittedEvent;
using platform::PhysicalPosition;
using platform::PhysicalSize;

std::expected<AppConfiguration, std::string> pet_and_panel() {
  platform::WindowSpec pet;
  pet.label = "pet";
  pet.width = 180;
  pet.height = 220;
  pet.resizable = false;
  pet.focusable = false;
  platform::WindowSpec optimizer;
  optimizer.label = "optimizer";
  optimizer.width = 412;
  optimizer.height = 480;
  optimizer.visible = false;
  return AppConfiguration{{pet, optimizer}, [](std::string_view) { return std::nullopt; }};
}

struct Panel : ::testing::Test {
  Panel() { boot_afresh(); }

  void boot_afresh() {
    boot.reset();
    test::BootOptions options;
    options.build_configuration = pet_and_panel;
    options.argv = {"pemo", "--autostart"};  // no first-run panel among the panel's own moves
    options.companion_loop = false;          // nor the companion loop's samples
    boot = std::make_unique<test::BootedApplication>(std::move(options));
    seen = 0;
  }

  platform::PageAnswer invoke(const std::string& command, const std::string& args = "{}") {
    return boot->invoke(command, args);
  }
  // The events emitted from now on, as "name payload".
  void mark() { seen = boot->host.events().size(); }
  std::vector<std::string> events_since_mark(std::string_view only = {}) {
    boot->host.run_posted();
    std::vector<std::string> out;
    const auto all = boot->host.events();
    for (std::size_t i = seen; i < all.size(); ++i) {
      if (only.empty() || all[i].name == only) out.push_back(all[i].name + " " + all[i].payload);
    }
    return out;
  }
  // The payloads of the events named `name` emitted since the mark.
  std::vector<std::string> payloads_since_mark(std::string_view name) {
    std::vector<std::string> out;
    for (const auto& line : events_since_mark(name)) out.push_back(line.substr(name.size() + 1));
    return out;
  }
  state::OptimizerWindowBounds bounds() { return *state().optimizer_bounds.lock(); }
  state::SharedAppState& state() { return boot->application->state(); }
  void advance_ms(std::uint64_t ms) {
    boot->runtime->advance_ms(ms);
    boot->runtime->wait_idle();
  }
  std::filesystem::path bounds_file() { return boot->data_dir.path() / "optimizer_bounds.json"; }
  std::string file_text(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::unique_ptr<test::BootedApplication> boot;
  std::size_t seen = 0;
};

TEST_F(Panel, setup_docks_the_pet_at_the_bottom_right_of_the_primary_work_area) {
  EXPECT_EQ(boot->host.window("pet").position, (PhysicalPosition{1920 - 216, 1032 - 244}));
  EXPECT_FALSE(boot->host.window("pet").focusable);
  EXPECT_TRUE(boot->host.window("pet").all_workspaces);
  EXPECT_FALSE(boot->host.window("optimizer").resizable);
  EXPECT_EQ(*state().optimizer_bounds_path.lock(), bounds_file());
}

TEST_F(Panel, toggle_opens_then_closes_with_matching_events) {
  mark();
  const auto opened = invoke("toggle_optimizer_window");
  ASSERT_TRUE(opened) << opened.error();
  // Pet at (1704, 788) 180x220, panel 412x280, work area 1920x1032: left of the pet, bottom 12 below but kept
  // 16 px above the work area's bottom.
  const std::string placement = R"({"visible":true,"pointerSide":"right","x":1280,"y":736})";
  EXPECT_EQ(*opened, placement);
  // The companion holds still for the panel, and the pet page hears it.
  const std::string idle_tick =
      R"(pemo://activity-tick {"ewmaKpm":0.0,"state":"idle","sustainedTypingSecs":0.0,"idleSecs":0.0,)"
      R"("clipboardJustCopied":false,"observedAtMs":1767225600000})";
  EXPECT_EQ(events_since_mark(), (std::vector<std::string>{"pemo://popup-placement " + placement,
                                                           "pemo://optimizer-opened " + placement, idle_tick}));
  EXPECT_TRUE(boot->host.window("optimizer").visible);
  EXPECT_TRUE(boot->host.window("optimizer").focused);
  EXPECT_TRUE(state().optimizer_open.load());

  mark();
  EXPECT_EQ(*invoke("toggle_optimizer_window"), R"({"visible":false,"pointerSide":"right","x":0,"y":0})");
  EXPECT_EQ(events_since_mark(), (std::vector<std::string>{"pemo://optimizer-manual-height false", idle_tick}));
  EXPECT_FALSE(boot->host.window("optimizer").visible);
  EXPECT_FALSE(state().optimizer_open.load());
}

TEST_F(Panel, force_open_raises_a_visible_panel_without_a_second_opening) {
  ASSERT_TRUE(invoke("toggle_optimizer_window", R"({"forceOpen":true})"));
  state().optimizer_bounds.lock()->panel_height = 420;
  mark();
  ASSERT_TRUE(invoke("toggle_optimizer_window", R"({"forceOpen":true})"));
  EXPECT_TRUE(events_since_mark(std::string(ipc::event::kOptimizerOpened)).empty());
  EXPECT_EQ(bounds().panel_height, 420.0);  // no height reset
  EXPECT_EQ(boot->host.window("optimizer").size.height, 420U);
  ASSERT_TRUE(invoke("toggle_optimizer_window", R"({"forceOpen":false})"));
  ASSERT_TRUE(invoke("toggle_optimizer_window", R"({"forceOpen":false})"));
  EXPECT_FALSE(boot->host.window("optimizer").visible);
}

// Only an opening from hidden plays `panel_open` and announces itself; raising a visible panel or
// hiding it is silent and keeps the height the content asked for.
TEST_F(Panel, only_an_opening_from_hidden_plays_the_cue_and_announces_one_placement) {
  struct Row {
    const char* name;
    bool visible_before;
    const char* command;
    const char* args;
    bool opens;
  };
  const Row rows[] = {
      {"toggle while hidden", false, "toggle_optimizer_window", "{}", true},
      {"force open while hidden", false, "toggle_optimizer_window", R"({"forceOpen":true})", true},
      {"pet click while hidden", false, "toggle_optimizer_window_from_pet", "{}", true},
      {"force open while visible", true, "toggle_optimizer_window", R"({"forceOpen":true})", false},
      {"pet click while visible", true, "toggle_optimizer_window_from_pet", "{}", false},
      {"toggle while visible", true, "toggle_optimizer_window", "{}", false},
  };
  const audio::InteractionCue panel_open{audio::CueId::panel_open, 0, 0, 0};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    boot_afresh();
    state().user_preferences.lock()->auto_clear_on_open = true;
    if (row.visible_before) {
      ASSERT_TRUE(invoke("toggle_optimizer_window"));
    }
    state().optimizer_bounds.lock()->panel_height = 420;  // the content grew meanwhile
    const std::size_t cues_before = boot->cues_played().size();
    mark();

    const auto answer = invoke(row.command, row.args);
    ASSERT_TRUE(answer) << answer.error();

    const auto cues = boot->cues_played();
    const std::vector<audio::InteractionCue> new_cues(cues.begin() + static_cast<std::ptrdiff_t>(cues_before),
                                                      cues.end());
    const auto opened = payloads_since_mark(ipc::event::kOptimizerOpened);
    if (row.opens) {
      EXPECT_EQ(new_cues, std::vector<audio::InteractionCue>{panel_open});
      ASSERT_EQ(opened.size(), 1U);
      EXPECT_EQ(payloads_since_mark(ipc::event::kPopupPlacement), std::vector<std::string>{opened[0]});
      EXPECT_EQ(*answer, opened[0]);
      EXPECT_EQ(bounds().panel_height, 280.0);
    } else {
      EXPECT_TRUE(new_cues.empty());
      EXPECT_TRUE(opened.empty());
      EXPECT_EQ(bounds().panel_height, 420.0);
    }
  }
}

TEST_F(Panel, auto_clear_on_open_decides_the_opening_height) {
  for (const bool clear : {true, false}) {
    SCOPED_TRACE(clear);
    state().user_preferences.lock()->auto_clear_on_open = clear;
    ASSERT_TRUE(invoke("fit_optimizer_height", R"({"height":420})"));  // hidden: stored only
    state().optimizer_bounds.lock()->manual_height = true;
    ASSERT_TRUE(invoke("toggle_optimizer_window", R"({"forceOpen":true})"));
    EXPECT_EQ(boot->host.window("optimizer").size.height, clear ? 280U : 420U);
    EXPECT_FALSE(bounds().manual_height);
    ASSERT_TRUE(invoke("dismiss_optimizer_and_restore_focus"));
  }
}

TEST_F(Panel, a_one_pixel_user_drag_customises_and_saves_the_panel) {
  ASSERT_TRUE(invoke("toggle_optimizer_window"));
  mark();
  boot->host.user_moves("optimizer", {1281, 736});
  EXPECT_TRUE(bounds().customized);
  EXPECT_EQ(bounds().logical_x, 1281.0);
  EXPECT_EQ(
      events_since_mark(),
      (std::vector<std::string>{"pemo://optimizer-manual-height false",
                                R"(pemo://popup-placement {"visible":true,"pointerSide":"none","x":1281,"y":736})"}));
  EXPECT_FALSE(std::filesystem::exists(bounds_file()));
  advance_ms(300);
  EXPECT_EQ(file_text(bounds_file()),
            "{\n  \"logicalX\": 1281.0,\n  \"logicalY\": 736.0,\n  \"logicalW\": 412.0,\n  \"customized\": true\n}");
  // A user-placed panel stays where it is when the pet moves.
  mark();
  boot->host.user_moves("pet", {100, 100});
  EXPECT_TRUE(events_since_mark(std::string(ipc::event::kPopupPlacement)).empty());
  EXPECT_EQ(boot->host.window("optimizer").position, (PhysicalPosition{1281, 736}));
}

TEST_F(Panel, a_panel_that_is_not_user_placed_follows_the_pet) {
  ASSERT_TRUE(invoke("toggle_optimizer_window"));
  boot->host.user_moves("pet", {200, 600});
  EXPECT_EQ(boot->host.window("optimizer").position, (PhysicalPosition{392, 552}));
  EXPECT_FALSE(bounds().customized);
}

TEST_F(Panel, user_resizes_set_the_width_floor_and_the_manual_height) {
  ASSERT_TRUE(invoke("toggle_optimizer_window"));
  mark();
  boot->host.user_resizes("optimizer", {300, 280});
  EXPECT_EQ(bounds().logical_w, 340.0);  // the window itself is not resized here
  EXPECT_EQ(boot->host.window("optimizer").size, (PhysicalSize{300, 280}));
  EXPECT_FALSE(bounds().manual_height);
  boot->host.user_resizes("optimizer", {500, 280});
  EXPECT_FALSE(bounds().manual_height);
  boot->host.user_resizes("optimizer", {500, 300});
  EXPECT_TRUE(bounds().manual_height);
  EXPECT_EQ(events_since_mark(std::string(ipc::event::kOptimizerManualHeight)).back(),
            "pemo://optimizer-manual-height true");
}

TEST_F(Panel, moves_of_a_hidden_or_guarded_panel_change_nothing) {
  mark();
  boot->host.user_moves("optimizer", {10, 10});
  boot->host.user_moves("optimizer", {20, 20});
  ASSERT_TRUE(invoke("toggle_optimizer_window"));
  state().placing_optimizer.store(true);
  mark();
  boot->host.user_moves("optimizer", {30, 30});
  state().placing_optimizer.store(false);
  EXPECT_TRUE(events_since_mark().empty());
  EXPECT_FALSE(bounds().customized);
}

TEST_F(Panel, a_burst_of_moves_ends_in_one_write_300_ms_after_the_last) {
  ASSERT_TRUE(invoke("toggle_optimizer_window"));
  for (int i = 1; i <= 10; ++i) {
    boot->host.user_moves("optimizer", {1280 + i, 700});
    advance_ms(100);
    EXPECT_FALSE(std::filesystem::exists(bounds_file())) << i;
  }
  advance_ms(199);
  EXPECT_FALSE(std::filesystem::exists(bounds_file()));
  advance_ms(1);
  EXPECT_EQ(state::read_optimizer_bounds(file_text(bounds_file()))->logical_x, 1290.0);
  EXPECT_EQ(state().bounds_generation->load(), 10U);
}

TEST_F(Panel, reset_makes_the_panel_follow_again_and_saves) {
  ASSERT_TRUE(invoke("toggle_optimizer_window"));
  boot->host.user_moves("optimizer", {1000, 500});
  windows::dock_optimizer_beside_pet(boot->application->app(), true);
  EXPECT_FALSE(bounds().customized);
  EXPECT_EQ(bounds().logical_w, 412.0);
  EXPECT_EQ(boot->host.window("optimizer").position, (PhysicalPosition{1280, 736}));
  advance_ms(300);
  EXPECT_FALSE(state::read_optimizer_bounds(file_text(bounds_file()))->customized);
}

TEST_F(Panel, grip_places_the_panel_and_saves_only_when_released) {
  ASSERT_TRUE(invoke("toggle_optimizer_window"));
  mark();
  ASSERT_TRUE(invoke("resize_optimizer_from_grip", R"({"x":900,"y":400,"width":300,"finished":false})"));
  EXPECT_FALSE(bounds().manual_height);  // width only
  EXPECT_EQ(bounds().logical_w, 340.0);
  EXPECT_EQ(boot->host.window("optimizer").size, (PhysicalSize{340, 280}));
  ASSERT_TRUE(invoke("resize_optimizer_from_grip", R"({"x":900,"y":400,"width":400,"height":350,"finished":false})"));
  ASSERT_TRUE(invoke("resize_optimizer_from_grip", R"({"x":900,"y":400,"width":400,"height":360,"finished":false})"));
  EXPECT_EQ(events_since_mark(std::string(ipc::event::kOptimizerManualHeight)),
            (std::vector<std::string>{"pemo://optimizer-manual-height true"}));
  advance_ms(1000);
  EXPECT_FALSE(std::filesystem::exists(bounds_file()));
  ASSERT_TRUE(invoke("resize_optimizer_from_grip", R"({"x":900,"y":400,"width":400,"height":360,"finished":true})"));
  advance_ms(300);
  EXPECT_TRUE(state::read_optimizer_bounds(file_text(bounds_file()))->customized);
}

TEST_F(Panel, a_huge_grip_width_reaches_the_window_as_32767_and_is_stored_as_given) {
  ASSERT_TRUE(invoke("toggle_optimizer_window"));
  ASSERT_TRUE(invoke("resize_optimizer_from_grip", R"({"x":0,"y":0,"width":4000000000,"finished":true})"));
  EXPECT_EQ(boot->host.window("optimizer").size.width, 32767U);
  EXPECT_EQ(bounds().logical_w, 4'000'000'000.0);
}

TEST_F(Panel, a_failing_bounds_write_changes_nothing_and_keeps_the_old_file) {
  const auto blocker = boot->data_dir.path() / "plain-file";
  std::ofstream(blocker) << "x";
  *state().optimizer_bounds_path.lock() = blocker / "optimizer_bounds.json";
  ASSERT_TRUE(invoke("toggle_optimizer_window"));
  boot->host.user_moves("optimizer", {1000, 500});
  advance_ms(300);
  EXPECT_EQ(file_text(blocker), "x");
  // The file's own folder: an existing file is replaced whole.
  std::ofstream(bounds_file()) << "old";
  *state().optimizer_bounds_path.lock() = bounds_file();
  boot->host.user_moves("optimizer", {1001, 500});
  advance_ms(299);
  EXPECT_EQ(file_text(bounds_file()), "old");
  advance_ms(1);
  EXPECT_EQ(state::read_optimizer_bounds(file_text(bounds_file()))->logical_x, 1001.0);
}

TEST_F(Panel, content_height_is_clamped_and_resizes_only_a_visible_unmanaged_panel) {
  struct Case {
    std::uint32_t height;
    double stored;
  };
  for (const Case c : {Case{100, 280}, Case{10000, 480}, Case{300, 300}}) {
    ASSERT_TRUE(invoke("fit_optimizer_height", R"({"height":)" + std::to_string(c.height) + "}"));
    EXPECT_EQ(bounds().panel_height, c.stored);
  }
  ASSERT_TRUE(invoke("toggle_optimizer_window", R"({"forceOpen":true})"));
  ASSERT_TRUE(invoke("fit_optimizer_height", R"({"height":400})"));
  EXPECT_EQ(boot->host.window("optimizer").size.height, 400U);
  const auto calls = boot->host.calls().size();
  ASSERT_TRUE(invoke("fit_optimizer_height", R"({"height":400})"));  // repeat: nothing
  EXPECT_EQ(boot->host.calls().size(), calls);
  state().optimizer_bounds.lock()->manual_height = true;
  ASSERT_TRUE(invoke("fit_optimizer_height", R"({"height":450})"));
  EXPECT_EQ(bounds().panel_height, 450.0);
  EXPECT_EQ(boot->host.window("optimizer").size.height, 400U);
}

TEST_F(Panel, pats_count_to_a_combo_with_gates_and_locks) {
  // At 0, 1, 2 s: combo; 3, 4, 5 s: counted without one (locked until 10 s); after 10 s again.
  struct Step {
    std::uint64_t at_ms;
    std::string feedback;
  };
  const Step steps[] = {
      {0, R"({"zone":"tail","comboCount":1,"comboTriggered":false})"},
      {1000, R"({"zone":"tail","comboCount":2,"comboTriggered":false})"},
      {2000, R"({"zone":"tail","comboCount":3,"comboTriggered":true})"},
      {3000, R"({"zone":"tail","comboCount":1,"comboTriggered":false})"},
      {4000, R"({"zone":"tail","comboCount":2,"comboTriggered":false})"},
      {5000, R"({"zone":"tail","comboCount":3,"comboTriggered":false})"},
      {10500, R"({"zone":"tail","comboCount":1,"comboTriggered":false})"},
      {11000, R"({"zone":"tail","comboCount":2,"comboTriggered":false})"},
      {11500, R"({"zone":"tail","comboCount":3,"comboTriggered":true})"},
  };
  std::uint64_t now = 0;
  for (const auto& s : steps) {
    advance_ms(s.at_ms - now);
    now = s.at_ms;
    mark();
    EXPECT_EQ(*invoke("trigger_pet_pat_interaction", R"({"zone":" tail "})"), "true");
    EXPECT_EQ(events_since_mark(), (std::vector<std::string>{"pemo://pet-touch-feedback " + s.feedback})) << s.at_ms;
  }
}

TEST_F(Panel, pat_history_keeps_only_the_last_four_and_a_half_seconds) {
  state::PatHistory h;
  EXPECT_EQ(windows::record_pet_pat_time(h, 0), (windows::PatCount{1, false}));
  EXPECT_EQ(windows::record_pet_pat_time(h, 3'000'000'000), (windows::PatCount{2, false}));
  EXPECT_EQ(windows::record_pet_pat_time(h, 5'000'000'000), (windows::PatCount{2, false}));
}

TEST_F(Panel, the_pat_gate_and_the_drag_end_drop_clicks) {
  EXPECT_EQ(*invoke("trigger_pet_pat_interaction", R"({"zone":"head"})"), "true");
  advance_ms(200);
  mark();
  EXPECT_EQ(*invoke("trigger_pet_pat_interaction"), "false");
  EXPECT_TRUE(events_since_mark().empty());
  advance_ms(60);
  EXPECT_EQ(*invoke("trigger_pet_pat_interaction", R"({"zone":"Tail"})"), "true");
  EXPECT_EQ(
      events_since_mark(),
      (std::vector<std::string>{R"(pemo://pet-touch-feedback {"zone":"head","comboCount":2,"comboTriggered":false})",
                                "pemo://pet-pat-feedback null"}));
  advance_ms(5000);
  ASSERT_TRUE(invoke("begin_pet_drag"));
  ASSERT_TRUE(invoke("notify_user_dragged_pet"));
  advance_ms(500);
  EXPECT_EQ(*invoke("trigger_pet_pat_interaction"), "false");
  EXPECT_EQ(*invoke("toggle_optimizer_window_from_pet"), "null");
  advance_ms(100);
  EXPECT_EQ(*invoke("trigger_pet_pat_interaction"), "true");
}

TEST_F(Panel, clicks_on_the_pet_open_the_panel_once_within_260_ms) {
  EXPECT_NE(*invoke("toggle_optimizer_window_from_pet"), "null");
  advance_ms(200);
  EXPECT_EQ(*invoke("toggle_optimizer_window_from_pet"), "null");
  advance_ms(60);
  mark();
  EXPECT_NE(*invoke("toggle_optimizer_window_from_pet"), "null");
  EXPECT_TRUE(events_since_mark(std::string(ipc::event::kOptimizerOpened)).empty());  // raised, not reopened
}

TEST_F(Panel, a_drag_lifts_and_lands_once) {
  mark();
  ASSERT_TRUE(invoke("begin_pet_drag"));
  ASSERT_TRUE(invoke("begin_pet_drag"));
  ASSERT_TRUE(invoke("notify_user_dragged_pet"));
  ASSERT_TRUE(invoke("notify_user_dragged_pet"));
  EXPECT_EQ(
      events_since_mark(std::string(ipc::event::kPetDragMotion)),
      (std::vector<std::string>{R"(pemo://pet-drag-motion {"phase":"started","vx":0.0,"vy":0.0,"railSliding":false})",
                                R"(pemo://pet-drag-motion {"phase":"landed","vx":0.0,"vy":0.0,"railSliding":false})"}));
  EXPECT_FALSE(events_since_mark(std::string(ipc::event::kPetDragEnded)).empty());
  EXPECT_TRUE(state().pet_position.lock()->has_value());
}

TEST_F(Panel, a_poisoned_part_rejects_or_skips) {
  state().optimizer_pinned.poison_for_test();
  state().pet_alpha_mask.poison_for_test();
  state().optimizer_bounds.poison_for_test();
  state().companion_controller.poison_for_test();
  const std::string poisoned = "poisoned lock: another task failed inside";
  EXPECT_EQ(invoke("set_pinned_state", R"({"pinned":true})").error(), poisoned);
  EXPECT_EQ(invoke("update_alpha_mask", R"({"rows":[1]})").error(), poisoned);
  EXPECT_EQ(invoke("fit_optimizer_height", R"({"height":300})").error(), poisoned);
  mark();
  EXPECT_EQ(*invoke("begin_pet_drag"), "null");
  EXPECT_EQ(*invoke("notify_user_dragged_pet"), "null");
  EXPECT_TRUE(events_since_mark(std::string(ipc::event::kPetDragMotion)).empty());
}

TEST_F(Panel, pinned_state_and_alpha_mask_are_stored_as_sent) {
  EXPECT_EQ(*invoke("set_pinned_state", R"({"pinned":true})"), "true");
  EXPECT_EQ(*invoke("set_pinned_state", R"({"pinned":false})"), "false");
  const auto before = *state().pet_alpha_mask.lock();
  ASSERT_TRUE(invoke("update_alpha_mask", R"({"rows":[1,2,3]})"));
  auto mask = *state().pet_alpha_mask.lock();
  EXPECT_EQ(mask[2], 3U);
  EXPECT_EQ(mask[3], before[3]);
  std::string forty = "[";
  for (int i = 0; i < 40; ++i) forty += std::to_string(i + 100) + (i < 39 ? "," : "]");
  ASSERT_TRUE(invoke("update_alpha_mask", R"({"rows":)" + forty + "}"));
  EXPECT_EQ(state().pet_alpha_mask.lock()->back(), 131U);
  ASSERT_TRUE(invoke("update_alpha_mask", R"({"rows":[]})"));
  EXPECT_EQ(state().pet_alpha_mask.lock()->front(), 100U);
}

TEST_F(Panel, click_through_switches_the_pet_style_and_off_is_never_layered) {
  using namespace platform::window_style;
  const std::uint32_t all = kDlgModalFrame | kTransparent | kToolWindow | kWindowEdge | kClientEdge | kStaticEdge |
                            kAppWindow | kLayered | kNoActivate;
  EXPECT_EQ(windows::click_through_style(all, false), kNoActivate | kToolWindow);
  EXPECT_EQ(windows::click_through_style(0x1, true), kNoActivate | kToolWindow | kLayered | kTransparent);
  EXPECT_EQ(windows::click_through_style(0x4000'0000, false), 0x4000'0000U | kNoActivate | kToolWindow);  // others kept
  ASSERT_TRUE(invoke("set_pet_click_through", R"({"ignore":true})"));
  EXPECT_TRUE(boot->host.window("pet").ignore_cursor);
  ASSERT_TRUE(invoke("set_pet_click_through", R"({"ignore":false})"));
  EXPECT_FALSE(boot->host.window("pet").ignore_cursor);
  EXPECT_EQ(boot->host.window("pet").extended_style & kLayered, 0U);
  boot->host.fail("set_extended_style", "refused");
  EXPECT_EQ(invoke("set_pet_click_through", R"({"ignore":true})").error(), "refused");
}

TEST_F(Panel, showing_the_panel_makes_it_a_tool_window_without_edges) {
  using namespace platform::window_style;
  ASSERT_TRUE(boot->host.set_extended_style("optimizer", kAppWindow | kClientEdge));
  ASSERT_TRUE(invoke("toggle_optimizer_window"));
  EXPECT_EQ(boot->host.window("optimizer").extended_style, kToolWindow);
}

TEST_F(Panel, the_pet_taking_the_focus_gets_its_no_activate_style_back) {
  using namespace platform::window_style;
  ASSERT_TRUE(boot->host.set_extended_style("pet", kAppWindow | kLayered));
  boot->host.user_focuses("pet", true);
  EXPECT_EQ(boot->host.window("pet").extended_style, kNoActivate | kToolWindow);
}

TEST_F(Panel, a_window_that_has_its_style_is_not_written_and_a_refusal_is_reported) {
  using namespace platform::window_style;
  auto& app = boot->application->app();
  ASSERT_TRUE(boot->host.set_extended_style("pet", kNoActivate | kToolWindow));
  ASSERT_TRUE(boot->host.set_extended_style("optimizer", kAppWindow));
  boot->host.fail("set_extended_style", "refused");
  EXPECT_TRUE(windows::apply_native_window_style(app, "pet", true));  // nothing to write
  const auto refused = windows::apply_native_window_style(app, "optimizer", false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "refused");
  EXPECT_FALSE(windows::apply_native_window_style(app, "nowhere", false));
}

TEST_F(Panel, drag_velocity_is_smoothed_and_clamped) {
  windows::PetDragTracker t;
  EXPECT_EQ(windows::track_pet_drag_motion(t, 0, 0, 0, false)->phase, "started");
  EXPECT_FALSE(windows::track_pet_drag_motion(t, 2'000'000, 50, 0, false));  // 2 ms: no sample, within 20 ms
  EXPECT_EQ(t.vx, 0.0);
  const auto m = windows::track_pet_drag_motion(t, 22'000'000, 100, 0, false);  // 100 px in 22 ms: clamped
  ASSERT_TRUE(m);
  EXPECT_DOUBLE_EQ(m->vx, 0.42 * 2600);
  const auto rail = windows::track_pet_drag_motion(t, 23'000'000, 100, 0, true);
  ASSERT_TRUE(rail);
  EXPECT_EQ(rail->phase, "moving");
  EXPECT_TRUE(rail->rail_sliding);
}

TEST_F(Panel, closing_hands_the_focus_back_to_the_editor_the_user_came_from) {
  const auto editor = boot->desktop.open({4242, "editor"});
  boot->desktop.bring_to_front(editor);
  ASSERT_TRUE(invoke("toggle_optimizer_window"));
  EXPECT_EQ(*state().focus_return_pid.lock(), 4242U);
  boot->desktop.bring_to_front(std::nullopt);
  ASSERT_TRUE(invoke("dismiss_optimizer_and_restore_focus"));
  EXPECT_EQ(boot->desktop.front(), editor);
  // Minimised meanwhile: the focus is left alone.
  ASSERT_TRUE(invoke("toggle_optimizer_window"));
  boot->desktop.change(editor, {4242, "editor", true, true});
  boot->desktop.bring_to_front(std::nullopt);
  ASSERT_TRUE(invoke("dismiss_optimizer_and_restore_focus"));
  EXPECT_EQ(boot->desktop.front(), std::nullopt);
}

TEST_F(Panel, a_click_on_the_pet_gives_the_focus_back_unless_the_panel_is_open) {
  const auto editor = boot->desktop.open({4242, "editor"});
  boot->desktop.bring_to_front(editor);
  boot->host.user_focuses("pet", true);
  EXPECT_EQ(boot->desktop.activations().size(), 1U);
  EXPECT_FALSE(state().pet_focused.load());
  ASSERT_TRUE(invoke("toggle_optimizer_window"));
  boot->host.user_focuses("pet", true);
  EXPECT_EQ(boot->desktop.activations().size(), 1U);
  EXPECT_TRUE(state().pet_focused.load());
}

TEST_F(Panel, a_point_counts_as_on_the_open_panel_up_to_two_pixels_outside) {
  auto& app = boot->application->app();
  EXPECT_FALSE(windows::point_in_optimizer_rect(app, {1300, 800}));  // closed
  ASSERT_TRUE(invoke("toggle_optimizer_window"));                    // logical (1280, 736) 412x280
  struct Case {
    state::LogicalPoint p;
    bool inside;
  };
  for (const Case c : {Case{{1278, 800}, true}, Case{{1277.5, 800}, false}, Case{{1694, 1018}, true},
                       Case{{1694.5, 800}, false}, Case{{1300, 733.5}, false}}) {
    EXPECT_EQ(windows::point_in_optimizer_rect(app, c.p), c.inside) << c.p.x << "," << c.p.y;
  }
  state().optimizer_rect.poison_for_test();
  EXPECT_FALSE(windows::point_in_optimizer_rect(app, {1300, 800}));
}

TEST_F(Panel, the_pet_monitor_geometry_follows_the_pet) {
  auto& app = boot->application->app();
  windows::refresh_pet_monitor_geometry(app);
  EXPECT_EQ(*state().pet_monitor_cache.lock(), (state::MonitorCache{0, 0, 1920, 1032, 1.0}));
  EXPECT_EQ(*state().pet_stroll_range.lock(), (state::StrollRange{16, 1920 - 196}));
}

TEST_F(Panel, a_missing_panel_window_is_named_in_the_rejection) {
  test::BootOptions options;
  options.build_configuration = [] {
    platform::WindowSpec pet;
    pet.label = "pet";
    return std::expected<AppConfiguration, std::string>(
        AppConfiguration{{pet}, [](std::string_view) { return std::nullopt; }});
  };
  test::BootedApplication only_pet(std::move(options));
  EXPECT_EQ(only_pet.invoke("toggle_optimizer_window", "{}").error(), "未找到提示词面板窗口");
  EXPECT_EQ(*only_pet.invoke("toggle_optimizer_window_from_pet", "{}"), "null");
  EXPECT_EQ(only_pet.invoke("resize_optimizer_from_grip", R"({"x":0,"y":0,"width":1,"finished":true})").error(),
            "未找到提示词面板窗口");
  EXPECT_EQ(*only_pet.invoke("dismiss_optimizer_and_restore_focus", "{}"), "null");
}

}  // namespace
}  // namespace pemo::shell
