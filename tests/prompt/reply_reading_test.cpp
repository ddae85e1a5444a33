// The pure parts of reading a model reply: the UTF-8 carry across network chunks, data lines of a
// streamed reply (surrogate halves split across them included), endpoints, request bodies and the
// wording of error replies.
#include <gtest/gtest.h>

#include "core/json_parse.hpp"
#include "core/unicode.hpp"
#include "prompt/chat_client.hpp"
#include "prompt/model_service_texts.hpp"
#include "prompt/reply_content.hpp"
#include "prompt/reply_text_decoding.hpp"
#include "prompt/sse_reader.hpp"

namespace pemo::prompt {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(ReplyTextDecoding, chunks_are_joined_across_split_sequences_and_bad_bytes_replaced) {
  struct Case {
    std::vector<std::string> chunks;
    std::string text;   // after the chunks
    std::string carry;  // left for the next chunk
  };
  const std::vector<Case> cases{
      {{"ab", "", "c"}, "abc", ""},
      {{"\xE6\x98", "\xA5x"}, "春x", ""},
      {{"\xE6", "\x98", "\xA5"}, "春", ""},
      {{"a\xF0\x9F\x98"}, "a", "\xF0\x9F\x98"},
      {{"a\xFF"
        "b"},
       "a" + kFffd + "b",
       ""},
      {{"\xE6\x98", "x"}, kFffd + "x", ""},
      {{"a\xED\xA0"}, "a" + kFffd + kFffd, ""},  // a surrogate's start is no sequence to wait for
      {{"\xC3"}, "", "\xC3"},
  };
  for (const auto& c : cases) {
    Utf8Carry carry = new_utf8_carry();
    std::string buffer;
    for (const auto& chunk : c.chunks) decode_utf8_chunk(carry, chunk, buffer);
    EXPECT_EQ(buffer, c.text);
    EXPECT_EQ(std::string(carry.view()), c.carry);
    flush_utf8_carry(carry, buffer);
    EXPECT_EQ(carry.size, 0U);
    EXPECT_EQ(buffer, c.text + (c.carry.empty() ? "" : kFffd));
  }
}

TEST(ReplyTextDecoding, replacement_characters_and_byte_order_marks) {
  EXPECT_EQ(strip_replacement_chars("春" + kFffd + "天" + kFffd), "春天");
  EXPECT_EQ(strip_replacement_chars(kFffd), "");
  EXPECT_EQ(decode_body_text("\xEF\xBB\xBF{}"), "{}");
  EXPECT_EQ(decode_body_text("\xEF\xBB\xBF\xEF\xBB\xBFx\xFF"), "\xEF\xBB\xBFx" + kFffd);
}

TEST(SseReader, only_lower_case_data_lines_with_content_become_pieces) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\r\n", "a"},
      {"data:{\"choices\":[{\"delta\":{\"content\":\" b \"}}]}\n", " b "},
      {"  data: {\"choices\":[{\"delta\":{\"content\":\"c\"}}]}  \n", "c"},
      {"DATA: {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\n", ""},
      {"data {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\n", ""},
      {"data: {\"choices\":[{\"delta\":{\"content\":null}}]}\n", ""},
      {"data: {\"choices\":[{\"delta\":{\"content\":5}}]}\n", ""},
      {"data: {\"choices\":[{\"delta\":{}}]}\n", ""},
      {"data: {\"choices\":[{\"delta\":{\"content\":\"\\ufffd\"}}]}\n", ""},
      {"data: [done]\n", ""},
      {": comment\nevent: x\nid: 3\n\n", ""},
  };
  for (const auto& [input, want] : cases) {
    SseReader reader;
    std::string got;
    const auto progress = reader.feed(input, [&](std::string_view p) { got += p; });
    EXPECT_EQ(progress, SseProgress::more) << input;
    EXPECT_EQ(got, want) << input;
  }
}

