#include "companion/default_companion_script.hpp"

#include "companion/default_companion_script_bytes.hpp"

namespace pemo::companion {

std::string_view default_companion_script() {
  return {kDefaultCompanionScriptBytes, sizeof kDefaultCompanionScriptBytes};
}

}  // namespace pemo::companion
