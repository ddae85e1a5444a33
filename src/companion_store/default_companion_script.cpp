#include "companion_store/default_companion_script.hpp"

#include "companion_store/default_companion_script_bytes.hpp"

namespace pemo::companion_store {

std::string_view default_companion_script() {
  return {kDefaultCompanionScriptBytes, sizeof kDefaultCompanionScriptBytes};
}

}  // namespace pemo::companion_store
