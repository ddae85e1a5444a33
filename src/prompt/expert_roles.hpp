// The nine built-in expert roles the optimizer rewrites in, and the keyword inference that picks
// one for a text. The pages keep their own richer copy; the ids are shared.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace pemo::prompt {

inline constexpr std::string_view kGeneralRoleId = "general_structurer";

struct ExpertRole {
  std::string_view id;
  std::string_view labelZh;
  std::string_view labelEn;
  std::string_view roleTitleZh;
  std::string_view roleTitleEn;
  std::string_view roleSystemSpec;
};

struct InferredRole {
  std::string_view id;
  std::string_view label;
};

[[nodiscard]] std::span<const ExpertRole> builtin_expert_roles();
// The first keyword table with a substring hit in the lower-cased text decides; none gives the
// general role. The label is English when `english` is set.
[[nodiscard]] InferredRole infer_builtin_role(std::string_view text, bool english);
// Exact, case-sensitive id match.
[[nodiscard]] std::optional<ExpertRole> find_builtin_role(std::string_view id);

}  // namespace pemo::prompt
