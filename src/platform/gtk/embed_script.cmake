# Writes one script the host injects into its pages into a C++ source as one raw string named NAME.
file(READ ${IN} script)
string(FIND "${script}" ")pemo_js\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} contains the raw-string delimiter")
endif()
get_filename_component(source ${IN} NAME)
file(WRITE ${OUT} "// Generated from ${source}; do not edit.\n#include <string_view>\n\nnamespace pemo::platform::gtk {\nextern const std::string_view ${NAME};\nconst std::string_view ${NAME} = R\"pemo_js(${script})pemo_js\";\n}  // namespace pemo::platform::gtk\n")
