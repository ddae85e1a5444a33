// Matching a text against a table of marker strings, as the window and element classifiers do.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

namespace pemo::sensing {

// True when `part` occurs anywhere in `text`.
[[nodiscard]] inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// True when one of `list` occurs anywhere in `text`.
[[nodiscard]] inline bool contains_any(std::string_view text, std::span<const std::string_view> list) {
  return std::any_of(list.begin(), list.end(), [text](std::string_view m) { return contains(text, m); });
}

// True when `text` is one of `list`, whole.
[[nodiscard]] inline bool equals_any(std::string_view text, std::span<const std::string_view> list) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace pemo::sensing
