#include "sensing/element_evaluation.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "doubles/sim_accessibility.hpp"

using namespace pemo::sensing;
using namespace std::string_literals;
using pemo::doubles::SimAccessibility;
using pemo::doubles::SimElementNode;
using pemo::platform::ElementFacts;
using pemo::platform::ElementKind;
using pemo::platform::PhysicalRect;

namespace {

constexpr std::uint32_t kPid = 77;

ElementFacts facts(ElementKind kind, PhysicalRect rect) {
  ElementFacts f;
  f.kind = kind;
  f.rect = rect;
  f.pid = kPid;
  f.focusable = true;
  return f;
}

ElementFacts edit(PhysicalRect rect) {
  auto f = facts(ElementKind::edit, rect);
  f.text_edit = f.has_value = f.has_text = true;
  return f;
}

struct Tree {
  SimAccessibility sim;
  std::size_t add(ElementFacts f, std::optional<std::size_t> parent = std::nullopt,
                  std::optional<std::string> text = std::nullopt) {
    return sim.add(SimElementNode{std::move(f), parent, std::move(text)});
  }
  std::unique_ptr<pemo::platform::AccessibleElement> at(std::size_t id) {
    sim.focus(id);
    return sim.focused_element();
  }
};

EvaluationContext context(std::int64_t window_height = 800) {
  EvaluationContext c;
  c.window_height = window_height;
  c.container_width = 1200;
  c.container_height = 800;
  return c;
}

std::optional<InputCandidate> evaluate(Tree& tree, std::size_t id, const EvaluationContext& c = context()) {
  return evaluate_uia_candidate(*tree.at(id), c);
}

}  // namespace

TEST(ElementEvaluation, a_focused_autocomplete_item_is_the_popup_candidate_not_its_list) {
  Tree tree;
  const auto input = tree.add(edit({100, 100, 400, 30}));
  const auto list = tree.add(facts(ElementKind::popup, {100, 130, 400, 200}), input);
  const auto item = tree.add(facts(ElementKind::popup, {100, 130, 400, 20}), list);
  const auto c = evaluate(tree, item);
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->focus_in_popup);
  EXPECT_TRUE(c->popup);
  EXPECT_FALSE(c->has_box);
  // A popover named by its class on an ordinary element is a popup too.
  auto named = facts(ElementKind::group, {0, 0, 300, 300});
  named.class_name = "cmdk-list items";
  EXPECT_TRUE(evaluate(tree, tree.add(named))->popup);
}

TEST(ElementEvaluation, the_box_grows_onto_a_close_frame_and_stops_at_tall_far_or_root_parents) {
  struct Case {
    const char* name;
    PhysicalRect parent;
    std::string parent_class;
    std::string parent_id;
    std::int64_t window_height;
    std::int32_t expected_top;
    std::uint32_t expected_height;
  };
  // The inner node: 18 px high at y = 223, 300 px wide.
  const std::vector<Case> cases = {
      {"frame 23 px above and below", {90, 200, 500, 64}, "", "", 800, 200, 64},
      {"frame 260 px wider", {90, 200, 560, 64}, "", "", 800, 200, 64},
      {"frame 261 px wider", {90, 200, 561, 64}, "", "", 800, 223, 18},
      {"reaches 57 px higher", {90, 166, 500, 100}, "", "", 800, 223, 18},
      {"reaches 57 px higher, named composer", {90, 166, 500, 100}, "chat Composer", "", 800, 166, 100},
      {"named but 141 px taller", {90, 166, 500, 159}, "composer", "", 800, 223, 18},
      {"reaches 97 px lower", {90, 200, 500, 138}, "", "", 800, 223, 18},
      {"parent above 440 px", {90, 10, 500, 441}, "composer", "", 2000, 223, 18},
      {"parent above the ancestor limit", {90, 10, 500, 321}, "composer", "", 400, 223, 18},
      {"a frame that does not enclose the box", {90, 230, 500, 64}, "", "", 800, 223, 18},
      {"root at half the layout height", {90, 200, 500, 300}, "", "root", 520, 223, 18},
      {"root lower than 260 px", {90, 200, 500, 100}, "", "root", 520, 200, 100},
      {"root at 260 px in a small window", {90, 200, 500, 260}, "", "root", 200, 223, 18},
  };
  for (const auto& c : cases) {
    Tree tree;
    auto p = facts(ElementKind::group, c.parent);
    p.class_name = c.parent_class;
    p.automation_id = c.parent_id;
    const auto parent = tree.add(p);
    const auto inner = tree.add(edit({100, 223, 300, 18}), parent);
    const auto got = evaluate(tree, inner, context(c.window_height));
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->top, c.expected_top) << c.name;
    EXPECT_EQ(got->bottom - got->top, c.expected_height) << c.name;
    EXPECT_TRUE(got->has_box && got->input_found && got->classified_input) << c.name;
  }
}

