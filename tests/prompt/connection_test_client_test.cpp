// The connection test against the mock model service, its argument forms and its result record.
#include <gtest/gtest.h>

#include <optional>
#include <type_traits>

#include "client_test_support.hpp"
#include "core/json_parse.hpp"
#include "prompt/connection_test.hpp"

namespace pemo::prompt {
namespace {

using namespace testing;
using test::MockHttpServer;
using test::ReplyEnd;
using test::ScriptedReply;

ConnectionTestRequest test_request(std::string base, std::string locale = "en") {
  return {.apiBaseUrl = std::move(base), .apiKey = "  sk-1  ", .modelName = " m-1 ", .uiLocale = std::move(locale)};
}

// The client's time comes only from the clock its caller names: options cannot be made without one.
static_assert(!std::is_default_constructible_v<ChatClientOptions>);

TEST(ConnectionTestClient, answer_within_the_first_millisecond_is_connected_in_0_ms) {
  MockHttpServer server;
  server.push(ScriptedReply::text(200, "application/json", R"({"choices":[{"message":{"content":"p"}}]})"));
  const core::ManualClock clock;
  ChatClientOptions options = fast_options();
  options.clock = clock;

  const auto result = test_llm_connection(test_request(server.base_url()), options);

  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(pemo::core::json::to_json(*result), R"j({"ok":true,"latencyMs":0,"message":"Connected (0 ms)"})j");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].target, "/chat/completions");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-1");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].body,
            R"({"max_tokens":1,"messages":[{"content":"ping","role":"user"}],"model":"m-1","stream":false})");
}

TEST(ConnectionTestClient, latency_is_the_time_to_the_reply_head_in_the_message) {
  MockHttpServer server;
  ScriptedReply slow = ScriptedReply::text(204, "text/plain", "");
  slow.delay_before_head = 30ms;
  server.push(slow);

  const auto result = test_llm_connection(test_request(server.base_url(), "zh"), fast_options());

  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_GE(result->latencyMs, 30U);
  EXPECT_EQ(result->message, "连接正常（" + std::to_string(result->latencyMs) + " ms）");
}

TEST(ConnectionTestClient, blank_builtin_base_tests_the_builtin_endpoint) {
  MockHttpServer server;
  server.push(ScriptedReply::text(200, "application/json", "{}"));
  ChatClientOptions options = fast_options();
  options.builtin_base_url = server.base_url();

  ASSERT_TRUE(test_llm_connection(test_request("   "), options).has_value());
  EXPECT_EQ(server.requests().at(0).target, "/chat/completions");
}

TEST(ConnectionTestClient, failures_reject_with_their_texts) {
  struct Case {
    ScriptedReply reply;
    std::string locale;
    std::string want;
  };
  ScriptedReply hang;
  hang.hang_before_head = true;
  const std::vector<Case> cases{
      {ScriptedReply::text(401, "application/json", R"({"error":{"message":"bad key"}})"), "en",
       "Invalid API Key or mismatched Base URL (401)."},
      {ScriptedReply::text(500, "application/json", R"({"error":{"message":"bad key"}})"), "EN",
       "接口错误 (500)：bad key"},
      {ScriptedReply::text(429, "text/plain", "slow down"), "en", "Rate limit reached (429). Please retry shortly."},
      {hang, "en", "Connection timed out (8s)."},
      {hang, "en-US", "连接超时（8s），请检查网络或接口地址。"},
  };
  for (const auto& c : cases) {
    MockHttpServer server;
    server.push(c.reply);
    EXPECT_EQ(test_llm_connection(test_request(server.base_url(), c.locale), fast_options()), std::unexpected(c.want));
  }
}

// Some services fail with status 200 and an `error` object, in a JSON body or in a data line:
// the test fails as for a failing status. A 2xx reply without that object is connected, an empty
// one included; one whose body breaks off is not.
TEST(ConnectionTestClient, a_2xx_reply_is_read_for_the_services_error) {
  struct Case {
    ScriptedReply reply;
    std::string locale;
    std::optional<std::string> want;  // the rejection; none: connected
  };
  const std::string quota = R"({"error":{"message":"You exceeded your current quota"}})";
  auto broken = ScriptedReply::text(200, "application/json", R"({"choices":[{"mess)");
  broken.end = ReplyEnd::close;
  const std::vector<Case> cases{
      {ScriptedReply::text(200, "application/json", quota), "en", "API error (200): You exceeded your current quota"},
      {ScriptedReply::text(200, "application/json", quota), "zh", "接口错误 (200)：You exceeded your current quota"},
      {ScriptedReply::text(200, "text/event-stream", "data: " + quota + "\n\ndata: [DONE]\n\n"), "en",
       "API error (200): You exceeded your current quota"},
      {ScriptedReply::text(201, "text/plain",
                           "\xEF\xBB\xBF"
                           R"({"error":{"type":"insufficient_balance"}})"),
       "en", "Insufficient API balance (402). Please top up your account or switch to Custom API."},
      {ScriptedReply::text(200, "text/event-stream", ": ping\ndata: {\"error\":{\"code\":\"invalid_api_key\"}}"), "en",
       "Invalid API Key or mismatched Base URL (401)."},
      {broken, "en", "Connection failed: "},
      {ScriptedReply::text(200, "application/json", ""), "en", std::nullopt},
      {ScriptedReply::text(200, "application/json", R"({"error":"flat","choices":[]})"), "en", std::nullopt},
      {ScriptedReply::text(200, "application/json", R"({"error":null})"), "en", std::nullopt},
      {ScriptedReply::text(200, "text/event-stream", "data: {\"choices\":[]}\n\ndata: [DONE]\n\n"), "en", std::nullopt},
      {ScriptedReply::text(200, "text/html", "<p>{\"error\":{}}</p>"), "en", std::nullopt},
  };
  for (const auto& c : cases) {
    MockHttpServer server;
    server.push(c.reply);
    const auto result = test_llm_connection(test_request(server.base_url(), c.locale), fast_options());
    if (!c.want) {
      EXPECT_TRUE(result.has_value()) << result.error();
    } else if (c.want->ends_with(": ")) {
      ASSERT_FALSE(result.has_value()) << *c.want;
      EXPECT_TRUE(result.error().starts_with(*c.want)) << result.error();
      EXPECT_GT(result.error().size(), c.want->size());
    } else {
      EXPECT_EQ(result, std::unexpected(*c.want));
    }
  }
}

