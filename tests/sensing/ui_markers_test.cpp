#include "sensing/ui_markers.hpp"

#include <gtest/gtest.h>

#include "sensing/ui_marker_tables.hpp"

using namespace pemo::sensing;
namespace tables = pemo::sensing::ui_markers;

using V = std::vector<std::string>;

TEST(UiMarkers, the_tables_hold_their_listed_number_of_entries) {
  EXPECT_EQ(tables::kEditorMarkers.size(), 23U);
  EXPECT_EQ(tables::kNameHints.size(), 9U);
  EXPECT_EQ(tables::kIdeChatMarkers.size(), 20U);
  EXPECT_EQ(tables::kEditorContainerMarkers.size(), 5U);
  EXPECT_EQ(tables::kWebEditorClassMarkers.size(), 14U);
  EXPECT_EQ(tables::kModelPickerMarkers.size(), 8U);
  EXPECT_EQ(tables::kPopoverMarkers.size(), 34U);
  EXPECT_EQ(tables::kIdeLayoutMarkers.size(), 16U);
  EXPECT_EQ(tables::kAxPopoverRoles.size(), 11U);
  EXPECT_EQ(tables::kAxPopoverSubroles.size(), 4U);
}

TEST(UiMarkers, popover_tokens) {
  struct Case {
    const char* text;
    bool popover;
  };
  const Case cases[] = {
      {"popover-anchor", false},
      {"radix-popover-content-x", true},
      {"cmdk-root", false},
      {"CMDK-ROOT", false},
      {"listbox", true},
      {"toolbox", false},
      {"my-listbox", true},
      {"listbox-item", true},
      {"menu-host", false},
      {"-host", false},
      {"host", false},
      {"dropdown-container", false},
      {"x-dropdown-container-y", false},
      {"floating-boundary", false},
      {"tooltip-anchor", false},
      {"Dropdown-Menu", true},
      {"menu", true},
      {"MENU", true},
      {"menus", false},
      {"portal", true},
      {"dialog", true},
      {"dropdown", true},
      {"popover", true},
      {"main-menu-bar", false},
      {"data-radix-popper-content-wrapper", true},
      {"modal-overlay", true},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_popover_token(c.text), c.popover) << '"' << c.text << '"';
}

TEST(UiMarkers, popover_roles_subroles_tokens_and_ids) {
  EXPECT_TRUE(is_popover_role("AXMenu", std::nullopt, {}, std::nullopt));
  EXPECT_FALSE(is_popover_role("axmenu", std::nullopt, {}, std::nullopt)) << "roles compare with their case";
  EXPECT_TRUE(is_popover_role("AXGroup", "AXTooltip", {}, std::nullopt));
  EXPECT_FALSE(is_popover_role("AXGroup", "AXMenu", {}, std::nullopt)) << "AXMenu is a role, not a subrole";
  const V tokens{"flex", "radix-popper-content"};
  EXPECT_TRUE(is_popover_role("textbox", std::nullopt, tokens, std::nullopt));
  EXPECT_TRUE(is_popover_role("textbox", std::nullopt, {}, "listbox"));
  EXPECT_FALSE(is_popover_role("textbox", std::nullopt, V{"popover-anchor"}, "composer"));
}

TEST(UiMarkers, model_pickers) {
  EXPECT_TRUE(is_model_picker_token("Model-Picker-Trigger"));
  EXPECT_TRUE(is_model_picker_token("headlessui-listbox-button-3"));
  EXPECT_FALSE(is_model_picker_token("model"));
}