TEST(ElementEvaluation, growth_looks_at_three_parents_and_a_popup_parent_ends_it) {
  Tree tree;
  const auto a = tree.add(facts(ElementKind::group, {0, 100, 500, 150}));
  const auto b = tree.add(facts(ElementKind::group, {0, 110, 500, 120}), a);
  const auto c = tree.add(facts(ElementKind::group, {0, 120, 500, 100}), b);
  const auto d = tree.add(facts(ElementKind::group, {0, 130, 500, 80}), c);
  const auto inner = tree.add(edit({10, 140, 300, 40}), d);
  EXPECT_EQ(evaluate(tree, inner)->top, 110);  // d, c, b adopted; a is the fourth

  auto popup = tree.sim.node(c);
  popup.facts.kind = ElementKind::popup;
  tree.sim.change(c, popup);
  EXPECT_EQ(evaluate(tree, inner)->top, 130);
}

TEST(ElementEvaluation, text_like_elements_need_input_evidence) {
  struct Case {
    const char* name;
    ElementKind kind;
    std::string role;
    std::uint32_t height;
    bool has_value;
    bool read_only;
    bool input;
  };
  const std::vector<Case> cases = {
      {"region group with text, focusable", ElementKind::group, "region", 200, false, false, false},
      {"main document", ElementKind::document, "main", 200, false, false, false},
      {"group without role, 900 px", ElementKind::group, "", 900, false, false, true},
      {"group with a role, 681 px", ElementKind::group, "note", 681, false, false, false},
      {"group with a role, 680 px", ElementKind::group, "note", 680, false, false, true},
      {"group 13 px high", ElementKind::group, "", 13, false, false, false},
      {"text element, 900 px", ElementKind::text, "", 900, false, false, false},
      {"text element with textbox role", ElementKind::text, "TextBox", 30, false, false, true},
      {"pane with a writable value", ElementKind::pane, "region", 30, true, false, true},
      {"document read only", ElementKind::document, "textbox", 30, true, true, false},
      {"other kind with textbox role", ElementKind::other, "textbox", 30, false, false, false},
  };
  for (const auto& c : cases) {
    Tree tree;
    auto f = facts(c.kind, {0, 0, 600, c.height});
    f.aria_role = c.role;
    f.has_text = true;
    f.has_value = c.has_value;
    f.read_only = c.read_only;
    EXPECT_EQ(classify_uia_element(*tree.at(tree.add(f)), true).input, c.input) << c.name;
  }
  Tree tree;
  auto marked = facts(ElementKind::group, {0, 0, 600, 30});
  marked.class_name = "ProseMirror focused";
  marked.focusable = false;
  EXPECT_TRUE(classify_uia_element(*tree.at(tree.add(marked)), true).input);
}

TEST(ElementEvaluation, a_read_only_edit_is_an_input_only_with_in_place_editing) {
  Tree tree;
  auto f = edit({0, 0, 300, 30});
  f.read_only = true;
  EXPECT_TRUE(classify_uia_element(*tree.at(tree.add(f)), true).input);
  f.text_edit = false;
  EXPECT_FALSE(classify_uia_element(*tree.at(tree.add(f)), true).input);
  f.password = true;
  EXPECT_EQ(classify_uia_element(*tree.at(tree.add(f)), true), (ElementClassification{false, true}));
}

TEST(ElementEvaluation, monaco_is_an_input_only_outside_editor_containers) {
  struct Case {
    const char* name;
    std::string own_class;
    std::string ancestor_class;
    bool input;
  };
  const std::vector<Case> cases = {
      {"under editor-group-container", "monaco-editor inputarea", "split editor-group-container", false},
      {"under interactive-input", "monaco-editor inputarea", "interactive-input-part", true},
      {"read-only token on itself", "monaco-editor read-only", "interactive-input", false},
      {"no marked ancestor", "native-edit-context", "plain", true},
  };
  for (const auto& c : cases) {
    Tree tree;
    auto top = facts(ElementKind::group, {0, 0, 800, 600});
    top.class_name = c.ancestor_class;
    const auto mid = tree.add(facts(ElementKind::group, {0, 0, 800, 300}), tree.add(top));
    auto own = edit({10, 10, 400, 20});
    own.class_name = c.own_class;
    EXPECT_EQ(classify_uia_element(*tree.at(tree.add(own, mid)), true).input, c.input) << c.name;
  }
}

