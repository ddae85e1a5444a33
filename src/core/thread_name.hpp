// Names threads with their `pemo-` names. Linux keeps at most 15 bytes of a thread name, so a
// longer name is cut to its first 15 bytes here, the one place that decides it
// ("pemo-sfx-preview" shows as "pemo-sfx-previe", "pemo-magic-chime" as "pemo-magic-chim").
#pragma once

#include <string>
#include <string_view>

namespace pemo::core {

inline constexpr std::size_t kMaxThreadNameBytes = 15;

[[nodiscard]] std::string os_thread_name(std::string_view name);
void name_current_thread(std::string_view name);

}  // namespace pemo::core
