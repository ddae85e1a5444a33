// The built-in companion script: the text seeded as companion.json and the reference that tells
// a user's own script from the default. The pages import the same file as their default profile.
#pragma once

#include <string_view>

namespace pemo::companion_store {

// Exactly the bytes of the shared file: CR LF line ends, no terminator.
[[nodiscard]] std::string_view default_companion_script();

}  // namespace pemo::companion_store