TEST(SseReader, done_ends_the_reply_and_nothing_after_it_is_read) {
  for (const std::string done : {"data:[DONE]\n", "data: [DONE] \n"}) {
    SseReader reader;
    std::string got;
    const auto on_piece = [&](std::string_view p) { got += p; };
    EXPECT_EQ(reader.feed(done + "data: {\"choices\":[{\"delta\":{\"content\":\"late\"}}]}\n", on_piece),
              SseProgress::done);
    EXPECT_EQ(reader.feed("data: {\"choices\":[{\"delta\":{\"content\":\"later\"}}]}\n", on_piece), SseProgress::done);
    reader.finish(on_piece);
    EXPECT_EQ(got, "");
  }
}

// What a line says beyond its piece: whether the service ended its answer, and whether it
// reported a failure (an `error` object only), after which nothing more is read.
TEST(SseReader, a_finish_reason_ends_the_answer_and_an_error_object_stops_the_reading) {
  struct Case {
    std::string lines;
    SseProgress progress;
    std::string pieces;
    bool finished;
    std::optional<std::string> error;
  };
  const std::vector<Case> cases{
      {"data: {\"choices\":[{\"delta\":{\"content\":\"a\"},\"finish_reason\":\"stop\"}]}\n", SseProgress::more, "a",
       true, std::nullopt},
      {"data: {\"choices\":[{\"delta\":{},\"finish_reason\":null}]}\n", SseProgress::more, "", false, std::nullopt},
      {"data: {\"choices\":[],\"finish_reason\":\"stop\"}\n", SseProgress::more, "", false, std::nullopt},
      {"data: [DONE]\n", SseProgress::done, "", true, std::nullopt},
      {"data: {\"error\":{\"message\":\"quota\"}} \n", SseProgress::service_error, "", false,
       "{\"error\":{\"message\":\"quota\"}}"},
      {"data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\ndata: {\"error\":{}}\n"
       "data: {\"choices\":[{\"delta\":{\"content\":\"b\"}}]}\n",
       SseProgress::service_error, "a", false, "{\"error\":{}}"},
      {"data: {\"error\":\"quota\",\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n", SseProgress::more, "a", false,
       std::nullopt},
      {"data: {\"error\":null,\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n", SseProgress::more, "a", false,
       std::nullopt},
      {"{\"error\":{\"message\":\"not a data line\"}}\n", SseProgress::more, "", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    SseReader reader;
    std::string got;
    const auto on_piece = [&](std::string_view p) { got += p; };
    EXPECT_EQ(reader.feed(c.lines, on_piece), c.progress);
    EXPECT_EQ(reader.feed("data: {\"choices\":[{\"delta\":{\"content\":\"z\"}}]}\n", on_piece), c.progress);
    reader.finish(on_piece);
    EXPECT_EQ(got, c.progress == SseProgress::more ? c.pieces + "z" : c.pieces);
    EXPECT_EQ(reader.answer_finished(), c.finished);
    EXPECT_EQ(reader.service_error(), c.error);
  }
}

// The last line of a body that ends without a line feed is read at the end like any other.
TEST(SseReader, an_unterminated_last_line_may_finish_the_answer_or_report_an_error) {
  struct Case {
    std::string last;
    std::string pieces;
    bool finished;
    bool error;
  };
  const std::vector<Case> cases{
      {"data: {\"choices\":[{\"delta\":{\"content\":\"a\"},\"finish_reason\":\"length\"}]}", "a", true, false},
      {"data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}", "a", false, false},
      {"data: [DONE]", "", true, false},
      {"data: {\"error\":{\"message\":\"m\"}}", "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    SseReader reader;
    std::string got;
    const auto on_piece = [&](std::string_view p) { got += p; };
    ASSERT_EQ(reader.feed(c.last, on_piece), SseProgress::more);
    reader.finish(on_piece);
    EXPECT_EQ(got, c.pieces);
    EXPECT_EQ(reader.answer_finished(), c.finished);
    EXPECT_EQ(reader.service_error().has_value(), c.error);
  }
}

// One data line whose content is the JSON string body `literal` (escapes as written).
std::string delta_line(std::string_view literal) {
  return R"(data: {"choices":[{"delta":{"content":")" + std::string(literal) + "\"}}]}\n";
}

// A server that cuts its text in UTF-16 units sends an emoji's halves as lone escapes at the ends
// of two lines' contents: they are joined; a half that meets no other half is dropped as bad
// UTF-8 is, and never takes its line's text with it.
TEST(SseReader, surrogate_halves_split_across_lines_are_joined_and_lone_ones_dropped) {
  const std::string mark = "\xEF\xB7\x90";  // U+FDD0, which the reader uses to mark lone halves
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases{
      {{delta_line(R"(abcdef\ud83e)"), delta_line(R"(\udd8aghijkl)"), delta_line("XYZ")},
       {"abcdef", "🦊ghijkl", "XYZ"}},
      {{delta_line(R"(\ud83e)"), delta_line(R"(\uDD8A)")}, {"🦊"}},
      {{delta_line(R"(\uD83E\udd8a)")}, {"🦊"}},
      {{delta_line(R"(ab\ud83e)"), delta_line("cd")}, {"ab", "cd"}},
      {{delta_line(R"(\udd8acd)")}, {"cd"}},
      {{delta_line(R"(a\ud83eb\udd8ac)")}, {"abc"}},
      {{delta_line(R"(a\ud83e\ud83e)"), delta_line(R"(\udd8a)")}, {"a", "🦊"}},
      {{delta_line(R"(a\udd8a)"), delta_line(R"(\udd8ab)")}, {"a", "b"}},
      // A line without content between the halves; an empty content is none either.
      {{delta_line(R"(a\ud83e)"), "data: {\"choices\":[{\"delta\":{}}]}\n", delta_line(""), delta_line(R"(\udd8ab)")},
       {"a", "🦊b"}},
      // The reader's own mark, sent as text beside a lone half, stays text.
      {{delta_line(R"(\ufdd0D83E\ud83e)"), delta_line(R"(\udd8a)" + mark + "DD8A")},
       {mark + "D83E", "🦊" + mark + "DD8A"}},
      // An escaped backslash before "ud83e" is text, not a half.
      {{delta_line(R"(\\ud83e)"), delta_line(R"(\\\ud83e)"), delta_line(R"(\udd8a)")}, {R"(\ud83e)", R"(\)", "🦊"}},
      // A half anywhere else in the line does not keep the content from being read.
      {{R"(data: {"id":"\udd8a","choices":[{"delta":{"content":"ok"}}]})"
        "\n"},
       {"ok"}},
      // Still no JSON: skipped.
      {{R"(data: {"choices":[{"delta":{"content":"a\ud83e"}}])"
        "\n"},
       {}},
  };
  for (const auto& c : cases) {
    SseReader reader;
    std::vector<std::string> got;
    const auto on_piece = [&](std::string_view p) { got.emplace_back(p); };
    for (const auto& line : c.lines) ASSERT_EQ(reader.feed(line, on_piece), SseProgress::more) << line;
    reader.finish(on_piece);
    EXPECT_EQ(got, c.pieces) << ::testing::PrintToString(c.lines);
  }
}

// A half still waiting when the reply ends meets nothing; the line that says a service failed
// or finished is read whatever halves it holds.
TEST(SseReader, a_lone_half_neither_outlives_the_reply_nor_hides_what_its_line_says) {
  const auto on_piece = [](std::string_view) {};
  for (const std::string end : {"data: [DONE]\n", ""}) {
    SseReader reader;
    std::string got;
    ASSERT_EQ(reader.feed(delta_line(R"(a\ud83e)") + end, [&](std::string_view p) { got += p; }),
              end.empty() ? SseProgress::more : SseProgress::done);
    reader.finish([&](std::string_view p) { got += p; });
    EXPECT_EQ(got, "a");
    EXPECT_EQ(reader.answer_finished(), !end.empty());
  }
  SseReader failed;
  EXPECT_EQ(failed.feed(R"(data: {"error":{"message":"quota \ud83e"}})"
                        "\n",
                        on_piece),
            SseProgress::service_error);
  SseReader finished;
  ASSERT_EQ(finished.feed(R"(data: {"choices":[{"delta":{"content":"\udd8a"},"finish_reason":"stop"}]})"
                          "\n",
                          on_piece),
            SseProgress::more);
  EXPECT_TRUE(finished.answer_finished());
}

TEST(WholeReply, a_lone_surrogate_escape_in_the_answer_becomes_a_replacement_character) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"({"choices":[{"message":{"content":"\ud83eab\udd8a"}}]})", kFffd + "ab" + kFffd},
      {R"({"choices":[{"message":{"content":"a\udd8ab\ud83e\udd8a"}}]})", "a" + kFffd + "b🦊"},
  };
  for (const auto& [body, want] : cases) EXPECT_EQ(read_whole_reply(body).content, want) << body;
  EXPECT_TRUE(read_whole_reply(R"({"error":{"message":"\ud83e"}})").error);
}