TEST(ElementEvaluation, an_unusable_start_climbs_six_levels_and_says_so) {
  for (const int levels : {6, 7}) {
    Tree tree;
    std::size_t top = tree.add(edit({0, 0, 400, 40}));
    std::size_t node = top;
    for (int i = 1; i < levels; ++i) node = tree.add(facts(ElementKind::other, {0, 0, 400, 40}), node);
    auto start = facts(ElementKind::other, {0, 0, 400, 40});
    start.offscreen = true;
    const auto got = evaluate(tree, tree.add(start, node));
    if (levels == 6) {
      ASSERT_TRUE(got);
      EXPECT_TRUE(got->climbed_from_unusable);
    } else {
      EXPECT_FALSE(got);
    }
  }
  // A usable start climbs only as far as its origin allows (3 for the focused element).
  Tree tree;
  std::size_t node = tree.add(edit({0, 0, 400, 40}));
  for (int i = 0; i < 4; ++i) node = tree.add(facts(ElementKind::other, {0, 0, 400, 40}), node);
  EXPECT_FALSE(evaluate(tree, node));
}

TEST(ElementEvaluation, without_climbing_there_is_no_growth_and_a_40_px_input_gives_nothing) {
  Tree tree;
  tree.sim.set_can_climb(false);
  const auto frame = tree.add(facts(ElementKind::group, {0, 200, 500, 64}));
  const auto narrow = tree.add(edit({10, 223, 40, 18}), frame);
  auto c = context();
  c.can_climb = false;
  EXPECT_FALSE(evaluate(tree, narrow, c));
  const auto wide = evaluate(tree, tree.add(edit({10, 223, 44, 18}), frame), c);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->top, 223);
}

TEST(ElementEvaluation, a_password_on_the_way_up_answers_the_secure_candidate) {
  Tree tree;
  auto secret = edit({0, 0, 400, 40});
  secret.password = true;
  const auto inner = tree.add(facts(ElementKind::other, {0, 0, 2, 2}), tree.add(secret));
  auto c = context();
  c.origin = CandidateOrigin::cursor_point;
  const auto got = evaluate(tree, inner, c);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->secure_input && got->secure_veto);
  EXPECT_TRUE(got->has_focus);  // the start element held the focus
  EXPECT_FALSE(got->has_rect);
}

TEST(ElementEvaluation, text_evidence_and_focus_are_read_from_the_chosen_element) {
  Tree tree;
  const auto input = tree.add(edit({100, 100, 400, 30}), std::nullopt, std::string("hello"));
  auto c = context();
  c.want_text = true;
  c.hint = Point{90, 150};
  auto got = evaluate(tree, input, c);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->text, "hello");
  EXPECT_TRUE(got->has_focus && got->has_text_edit && got->hint_given && got->near_hint);
  EXPECT_EQ(got->caret_evidence, 1);
  c.want_text = false;
  c.hint = Point{20, 150};
  c.caret_plausible = true;
  got = evaluate(tree, input, c);
  EXPECT_FALSE(got->text);
  EXPECT_FALSE(got->near_hint);
  EXPECT_EQ(got->caret_evidence, 2);
  auto node = tree.sim.node(input);
  node.caret = PhysicalRect{120, 105, 1, 18};
  tree.sim.change(input, node);
  EXPECT_EQ(evaluate(tree, input, c)->caret_evidence, 3);
}

TEST(ElementEvaluation, any_rectangle_and_any_string_are_taken) {
  const std::vector<PhysicalRect> rects = {
      {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
       std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max()},
      {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(), 4000, 4320},
      {0, 0, 0, 0}};
  for (const auto& r : rects) {
    Tree tree;
    auto f = edit(r);
    f.class_name = "\xff\xfe monaco \xe2\x80\x83 composer\0x"s;
    f.aria_role = "\xc3";
    const auto parent = tree.add(facts(ElementKind::group, r));
    (void)evaluate(tree, tree.add(f, parent));
  }
  EXPECT_EQ(class_tokens("a\xe2\x80\x83"
                         "b  c\t"),
            (std::vector<std::string>{"a", "b", "c"}));
}
