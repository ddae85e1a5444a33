// The answer text a chat-completions reply carries: one streamed data line's delta, or a whole
// JSON body's message; and whether the reply says the service failed (an `error` object, which
// some services send with status 200, in the body or in a data line).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pemo::prompt {

// What one data line's payload says.
struct SsePayload {
  std::string content;  // `choices[0].delta.content` without U+FFFD; empty when none
  // Lone surrogate escapes at the content's ends, for the neighbouring lines' halves (0: none).
  char16_t opening_low = 0;
  char16_t closing_high = 0;
  bool finished = false;  // `choices[0].finish_reason` is a text: the service ended the answer
  bool error = false;     // the payload is an object with an `error` object
};

[[nodiscard]] SsePayload read_sse_payload(std::string_view payload);

// What a whole JSON reply's bytes say.
struct WholeReply {
  // `choices[0].message.content`, when it is a string (a lone surrogate escape as U+FFFD)
  std::optional<std::string> content;
  bool error = false;  // the body is an object with an `error` object
};

[[nodiscard]] WholeReply read_whole_reply(std::string_view body);

}  // namespace pemo::prompt
