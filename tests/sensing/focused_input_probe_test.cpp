#include "sensing/focused_input_probe.hpp"

#include <gtest/gtest.h>

#include "doubles/sim_accessibility.hpp"
#include "doubles/sim_desktop.hpp"

using namespace pemo::sensing;
using pemo::doubles::SimAccessibility;
using pemo::doubles::SimDesktop;
using pemo::doubles::SimElementNode;
using pemo::doubles::SimForeignWindow;
using pemo::platform::ElementFacts;
using pemo::platform::ElementKind;
using pemo::platform::PhysicalRect;
using pemo::platform::PointerNow;

namespace {

constexpr std::uint32_t kApp = 77;
constexpr std::uint32_t kOther = 88;

ElementFacts element(ElementKind kind, PhysicalRect rect, std::uint32_t pid = kApp) {
  ElementFacts f;
  f.kind = kind;
  f.rect = rect;
  f.pid = pid;
  f.focusable = true;
  return f;
}

ElementFacts edit(PhysicalRect rect, std::uint32_t pid = kApp) {
  auto f = element(ElementKind::edit, rect, pid);
  f.text_edit = f.has_value = f.has_text = true;
  return f;
}

struct ProbeFixture : ::testing::Test {
  SimDesktop desktop{4000};
  SimAccessibility tree;
  std::uint64_t window = 0;

  void SetUp() override {
    window = desktop.open({.pid = kApp, .frame = {100, 100, 800, 600}});
    desktop.bring_to_front(window);
  }
  bool injected_burst = false;

  std::size_t add(ElementFacts f, std::optional<std::string> text = std::nullopt,
                  std::optional<PhysicalRect> caret = std::nullopt) {
    return tree.add(SimElementNode{std::move(f), std::nullopt, std::move(text), caret});
  }
  FocusProbeResult probe(FocusProbeRequest r = {kApp, 0, std::nullopt, false, 0}) {
    return probe_focused_input(tree, desktop, r, injected_burst);
  }
};

TEST_F(ProbeFixture, the_focused_input_is_chosen_with_its_box_and_text_when_asked) {
  tree.focus(add(edit({200, 200, 400, 30}), "draft"));
  auto r = probe();
  EXPECT_TRUE(r.input_found && r.has_rect && r.has_confidence);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.bottom, 230);
  EXPECT_FALSE(r.text);
  r = probe({kApp, window, std::nullopt, true, 0});
  EXPECT_EQ(r.text, "draft");
}

TEST_F(ProbeFixture, an_autocomplete_item_alone_gives_focus_in_popup) {
  tree.focus(add(element(ElementKind::popup, {200, 230, 400, 20})));
  const auto r = probe();
  EXPECT_TRUE(r.focus_in_popup);
  EXPECT_TRUE(r.has_confidence);
  EXPECT_EQ(r.confidence, 0);
  EXPECT_FALSE(r.input_found || r.has_rect);
}

TEST_F(ProbeFixture, a_password_anywhere_vetoes) {
  auto secret = edit({200, 400, 400, 30});
  secret.password = true;
  struct Case {
    const char* name;
    bool focus_secret;
  };
  for (const Case c : {Case{"focused", true}, Case{"under the pointer", false}}) {
    tree.clear();
    const auto input = add(edit({200, 200, 400, 30}));
    const auto pw = add(secret);
    tree.focus(c.focus_secret ? pw : input);
    desktop.set_pointer(PointerNow{300, 410});
    const auto r = probe();
    EXPECT_TRUE(r.secure_input) << c.name;
    EXPECT_FALSE(r.has_rect || r.input_found || r.text) << c.name;
  }
  // A terminal counts as a password field: the mapping marks it so.
}

TEST_F(ProbeFixture, a_focused_element_of_another_process_is_ignored_but_the_pointer_still_asked) {
  tree.focus(add(edit({200, 200, 400, 30}, kOther)));
  EXPECT_FALSE(probe().input_found);
  EXPECT_TRUE(probe({0, 0, std::nullopt, false, 0}).input_found);  // any process
  // The pointer finds a focused input of the app (it lost the tracker's focus but keeps the flag).
  auto focused_here = edit({200, 400, 400, 30});
  focused_here.focused = true;
  add(focused_here);
  desktop.set_pointer(PointerNow{300, 410});
  const auto r = probe();
  EXPECT_TRUE(r.input_found);
  EXPECT_EQ(r.top, 400);
}

TEST_F(ProbeFixture, the_pointer_adds_only_focused_inputs_inside_the_window_outside_a_burst) {
  add(edit({200, 400, 400, 30}));  // not focused
  desktop.set_pointer(PointerNow{300, 410});
  EXPECT_FALSE(probe().input_found);

  tree.clear();
  auto focused_here = edit({200, 400, 400, 30});
  focused_here.focused = true;
  add(focused_here);
  struct Case {
    const char* name;
    PointerNow pointer;
    bool burst;
    bool want_text;
    bool found;
  };
  const std::vector<Case> cases = {
      {"inside", {300, 410}, false, false, true},
      {"during an injected burst", {300, 410}, true, false, false},
      {"want_text skips the pointer", {300, 410}, false, true, false},
      {"outside the window", {950, 410}, false, false, false},
  };
  for (const auto& c : cases) {
    desktop.set_pointer(c.pointer);
    injected_burst = c.burst;
    EXPECT_EQ(probe({kApp, 0, std::nullopt, c.want_text, 0}).input_found, c.found) << c.name;
  }
  injected_burst = false;
  // The window's right edge counts as inside; the point search then finds nothing there.
  desktop.set_pointer(PointerNow{900, 410});
  EXPECT_FALSE(probe().input_found);
}

