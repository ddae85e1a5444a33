#include "prompt/optimize_request.hpp"

namespace pemo::prompt {

namespace json = core::json;

json::Read<CandidateRoleItem> read_candidate_role_item(const json::Value& v) {
  CandidateRoleItem item;
  json::RecordReader reader(v, "CandidateRoleItem");
  reader.required("id", item.id, json::read_string)
      .required("title", item.title, json::read_string)
      .defaulted("spec", item.spec, json::read_string);
  if (auto r = reader.read(); !r) return std::unexpected(std::move(r.error()));
  return item;
}

json::Read<OptimizeRequest> read_optimize_request_arg(const json::Value& v) {
  OptimizeRequest q;
  const auto read_roles = [](const json::Value& roles) { return json::read_list(roles, read_candidate_role_item); };
  json::RecordReader reader(v, "OptimizeRequest");
  reader.required("rawInput", q.rawInput, json::read_string)
      .required("isAutoRole", q.isAutoRole, json::read_bool)
      .defaulted("roleId", q.roleId, json::read_string)
      .defaulted("thinkingMode", q.thinkingMode, json::read_string)
      .defaulted("triageMode", q.triageMode, json::read_string)
      .required("roleTitle", q.roleTitle, json::read_string)
      .required("roleSystemSpec", q.roleSystemSpec, json::read_string)
      .required("candidateRoles", q.candidateRoles, read_roles)
      .required("uiLocale", q.uiLocale, json::read_string)
      .required("apiBaseUrl", q.apiBaseUrl, json::read_string)
      .required("apiKey", q.apiKey, json::read_string)
      .required("modelName", q.modelName, json::read_string);
  if (auto r = reader.read(); !r) return std::unexpected(std::move(r.error()));
  return q;
}

void write_candidate_role_item(json::Writer& w, const CandidateRoleItem& item) {
  w.begin_object();
  w.key("id").string(item.id);
  w.key("title").string(item.title);
  w.key("spec").string(item.spec);
  w.end_object();
}

void write_optimize_request(json::Writer& w, const OptimizeRequest& q) {
  w.begin_object();
  w.key("rawInput").string(q.rawInput);
  w.key("isAutoRole").boolean(q.isAutoRole);
  w.key("roleId").string(q.roleId);
  w.key("thinkingMode").string(q.thinkingMode);
  w.key("triageMode").string(q.triageMode);
  w.key("roleTitle").string(q.roleTitle);
  w.key("roleSystemSpec").string(q.roleSystemSpec);
  w.key("candidateRoles").begin_array();
  for (const auto& item : q.candidateRoles) write_candidate_role_item(w, item);
  w.end_array();
  w.key("uiLocale").string(q.uiLocale);
  w.key("apiBaseUrl").string(q.apiBaseUrl);
  w.key("apiKey").string(q.apiKey);
  w.key("modelName").string(q.modelName);
  w.end_object();
}

}  // namespace pemo::prompt
