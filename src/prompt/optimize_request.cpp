#include "prompt/optimize_request.hpp"

namespace pemo::prompt {

namespace json = core::json;

const json::RecordFields<CandidateRoleItem>& describe(std::type_identity<CandidateRoleItem>) {
  using R = CandidateRoleItem;
  static const json::RecordFields<R> fields{
      "CandidateRoleItem",
      {json::field("id", &R::id), json::field("title", &R::title), json::defaulted("spec", &R::spec)}};
  return fields;
}

const json::RecordFields<OptimizeRequest>& describe(std::type_identity<OptimizeRequest>) {
  using R = OptimizeRequest;
  static const json::RecordFields<R> fields{"OptimizeRequest",
                                            {
                                                json::field("rawInput", &R::rawInput),
                                                json::field("isAutoRole", &R::isAutoRole),
                                                json::defaulted("roleId", &R::roleId),
                                                json::defaulted("thinkingMode", &R::thinkingMode),
                                                json::defaulted("triageMode", &R::triageMode),
                                                json::field("roleTitle", &R::roleTitle),
                                                json::field("roleSystemSpec", &R::roleSystemSpec),
                                                json::field("candidateRoles", &R::candidateRoles),
                                                json::field("uiLocale", &R::uiLocale),
                                                json::field("apiBaseUrl", &R::apiBaseUrl),
                                                json::field("apiKey", &R::apiKey),
                                                json::field("modelName", &R::modelName),
                                            }};
  return fields;
}

json::Read<CandidateRoleItem> read_candidate_role_item(const json::Value& v) {
  return json::read_value<CandidateRoleItem>(v);
}

json::Read<OptimizeRequest> read_optimize_request_arg(const json::Value& v) {
  return json::read_value<OptimizeRequest>(v);
}

void write_optimize_request(json::Writer& w, const OptimizeRequest& q) { json::write_value(w, q); }

}  // namespace pemo::prompt
