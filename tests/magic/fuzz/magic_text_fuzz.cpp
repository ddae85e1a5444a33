// Fuzzes the optimizer's text readers. The first line is taken as a stored shortcut, the rest as the
// text of an input box. White space around a text never changes what is found in it; a secret stays
// a secret with more text after a separator; a label has no empty key and is never empty.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "magic/input_fingerprint.hpp"
#include "magic/secret_detector.hpp"
#include "magic/shortcut_label.hpp"

namespace {

using namespace pemo::magic;

void require(bool holds) {
  if (!holds) std::abort();
}

void check_label(std::string_view shortcut) {
  const std::string label = format_shortcut_label(shortcut);
  require(!label.empty() && label.front() != '+' && label.back() != '+');
  require(label.find("++") == std::string::npos);
}

void check_box_text(std::string_view text) {
  const bool secret = detect_secret_in_text(text);
  const std::string padded = " \n\u3000" + std::string(text) + "\t ";
  require(detect_secret_in_text(padded) == secret);
  if (secret) require(detect_secret_in_text(std::string(text) + " and more words"));
  require(fingerprint_input_text(7, 3U, text) == fingerprint_input_text(7, 3U, padded));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  check_label(input.substr(0, newline));
  check_box_text(newline == std::string_view::npos ? input : input.substr(newline + 1));
  return 0;
}
