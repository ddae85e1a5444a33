// Fuzzes what a model service sends back: the first byte chooses the streamed lines, the whole
// JSON body or an error body (and the chunk size, the language and the header stage's mode).
// A stream must give the same answer pieces, end and service error however the network cuts it,
// each piece whole text without U+FFFD; the header stage must hand on whole text and well-formed directives; a whole
// reply's answer must read the same when streamed, also cut in UTF-16 units with its surrogate
// pairs split across lines; an error body always gives a readable text.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_write.hpp"
#include "core/unicode.hpp"
#include "prompt/model_service_texts.hpp"
#include "prompt/reply_content.hpp"
#include "prompt/reply_text_decoding.hpp"
#include "prompt/sse_reader.hpp"
#include "prompt/stream_header_parser.hpp"
#include "support/utf16_cut_reply.hpp"

namespace {

using namespace pemo::prompt;
namespace unicode = pemo::core::unicode;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

void require(bool holds) {
  if (!holds) std::abort();
}

struct StreamRead {
  std::vector<std::string> pieces;
  bool done = false;
  bool answer_finished = false;
  std::optional<std::string> service_error;
  bool operator==(const StreamRead&) const = default;
};

// The reply as the network might hand it over: in chunks of `step` bytes.
StreamRead read_stream(std::string_view bytes, std::size_t step) {
  StreamRead out;
  SseReader reader;
  const ContentPieceHandler keep = [&](std::string_view piece) { out.pieces.emplace_back(piece); };
  bool stopped = false;
  for (std::size_t at = 0; at < bytes.size() && !stopped; at += step) {
    const auto progress = reader.feed(bytes.substr(at, step), keep);
    require(progress.has_value());  // no line here comes near the cap
    out.done = *progress == SseProgress::done;
    stopped = *progress != SseProgress::more;
    require((*progress == SseProgress::service_error) == reader.service_error().has_value());
  }
  if (!stopped) reader.finish(keep);
  out.answer_finished = reader.answer_finished();
  out.service_error = reader.service_error();
  // "[DONE]" ends the answer; an error stops the reading, but the pieces before it stay.
  require(!out.done || out.answer_finished);
  if (out.service_error) require(read_sse_payload(*out.service_error).error);
  return out;
}

void check_pieces(const StreamRead& read) {
  for (const auto& piece : read.pieces) {
    require(!piece.empty() && unicode::is_valid_utf8(piece));
    require(piece.find(kReplacement) == std::string::npos);
  }
}

void check_directives(const StreamHeaderOutput& step) {
  require(unicode::is_valid_utf8(step.delta));
  if (step.role) require(!step.role->title.empty());
  if (step.triage) require(!step.triage->intent.empty());
}

// The pieces through the header stage, as the optimize run hands them on.
void check_header_stage(const StreamRead& read, bool is_auto_role, bool triage) {
  StreamHeaderParser parser(is_auto_role, triage);
  for (const auto& piece : read.pieces) check_directives(parser.push_stream_text(piece));
  check_directives(parser.finish_stream_text());
}

void check_stream(std::string_view bytes, std::uint8_t selector) {
  const StreamRead whole = read_stream(bytes, std::max<std::size_t>(bytes.size(), 1));
  check_pieces(whole);
  require(read_stream(bytes, 1) == whole);
  require(read_stream(bytes, 1U + (selector >> 2U)) == whole);
  check_header_stage(whole, (selector & 0x40U) != 0, (selector & 0x80U) != 0);
}

std::string as_data_line(std::string_view content) {
  pemo::core::json::Writer w;
  w.begin_object().key("choices").begin_array().begin_object().key("delta").begin_object();
  w.key("content").string(content).end_object().end_object().end_array().end_object();
  return "data: " + w.take() + "\n";
}

void check_whole(std::string_view bytes, std::uint8_t selector) {
  const WholeReply reply = read_whole_reply(bytes);
  if (reply.error) {
    // Worded as a failing status's body would be.
    const std::string text = describe_api_error(200, decode_body_text(bytes), (selector & 0x80U) != 0);
    require(!text.empty() && unicode::is_valid_utf8(text));
  }
  const auto& content = reply.content;
  if (!content) return;
  require(unicode::is_valid_utf8(*content));
  const std::string answer = strip_replacement_chars(*content);
  check_directives(parse_whole_reply_text(answer, (selector & 0x40U) != 0, (selector & 0x80U) != 0));
  // The same answer streamed in one data line reads back as it was.
  const StreamRead streamed = read_stream(as_data_line(*content) + "data: [DONE]\n", 7);
  require(streamed.done);
  require(answer.empty() ? streamed.pieces.empty() : streamed.pieces == std::vector<std::string>{answer});
  // Cut every few UTF-16 units, as a JavaScript server sends it, with the surrogate pairs that
  // fall on a cut split between two lines, it reads back whole too.
  const std::size_t units = 1U + ((selector >> 2U) & 0xFU);
  const StreamRead cut = read_stream(pemo::test::utf16_cut_event_stream(*content, units), 1U + (selector >> 6U));
  require(cut.done);
  std::string joined;
  for (const auto& piece : cut.pieces) joined += piece;
  require(joined == answer);
  check_pieces(cut);
}

void check_error_body(std::string_view bytes, std::uint8_t selector) {
  static constexpr std::array<std::uint16_t, 8> kStatuses = {400, 401, 402, 404, 429, 500, 503, 302};
  const bool english = (selector & 0x80U) != 0;
  const std::uint16_t status = kStatuses.at((selector >> 2U) & 7U);
  const std::string text = describe_api_error(status, decode_body_text(bytes), english);
  require(!text.empty() && unicode::is_valid_utf8(text));
  const std::array<ServiceText, 5> openings = {ServiceText::insufficient_balance, ServiceText::invalid_key,
                                               ServiceText::rate_limited, ServiceText::not_found,
                                               ServiceText::api_error_open};
  require(std::ranges::any_of(openings, [&](ServiceText t) { return text.starts_with(service_text(t, english)); }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the engine hands over raw bytes
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (selector & 3U) {
    case 0:
    case 1:
      check_stream(bytes, selector);
      break;
    case 2:
      check_whole(bytes, selector);
      break;
    default:
      check_error_body(bytes, selector);
      break;
  }
  return 0;
}
