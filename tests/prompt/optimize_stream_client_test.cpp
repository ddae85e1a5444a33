// Optimize runs against the mock model service: the relayed event sequence of streamed and whole
// replies, the request on the wire, and every way a run fails.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "client_test_support.hpp"
#include "core/json_parse.hpp"
#include "prompt/prompt_templates.hpp"

namespace pemo::prompt {
namespace {

using namespace testing;
using test::BodyStep;
using test::MockHttpServer;
using test::ReplyEnd;
using test::ScriptedReply;

std::vector<std::string> as_json(const std::vector<OptimizeStreamEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(pemo::core::json::to_json(e));
  return out;
}

constexpr auto kGap = std::chrono::milliseconds{5};

TEST(OptimizeStreamClient, streamed_reply_split_at_awkward_places_gives_the_exact_events) {
  MockHttpServer server;
  const std::string l1 = sse_data("@role:software_archi");
  const std::string l2 = sse_data("tect|软件架构师\n@tri");
  const std::size_t mid_char = l2.find("软") + 1;  // inside the three bytes of one character
  server.push(sse_reply({
      {": keep-alive\nevent: message\nid: 1\n" + l1.substr(0, 20), kGap},
      {l1.substr(20) + l2.substr(0, mid_char), kGap},
      {l2.substr(mid_char) + "data: {\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\n\n" +
           sse_data("\xEF\xBF\xBD") + sse_data("age:整理需求|无\n# 角色\n"),
       kGap},
      {sse_data("写成纪要。") + "data: [DONE] \n\n" + sse_data("AFTER") + "garbage\n", kGap},
  }));
  OptimizeRequest request = simple_request(server.base_url() + "/v1//");
  request.rawInput = "帮我把今天会议上大家说的那些事情整理一下然后写成一份纪要";
  request.isAutoRole = true;
  request.roleId = "";
  request.triageMode = "always";

  const RunRecord run = run_optimize(request, fast_options());

  ASSERT_TRUE(run.result.has_value()) << run.result.error();
  EXPECT_EQ(
      as_json(run.events),
      (std::vector<std::string>{
          R"({"delta":"","done":false,"error":null,"matchedRoleId":"software_architect","matchedRoleTitle":"软件架构师"})",
          R"({"delta":"# 角色\n","done":false,"error":null,"matchedRoleId":null,"matchedRoleTitle":null,"triageTriggered":true,"triageIntent":"整理需求"})",
          R"({"delta":"写成纪要。","done":false,"error":null,"matchedRoleId":null,"matchedRoleTitle":null})",
          R"({"delta":"","done":true,"error":null,"matchedRoleId":null,"matchedRoleTitle":null,"triageTriggered":true})",
      }));
}

TEST(OptimizeStreamClient, request_carries_the_path_headers_and_body_in_order) {
  MockHttpServer server;
  server.push(sse_reply({{sse_data("ok") + "data: [DONE]\n\n", {}}}));
  OptimizeRequest request = simple_request(" " + server.base_url() + "/api/ ");
  request.modelName = "  ";

  ASSERT_TRUE(run_optimize(request, fast_options()).result.has_value());

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1U);
  const auto& req = requests[0];
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.target, "/api/chat/completions");
  EXPECT_EQ(req.header("Authorization"), "Bearer sk-test");
  EXPECT_EQ(req.header("Content-Type"), "application/json");
  EXPECT_TRUE(req.body.starts_with(R"({"messages":[{"content":")")) << req.body;
  EXPECT_TRUE(req.body.ends_with(R"("role":"user"}],"model":"deepseek-flash","stream":true,"temperature":0.35})"));
  const auto body = core::json::parse(req.body);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ((*body)["messages"][0]["role"], "system");
  EXPECT_EQ((*body)["messages"][0]["content"], build_system_prompt(false, "general_structurer", false, false));
  EXPECT_NE((*body)["messages"][1]["content"].get<std::string>().find("写一首关于春天的诗"), std::string::npos);
}

// One data line whose first choice has an empty delta and `finish_reason`.
std::string sse_finish(std::string_view reason) {
  return R"(data: {"choices":[{"delta":{},"finish_reason":")" + std::string(reason) + "\"}]}\n\n";
}

