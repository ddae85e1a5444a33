// The vocabulary by which the focused-input probe recognises real applications' controls: DOM
// class names that browsers and web-based IDEs expose, and native toolkit class names. All
// entries are lower case except the accessibility role names, which are compared exactly.
#pragma once

#include <array>
#include <string_view>

namespace pemo::sensing::ui_markers {

inline constexpr std::array<std::string_view, 23> kEditorMarkers = {
    "monaco",          "prosemirror", "codemirror",     "cm-content",  "ql-editor",     "lexical",
    "tiptap",          "slate",       "drafteditor",    "richedit",    "richeditd2dpt", "scintilla",
    "qlineedit",       "qtextedit",   "qplaintextedit", "duirichedit", "composer",      "chat-input",
    "prompt-textarea", "textarea",    "searchbox",      "antigravity", "aislash"};

inline constexpr std::array<std::string_view, 9> kNameHints = {"composer", "input", "editor", "chat",  "prompt",
                                                               "textarea", "box",   "field",  "search"};

inline constexpr std::array<std::string_view, 20> kIdeChatMarkers = {"inline-chat",
                                                                     "zone-widget",
                                                                     "interactive-input",
                                                                     "chat-input",
                                                                     "aislash",
                                                                     "composer",
                                                                     "antigravity",
                                                                     "cascade",
                                                                     "agent-input",
                                                                     "agent-composer",
                                                                     "copilot-chat",
                                                                     "cline",
                                                                     "roo",
                                                                     "continue",
                                                                     "auxiliarybar",
                                                                     "workbench.parts.auxiliarybar",
                                                                     "workbench.parts.sidebar",
                                                                     "workbench.parts.chat",
                                                                     "workbench.panel.chat",
                                                                     "comment-thread-widget"};

inline constexpr std::array<std::string_view, 5> kEditorContainerMarkers = {
    "editor-instance", "editor-group-container", "workbench.parts.editor", "workbench.editors.files",
    "monaco-diff-editor"};

// In test order.
inline constexpr std::array<std::string_view, 14> kWebEditorClassMarkers = {
    "prosemirror", "ql-editor", "cm-content", "lexical",    "tiptap",      "slate",   "monaco",
    "textarea",    "composer",  "prompt",     "chat-input", "antigravity", "aislash", "cmdk-input"};

inline constexpr std::array<std::string_view, 8> kModelPickerMarkers = {
    "select-trigger",  "model-picker",     "model-selector", "model-menu",
    "combobox-button", "dropdown-trigger", "picker-trigger", "listbox-button"};

inline constexpr std::array<std::string_view, 34> kPopoverMarkers = {
    "radix-popper",  "data-radix-popper", "floating-ui",     "cmdk-list",        "cmdk-dialog",     "cmdk-popover",
    "cmdk-overlay",  "popover-content",   "popover-panel",   "popover-body",     "radix-popover",   "ant-popover",
    "el-popover",    "mui-popover",       "dropdown-menu",   "dropdown-content", "dropdown-list",   "ant-dropdown",
    "arco-dropdown", "listbox-options",   "listbox-content", "select-content",   "select-viewport", "menu-content",
    "context-menu",  "autocomplete-list", "mention-menu",    "slash-menu",       "model-picker",    "model-selector",
    "model-menu",    "tooltip",           "dialog-content",  "modal-overlay"};

inline constexpr std::array<std::string_view, 4> kPopoverExclusions = {"popover-anchor", "dropdown-anchor",
                                                                       "dropdown-container", "popover-boundary"};

// Whole words that name a popover on their own.
inline constexpr std::array<std::string_view, 6> kPopoverWords = {"menu",    "portal",  "dialog",
                                                                  "popover", "listbox", "dropdown"};

inline constexpr std::array<std::string_view, 16> kIdeLayoutMarkers = {"thread-scroll-container",
                                                                       "conversation-container",
                                                                       "messages-container",
                                                                       "chat-scroll",
                                                                       "workbench.parts.auxiliarybar",
                                                                       "workbench.parts.sidebar",
                                                                       "workbench.parts.chat",
                                                                       "workbench.parts.panel",
                                                                       "workbench.panel.chat",
                                                                       "split-view-view",
                                                                       "pane-body",
                                                                       "interactive-session",
                                                                       "chat-widget",
                                                                       "agent-panel",
                                                                       "cascade-panel",
                                                                       "auxiliarybar"};

// Whole words that name a layout part only on a tall element.
inline constexpr std::array<std::string_view, 5> kTallLayoutWords = {"part", "panel", "sidebar", "webview",
                                                                     "monaco-workbench"};

// Whole automation ids of page roots.
inline constexpr std::array<std::string_view, 4> kRootContainerNames = {"app", "root", "__next", "workbench"};

inline constexpr std::array<std::string_view, 3> kReadOnlyTokens = {"read-only", "view-only", "readonly"};

inline constexpr std::array<std::string_view, 11> kAxPopoverRoles = {
    "AXMenu",    "AXSheet",    "AXDialog",     "AXMenuBar",     "AXPopover",    "AXListBox",
    "AXHelpTag", "AXMenuItem", "AXMenuButton", "AXMenuBarItem", "AXPopUpButton"};

inline constexpr std::array<std::string_view, 4> kAxPopoverSubroles = {"AXDialog", "AXTooltip", "AXSystemDialog",
                                                                       "AXFloatingWindow"};

}  // namespace pemo::sensing::ui_markers