// The body of a 2xx reply falls under the test's whole-exchange bound like everything else.
TEST(ConnectionTestClient, a_2xx_body_that_never_ends_times_out) {
  MockHttpServer server;
  ScriptedReply stalled;
  stalled.headers = {{"Content-Type", "application/json"}};
  stalled.body = {{R"({"choices":)", {}}};
  stalled.end = ReplyEnd::stall;
  server.push(stalled);

  EXPECT_EQ(test_llm_connection(test_request(server.base_url()), fast_options()),
            std::unexpected(std::string("Connection timed out (8s).")));
}

TEST(ConnectionTestClient, blank_key_or_model_rejects_before_anything_is_sent) {
  MockHttpServer server;
  struct Case {
    std::string key;
    std::string model;
    std::string locale;
    std::string want;
  };
  const std::vector<Case> cases{
      {"  ", "", "en", "API Key is required."},
      {"", "m", "en-US", "请填写 API Key。"},
      {"k", "  ", "en", "Model ID is required."},
      {"k", "", "zh", "请填写模型名称。"},
  };
  for (const auto& c : cases) {
    const ConnectionTestRequest req{
        .apiBaseUrl = server.base_url(), .apiKey = c.key, .modelName = c.model, .uiLocale = c.locale};
    EXPECT_EQ(test_llm_connection(req, fast_options()), std::unexpected(c.want));
  }
  EXPECT_EQ(server.connections(), 0U);
}

TEST(ConnectionTestClient, unreachable_or_malformed_endpoints_reject_with_connection_failed) {
  std::string refused;
  {
    MockHttpServer gone;
    refused = gone.base_url();
  }
  for (const auto& [base, locale, prefix] :
       {std::tuple{refused, "en", "Connection failed: "}, std::tuple{refused, "zh", "连接失败："},
        std::tuple{std::string("/chat/completions"), "en", "Connection failed: "}}) {
    const auto result = test_llm_connection(test_request(base, locale), fast_options());
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with(prefix)) << result.error();
    EXPECT_GT(result.error().size(), std::string_view(prefix).size());
  }
}

TEST(ConnectionTestClient, argument_is_read_by_key_or_by_position) {
  MockHttpServer server;
  server.push(ScriptedReply::text(200, "application/json", "{}"));
  const auto array = core::json::parse(R"([")" + server.base_url() + R"(", "sk-1", "m-1", "en"])");
  const auto object = core::json::parse(R"({"uiLocale":"en","modelName":"m-1","apiKey":"sk-1","apiBaseUrl":")" +
                                        server.base_url() + R"(","extra":1})");
  ASSERT_TRUE(array && object);
  const auto by_position = read_connection_test_request_arg(*array);
  ASSERT_TRUE(by_position.has_value());
  EXPECT_EQ(by_position, read_connection_test_request_arg(*object));
  EXPECT_TRUE(test_llm_connection(*by_position, fast_options()).has_value());

  const auto short_array = core::json::parse(R"(["a", "b", "c"])");
  EXPECT_EQ(read_connection_test_request_arg(*short_array),
            std::unexpected(std::string("invalid length 3, expected struct ConnectionTestRequest with 4 elements")));
}

TEST(ConnectionTestClient, result_record_round_trips) {
  const ConnectionTestResult result{.ok = true, .latencyMs = 18446744073709551615U, .message = "连接正常（1 ms）"};
  const std::string text = pemo::core::json::to_json(result);
  EXPECT_EQ(text, R"({"ok":true,"latencyMs":18446744073709551615,"message":"连接正常（1 ms）"})");
  EXPECT_EQ(pemo::core::json::read_value<ConnectionTestResult>(*core::json::parse(text)), result);
}

}  // namespace
}  // namespace pemo::prompt