TEST(UiMarkers, ide_layout_tokens) {
  struct Case {
    double height;
    const char* text;
    bool layout;
  };
  const Case cases[] = {
      {240, "monaco-workbench", true},
      {239.9, "monaco-workbench", false},
      {300, "Panel", true},
      {239, "panel", false},
      {100, "sidebar-x", false},
      {100, "chat-input-part", false},
      {100, "composer-bar", false},
      {1000, "@container/request-card", false},
      {10, "conversation-container", true},
      {10, "workbench.parts.auxiliarybar", true},
      {10, "Pane-Body", true},
      {10, "split-view-view", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_ide_layout_token(c.height, c.text), c.layout) << c.text << " " << c.height;
}

TEST(UiMarkers, layout_containers) {
  EXPECT_TRUE(is_layout_container(V{"x", "chat-scroll"}, std::nullopt, 50, 800));
  EXPECT_TRUE(is_layout_container({}, "interactive-session-1", 50, 800));
  EXPECT_TRUE(is_layout_container({}, "Root", 400, 800)) << "400 is half the layout";
  EXPECT_FALSE(is_layout_container({}, "root", 399, 800));
  EXPECT_TRUE(is_layout_container({}, "__next", 260, 300)) << "never below 260";
  EXPECT_FALSE(is_layout_container({}, "__next", 259, 300));
  EXPECT_FALSE(is_layout_container({}, "app-root", 2000, 800)) << "root names are whole ids";
  EXPECT_FALSE(is_layout_container({}, std::nullopt, 2000, 800));
}

TEST(UiMarkers, editor_context) {
  EXPECT_TRUE(editor_context_allows_input({}, {})) << "no ancestors, nothing read-only";
  EXPECT_FALSE(editor_context_allows_input(V{"ReadOnly"}, {}));
  EXPECT_FALSE(editor_context_allows_input(V{"view-only"}, {}));
  EXPECT_FALSE(editor_context_allows_input(V{"x-monaco-diff-editor"}, {}));
  EXPECT_TRUE(editor_context_allows_input(V{"read-only-ish"}, {})) << "read-only is a whole token";
  const std::vector<AncestorTokens> chat_then_editor{
      {V{"row"}, std::nullopt}, {V{"interactive-input-part"}, std::nullopt}, {V{"editor-instance"}, std::nullopt}};
  EXPECT_TRUE(editor_context_allows_input(V{"inputarea"}, chat_then_editor));
  const std::vector<AncestorTokens> editor_then_chat{{V{"Editor-Group-Container"}, std::nullopt},
                                                     {V{"inline-chat"}, std::nullopt}};
  EXPECT_FALSE(editor_context_allows_input(V{"inputarea"}, editor_then_chat));
  const std::vector<AncestorTokens> by_id{{V{}, "workbench.panel.chat.view"}};
  EXPECT_TRUE(editor_context_allows_input(V{}, by_id));
}

TEST(UiMarkers, editable_combo_boxes) {
  EXPECT_FALSE(combo_box_is_editable(true, true, true, V{"model-selector"}, std::nullopt)) << "pickers never";
  EXPECT_FALSE(combo_box_is_editable(true, false, false, {}, "select-trigger-1"));
  EXPECT_TRUE(combo_box_is_editable(true, false, false, {}, std::nullopt));
  EXPECT_TRUE(combo_box_is_editable(false, true, false, {}, std::nullopt));
  EXPECT_TRUE(combo_box_is_editable(false, false, true, {}, std::nullopt));
  EXPECT_TRUE(combo_box_is_editable(false, false, false, V{"CMDK-Input"}, std::nullopt));
  EXPECT_FALSE(combo_box_is_editable(false, false, false, {}, "prompt")) << "editor markers are tested on tokens only";
  EXPECT_FALSE(combo_box_is_editable(false, false, false, V{"combo"}, std::nullopt));
}

TEST(UiMarkers, tokens_or_else_the_extra_text) {
  EXPECT_TRUE(tokens_contain_marker(V{"a", "ProseMirror-focused"}, std::nullopt, tables::kEditorMarkers));
  EXPECT_TRUE(tokens_contain_marker(V{"a"}, "QPlainTextEdit", tables::kEditorMarkers));
  EXPECT_FALSE(tokens_contain_marker(V{"a"}, std::nullopt, tables::kEditorMarkers));
  EXPECT_FALSE(tokens_contain_marker({}, "", tables::kNameHints));
}
