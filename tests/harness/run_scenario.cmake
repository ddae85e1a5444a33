# Runs one golden scenario through the harness and compares its output byte for byte.
execute_process(COMMAND ${HARNESS} INPUT_FILE ${INPUT} OUTPUT_VARIABLE actual RESULT_VARIABLE rc)
file(READ ${EXPECTED} expected)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "harness exited with ${rc}\n${actual}")
endif()
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "scenario output differs\n--- expected\n${expected}\n--- actual\n${actual}")
endif()
