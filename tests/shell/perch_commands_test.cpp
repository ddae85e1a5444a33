// The perch as the commands, the panel and the pet's drags reach it in the running application.
#include <gtest/gtest.h>

#include <filesystem>

#include "perch/perch_operations.hpp"
#include "support/booted_application.hpp"

namespace pemo::shell {
namespace {

using sensing::Point;

constexpr std::string_view kNotPerched =
    R"({"autoPerchEnabled":true,"accessibilityTrusted":true,"currentlyPerched":false,"targetApp":null,"targetSource":null})";

struct PerchCommands : ::testing::Test {
  test::BootedApplication boot;

  state::SharedAppState& state() { return boot.application->state(); }
  std::string invoke(const std::string& command, const std::string& args = "{}") {
    auto answer = boot.invoke(command, args);
    return answer ? *answer : "rejected: " + answer.error();
  }
  sensing::PerchState perch() { return state().companion_controller.lock()->perch; }
  // Sits the pet on an editor's box, as a perch pass would.
  void perch_on_editor() {
    auto c = state().companion_controller.lock();
    c->perch.current_target =
        sensing::PerchTarget{sensing::InputBox{100.0, 500.0, 500.0, 540.0, 9}, "code", "input_box", 240.0, 320.0};
    c->perch.anchor_at = boot.clock.monotonic_ns();
  }
};

TEST_F(PerchCommands, the_status_shows_the_switch_and_what_the_pet_sits_on) {
  EXPECT_EQ(invoke("get_perch_settings"), kNotPerched);
  perch_on_editor();
  const std::string perched =
      R"({"autoPerchEnabled":true,"accessibilityTrusted":true,"currentlyPerched":true,"targetApp":"code","targetSource":"input_box"})";
  EXPECT_EQ(invoke("get_perch_settings"), perched);
  EXPECT_EQ(invoke("request_accessibility_permission"), perched);
}

TEST_F(PerchCommands, switching_auto_perch_off_releases_every_hold_and_the_perch_and_saves) {
  perch_on_editor();
  ASSERT_EQ(invoke("toggle_optimizer_window", R"({"forceOpen":true})").substr(0, 10), R"({"visible")");
  ASSERT_TRUE(perch().panel_shown);
  ASSERT_TRUE(perch().keep_until.has_value());  // the panel settled the perch
  const auto epoch = state().companion_controller.lock()->probe_epoch->load();
  EXPECT_EQ(
      invoke("set_auto_perch_enabled", R"({"enabled":false})"),
      R"({"autoPerchEnabled":false,"accessibilityTrusted":true,"currentlyPerched":false,"targetApp":null,"targetSource":null})");
  const sensing::PerchState p = perch();
  EXPECT_FALSE(p.panel_shown || p.magic_active || p.keep_until || p.perched());
  EXPECT_EQ(state().companion_controller.lock()->probe_epoch->load(), epoch + 1);
  EXPECT_FALSE(state().user_preferences.lock()->auto_perch_enabled);
  EXPECT_NE(boot.saved_preferences().find(R"("autoPerchEnabled": false)"), std::string::npos);
  // Switching on again keeps nothing perched and saves again.
  EXPECT_EQ(invoke("set_auto_perch_enabled", R"({"enabled":true})"), kNotPerched);
  EXPECT_NE(boot.saved_preferences().find(R"("autoPerchEnabled": true)"), std::string::npos);
}

TEST_F(PerchCommands, a_poisoned_controller_answers_an_untrusted_status_and_the_switch_is_still_saved) {
  state().companion_controller.poison_for_test();
  EXPECT_EQ(
      invoke("get_perch_settings"),
      R"({"autoPerchEnabled":true,"accessibilityTrusted":false,"currentlyPerched":false,"targetApp":null,"targetSource":null})");
  EXPECT_EQ(
      invoke("set_auto_perch_enabled", R"({"enabled":false})"),
      R"({"autoPerchEnabled":false,"accessibilityTrusted":false,"currentlyPerched":false,"targetApp":null,"targetSource":null})");
  EXPECT_NE(boot.saved_preferences().find(R"("autoPerchEnabled": false)"), std::string::npos);
}

TEST_F(PerchCommands, a_save_with_auto_perch_on_keeps_the_perch_its_anchor_and_its_keep) {
  perch_on_editor();
  ASSERT_EQ(invoke("toggle_optimizer_window", R"({"forceOpen":true})").substr(0, 10), R"({"visible")");
  boot.clock.advance_ns(2 * sensing::kSecond);
  const sensing::PerchState before = perch();
  ASSERT_TRUE(before.perched() && before.anchor_at && before.keep_until);
  // Any settings change saves the whole record, auto-perch still on.
  const std::string args = R"({"preferences":{"schemaVersion":2,"autoPerchEnabled":true,"autoClearOnOpen":false}})";
  ASSERT_TRUE(invoke("save_user_preferences", args).starts_with(R"({"schemaV)"));
  const sensing::PerchState p = perch();
  EXPECT_TRUE(p.perched());
  EXPECT_TRUE(p.panel_shown);
  EXPECT_EQ(p.anchor_at, before.anchor_at);
  EXPECT_EQ(p.keep_until, before.keep_until);
  EXPECT_EQ(p.current_target, before.current_target);
}

TEST_F(PerchCommands, saving_the_preferences_hands_the_perch_its_switch_and_rim_places) {
  perch_on_editor();
  // The panel holds the perch; a save that switches auto-perch off releases the hold first.
  ASSERT_EQ(invoke("toggle_optimizer_window", R"({"forceOpen":true})").substr(0, 10), R"({"visible")");
  {
    auto c = state().companion_controller.lock();
    perch::hold_perch_for_magic(c->perch, true, boot.clock.monotonic_ns());
  }
  const std::string args =
      R"({"preferences":{"schemaVersion":2,"autoPerchEnabled":false,"preferredRimRatios":{"code":0.25,"mail":3}}})";
  ASSERT_TRUE(invoke("save_user_preferences", args).starts_with(R"({"schemaV)"));
  const sensing::PerchState p = perch();
  EXPECT_FALSE(p.auto_perch_enabled);
  EXPECT_FALSE(p.panel_shown || p.magic_active || p.keep_until || p.perched());
  EXPECT_EQ(p.preferred_rim_ratios, (std::map<std::string, double, std::less<>>{{"code", 0.25}, {"mail", 1.0}}));
}

TEST_F(PerchCommands, a_drag_takes_the_pet_off_its_box_and_the_drop_makes_a_new_resting_place) {
  perch_on_editor();
  ASSERT_EQ(invoke("begin_pet_drag"), "null");
  EXPECT_FALSE(perch().perched());
  EXPECT_TRUE(perch().dragging);
  (void)boot.host.set_position("pet", {400, 300});
  ASSERT_EQ(invoke("notify_user_dragged_pet"), "null");
  const sensing::PerchState p = perch();
  EXPECT_FALSE(p.dragging);
  EXPECT_EQ(p.resting_position, (Point{400.0, 300.0}));
  EXPECT_EQ(p.manual_hold_until, boot.clock.monotonic_ns() + perch::kManualHold);
}

TEST_F(PerchCommands, the_panel_holds_the_perch_until_it_is_dismissed) {
  perch_on_editor();
  ASSERT_EQ(invoke("toggle_optimizer_window", R"({"forceOpen":true})").substr(0, 10), R"({"visible")");
  EXPECT_TRUE(perch().panel_shown);
  EXPECT_EQ(perch().anchor_at, boot.clock.monotonic_ns());
  // Whatever a pass sees now, the perch stays.
  {
    auto c = state().companion_controller.lock();
    perch::invalidate_perch_target(c->perch, boot.clock.monotonic_ns());
  }
  EXPECT_TRUE(perch().perched());
  // Open longer than an anchor lasts: closing it anchors the perch anew and keeps it 3 s more.
  boot.clock.advance_ns(12'500 * sensing::kMs);
  {
    auto c = state().companion_controller.lock();
    c->perch.target_missing_since = boot.clock.monotonic_ns();
  }
  ASSERT_EQ(invoke("toggle_optimizer_window", R"({"forceOpen":false})").substr(0, 10), R"({"visible")");
  const sensing::PerchState p = perch();
  EXPECT_FALSE(p.panel_shown);
  EXPECT_TRUE(p.perched());
  EXPECT_EQ(p.anchor_at, boot.clock.monotonic_ns());
  EXPECT_EQ(p.keep_until, boot.clock.monotonic_ns() + 3 * sensing::kSecond);
  EXPECT_FALSE(p.target_missing_since.has_value());
}

TEST_F(PerchCommands, docking_makes_the_docked_place_the_resting_place) {
  // Setup docked the pet at the bottom right of the 1920 x 1032 work area.
  const auto rest = perch().resting_position;
  ASSERT_TRUE(rest.has_value());
  EXPECT_EQ(*rest, (Point{1920.0 - 216.0, 1032.0 - 244.0}));
  EXPECT_EQ(perch().position, rest);
}

}  // namespace
}  // namespace pemo::shell
