// A fingerprint of an input box's text: which texts were already offered or written back.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pemo::magic {

// 64-bit FNV-1a over the pid and the window (4 bytes little-endian each, zeros for none) and the
// text trimmed of white space.
[[nodiscard]] std::uint64_t fingerprint_input_text(std::uint32_t pid, std::optional<std::uint32_t> window,
                                                   std::string_view text);

}  // namespace pemo::magic
