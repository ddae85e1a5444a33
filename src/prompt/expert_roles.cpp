#include "prompt/expert_roles.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "core/unicode.hpp"
#include "prompt/text_scan.hpp"

namespace pemo::prompt {

namespace {

#include "prompt/data/expert_roles.inc"
#include "prompt/data/role_keywords.inc"

}  // namespace

std::span<const ExpertRole> builtin_expert_roles() { return kExpertRoles; }

std::optional<ExpertRole> find_builtin_role(std::string_view id) {
  const auto it =
      std::find_if(kExpertRoles.begin(), kExpertRoles.end(), [id](const ExpertRole& r) { return r.id == id; });
  if (it == kExpertRoles.end()) return std::nullopt;
  return *it;
}

InferredRole infer_builtin_role(std::string_view text, bool english) {
  const std::string lowered = core::unicode::to_lower(text);
  std::string_view id = kGeneralRoleId;
  for (const KeywordTable& table : kKeywordTables) {
    if (scan::contains_any(lowered, table.keywords)) {
      id = table.role_id;
      break;
    }
  }
  const ExpertRole role = *find_builtin_role(id);
  return {role.id, english ? role.labelEn : role.labelZh};
}

}  // namespace pemo::prompt
