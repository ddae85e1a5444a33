// The style the pet and the panel keep, as a table (the shell putting it back on the host is in
// panel_test.cpp).
#include <gtest/gtest.h>

#include "platform/host.hpp"
#include "shell/windows/native_window_style.hpp"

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
    EXPECT_EQ(windows::native_extended_style(c.current, c.pet), c.wanted) << c.what;
    // Applying the rule again changes nothing, so a window that has it is not written again.
    EXPECT_EQ(windows::native_extended_style(c.wanted, c.pet), c.wanted) << c.what;
  }
}

}  // namespace
}  // namespace pemo::shell
