#include "platform/atspi/atspi_element_facts.hpp"

#include <gtest/gtest.h>

#include "platform/atspi/atspi_replies.hpp"

#include <functional>

using namespace pemo::platform;
using namespace pemo::platform::atspi;

namespace {

TEST(AtspiKinds, every_role_maps_to_the_kind_the_rules_expect) {
  const std::vector<std::pair<AtspiRole, ElementKind>> rows = {
      {ATSPI_ROLE_ENTRY, ElementKind::edit},
      {ATSPI_ROLE_TEXT, ElementKind::edit},
      {ATSPI_ROLE_PASSWORD_TEXT, ElementKind::edit},
      {ATSPI_ROLE_COMBO_BOX, ElementKind::combo_box},
      {ATSPI_ROLE_LIST, ElementKind::popup},
      {ATSPI_ROLE_LIST_BOX, ElementKind::popup},
      {ATSPI_ROLE_LIST_ITEM, ElementKind::popup},
      {ATSPI_ROLE_MENU, ElementKind::popup},
      {ATSPI_ROLE_MENU_BAR, ElementKind::popup},
      {ATSPI_ROLE_MENU_ITEM, ElementKind::popup},
      {ATSPI_ROLE_CHECK_MENU_ITEM, ElementKind::popup},
      {ATSPI_ROLE_RADIO_MENU_ITEM, ElementKind::popup},
      {ATSPI_ROLE_POPUP_MENU, ElementKind::popup},
      {ATSPI_ROLE_TOOL_TIP, ElementKind::popup},
      {ATSPI_ROLE_LABEL, ElementKind::text},
      {ATSPI_ROLE_STATIC, ElementKind::text},
      {ATSPI_ROLE_DOCUMENT_FRAME, ElementKind::document},
      {ATSPI_ROLE_DOCUMENT_SPREADSHEET, ElementKind::document},
      {ATSPI_ROLE_DOCUMENT_PRESENTATION, ElementKind::document},
      {ATSPI_ROLE_DOCUMENT_TEXT, ElementKind::document},
      {ATSPI_ROLE_DOCUMENT_WEB, ElementKind::document},
      {ATSPI_ROLE_DOCUMENT_EMAIL, ElementKind::document},
      {ATSPI_ROLE_SECTION, ElementKind::group},
      {ATSPI_ROLE_PANEL, ElementKind::group},
      {ATSPI_ROLE_FILLER, ElementKind::group},
      {ATSPI_ROLE_GROUPING, ElementKind::group},
      {ATSPI_ROLE_FORM, ElementKind::group},
      {ATSPI_ROLE_PARAGRAPH, ElementKind::group},
      {ATSPI_ROLE_SCROLL_PANE, ElementKind::pane},
      {ATSPI_ROLE_VIEWPORT, ElementKind::pane},
      {ATSPI_ROLE_TERMINAL, ElementKind::other},
      {ATSPI_ROLE_PUSH_BUTTON, ElementKind::other},
      {ATSPI_ROLE_FRAME, ElementKind::other},
      {ATSPI_ROLE_INVALID, ElementKind::other},
      {ATSPI_ROLE_LAST_DEFINED, ElementKind::other},
  };
  for (const auto& [role, kind] : rows) {
    EXPECT_EQ(element_kind_of(role), kind) << atspi_role_get_name(role);
  }
}

AtspiReading entry() {
  AtspiReading r;
  r.role = ATSPI_ROLE_ENTRY;
  r.states = {ATSPI_STATE_EDITABLE, ATSPI_STATE_FOCUSABLE, ATSPI_STATE_FOCUSED, ATSPI_STATE_SHOWING};
  r.text_interface = r.editable_text_interface = true;
  r.extents = PhysicalRect{10, 20, 300, 30};
  r.pid = 321;
  return r;
}

TEST(AtspiFacts, states_interfaces_and_attributes_map_one_by_one) {
  struct Row {
    const char* name;
    std::function<void(AtspiReading&)> change;
    std::function<bool(const ElementFacts&)> holds;
  };
  const std::vector<Row> rows = {
      {"an editable entry", [](AtspiReading&) {},
       [](const ElementFacts& f) {
         return f.kind == ElementKind::edit && f.text_edit && f.has_value && f.has_text && !f.read_only &&
                f.focusable && f.focused && !f.offscreen && !f.password && f.pid == 321 &&
                f.rect == PhysicalRect{10, 20, 300, 30};
       }},
      {"a password entry", [](AtspiReading& r) { r.role = ATSPI_ROLE_PASSWORD_TEXT; },
       [](const ElementFacts& f) { return f.password && f.kind == ElementKind::edit; }},
      {"a terminal counts as a password field", [](AtspiReading& r) { r.role = ATSPI_ROLE_TERMINAL; },
       [](const ElementFacts& f) { return f.password; }},
      {"read only state", [](AtspiReading& r) { r.states.insert(ATSPI_STATE_READ_ONLY); },
       [](const ElementFacts& f) { return f.read_only && f.text_edit; }},
      {"not editable: read only, no in-place editing", [](AtspiReading& r) { r.states.erase(ATSPI_STATE_EDITABLE); },
       [](const ElementFacts& f) { return f.read_only && !f.text_edit; }},
      {"editable text without the editable state", [](AtspiReading& r) { r.states.erase(ATSPI_STATE_EDITABLE); },
       [](const ElementFacts& f) { return !f.text_edit; }},
      {"no text interface: no value", [](AtspiReading& r) { r.text_interface = false; },
       [](const ElementFacts& f) { return !f.has_value && !f.has_text; }},
      {"text on a combo box is its value", [](AtspiReading& r) { r.role = ATSPI_ROLE_COMBO_BOX; },
       [](const ElementFacts& f) { return f.has_value; }},
      {"text on a paragraph is no value", [](AtspiReading& r) { r.role = ATSPI_ROLE_PARAGRAPH; },
       [](const ElementFacts& f) { return !f.has_value && f.has_text; }},
      {"not showing is off-screen", [](AtspiReading& r) { r.states.erase(ATSPI_STATE_SHOWING); },
       [](const ElementFacts& f) { return f.offscreen; }},
      {"not focusable nor focused",
       [](AtspiReading& r) {
         r.states.erase(ATSPI_STATE_FOCUSABLE);
         r.states.erase(ATSPI_STATE_FOCUSED);
       },
       [](const ElementFacts& f) { return !f.focusable && !f.focused; }},
      {"xml-roles, class and id attributes",
       [](AtspiReading& r) {
         r.attributes = {{"xml-roles", "textbox"}, {"class", "chat-input big"}, {"id", "prompt"}};
       },
       [](const ElementFacts& f) {
         return f.aria_role == "textbox" && f.class_name == "chat-input big" && f.automation_id == "prompt";
       }},
      {"the accessible id before the id attribute",
       [](AtspiReading& r) {
         r.accessible_id = "composer";
         r.attributes = {{"id", "prompt"}};
       },
       [](const ElementFacts& f) { return f.automation_id == "composer"; }},
      {"no extents", [](AtspiReading& r) { r.extents.reset(); }, [](const ElementFacts& f) { return !f.rect; }},
  };
  for (const auto& row : rows) {
    AtspiReading r = entry();
    row.change(r);
    EXPECT_TRUE(row.holds(element_facts_of(r))) << row.name;
  }
}

// A state set arrives as 32-bit words: bit n of word w is state 32 w + n; states past the known
// ones are dropped.
TEST(AtspiReplies, state_words_give_the_states_their_bits_name) {
  const auto states_of_words = [](std::vector<std::uint32_t> words) {
    GVariant* v = g_variant_ref_sink(
        g_variant_new_fixed_array(G_VARIANT_TYPE_UINT32, words.data(), words.size(), sizeof(std::uint32_t)));
    auto out = atspi_states_of(v);
    g_variant_unref(v);
    return out;
  };
  EXPECT_EQ(states_of_words({1U << ATSPI_STATE_EDITABLE}), std::set<AtspiStateType>{ATSPI_STATE_EDITABLE});
  EXPECT_EQ(states_of_words({0, 1U << (ATSPI_STATE_READ_ONLY - 32)}), std::set<AtspiStateType>{ATSPI_STATE_READ_ONLY});
  EXPECT_EQ(states_of_words({(1U << ATSPI_STATE_FOCUSED) | (1U << ATSPI_STATE_SHOWING)}),
            (std::set<AtspiStateType>{ATSPI_STATE_FOCUSED, ATSPI_STATE_SHOWING}));
  EXPECT_TRUE(states_of_words({0, 0, 0xffffffffU, 0xffffffffU}).empty());
  EXPECT_TRUE(states_of_words({}).empty());
}

// A reference to the null object, or one without a bus name, is no element.
TEST(AtspiReplies, the_null_reference_names_no_element) {
  const auto node = [](const char* bus, const char* path) {
    GVariant* v = g_variant_ref_sink(g_variant_new("(so)", bus, path));
    auto out = atspi_node_of(v);
    g_variant_unref(v);
    return out;
  };
  EXPECT_EQ(node(":1.7", "/org/a11y/atspi/accessible/12"), (AtspiNode{":1.7", "/org/a11y/atspi/accessible/12"}));
  EXPECT_FALSE(node(":1.7", "/org/a11y/atspi/null"));
  EXPECT_FALSE(node("", "/org/a11y/atspi/accessible/12"));
}

}  // namespace
