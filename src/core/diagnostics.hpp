// The program's few diagnostic lines: one line on standard error with a bracketed tag,
// e.g. "[AgentBridge] bind failed: Address already in use". Never pass a secret here.
#pragma once

#include <string_view>

namespace pemo::core {

void diagnostic(std::string_view tag, std::string_view message);

}  // namespace pemo::core
