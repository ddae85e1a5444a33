# Checks that the committed pages' vocabulary equals what the tool writes from the command table.
execute_process(COMMAND ${TOOL} OUTPUT_VARIABLE generated RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pemo-command-vocabulary failed: ${rc}")
endif()
file(READ ${COMMITTED} committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "${COMMITTED} differs from the command table; regenerate it with\n"
                      "  ${TOOL} > ${COMMITTED}")
endif()
