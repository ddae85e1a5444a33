#include <gtest/gtest.h>

#include "core/json_parse.hpp"
#include "prompt/connection_test_request.hpp"
#include "prompt/optimize_request.hpp"
#include "prompt/optimize_stream_event.hpp"

namespace pemo::prompt {
namespace {

core::json::Value j(std::string_view text) { return *core::json::parse(text); }

template <class F>
std::string error_of(F read, std::string_view text) {
  const auto r = read(j(text));
  return r ? "<ok>" : r.error();
}

constexpr std::string_view kNineKeys =
    R"("rawInput":"写周报","roleTitle":"","roleSystemSpec":"","candidateRoles":[],"uiLocale":"zh-CN","apiBaseUrl":"","apiKey":"k","modelName":"")";

std::string object_with(std::string_view extra, bool with_auto = true) {
  return "{" + std::string(kNineKeys) + (with_auto ? R"(,"isAutoRole":false)" : "") + std::string(extra) + "}";
}

TEST(RequestRecords, optimize_request_errors) {
  const std::string eleven = R"(["a",true,"","direct","auto","t","s",[],"zh","u","k"])";
  const std::pair<std::string, std::string> cases[] = {
      {object_with(""), "<ok>"},
      {object_with(R"(,"temperature":0.7,"RoleId":5)"), "<ok>"},
      {object_with("", false), "missing field `isAutoRole`"},
      {object_with(R"(,"isAutoRole":"true")", false), "invalid type: string \"true\", expected a boolean"},
      {object_with(R"(,"roleId":null)"), "invalid type: null, expected a string"},
      {object_with(R"(,"candidateRoles":{})"), "invalid type: map, expected a sequence"},
      {object_with(R"(,"candidateRoles":[5])"), "invalid type: integer `5`, expected struct CandidateRoleItem"},
      {object_with(R"(,"candidateRoles":[{"id":"w"}])"), "missing field `title`"},
      {"{}", "missing field `rawInput`"},
      // Among several ill-typed values the smallest key is reported first.
      {object_with(R"(,"uiLocale":1,"apiKey":2)"), "invalid type: integer `2`, expected a string"},
      {eleven, "invalid length 11, expected struct OptimizeRequest with 12 elements"},
      {R"(["a",true,"","direct","auto","t","s",[],"zh","u","k","m","extra"])",
       "invalid length 13, expected fewer elements in array"},
      {R"(["a",true,"","direct","auto","t","s",[["writer","写手"]],"zh","u","k","m"])", "<ok>"},
      {R"("request")", "invalid type: string \"request\", expected struct OptimizeRequest"},
      {"null", "invalid type: null, expected struct OptimizeRequest"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(error_of(read_optimize_request_arg, text), want) << text;
}

TEST(RequestRecords, optional_fields_take_their_defaults) {
  const auto q = read_optimize_request_arg(
      j(object_with(R"(,"candidateRoles":[["writer","写手"],{"id":"a","title":"A","spec":"s"}])")));
  ASSERT_TRUE(q.has_value()) << q.error();
  EXPECT_EQ(q->roleId, "");
  EXPECT_EQ(q->thinkingMode, "direct");
  EXPECT_EQ(q->triageMode, "auto");
  EXPECT_EQ(q->candidateRoles, (std::vector<CandidateRoleItem>{{"writer", "写手", ""}, {"a", "A", "s"}}));
}

TEST(RequestRecords, candidate_role_item_forms) {
  const std::pair<std::string, std::string> cases[] = {
      {R"(["writer","写手"])", "<ok>"},
      {R"(["writer"])", "invalid length 1, expected struct CandidateRoleItem with 3 elements"},
      {R"(["a","b","c","d"])", "invalid length 4, expected fewer elements in array"},
      {R"({"id":"a","title":"b","spec":null})", "invalid type: null, expected a string"},
      {"true", "invalid type: boolean `true`, expected struct CandidateRoleItem"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(error_of(read_candidate_role_item, text), want) << text;
}

TEST(RequestRecords, connection_test_request_forms) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"apiBaseUrl":"","apiKey":" ","modelName":"","uiLocale":"en"})", "<ok>"},
      {R"(["u","k","m","en"])", "<ok>"},
      {R"(["u","k","m"])", "invalid length 3, expected struct ConnectionTestRequest with 4 elements"},
      {R"(["u","k","m","en","x"])", "invalid length 5, expected fewer elements in array"},
      {R"({"apiBaseUrl":"","apiKey":"","modelName":""})", "missing field `uiLocale`"},
      {"7", "invalid type: integer `7`, expected struct ConnectionTestRequest"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(error_of(read_connection_test_request_arg, text), want) << text;
}

TEST(RequestRecords, writers_round_trip_through_the_readers) {
  OptimizeRequest q;
  q.rawInput = "写\n\"周报\"";
  q.isAutoRole = true;
  q.roleId = " x ";
  q.thinkingMode = "deep";
  q.candidateRoles = {{"a", "A", ""}, {"b", "B", "spec"}};
  q.uiLocale = "en";
  q.apiKey = "key";
  core::json::Writer w;
  write_optimize_request(w, q);
  const std::string text = w.take();
  EXPECT_TRUE(text.starts_with(R"({"rawInput":"写\n\"周报\"","isAutoRole":true,"roleId":" x ","thinkingMode":"deep")"))
      << text;
  EXPECT_EQ(*read_optimize_request_arg(j(text)), q);

  const ConnectionTestRequest req{"https://api.example.com/v1", "k", "m", "zh-CN"};
  core::json::Writer w2;
  write_connection_test_request(w2, req);
  EXPECT_EQ(w2.text(),
            R"({"apiBaseUrl":"https://api.example.com/v1","apiKey":"k","modelName":"m","uiLocale":"zh-CN"})");
  EXPECT_EQ(*read_connection_test_request_arg(j(w2.text())), req);
}

TEST(RequestRecords, stream_event_leaves_absent_triage_and_audit_keys_out) {
  OptimizeStreamEvent final_event;
  final_event.done = true;
  final_event.triageTriggered = false;
  final_event.missingHardTokens = std::vector<std::string>{"16:9"};
  EXPECT_EQ(
      pemo::core::json::to_json(final_event),
      R"({"delta":"","done":true,"error":null,"matchedRoleId":null,"matchedRoleTitle":null,"triageTriggered":false,"missingHardTokens":["16:9"]})");

  OptimizeStreamEvent chunk;
  chunk.delta = "# 角色";
  chunk.matchedRoleId = "";
  chunk.matchedRoleTitle = "架构师";
  chunk.triageTriggered = true;
  chunk.triageIntent = "意图";
  const std::string text = pemo::core::json::to_json(chunk);
  EXPECT_EQ(
      text,
      R"({"delta":"# 角色","done":false,"error":null,"matchedRoleId":"","matchedRoleTitle":"架构师","triageTriggered":true,"triageIntent":"意图"})");
  EXPECT_EQ(*pemo::core::json::read_value<OptimizeStreamEvent>(j(text)), chunk);
  EXPECT_EQ(pemo::core::json::to_json(OptimizeStreamEvent{}),
            R"({"delta":"","done":false,"error":null,"matchedRoleId":null,"matchedRoleTitle":null})");
  EXPECT_EQ(error_of(pemo::core::json::read_value<OptimizeStreamEvent>, R"({"done":true})"), "missing field `delta`");
}

}  // namespace
}  // namespace pemo::prompt
