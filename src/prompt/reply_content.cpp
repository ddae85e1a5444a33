#include "prompt/reply_content.hpp"

#include "core/json_parse.hpp"
#include "prompt/reply_text_decoding.hpp"

namespace pemo::prompt {

std::string sse_payload_content(std::string_view payload) {
  const auto value = core::json::parse(payload);
  if (!value || !value->is_object()) return {};
  const auto choices = value->find("choices");
  if (choices == value->end() || !choices->is_array() || choices->empty()) return {};
  const auto& first = (*choices)[0];
  if (!first.is_object()) return {};
  const auto delta = first.find("delta");
  if (delta == first.end() || !delta->is_object()) return {};
  const auto content = delta->find("content");
  if (content == delta->end() || !content->is_string()) return {};
  return strip_replacement_chars(content->get_ref<const std::string&>());
}

std::optional<std::string> whole_reply_content(std::string_view body) {
  const auto value = core::json::parse(decode_body_text(body));
  if (!value || !value->is_object()) return std::nullopt;
  const auto choices = value->find("choices");
  if (choices == value->end() || !choices->is_array() || choices->empty() || !(*choices)[0].is_object()) {
    return std::nullopt;
  }
  const auto message = (*choices)[0].find("message");
  if (message == (*choices)[0].end() || !message->is_object()) return std::nullopt;
  const auto content = message->find("content");
  if (content == message->end() || !content->is_string()) return std::nullopt;
  return content->get<std::string>();
}

}  // namespace pemo::prompt
