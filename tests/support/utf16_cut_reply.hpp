// A streamed chat-completions reply as a JavaScript server sends it: the text cut every few
// UTF-16 units, each piece written by JSON.stringify, so a character outside the Basic
// Multilingual Plane that falls on a cut ends one piece as its high half's escape (`\ud83e`) and
// opens the next as its low half's (`\udd8a`).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_write.hpp"
#include "core/unicode.hpp"

namespace pemo::test {

// Each piece of a valid UTF-8 `text` cut every `units` UTF-16 units (at least one), as the JSON
// string that carries it, quotes included.
inline std::vector<std::string> utf16_cut_literals(std::string_view text, std::size_t units) {
  units = units == 0 ? 1 : units;
  std::vector<std::string> literals;
  std::string whole;     // the characters of the current piece not yet written
  std::string literal;   // the current piece's string so far, without its closing quote
  std::size_t used = 0;  // UTF-16 units in the current piece
  const auto flush_whole = [&] {
    const std::string quoted = core::json::Writer().string(whole).take();
    literal += std::string_view(quoted).substr(1, quoted.size() - 2);
    whole.clear();
  };
  const auto close_piece = [&] {
    flush_whole();
    literals.push_back("\"" + literal + "\"");
    literal.clear();
    used = 0;
  };
  const auto add_half = [&](unsigned half) {
    flush_whole();
    constexpr std::string_view kDigits = "0123456789abcdef";
    literal += "\\u";
    for (unsigned shift = 16; shift > 0;) literal += kDigits[(half >> (shift -= 4)) & 0xFU];
  };
  for (std::size_t at = 0; at < text.size();) {
    const char32_t cp = core::unicode::decode_next(text, at);
    if (cp < 0x10000) {
      core::unicode::append_utf8(whole, cp);
      if (++used == units) close_piece();
      continue;
    }
    if (used + 2 <= units) {
      core::unicode::append_utf8(whole, cp);
      used += 2;
      if (used == units) close_piece();
      continue;
    }
    // The pair falls on the cut: its halves go to two pieces.
    add_half(0xD800U + ((cp - 0x10000U) >> 10U));
    close_piece();
    add_half(0xDC00U + ((cp - 0x10000U) & 0x3FFU));
    if (++used == units) close_piece();
  }
  if (used > 0) close_piece();
  return literals;
}

// The reply's body: one data line per piece, then the end marker.
inline std::string utf16_cut_event_stream(std::string_view text, std::size_t units) {
  std::string body;
  for (const auto& literal : utf16_cut_literals(text, units)) {
    body += R"(data: {"choices":[{"delta":{"content":)" + literal + "}}]}\n\n";
  }
  return body + "data: [DONE]\n\n";
}

}  // namespace pemo::test
