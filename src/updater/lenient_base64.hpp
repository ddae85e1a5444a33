// Base64 (standard alphabet) as signing keys and signatures arrive in release manifests: white
// space anywhere is ignored and padding is required only to fill the last group. Stricter
// decoders refuse texts that hand-edited manifests legitimately contain, hence our own.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pemo::updater {

// Nothing when the text (without ASCII white space) is not whole groups of four characters of
// the alphabet, or holds "=" anywhere but at the end of the last group. Leftover low bits of a
// padded group are not checked.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace pemo::updater
