// The program's few diagnostic lines: one line on standard error with a bracketed tag,
// e.g. "[AgentBridge] bind failed: Address already in use". Never pass a secret here.
#pragma once

#include <string_view>

namespace pemo::core {

// A line equal to the last one said under the same tag is not said again: a fault that lasts is
// one line, not one per attempt. The next different line of that tag (the fault's end, another
// fault) is said, and after it the first fault again when it comes back.
void diagnostic(std::string_view tag, std::string_view message);

}  // namespace pemo::core