TEST(Endpoint, base_urls_become_chat_endpoints) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "https://api.deepseek.com/chat/completions"},
      {" \t ", "https://api.deepseek.com/chat/completions"},
      {"https://h.example/api//", "https://h.example/api/chat/completions"},
      {"https://h.example/api/chat/completions/", "https://h.example/api/chat/completions"},
      {"/chat/completions", "/chat/completions"},
      {" https://h.example/v1 ", "https://h.example/v1/chat/completions"},
      {"https://h.example/CHAT/COMPLETIONS", "https://h.example/CHAT/COMPLETIONS/chat/completions"},
  };
  for (const auto& [base, want] : cases) EXPECT_EQ(chat_completions_endpoint(base), want) << base;
}

TEST(RequestBodies, keys_are_written_in_ascending_order) {
  EXPECT_EQ(
      optimize_request_body("m", "sys \"q\"", "用户"),
      R"({"messages":[{"content":"sys \"q\"","role":"system"},{"content":"用户","role":"user"}],"model":"m","stream":true,"temperature":0.35})");
  EXPECT_EQ(connection_test_request_body("m"),
            R"({"max_tokens":1,"messages":[{"content":"ping","role":"user"}],"model":"m","stream":false})");
}

TEST(ApiErrorText, rules_in_order_with_their_details) {
  struct Case {
    std::uint16_t status;
    std::string body;
    std::string want;
  };
  const std::vector<Case> cases{
      {401, R"({"error":{"message":"bad key"}})", "Invalid API Key or mismatched Base URL (401)."},
      {500, R"({"error":{"message":"bad key"}})", "API error (500): bad key"},
      {500, R"({"error":{"message":""}})", "API error (500): "},
      {500, R"({"error":"flat"})", R"(API error (500): {"error":"flat"})"},
      {503, "", "API error (503): "},
      {400, R"({"error":{"type":"Authentication_Error"}})", "Invalid API Key or mismatched Base URL (401)."},
      {429, "insufficient_balance",
       "Insufficient API balance (402). Please top up your account or switch to Custom API."},
      {500, std::string(200, 'z') + "春", "API error (500): " + std::string(160, 'z')},
      {502, std::string(150, 'z') + std::string(20, '\xE6'), ""},
  };
  for (const auto& c : cases) {
    const std::string body = decode_body_text(c.body);
    const std::string got = describe_api_error(c.status, body, true);
    if (c.want.empty()) {
      EXPECT_EQ(core::unicode::count_scalars(got), std::string_view("API error (502): ").size() + 160);
    } else {
      EXPECT_EQ(got, c.want);
    }
  }
  EXPECT_EQ(describe_api_error(418, "teapot", false), "接口错误 (418)：teapot");
}

// A reply whose numbers lie beyond a double is read as text that is not JSON: a data line gives
// no piece, an error body is quoted as it came. One too small to tell from zero is a number.
TEST(ReplyReading, numbers_beyond_a_double_read_as_text_that_is_not_json) {
  struct Case {
    std::string number;
    std::string piece;
    bool error_body_is_json;
  };
  const std::vector<Case> cases{{"1e400", "", false}, {"-1e400", "", false}, {"1e-400", "a", true}};
  for (const auto& c : cases) {
    SseReader reader;
    std::string got;
    const std::string line = R"(data: {"n":)" + c.number + R"(,"choices":[{"delta":{"content":"a"}}]})" + "\n";
    EXPECT_EQ(reader.feed(line, [&](std::string_view p) { got += p; }), SseProgress::more) << c.number;
    EXPECT_EQ(got, c.piece) << c.number;
    const std::string body = R"({"error":{"message":"m","code":)" + c.number + "}}";
    EXPECT_EQ(describe_api_error(500, body, true), "API error (500): " + (c.error_body_is_json ? "m" : body))
        << c.number;
  }
}

}  // namespace
}  // namespace pemo::prompt
