// The anonymous id of this installation, sent by the updater, and the process-wide sequence it
// shares with the preferences writer's temporary file names.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/clock.hpp"

namespace pemo::prefs {

// Numbers both the generated ids and the writer's temporary files; each use takes the value
// before an atomic add of 1.
inline std::atomic<std::uint64_t> PREFERENCES_SEQUENCE{0};

[[nodiscard]] std::uint64_t next_preferences_sequence();

// 36 characters, lower-case hexadecimal in 8-4-4-4-12 groups, laid out like a version-4 UUID.
// Two ids made in one process differ through the sequence even when the clock stands still.
[[nodiscard]] std::string generate_install_client_id(const core::Clock& clock);

}  // namespace pemo::prefs
