// Predicates over an element's class tokens and automation id that tell the focused-input probe
// what kind of control it is looking at: editors, model pickers, popovers, layout containers.
// Tests are on ASCII-lower-cased copies; "contains" is a substring test.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pemo::sensing {

using Tokens = std::span<const std::string>;

// One ancestor of an element, as the element evaluation gathered it.
struct AncestorTokens {
  std::vector<std::string> tokens;
  std::optional<std::string> automation_id;
};

// True when any token, or else the extra text, contains one of `markers`.
[[nodiscard]] bool tokens_contain_marker(Tokens tokens, std::optional<std::string_view> extra,
                                         std::span<const std::string_view> markers);
[[nodiscard]] bool is_model_picker_token(std::string_view text);
[[nodiscard]] bool is_popover_token(std::string_view text);
[[nodiscard]] bool is_popover_role(std::string_view role, std::optional<std::string_view> subrole, Tokens tokens,
                                   std::optional<std::string_view> automation_id);
[[nodiscard]] bool is_ide_layout_token(double height, std::string_view text);
[[nodiscard]] bool is_layout_container(Tokens tokens, std::optional<std::string_view> automation_id, double height,
                                       double layout_height);
// `ancestors` nearest first; the first ancestor that names a chat input or an editor decides.
[[nodiscard]] bool editor_context_allows_input(Tokens own_tokens, std::span<const AncestorTokens> ancestors);
[[nodiscard]] bool combo_box_is_editable(bool editable_evidence, bool focus_evidence, bool read_only, Tokens tokens,
                                         std::optional<std::string_view> automation_id);

}  // namespace pemo::sensing
