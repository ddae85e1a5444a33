// UTF-16 surrogate escapes that come without their other half. A service that cuts its text every
// few UTF-16 units (as JavaScript servers do) ends one data line's content with an emoji's high
// half (`\ud83e`) and starts the next one's with its low half (`\udd8a`). The JSON reader refuses
// such text, so the lone halves are first rewritten into marks it accepts and read back out of the
// content afterwards: a half at an end of the content may still meet its other half in the
// neighbouring line; one anywhere else becomes U+FFFD, as bad UTF-8 does.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/json_parse.hpp"

namespace pemo::prompt {

// A reply's JSON text parsed with its lone surrogate escapes marked; `marked` says whether any
// was, so that its strings are read through `read_marked_string`.
struct MarkedJson {
  std::expected<core::json::Value, std::string> value;
  bool marked = false;
};

[[nodiscard]] MarkedJson parse_marking_lone_surrogates(std::string_view text);

// A string of such a value: the text with U+FFFD for every lone half inside it, and the halves
// that open it (a low one) or close it (a high one) kept aside; 0 where there is none.
struct MarkedString {
  std::string text;
  char16_t opening_low = 0;
  char16_t closing_high = 0;
  // The text alone, with no neighbour to meet: the halves kept aside become U+FFFD too.
  [[nodiscard]] std::string on_its_own() const;
};

[[nodiscard]] MarkedString read_marked_string(std::string_view parsed, bool marked);

// The character a high and a low half make together, as UTF-8; "" unless both are there.
[[nodiscard]] std::string join_surrogates(char16_t high, char16_t low);

}  // namespace pemo::prompt
