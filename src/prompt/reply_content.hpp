// The answer text a chat-completions reply carries: one streamed data line's delta, or a whole
// JSON body's message. Anything else in the reply is not an answer and gives nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pemo::prompt {

// The content of one data line's payload, `choices[0].delta.content` without U+FFFD; empty when none.
[[nodiscard]] std::string sse_payload_content(std::string_view payload);

// `choices[0].message.content` of a whole JSON reply's bytes, when it is a string.
[[nodiscard]] std::optional<std::string> whole_reply_content(std::string_view body);

}  // namespace pemo::prompt
