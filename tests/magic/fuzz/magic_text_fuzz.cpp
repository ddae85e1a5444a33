// Fuzzes the optimizer's text readers. The first line is taken as a stored shortcut and as the
// tokens a model dropped (split at spaces), the rest as the text of an input box and as a model's
// answer. White space around a text never changes what is found in it; a secret stays a secret with
// more text after a separator; a label has no empty key and is never empty; a cast's final text is
// the answer itself, followed for a generator role by the parameter tokens it lacked.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.hpp"
#include "magic/input_fingerprint.hpp"
#include "magic/preserved_constraints.hpp"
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

std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t end = std::min(line.find(' ', start), line.size());
    if (end > start) words.emplace_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

void check_final_text(std::string_view first_line, std::string_view answer) {
  const std::string_view trimmed = pemo::core::unicode::trim(answer);
  if (trimmed.empty() || !pemo::core::unicode::is_valid_utf8(trimmed)) return;
  const std::vector<std::string> missing = words_of(first_line);
  require(final_cast_text(trimmed, "writing_assistant", missing, true) == trimmed);
  const std::string final_text = final_cast_text(trimmed, "image_generator", missing, false);
  require(final_text.starts_with(trimmed));
  for (const auto& token : missing) {
    if (is_generator_parameter_token(token)) require(final_text.find(token, trimmed.size()) != std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  check_label(input.substr(0, newline));
  const std::string_view rest = newline == std::string_view::npos ? input : input.substr(newline + 1);
  check_box_text(rest);
  check_final_text(input.substr(0, newline), rest);
  return 0;
}
