# Writes the page bridge script into a C++ source as one raw string.
file(READ ${IN} script)
string(FIND "${script}" ")pemo_js\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "the bridge script contains the raw-string delimiter")
endif()
file(WRITE ${OUT} "// Generated from ipc_bridge.js; do not edit.\n#include <string_view>\n\nnamespace pemo::platform::gtk {\nextern const std::string_view kIpcBridgeScript;\nconst std::string_view kIpcBridgeScript = R\"pemo_js(${script})pemo_js\";\n}  // namespace pemo::platform::gtk\n")
