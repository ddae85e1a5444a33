// The optimizer panel's request for one optimize run and the roles it offers the model, with
// their JSON forms: an object by key or an array by position in field order, both from one field list.
#pragma once

#include <string>
#include <vector>

#include "core/json_record.hpp"

namespace pemo::prompt {

struct CandidateRoleItem {
  std::string id;
  std::string title;
  std::string spec;
  friend bool operator==(const CandidateRoleItem&, const CandidateRoleItem&) = default;
};

// Texts are kept exactly as received; blank values are the consumers' business.
struct OptimizeRequest {
  std::string rawInput;
  bool isAutoRole = false;
  std::string roleId;
  std::string thinkingMode = "direct";
  std::string triageMode = "auto";
  std::string roleTitle;
  std::string roleSystemSpec;
  std::vector<CandidateRoleItem> candidateRoles;
  std::string uiLocale;
  std::string apiBaseUrl;
  std::string apiKey;
  std::string modelName;
  friend bool operator==(const OptimizeRequest&, const OptimizeRequest&) = default;
};

[[nodiscard]] const core::json::RecordFields<CandidateRoleItem>& describe(std::type_identity<CandidateRoleItem>);
[[nodiscard]] const core::json::RecordFields<OptimizeRequest>& describe(std::type_identity<OptimizeRequest>);

[[nodiscard]] core::json::Read<CandidateRoleItem> read_candidate_role_item(const core::json::Value& v);
// The value of the argument `request` of `stream_optimize_prompt`.
[[nodiscard]] core::json::Read<OptimizeRequest> read_optimize_request_arg(const core::json::Value& v);

void write_optimize_request(core::json::Writer& w, const OptimizeRequest& request);

}  // namespace pemo::prompt
