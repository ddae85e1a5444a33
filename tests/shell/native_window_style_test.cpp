// The style the pet and the panel keep: the rule as a table, and the shell putting it back on the
// simulated host when the panel is shown and when the pet was given the focus.
#include <gtest/gtest.h>

#include "platform/host.hpp"
#include "shell/native_window_style.hpp"
#include "support/booted_application.hpp"

namespace pemo::shell {
namespace {

using namespace platform::window_style;

constexpr std::uint32_t kFramed = kDlgModalFrame | kWindowEdge | kClientEdge | kStaticEdge | kAppWindow;
constexpr std::uint32_t kForeign = 0x4000'0000;  // a bit the rule does not know: kept

TEST(NativeWindowStyle, each_window_kind_gets_its_row) {
  struct Case {
    const char* what;
    std::uint32_t current;
    bool pet;
    std::uint32_t wanted;
  };
  const Case cases[] = {
      {"panel from nothing", 0, false, kToolWindow},
      {"panel loses frame and task bar entry", kFramed | kForeign, false, kToolWindow | kForeign},
      {"panel keeps layered and transparent", kLayered | kTransparent, false, kLayered | kTransparent | kToolWindow},
      {"panel gains no no-activate", 0, false, kToolWindow},
      {"pet from nothing", 0, true, kNoActivate | kToolWindow},
      {"pet not click-through drops layered", kLayered | kFramed, true, kNoActivate | kToolWindow},
      {"pet click-through becomes layered", kTransparent, true, kTransparent | kLayered | kNoActivate | kToolWindow},
      {"pet click-through keeps foreign bits", kTransparent | kAppWindow | kForeign, true,
       kTransparent | kLayered | kNoActivate | kToolWindow | kForeign},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_extended_style(c.current, c.pet), c.wanted) << c.what;
    // Applying the rule again changes nothing, so a window that has it is not written again.
    EXPECT_EQ(native_extended_style(c.wanted, c.pet), c.wanted) << c.what;
  }
}

std::expected<AppConfiguration, std::string> pet_and_panel() {
  platform::WindowSpec pet;
  pet.label = "pet";
  pet.width = 180;
  pet.height = 220;
  pet.focusable = false;
  platform::WindowSpec optimizer;
  optimizer.label = "optimizer";
  optimizer.width = 412;
  optimizer.height = 480;
  optimizer.visible = false;
  return AppConfiguration{{pet, optimizer}, [](std::string_view) { return std::nullopt; }};
}

struct NativeStyleOnHost : ::testing::Test {
  NativeStyleOnHost() {
    test::BootOptions options;
    options.build_configuration = pet_and_panel;
    boot = std::make_unique<test::BootedApplication>(std::move(options));
  }
  std::unique_ptr<test::BootedApplication> boot;
};

TEST_F(NativeStyleOnHost, showing_the_panel_makes_it_a_tool_window_without_edges) {
  ASSERT_TRUE(boot->host.set_extended_style("optimizer", kAppWindow | kClientEdge));
  ASSERT_TRUE(boot->invoke("toggle_optimizer_window", "{}"));
  EXPECT_EQ(boot->host.window("optimizer").extended_style, kToolWindow);
}

TEST_F(NativeStyleOnHost, the_pet_taking_the_focus_gets_its_no_activate_style_back) {
  ASSERT_TRUE(boot->host.set_extended_style("pet", kAppWindow | kLayered));
  boot->host.user_focuses("pet", true);
  EXPECT_EQ(boot->host.window("pet").extended_style, kNoActivate | kToolWindow);
}

TEST_F(NativeStyleOnHost, a_window_that_has_its_style_is_not_written_and_a_refusal_is_reported) {
  auto& app = boot->application->app();
  ASSERT_TRUE(boot->host.set_extended_style("pet", kNoActivate | kToolWindow));
  ASSERT_TRUE(boot->host.set_extended_style("optimizer", kAppWindow));
  boot->host.fail("set_extended_style", "refused");
  EXPECT_TRUE(apply_native_window_style(app, "pet", true));  // nothing to write
  const auto refused = apply_native_window_style(app, "optimizer", false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "refused");
  EXPECT_FALSE(apply_native_window_style(app, "nowhere", false));
}

}  // namespace
}  // namespace pemo::shell
