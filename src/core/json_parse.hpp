// Parsing JSON text into the generic value, with the guards the library lacks: a leading
// byte-order mark and nesting deeper than 128 levels make the text unreadable.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/json_write.hpp"

namespace pemo::core::json {

inline constexpr int kMaxDepth = 128;

// The value, or a message naming the line and column where reading stopped.
[[nodiscard]] std::expected<Value, std::string> parse(std::string_view text);

}  // namespace pemo::core::json
