// A streamed chat-completions reply of the smallest pieces for the mock model service: `count`
// deltas of one character each, the digits 0 to 9 over and over, every one in a data line of its
// own, then the end marker. Made as it is sent, so a reply of hundreds of megabytes takes no
// memory in the mock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "support/mock_http_server.hpp"

namespace pemo::test {

// The text the crumbs of a reply of `count` spell.
inline std::string crumb_text(std::uint32_t count) {
  std::string text(count, ' ');
  for (std::uint32_t i = 0; i < count; ++i) text[i] = static_cast<char>('0' + i % 10);
  return text;
}

inline ScriptedReply crumb_reply(std::uint32_t count) {
  ScriptedReply reply;
  reply.headers = {{"Content-Type", "text/event-stream"}};
  constexpr std::uint32_t kLinesPerPiece = 4096;
  std::uint32_t sent = 0;
  reply.generator = [count, sent]() mutable -> std::optional<std::string> {
    if (sent > count) return std::nullopt;
    std::string piece;
    for (const std::uint32_t end = std::min(count, sent + kLinesPerPiece); sent < end; ++sent) {
      piece += R"(data: {"choices":[{"delta":{"content":")";
      piece += static_cast<char>('0' + sent % 10);
      piece += "\"}}]}\n\n";
    }
    if (sent == count) {
      piece += "data: [DONE]\n\n";
      ++sent;
    }
    return piece;
  };
  return reply;
}

}  // namespace pemo::test
