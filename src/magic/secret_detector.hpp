// Whether a text looks like it holds a credential (a PEM private key or a vendor API token), asked
// before any text of another application's input box leaves the machine.
#pragma once

#include <string_view>

namespace pemo::magic {

[[nodiscard]] bool detect_secret_in_text(std::string_view text);

}  // namespace pemo::magic
