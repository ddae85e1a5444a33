// The bridge's request framing, query decoding and answer bytes, apart from sockets.

#include <string>

#include <gtest/gtest.h>

#include "agents/agent_bridge_request.hpp"
#include "core/json_parse.hpp"

namespace pemo::agents {
namespace {

TEST(AgentBridgeFraming, content_length_is_a_plain_decimal_number_and_the_first_valid_one_counts) {
  struct Case {
    std::string_view header;
    std::uint64_t length;
  };
  const Case cases[] = {
      {"POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\n", 5},
      {"POST / HTTP/1.1\r\nCONTENT-LENGTH:+5\r\n\r\n", 5},
      {"POST / HTTP/1.1\r\n  content-length \t:\u00a0 12 \r\n\r\n", 12},
      {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 0},
      {"POST / HTTP/1.1\r\nContent-Length: 5x\r\n\r\n", 0},
      {"POST / HTTP/1.1\r\nContent-Length: +\r\n\r\n", 0},
      {"POST / HTTP/1.1\r\nContent-Length: 1 2\r\n\r\n", 0},
      {"POST / HTTP/1.1\r\nContent-Length: 18446744073709551615\r\n\r\n", 18446744073709551615ULL},
      {"POST / HTTP/1.1\r\nContent-Length: 18446744073709551616\r\n\r\n", 0},
      {"POST / HTTP/1.1\r\nContent-Length: no\r\nContent-Length: 7\r\nContent-Length: 9\r\n\r\n", 7},
      {"POST / HTTP/1.1\r\nX-Content-Length: 7\r\n\r\n", 0},
      {"POST / HTTP/1.1\r\nContent-Length\r\n\r\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(declared_body_length(c.header), c.length) << c.header;
}

TEST(AgentBridgeFraming, a_request_is_complete_at_its_head_plus_the_body_that_fits) {
  const std::string head = "POST /notify HTTP/1.1\r\nContent-Length: 4\r\n\r\n";
  struct Case {
    std::string filled;
    bool complete;
  };
  const Case cases[] = {
      {"\r\n\r", false},
      {"\r\n\r\n", true},
      {"GET /health HTTP/1.1\r\n", false},
      {"GET /health HTTP/1.1\n\n", false},  // the reader waits for CR LF CR LF only
      {head, false},
      {head + "abc", false},
      {head + "abcd", true},
      {head + "abcdef", true},
      {"POST / HTTP/1.1\r\nContent-Length: 99999\r\n\r\n" + std::string(4000, 'x'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(agent_bridge_request_complete(c.filled), c.complete) << c.filled;
  EXPECT_EQ(find_header_end("a\r\n\r\nb\r\n\r\n"), 5U);
  EXPECT_EQ(find_header_end("a\n\n"), std::nullopt);
}

TEST(AgentBridgeQuery, percent_decoding_keeps_what_is_not_an_escape) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"%41", "A"},      {"%4", "%4"},     {"%", "%"},          {"%zz1", "%zz1"},
      {"%4g", "%4g"},    {"a+b+", "a b "}, {"%2B", "+"},        {"%e4%bd%A0", "\u4f60"},
      {"%FF", "\uFFFD"}, {"%%41", "%A"},   {"%C3(", "\uFFFD("}, {"100%", "100%"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(percent_decode_query_value(c.in), c.out) << c.in;
}

TEST(AgentBridgeQuery, aliases_fill_fields_and_the_last_piece_wins) {
  struct Case {
    std::string_view query;
    IncomingAgentEvent event;
  };
  const Case cases[] = {
      {"", {}},
      {"&&=&", {}},
      {"state=Done&source=ci", {"Done", "ci", std::nullopt}},
      {"status=done&status=error", {"error", std::nullopt, std::nullopt}},
      {"status=done&state=idle", {"idle", std::nullopt, std::nullopt}},
      {"msg=a&text=b&message=c", {"", std::nullopt, "c"}},
      {"message=c&text=b", {"", std::nullopt, "b"}},
      {"agent&message=", {"", "", ""}},
      {"Status=done&STATE=x&%73tatus=waiting", {"waiting", std::nullopt, std::nullopt}},
      {"agent=a=b", {"", "a=b", std::nullopt}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_agent_event_query(c.query), c.event) << c.query;
}

TEST(AgentBridgeAnswer, every_body_is_json_and_its_length_is_declared) {
  const AgentBridgeOutcome outcomes[] = {
      bridge_outcome::Health{},
      bridge_outcome::Event{},
      bridge_outcome::Forbidden{},
      bridge_outcome::NotFound{},
      bridge_outcome::BadRequest{std::string(kIncompleteHeader)},
      bridge_outcome::BadRequest{std::string(kUnsupportedStatus)},
  };
  for (const auto& outcome : outcomes) {
    for (const bool delivered : {false, true}) {
      const AgentBridgeAnswer answer = agent_bridge_answer(outcome, delivered);
      EXPECT_TRUE(core::json::parse(answer.body).has_value()) << answer.body;
      const std::string bytes = format_agent_bridge_response(answer.status, answer.body);
      EXPECT_TRUE(bytes.ends_with("\r\nContent-Length: " + std::to_string(answer.body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + answer.body));
    }
  }
  EXPECT_EQ(agent_bridge_answer(bridge_outcome::BadRequest{std::string(kEmptyRequestLine)}, false),
            (AgentBridgeAnswer{"400 Bad Request", R"({"ok":false,"error":"empty request line"})"}));
}

}  // namespace
}  // namespace pemo::agents