// How a stream ends: "[DONE]" or a finish reason is a finished answer (the last line counts even
// without its line feed); neither is a cut-off answer, whose text stays given but fails the run.
TEST(OptimizeStreamClient, a_stream_is_finished_by_done_or_a_finish_reason_and_otherwise_cut_off) {
  const auto unterminated = [](std::string line) {
    line.resize(line.size() - 2);
    return line;
  };
  struct Case {
    std::string name;
    std::string tail;  // after the data lines "写" and "春天"
    bool finished;
  };
  const std::vector<Case> cases{
      {"done", "data: [DONE]\n\n", true},
      {"finish reason", sse_finish("stop"), true},
      {"finish reason on its last line without a line feed", unterminated(sse_finish("length")), true},
      {"finish reason null",
       R"(data: {"choices":[{"delta":{},"finish_reason":null}]})"
       "\n\n",
       false},
      {"neither", "", false},
      {"a last line without a line feed", unterminated(sse_data("。")), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MockHttpServer server;
    server.push(sse_reply({{sse_data("写"), kGap}, {sse_data("春天") + c.tail, kGap}}));

    const RunRecord run = run_optimize(simple_request(server.base_url()), fast_options());

    std::vector<OptimizeStreamEvent> given{chunk_event("写"), chunk_event("春天")};
    if (c.tail.ends_with("。\"}}]}")) given.push_back(chunk_event("。"));
    if (c.finished) {
      ASSERT_TRUE(run.result.has_value()) << run.result.error();
      given.push_back(final_event(false));
    } else {
      EXPECT_EQ(run.result,
                std::unexpected(std::string(
                    "The reply was cut off before the model finished it; the text received so far is kept.")));
    }
    EXPECT_EQ(run.events, given);
  }
}

// A service that fails may answer 200 and say so in an `error` object, as the whole body or in a
// data line: the run fails with the text a failing status with that body gets, and the events
// given before the error stay given.
TEST(OptimizeStreamClient, an_error_object_sent_with_status_200_fails_the_run_with_the_service_texts) {
  const std::string quota = R"({"error":{"message":"You exceeded your current quota","type":"insufficient_quota"}})";
  const std::string balance = R"({"error":{"message":"no money","type":"insufficient_balance"}})";
  struct Case {
    std::string name;
    ScriptedReply reply;
    std::string locale;
    std::string want;
    std::vector<OptimizeStreamEvent> given;
  };
  const std::vector<Case> cases{
      {"whole body",
       ScriptedReply::text(200, "application/json", quota),
       "en",
       "API error (200): You exceeded your current quota",
       {}},
      {"whole body in Chinese",
       ScriptedReply::text(200, "application/json", quota),
       "zh-CN",
       "接口错误 (200)：You exceeded your current quota",
       {}},
      {"whole body beside choices",
       ScriptedReply::text(200, "application/json", R"({"choices":[{"message":{"content":"x"}}],"error":{}})"),
       "en",
       R"(API error (200): {"choices":[{"message":{"content":"x"}}],"error":{}})",
       {}},
      {"whole body naming the balance",
       ScriptedReply::text(200, "application/json", balance),
       "en",
       "Insufficient API balance (402). Please top up your account or switch to Custom API.",
       {}},
      {"first data line",
       sse_reply({{"data: " + quota + "\n\n" + sse_data("春"), {}}}),
       "en",
       "API error (200): You exceeded your current quota",
       {}},
      {"data line mid-answer",
       sse_reply(
           {{sse_data("春"), kGap}, {"data: " + quota + "\n\n", kGap}, {sse_data("天") + "data: [DONE]\n\n", kGap}}),
       "en",
       "API error (200): You exceeded your current quota",
       {chunk_event("春")}},
      {"last data line without a line feed",
       sse_reply({{sse_data("春") + "data: " + quota, {}}}),
       "en",
       "API error (200): You exceeded your current quota",
       {chunk_event("春")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MockHttpServer server;
    server.push(c.reply);
    OptimizeRequest request = simple_request(server.base_url());
    request.uiLocale = c.locale;

    const RunRecord run = run_optimize(request, fast_options());

    EXPECT_EQ(run.result, std::unexpected(c.want));
    EXPECT_EQ(run.events, c.given);
  }
}

TEST(OptimizeStreamClient, deep_mode_appendix_follows_the_body_unless_present_or_a_generator_role) {
  struct Case {
    std::string role_id;
    std::string body;
    bool appendix;
  };
  const std::vector<Case> cases{
      {"general_structurer", "# 角色\n诗人", true},
      {"general_structurer", "# 角色\n# Execution & Alignment Protocol\n", false},
      {"image_generator", "一只狐狸", false},
  };
  for (const auto& c : cases) {
    MockHttpServer server;
    server.push(sse_reply({{sse_data(c.body) + "data: [DONE]\n", {}}}));
    OptimizeRequest request = simple_request(server.base_url());
    request.thinkingMode = " deep ";
    request.roleId = c.role_id;
    const RunRecord run = run_optimize(request, fast_options());
    ASSERT_TRUE(run.result.has_value()) << run.result.error();
    std::vector<OptimizeStreamEvent> want{chunk_event(c.body)};
    if (c.appendix) want.push_back(chunk_event(std::string(protocol_appendix(false))));
    want.push_back(final_event(false));
    EXPECT_EQ(run.events, want) << c.role_id << " / " << c.body;
  }
}

TEST(OptimizeStreamClient, whole_json_reply_gives_one_event_and_the_final_one) {
  MockHttpServer server;
  server.push(ScriptedReply::text(200, "Application/JSON; charset=utf-8",
                                  "\xEF\xBB\xBF"
                                  R"({"choices":[{"message":{"content":"@role:poet|诗人\n# 角色\n春\uFFFD天"}}]})"));
  OptimizeRequest request = simple_request(server.base_url());
  request.isAutoRole = true;

  const RunRecord run = run_optimize(request, fast_options());

  ASSERT_TRUE(run.result.has_value()) << run.result.error();
  OptimizeStreamEvent whole = chunk_event("# 角色\n春天");
  whole.matchedRoleId = "poet";
  whole.matchedRoleTitle = "诗人";
  EXPECT_EQ(run.events, (std::vector{whole, final_event(false)}));
}

// A whole reply without content is an empty answer; a body read as a stream that has no data
// line ends without the service finishing an answer.
TEST(OptimizeStreamClient, replies_without_content_end_with_only_the_final_event_or_as_cut_off) {
  struct Case {
    ScriptedReply reply;
    bool cut_off;
  };
  const std::vector<Case> cases{
      {ScriptedReply::text(200, "text/plain", R"({"choices":[{"message":{"content":"x"}}]})"), true},
      {ScriptedReply::text(200, "application/json", "not json"), false},
      {ScriptedReply::text(200, "application/json", R"({"choices":[{"message":{"content":7}}]})"), false},
      {ScriptedReply::text(200, "application/json", R"({"choices":[],"error":null})"), false},
      {ScriptedReply::text(200, "application/json, text/event-stream", R"({"choices":[]})"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.headers[0].second);
    MockHttpServer server;
    server.push(c.reply);
    const RunRecord run = run_optimize(simple_request(server.base_url()), fast_options());
    EXPECT_EQ(run.result.has_value(), !c.cut_off);
    EXPECT_EQ(run.events, c.cut_off ? std::vector<OptimizeStreamEvent>{} : std::vector{final_event(false)});
  }
}

TEST(OptimizeStreamClient, missing_must_keep_tokens_are_named_in_the_final_event) {
  MockHttpServer server;
  server.push(sse_reply({{sse_data("画一张图") + "data: [DONE]\n", {}}}));
  OptimizeRequest request = simple_request(server.base_url());
  request.rawInput = "画一张图，比例 16:9";

  const RunRecord run = run_optimize(request, fast_options());

  ASSERT_TRUE(run.result.has_value());
  EXPECT_EQ(run.events.back(), final_event(false, std::vector<std::string>{"16:9"}));
}

TEST(OptimizeStreamClient, error_statuses_reject_with_the_service_texts) {
  const std::string long_plain(300, 'x');
  const std::string long_message(400, 'm');
  struct Case {
    ScriptedReply reply;
    std::string locale;
    std::string want;
  };
  auto cut = ScriptedReply::text(503, "application/json", R"({"error":{"mess)");
  cut.end = ReplyEnd::close;
  const std::vector<Case> cases{
      {ScriptedReply::text(401, "application/json", R"({"error":{"message":"bad key"}})"), "en",
       "Invalid API Key or mismatched Base URL (401)."},
      {ScriptedReply::text(402, "text/plain", "pay"), "zh-CN",
       "账户 API 余额不足 (402)，请前往平台充值或切换自定义接口。"},
      {ScriptedReply::text(400, "text/plain", "Insufficient Balance"), "en",
       "Insufficient API balance (402). Please top up your account or switch to Custom API."},
      {ScriptedReply::text(404, "text/html", "<h1>nope</h1>"), "en", "Endpoint or Model ID not found (404)."},
      {ScriptedReply::text(429, "text/plain", ""), "en", "Rate limit reached (429). Please retry shortly."},
      {ScriptedReply::text(500, "application/json", R"({"error":{"message":"bad key"}})"), "en",
       "API error (500): bad key"},
      {ScriptedReply::text(500, "application/json", R"({"error":{"message":"bad key"}})"), "en-US",
       "接口错误 (500)：bad key"},
      {ScriptedReply::text(500, "text/plain", long_plain), "en", "API error (500): " + long_plain.substr(0, 160)},
      {ScriptedReply::text(500, "application/json", R"({"error":{"message":")" + long_message + "\"}}"), "en",
       "API error (500): " + long_message.substr(0, 300)},
      {cut, "en", "API error (503): "},
  };
  for (const auto& c : cases) {
    MockHttpServer server;
    server.push(c.reply);
    OptimizeRequest request = simple_request(server.base_url());
    request.uiLocale = c.locale;
    const RunRecord run = run_optimize(request, fast_options());
    ASSERT_FALSE(run.result.has_value()) << c.want;
    EXPECT_EQ(run.result.error(), c.want);
    EXPECT_TRUE(run.events.empty()) << c.want;
  }
}

TEST(OptimizeStreamClient, no_head_within_the_bound_rejects_with_the_timeout_text) {
  MockHttpServer server;
  ScriptedReply hang;
  hang.hang_before_head = true;
  server.push(hang);
  OptimizeRequest request = simple_request(server.base_url());
  request.uiLocale = "zh";

  const RunRecord run = run_optimize(request, fast_options());

  EXPECT_EQ(run.result, std::unexpected(std::string("模型响应超时（14s），请检查网络或接口配置。")));
  EXPECT_TRUE(run.events.empty());
}

TEST(OptimizeStreamClient, body_stall_keeps_the_events_so_far_and_gives_no_final_event) {
  MockHttpServer server;
  auto reply = sse_reply({{sse_data("春"), {}}});
  reply.end = ReplyEnd::stall;
  server.push(reply);

  const RunRecord run = run_optimize(simple_request(server.base_url()), fast_options());

  EXPECT_EQ(run.result, std::unexpected(std::string("reply stalled: no data for 250 ms")));
  EXPECT_EQ(run.events, std::vector{chunk_event("春")});
}

TEST(OptimizeStreamClient, broken_stream_rejects_with_the_client_description) {
  MockHttpServer server;
  auto reply = sse_reply({{sse_data("春"), {}}});
  reply.end = ReplyEnd::close;
  server.push(reply);

  const RunRecord run = run_optimize(simple_request(server.base_url()), fast_options());

  ASSERT_FALSE(run.result.has_value());
  EXPECT_FALSE(run.result.error().starts_with("Connection failed")) << run.result.error();
  EXPECT_EQ(run.events, std::vector{chunk_event("春")});
}

TEST(OptimizeStreamClient, refused_port_rejects_with_connection_failed) {
  std::string base;
  {
    MockHttpServer gone;
    base = gone.base_url();
  }
  const RunRecord run = run_optimize(simple_request(base), fast_options());
  ASSERT_FALSE(run.result.has_value());
  EXPECT_TRUE(run.result.error().starts_with("Connection failed: ")) << run.result.error();
  EXPECT_GT(run.result.error().size(), std::string_view("Connection failed: ").size());
}

TEST(OptimizeStreamClient, blank_key_rejects_before_anything_is_sent) {
  MockHttpServer server;
  for (const auto& [locale, want] :
       {std::pair{"en", "Please enter your API Key first."}, std::pair{"en-US", "请先填写 API Key。"}}) {
    OptimizeRequest request = simple_request(server.base_url());
    request.apiKey = " \t ";
    request.uiLocale = locale;
    const RunRecord run = run_optimize(request, fast_options());
    EXPECT_EQ(run.result, std::unexpected(std::string(want)));
    EXPECT_TRUE(run.events.empty());
  }
  EXPECT_EQ(server.connections(), 0U);
}

TEST(OptimizeStreamClient, oversized_replies_fail_with_the_client_text) {
  struct Case {
    std::string content_type;
    std::string piece;
    std::string want;
  };
  const std::vector<Case> cases{
      {"application/json", std::string(1 << 20, ' '), "reply body exceeds the 16 MiB limit"},
      {"text/event-stream", "data: " + std::string(1 << 16, 'x'), "reply line exceeds the 1 MiB limit"},
  };
  for (const auto& c : cases) {
    MockHttpServer server;
    ScriptedReply reply;
    reply.headers = {{"Content-Type", c.content_type}};
    int left = 40 * (1 << 20) / static_cast<int>(c.piece.size());
    reply.generator = [&c, left]() mutable -> std::optional<std::string> {
      if (left-- <= 0) return std::nullopt;
      return c.piece;
    };
    server.push(std::move(reply));
    const RunRecord run = run_optimize(simple_request(server.base_url()), fast_options());
    EXPECT_EQ(run.result, std::unexpected(c.want));
    EXPECT_TRUE(run.events.empty());
  }
}

// A stream may go on for ever; the answer it builds is held whole, so it stops at the cap: the
// request is aborted (the service stops being read), the text says why in the run's language,
// and what was relayed stays with the pages.
TEST(OptimizeStreamClient, a_streamed_answer_past_16_mib_ends_with_the_cap_text_and_aborts_the_request) {
  for (const bool english : {false, true}) {
    MockHttpServer server;
    ScriptedReply reply;
    reply.headers = {{"Content-Type", "text/event-stream"}};
    const std::string piece = sse_data(std::string(64 << 10, 'x'));
    std::atomic<std::size_t> pulled{0};
    reply.generator = [&]() -> std::optional<std::string> {
      if (pulled.load() >= std::size_t{64} << 20) return std::nullopt;
      pulled += piece.size();
      return piece;
    };
    server.push(std::move(reply));
    OptimizeRequest request = simple_request(server.base_url());
    request.uiLocale = english ? "en" : "zh-CN";
    // 16 MiB through a sanitizer build on a loaded machine takes its time; only the cap may end it.
    ChatClientOptions options = fast_options();
    options.optimize_timeouts.read_gap = 10s;
    options.optimize_timeouts.total = 120s;
    const RunRecord run = run_optimize(request, options);
    EXPECT_EQ(run.result,
              std::unexpected(std::string(english ? "reply text exceeds the 16 MiB limit; the rest was not received."
                                                  : "回复文本超出 16 MiB 上限，已停止接收。")));
    std::size_t relayed = 0;
    for (const auto& e : run.events) relayed += e.delta.size();
    EXPECT_GT(relayed, net::kMaxBodyBytes);
    EXPECT_LT(relayed, net::kMaxBodyBytes + piece.size());
    EXPECT_FALSE(run.events.empty() || run.events.back().done) << "no final event after a failure";
    EXPECT_LT(pulled.load(), std::size_t{48} << 20) << "the service went on being read";
    EXPECT_TRUE(server.wait_for_cut_off_replies(1, 5s)) << "the mock never saw the connection closed";
  }
}

TEST(OptimizeStreamClient, overlapping_runs_each_get_their_whole_sequence) {
  MockHttpServer server;
  for (int i = 0; i < 2; ++i) {
    server.push(sse_reply({{sse_data("春"), 40ms}, {sse_data("天") + "data: [DONE]\n\n", 40ms}}));
  }
  RunRecord a;
  RunRecord b;
  std::thread first([&] { a = run_optimize(simple_request(server.base_url()), fast_options()); });
  std::thread second([&] { b = run_optimize(simple_request(server.base_url()), fast_options()); });
  first.join();
  second.join();
  const std::vector want{chunk_event("春"), chunk_event("天"), final_event(false)};
  EXPECT_EQ(a.events, want);
  EXPECT_EQ(b.events, want);
  EXPECT_TRUE(a.result.has_value() && b.result.has_value());
  EXPECT_EQ(server.connections(), 2U);
}

TEST(OptimizeStreamClient, stop_request_cancels_a_run_mid_stream) {
  MockHttpServer server;
  auto reply = sse_reply({{sse_data("春"), {}}});
  reply.end = ReplyEnd::stall;
  server.push(reply);
  std::stop_source stop;
  ChatClientOptions options = fast_options();
  options.optimize_timeouts.read_gap = 0ms;
  options.stop = stop.get_token();
  std::vector<OptimizeStreamEvent> events;

  const auto result =
      optimize_prompt_stream(simple_request(server.base_url()), options, [&](const OptimizeStreamEvent& e) {
        events.push_back(e);
        stop.request_stop();
      });

  EXPECT_EQ(result, std::unexpected(std::string("request cancelled")));
  EXPECT_EQ(events, std::vector{chunk_event("春")});
}

}  // namespace
}  // namespace pemo::prompt
