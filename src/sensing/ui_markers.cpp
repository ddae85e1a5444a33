#include "sensing/ui_markers.hpp"

#include <algorithm>

#include "core/unicode.hpp"
#include "sensing/marker_lists.hpp"
#include "sensing/ui_marker_tables.hpp"

namespace pemo::sensing {

namespace {

namespace tables = ui_markers;
using core::unicode::to_ascii_lower;

constexpr double kTallLayoutHeight = 240.0;
constexpr double kRootMinHeight = 260.0;

template <class Pred>
[[nodiscard]] bool any_token(Tokens tokens, Pred pred) {
  return std::any_of(tokens.begin(), tokens.end(), pred);
}

}  // namespace

bool tokens_contain_marker(Tokens tokens, std::optional<std::string_view> extra,
                           std::span<const std::string_view> markers) {
  if (any_token(tokens, [markers](const std::string& t) { return contains_any(to_ascii_lower(t), markers); })) {
    return true;
  }
  return extra && contains_any(to_ascii_lower(*extra), markers);
}

bool is_model_picker_token(std::string_view text) {
  return contains_any(to_ascii_lower(text), tables::kModelPickerMarkers);
}

bool is_popover_token(std::string_view text) {
  const std::string t = to_ascii_lower(text);
  // Anchors, boundaries and hosts sit next to a popover without being one.
  if (t == "cmdk-root" || t.ends_with("-anchor") || t.ends_with("-boundary") || t.ends_with("-host")) return false;
  if (contains_any(t, tables::kPopoverExclusions)) return false;
  if (contains_any(t, tables::kPopoverMarkers)) return true;
  return equals_any(t, tables::kPopoverWords) || t.starts_with("listbox-") || t.ends_with("-listbox");
}

bool is_popover_role(std::string_view role, std::optional<std::string_view> subrole, Tokens tokens,
                     std::optional<std::string_view> automation_id) {
  if (equals_any(role, tables::kAxPopoverRoles)) return true;
  if (subrole && equals_any(*subrole, tables::kAxPopoverSubroles)) return true;
  if (any_token(tokens, [](const std::string& t) { return is_popover_token(t); })) return true;
  return automation_id && is_popover_token(*automation_id);
}

bool is_ide_layout_token(double height, std::string_view text) {
  const std::string t = to_ascii_lower(text);
  if (contains(t, "composer") || contains(t, "input") || t == "@container/request-card") return false;
  if (contains_any(t, tables::kIdeLayoutMarkers)) return true;
  return height >= kTallLayoutHeight && equals_any(t, tables::kTallLayoutWords);
}

bool is_layout_container(Tokens tokens, std::optional<std::string_view> automation_id, double height,
                         double layout_height) {
  if (any_token(tokens, [height](const std::string& t) { return is_ide_layout_token(height, t); })) return true;
  if (!automation_id) return false;
  if (is_ide_layout_token(height, *automation_id)) return true;
  return equals_any(to_ascii_lower(*automation_id), tables::kRootContainerNames) &&
         height >= std::max(layout_height * 0.5, kRootMinHeight);
}

bool editor_context_allows_input(Tokens own_tokens, std::span<const AncestorTokens> ancestors) {
  const bool read_only = any_token(own_tokens, [](const std::string& token) {
    const std::string t = to_ascii_lower(token);
    return equals_any(t, tables::kReadOnlyTokens) || contains(t, "monaco-diff-editor");
  });
  if (read_only) return false;
  for (const auto& ancestor : ancestors) {
    const std::optional<std::string_view> id = ancestor.automation_id;
    if (tokens_contain_marker(ancestor.tokens, id, tables::kIdeChatMarkers)) return true;
    if (tokens_contain_marker(ancestor.tokens, id, tables::kEditorContainerMarkers)) return false;
  }
  return true;
}

bool combo_box_is_editable(bool editable_evidence, bool focus_evidence, bool read_only, Tokens tokens,
                           std::optional<std::string_view> automation_id) {
  if (any_token(tokens, [](const std::string& t) { return is_model_picker_token(t); })) return false;
  if (automation_id && is_model_picker_token(*automation_id)) return false;
  if (editable_evidence || focus_evidence || read_only) return true;
  return any_token(
      tokens, [](const std::string& t) { return contains_any(to_ascii_lower(t), tables::kWebEditorClassMarkers); });
}

}  // namespace pemo::sensing
