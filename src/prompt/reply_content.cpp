#include "prompt/reply_content.hpp"

#include "core/json_parse.hpp"
#include "prompt/reply_text_decoding.hpp"
#include "prompt/surrogate_escapes.hpp"

namespace pemo::prompt {
namespace {

namespace json = core::json;

[[nodiscard]] bool carries_error(const json::Value& value) {
  const auto error = value.find("error");
  return error != value.end() && error->is_object();
}

// `choices[0]` when the reply has one object there.
[[nodiscard]] const json::Value* first_choice(const json::Value& value) {
  const auto choices = value.find("choices");
  if (choices == value.end() || !choices->is_array() || choices->empty() || !(*choices)[0].is_object()) {
    return nullptr;
  }
  return &(*choices)[0];
}

// `member.content` of the choice, when it is a string.
[[nodiscard]] const std::string* content_of(const json::Value& choice, std::string_view member) {
  const auto holder = choice.find(member);
  if (holder == choice.end() || !holder->is_object()) return nullptr;
  const auto content = holder->find("content");
  if (content == holder->end() || !content->is_string()) return nullptr;
  return &content->get_ref<const std::string&>();
}

}  // namespace

SsePayload read_sse_payload(std::string_view payload) {
  SsePayload out;
  const auto [value, marked] = parse_marking_lone_surrogates(payload);
  if (!value || !value->is_object()) return out;
  out.error = carries_error(*value);
  const json::Value* choice = first_choice(*value);
  if (choice == nullptr) return out;
  if (const std::string* content = content_of(*choice, "delta")) {
    const MarkedString read = read_marked_string(*content, marked);
    out.content = strip_replacement_chars(read.text);
    out.opening_low = read.opening_low;
    out.closing_high = read.closing_high;
  }
  const auto reason = choice->find("finish_reason");
  out.finished = reason != choice->end() && reason->is_string();
  return out;
}

WholeReply read_whole_reply(std::string_view body) {
  WholeReply out;
  const auto [value, marked] = parse_marking_lone_surrogates(decode_body_text(body));
  if (!value || !value->is_object()) return out;
  out.error = carries_error(*value);
  const json::Value* choice = first_choice(*value);
  if (choice == nullptr) return out;
  if (const std::string* content = content_of(*choice, "message")) {
    out.content = read_marked_string(*content, marked).on_its_own();
  }
  return out;
}

}  // namespace pemo::prompt
