# Runs one golden scenario through the harness and compares its output byte for byte, after two
# substitutions that make runs comparable: the scenario's own data folder reads "<data>" and a
# file's last-write time inside a change stamp reads "N".
file(REMOVE_RECURSE ${DATA_DIR})
file(MAKE_DIRECTORY ${DATA_DIR})
# A scenario may name more harness arguments in scenarios/<name>.args (one line).
set(extra_args)
string(REGEX REPLACE "\\.jsonl$" ".args" args_file "${INPUT}")
if(EXISTS ${args_file})
  file(READ ${args_file} extra_args)
  string(STRIP "${extra_args}" extra_args)
  separate_arguments(extra_args UNIX_COMMAND "${extra_args}")
endif()
execute_process(COMMAND ${HARNESS} --data-dir ${DATA_DIR} ${extra_args} INPUT_FILE ${INPUT} OUTPUT_VARIABLE actual RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${DATA_DIR})
file(READ ${EXPECTED} expected)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "harness exited with ${rc}\n${actual}")
endif()
string(REPLACE "${DATA_DIR}" "<data>" actual "${actual}")
string(REGEX REPLACE "SystemTime { intervals: [0-9]+ }" "SystemTime { intervals: N }" actual "${actual}")
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "scenario output differs\n--- expected\n${expected}\n--- actual\n${actual}")
endif()
