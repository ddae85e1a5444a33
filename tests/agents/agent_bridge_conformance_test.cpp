// The bridge as an agent sees it: raw requests over loopback and the exact bytes that come back.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "agents/agent_bridge_test_client.hpp"

namespace pemo::agents {
namespace {

using testing::BridgeFixture;
using testing::exchange;
using testing::RawClient;

// Every answer, byte for byte.
constexpr std::string_view kHealth =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 41\r\n"
    "Connection: close\r\n\r\n{\"ok\":true,\"service\":\"pemo-agent-bridge\"}";
constexpr std::string_view kDelivered =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 28\r\n"
    "Connection: close\r\n\r\n{\"ok\":true,\"delivered\":true}";
constexpr std::string_view kNotDelivered =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 29\r\n"
    "Connection: close\r\n\r\n{\"ok\":true,\"delivered\":false}";
constexpr std::string_view kForbidden =
    "HTTP/1.1 403 Forbidden\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 39\r\n"
    "Connection: close\r\n\r\n{\"ok\":false,\"error\":\"forbidden origin\"}";
constexpr std::string_view kNotFound =
    "HTTP/1.1 404 Not Found\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 32\r\n"
    "Connection: close\r\n\r\n{\"ok\":false,\"error\":\"not found\"}";
constexpr std::string_view kBadMethod =
    "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 46\r\n"
    "Connection: close\r\n\r\n{\"ok\":false,\"error\":\"unsupported http method\"}";
constexpr std::string_view kBadJson =
    "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 43\r\n"
    "Connection: close\r\n\r\n{\"ok\":false,\"error\":\"invalid json payload\"}";
constexpr std::string_view kBadStatus =
    "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 41\r\n"
    "Connection: close\r\n\r\n{\"ok\":false,\"error\":\"unsupported status\"}";
constexpr std::string_view kIncomplete =
    "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 45\r\n"
    "Connection: close\r\n\r\n{\"ok\":false,\"error\":\"incomplete http header\"}";
constexpr std::string_view kEmptyLine =
    "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 41\r\n"
    "Connection: close\r\n\r\n{\"ok\":false,\"error\":\"empty request line\"}";

std::string post(std::string_view target, std::string_view body, std::string_view extra_headers = "") {
  return "POST " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + std::string(extra_headers) +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

std::string get(std::string_view target, std::string_view extra_headers = "") {
  return "GET " + std::string(target) + " HTTP/1.1\r\n" + std::string(extra_headers) + "\r\n";
}

AgentStatusPayload payload(AgentStatus status, std::optional<std::string> agent = std::nullopt,
                           std::optional<std::string> message = std::nullopt) {
  return {.status = status, .agent = std::move(agent), .message = std::move(message)};
}

struct ConformanceCase {
  std::string name;
  std::string request;
  std::string_view answer;
  std::vector<AgentStatusPayload> events = {};  // delivered, in order
};

std::vector<ConformanceCase> conformance_cases() {
  using enum AgentStatus;
  return {
      // Routes and methods.
      {"health", get("/health"), kHealth},
      {"ping", get("/ping", "Host: localhost\r\n"), kHealth},
      {"post_to_health", post("/health", ""), kNotFound},
      {"delete_ping", "DELETE /ping HTTP/1.1\r\n\r\n", kNotFound},
      {"put_notify", "PUT /notify?status=done HTTP/1.1\r\n\r\n", kBadMethod},
      {"unknown_path", get("/status?status=done"), kNotFound},
      {"path_is_case_sensitive", get("/HEALTH"), kNotFound},
      {"lower_case_get_with_aliases",
       "get /notify?state=Done&source=ci HTTP/1.1\r\n\r\n",
       kDelivered,
       {payload(done, "ci")}},
      {"mixed_case_post", "PoSt /agent-event?status=idle HTTP/1.1\r\n\r\n", kDelivered, {payload(idle)}},
      {"empty_request_line", "\r\n\r\n", kEmptyLine},
      {"unknown_status", get("/notify?status=stopped"), kBadStatus},
      {"missing_status", get("/notify?agent=ci"), kBadStatus},
      // Query: aliases, last one wins, decoding.
      {"status_last_wins", get("/notify?status=done&state=error"), kDelivered, {payload(error)}},
      {"message_last_wins", get("/notify?status=done&msg=a&text=b&message=c"), kDelivered, {payload(done, {}, "c")}},
      {"percent_and_plus",
       get("/notify?status=done&agent=%41+b%4&message=%zz%e4%BD%a0"),
       kDelivered,
       {payload(done, "A b%4", "%zz\u4f60")}},
      {"bad_escape_bytes_become_replacement",
       get("/notify?status=done&agent=x%FFy"),
       kDelivered,
       {payload(done, "x\uFFFDy")}},
      {"raw_invalid_utf8_becomes_replacement",
       get("/notify?status=done&agent=a\xC3(b"),
       kDelivered,
       {payload(done, "a\uFFFD(b")}},
      {"empty_value_sets_field", get("/notify?status=waiting&agent=&message"), kDelivered, {payload(waiting)}},
      {"sanitised_fields",
       get("/notify?status=error&agent=%3Cb%3Ebuild%09bot&message=line1%0Aline2"),
       kDelivered,
       {payload(error, "bbuild bot", "line1 line2")}},
      // POST bodies.
      {"json_body",
       post("/notify", R"({"status":"waiting","agent":"bot","msg":"ok?"})"),
       kDelivered,
       {payload(waiting, "bot", "ok?")}},
      {"white_space_body_uses_query", post("/notify?status=done", " \r\n\t "), kDelivered, {payload(done)}},
      {"nul_body_uses_query", post("/notify?status=done", std::string("\0\0\0", 3)), kDelivered, {payload(done)}},
      {"empty_json_status_takes_query_status",
       post("/notify?status=waiting&agent=q", R"({"agent":"json"})"),
       kDelivered,
       {payload(waiting, "json")}},
      {"json_status_beats_query", post("/notify?status=error", R"({"status":"done"})"), kDelivered, {payload(done)}},
      {"message_and_msg", post("/notify", R"({"status":"done","message":"a","msg":"b"})"), kBadJson},
      {"duplicate_status", post("/notify", R"({"status":"done","status":"error"})"), kBadJson},
      {"status_not_text", post("/notify", R"({"status":5})"), kBadJson},
      {"status_null", post("/notify", R"({"status":null})"), kBadJson},
      {"agent_not_text", post("/notify", R"({"status":"done","agent":["x"]})"), kBadJson},
      {"array_body", post("/notify", R"(["done"])"), kBadJson},
      {"trailing_garbage", post("/notify", R"({"status":"done"} x)"), kBadJson},
      {"byte_order_mark", post("/notify", "\xEF\xBB\xBF{\"status\":\"done\"}"), kBadJson},
      {"unknown_keys_ignored",
       post("/notify", R"({"status":"done","extra":{"status":1},"agent":null})"),
       kDelivered,
       {payload(done)}},
      {"unsupported_json_status", post("/notify", R"({"status":"stopped"})"), kBadStatus},
      // Numbers beyond a double are bad JSON; one too small to tell from zero is a number.
      {"number_too_large", post("/notify", R"({"status":"done","extra":1e400})"), kBadJson},
      {"number_too_negative", post("/notify", R"({"status":"done","extra":[-1e400]})"), kBadJson},
      {"number_too_small_is_zero", post("/notify", R"({"status":"done","extra":1e-400})"), kDelivered, {payload(done)}},
      // Who may call.
      {"foreign_origin_on_unknown_path", get("/nothing", "Origin: https://evil.example\r\n"), kForbidden},
      {"foreign_origin_on_event", get("/notify?status=done", "Origin: null\r\n"), kForbidden},
      {"own_origin", get("/notify?status=done", "Origin: PEMO://LocalHost\r\n"), kDelivered, {payload(done)}},
      {"own_http_origin", get("/health", "origin:  http://pemo.localhost \r\n"), kHealth},
      {"empty_origin", get("/health", "Origin:\r\n"), kHealth},
      {"cross_site_fetch", get("/health", "Sec-Fetch-Site: Cross-Site\r\n"), kForbidden},
      {"same_origin_fetch", get("/health", "Sec-Fetch-Site: same-origin\r\n"), kHealth},
      {"host_with_port", get("/health", "Host: 127.0.0.1:27431\r\n"), kHealth},
      {"host_ipv6_loopback", get("/health", "Host: [::1]:8080\r\n"), kHealth},
      {"host_rebound_name", get("/health", "Host: evil.example:27431\r\n"), kForbidden},
      {"host_loopback_prefix", get("/health", "Host: 127.0.0.1.evil.example\r\n"), kForbidden},
      {"host_bad_port", get("/health", "Host: localhost:http\r\n"), kForbidden},
      {"forbidden_before_method_check", "PUT /notify HTTP/1.1\r\nOrigin: https://evil.example\r\n\r\n", kForbidden},
  };
}

class ConformanceTest : public BridgeFixture {};

TEST_F(ConformanceTest, every_request_of_the_table_gets_its_exact_answer_and_delivery) {
  for (const ConformanceCase& c : conformance_cases()) {
    SCOPED_TRACE(c.name);
    const auto answer = exchange(port(), c.request);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.answer);
    const testing::Delivered seen = delivery.take();
    EXPECT_EQ(seen.events, c.events);
  }
}

TEST_F(ConformanceTest, delivered_statuses_play_their_cues) {
  for (const std::string_view status : {"running", "confirm", "success", "fail", "reset"}) {
    ASSERT_EQ(exchange(port(), get("/notify?status=" + std::string(status))), kDelivered);
  }
  const testing::Delivered seen = delivery.take();
  EXPECT_EQ(seen.cues, (std::vector<AgentCue>{{6, "pet_pat"}, {15, "optimize_done"}, {14, "panel_open"}}));
  EXPECT_EQ(seen.events.size(), 5U);
}

TEST_F(ConformanceTest, delivery_switched_off_answers_not_delivered_without_cue_or_event) {
  delivery.enabled = false;
  EXPECT_EQ(exchange(port(), get("/notify?status=done&agent=ci")), kNotDelivered);
  EXPECT_EQ(exchange(port(), post("/notify", R"({"status":"error"})")), kNotDelivered);
  const testing::Delivered seen = delivery.take();
  EXPECT_TRUE(seen.cues.empty());
  EXPECT_TRUE(seen.events.empty());
}

TEST_F(ConformanceTest, a_head_ended_by_bare_line_feeds_is_answered_once_the_peer_stops_sending) {
  RawClient client(port());
  ASSERT_TRUE(client.send("GET /notify?status=done HTTP/1.1\nHost: localhost\n\n"));
  client.shut_write();
  EXPECT_EQ(client.read_to_end(), kDelivered);
}

TEST_F(ConformanceTest, a_header_without_its_blank_line_is_incomplete) {
  RawClient client(port());
  ASSERT_TRUE(client.send("GET /health HTTP/1.1\r\nHost: localhost\r\n"));
  client.shut_write();
  EXPECT_EQ(client.read_to_end(), kIncomplete);
}

TEST_F(ConformanceTest, malformed_content_lengths_count_as_no_body) {
  // The answer comes without a body and without the clock moving: the request was complete at its head.
  for (const std::string_view length : {"-1", "5x", "+", "", "0x5", "18446744073709551616"}) {
    SCOPED_TRACE(length);
    RawClient client(port());
    ASSERT_TRUE(
        client.send("POST /notify?status=done HTTP/1.1\r\nContent-Length: " + std::string(length) + "\r\n\r\n"));
    EXPECT_EQ(client.read_to_end(), kDelivered);
  }
}

TEST_F(ConformanceTest, a_plus_signed_content_length_is_awaited) {
  const std::string body = R"({"status":"done"})";
  RawClient client(port());
  ASSERT_TRUE(client.send("POST /notify HTTP/1.1\r\nContent-Length: junk\r\ncontent-length : +" +
                          std::to_string(body.size()) + "\r\n\r\n"));
  ASSERT_TRUE(client.send(body));
  EXPECT_EQ(client.read_to_end(), kDelivered);
}

TEST_F(ConformanceTest, a_missing_body_is_awaited_until_the_read_deadline) {
  RawClient client(port());
  ASSERT_TRUE(client.send("POST /notify HTTP/1.1\r\nContent-Length: +17\r\n\r\n{\"status\":"));
  const std::uint64_t start = clock.monotonic_ms();
  std::string got;
  ASSERT_TRUE(step_clock_until([&] { return client.poll_closed(got); }));
  EXPECT_GE(clock.monotonic_ms() - start, kAgentBridgeReadDeadlineMs);
  EXPECT_EQ(got, kBadJson);  // what arrived was parsed: a truncated JSON body
}

// A request of `total` bytes whose JSON body asks for "done" and is padded to fill it.
std::string padded_request(std::size_t total) {
  const std::string head = "POST /notify HTTP/1.1\r\nContent-Length: 99999\r\n\r\n";
  const std::string open = R"({"status":"done","pad":")";
  const std::string close = "\"}";
  return head + open + std::string(total - head.size() - open.size() - close.size(), 'p') + close;
}

TEST_F(ConformanceTest, a_request_of_exactly_the_buffer_size_is_parsed_whole) {
  const std::string request = padded_request(kAgentBridgeBufferBytes);
  ASSERT_EQ(request.size(), 4096U);
  EXPECT_EQ(exchange(port(), request), kDelivered);
}

TEST_F(ConformanceTest, bytes_beyond_the_buffer_are_never_read_and_the_answer_still_arrives) {
  // The body is cut at 4,096 bytes, so the JSON is truncated; the unread rest must not reset the answer.
  EXPECT_EQ(exchange(port(), padded_request(5000)), kBadJson);
  EXPECT_EQ(exchange(port(), get("/health")), kHealth);
}

TEST_F(ConformanceTest, a_peer_that_connects_and_closes_gets_no_answer) {
  {
    RawClient client(port());
    client.shut_write();
    EXPECT_EQ(client.read_to_end(), "");
  }
  EXPECT_EQ(exchange(port(), get("/health")), kHealth);
}

// A silent peer goes at its first-byte deadline, unanswered; one that sent part of a request has
// the whole read deadline and is answered from what arrived.
TEST_F(ConformanceTest, a_peer_is_closed_at_the_deadline_of_what_it_has_sent) {
  struct Case {
    std::string_view sends;
    std::uint64_t deadline_ms;
    std::string_view answer;
  };
  for (const Case& c : {Case{"", kAgentBridgeFirstByteDeadlineMs, ""},
                        Case{"GET /health HTTP/1.1\r\n", kAgentBridgeReadDeadlineMs, kIncomplete}}) {
    SCOPED_TRACE(c.deadline_ms);
    const long before = testing::open_descriptor_count();
    RawClient client(port());
    if (!c.sends.empty()) {
      ASSERT_TRUE(client.send(c.sends));
    }
    // The system hands a silent connection over only after a second; the clock starts there.
    ASSERT_TRUE(testing::wait_for_descriptor_count(before + 2)) << "the bridge never took the connection";
    const std::uint64_t start = clock.monotonic_ms();
    clock.advance_ms(c.deadline_ms - 1);
    ASSERT_EQ(exchange(port(), get("/health")), kHealth);  // the bridge has looked at the clock since
    std::string got;
    EXPECT_FALSE(client.poll_closed(got)) << "closed before its deadline";
    ASSERT_TRUE(step_clock_until([&] { return client.poll_closed(got); }, 1));
    EXPECT_GE(clock.monotonic_ms() - start, c.deadline_ms);
    EXPECT_EQ(got, c.answer);
  }
}

}  // namespace
}  // namespace pemo::agents
