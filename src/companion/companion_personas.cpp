#include "companion/companion_personas.hpp"

namespace pemo::companion {

std::optional<std::string_view> persona_switch_greeting(std::string_view id, int language) {
  for (const auto& persona : kPersonaPresets) {
    if (persona.id == id) return language == 1 ? persona.greeting_en : persona.greeting_zh;
  }
  return std::nullopt;
}

}  // namespace pemo::companion
