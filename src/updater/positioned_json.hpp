// JSON text read into a tree that keeps every object member in order, repeated keys included,
// and where each key and value ends in the text. Release manifests are read through it so that a
// repeated field is refused (a general JSON library keeps one of the copies silently) and every
// complaint names its line and column.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_write.hpp"

namespace pemo::updater {

struct JsonMember;

struct JsonNode {
  // Null, boolean, number or string as itself; an empty array or object stands for a container,
  // whose content is in `items` or `members`.
  core::json::Value scalar;
  std::vector<JsonNode> items;
  std::vector<JsonMember> members;
  std::size_t end = 0;  // offset just past the value
};

struct JsonMember {
  std::string key;
  std::size_t key_end = 0;  // offset just past the key's closing quote
  JsonNode value;
};

inline constexpr int kMaxJsonDepth = 128;

// One document; only white space may follow it. Errors read "<what> at line L column C".
[[nodiscard]] std::expected<JsonNode, std::string> parse_positioned_json(std::string_view text);

// `message` followed by " at line L column C", the position after the first `offset` bytes
// (lines counted from 1, columns in bytes from the line start).
[[nodiscard]] std::string at_offset(std::string_view message, std::string_view text, std::size_t offset);

}  // namespace pemo::updater