TEST_F(ProbeFixture, a_hint_point_is_searched_even_with_want_text) {
  add(edit({200, 400, 400, 30}), "below");
  const auto r = probe({kApp, 0, Point{300, 410}, true, 0});
  EXPECT_TRUE(r.input_found);
  EXPECT_EQ(r.text, "below");
}

TEST_F(ProbeFixture, past_a_foreign_overlay_the_element_must_belong_to_the_root) {
  // The app's tree holds an input that another process draws (an embedded part).
  auto embedded = edit({200, 400, 400, 30}, kOther);
  embedded.focused = true;
  tree.add(SimElementNode{embedded, std::nullopt, std::nullopt, std::nullopt, false, kApp});
  const FocusProbeRequest at_hint{0, 0, Point{300, 410}, false, 0};
  EXPECT_TRUE(probe(at_hint).input_found);
  // A small click-through, always-on-top window of another process over it.
  desktop.open({.pid = kOther,
                .frame = {250, 380, 200, 100},
                .above = true,
                .layered = true,
                .alpha = 40,
                .input_empty = true,
                .takes_no_focus = true});
  desktop.set_process_image(kOther, "/usr/bin/overlayd");
  EXPECT_FALSE(probe(at_hint).input_found);
  add(edit({200, 400, 400, 30}));
  EXPECT_TRUE(probe(at_hint).input_found);
}

TEST_F(ProbeFixture, the_caret_gives_a_box_only_from_a_plausible_caret) {
  struct Case {
    const char* name;
    PhysicalRect element;
    PhysicalRect caret;
    bool want_text;
    std::optional<std::array<double, 4>> box;
  };
  const std::vector<Case> cases = {
      {"a 300x12 caret window", {250, 300, 300, 12}, {300, 300, 2, 10}, false, std::nullopt},
      {"a 300x20 caret window is the box",
       {250, 300, 300, 20},
       {300, 302, 2, 16},
       false,
       std::array<double, 4>{250, 300, 550, 320}},
      {"a 40 px caret window: a box around the caret",
       {290, 300, 40, 20},
       {300, 300, 2, 16},
       false,
       std::array<double, 4>{140, 288, 502, 328}},
      {"a caret 3 px high is not plausible", {290, 300, 40, 20}, {300, 300, 2, 3}, false, std::nullopt},
      {"want_text never builds a caret box", {290, 300, 40, 20}, {300, 300, 2, 16}, true, std::nullopt},
  };
  for (const auto& c : cases) {
    tree.clear();
    tree.focus(add(element(ElementKind::other, c.element), std::nullopt, c.caret));
    const auto r = probe({kApp, 0, std::nullopt, c.want_text, 0});
    ASSERT_EQ(r.input_found, c.box.has_value()) << c.name;
    if (!c.box) continue;
    EXPECT_EQ((std::array<double, 4>{r.left, r.top, r.right, r.bottom}), *c.box) << c.name;
  }
}

TEST_F(ProbeFixture, without_accessibility_the_probe_is_empty) {
  tree.focus(add(edit({200, 200, 400, 30})));
  tree.set_available(false);
  const auto r = probe();
  EXPECT_FALSE(r.input_found || r.secure_input || r.focus_in_popup || r.has_confidence);
}

TEST(FocusedValue, the_write_goes_only_to_the_pids_writable_non_secret_input) {
  struct Case {
    const char* name;
    std::uint32_t element_pid;
    std::uint32_t pid;
    bool read_only;
    bool password;
    bool refuses;
    bool written;
  };
  const std::vector<Case> cases = {
      {"its own input", kApp, kApp, false, false, false, true},
      {"any process with pid 0", kOther, 0, false, false, false, true},
      {"another process", kOther, kApp, false, false, false, false},
      {"read only", kApp, kApp, true, false, false, false},
      {"a password field", kApp, kApp, false, true, false, false},
      {"an element that refuses", kApp, kApp, false, false, true, false},
  };
  for (const auto& c : cases) {
    SimAccessibility tree;
    auto f = edit({0, 0, 300, 30}, c.element_pid);
    f.read_only = c.read_only;
    f.password = c.password;
    tree.focus(tree.add(SimElementNode{f, std::nullopt, std::string("old"), std::nullopt, c.refuses}));
    EXPECT_EQ(set_focused_element_value(tree, c.pid, "new"), c.written) << c.name;
    EXPECT_EQ(tree.node(0).text, c.written ? "new" : "old") << c.name;
  }
  SimAccessibility empty;
  EXPECT_FALSE(set_focused_element_value(empty, kApp, "x"));
}

}  // namespace
