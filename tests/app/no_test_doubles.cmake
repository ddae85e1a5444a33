# Fails when the program's link command names the test doubles' library, or when the built
# program defines a symbol of a test double (a double compiled into one of the program's libraries).
file(RELATIVE_PATH output ${BUILD_DIR} ${PROGRAM})
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t commands -s ${output}
                OUTPUT_VARIABLE link_line RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT link_line MATCHES "-o ${output}")
  message(FATAL_ERROR "could not read the link command of ${output}")
endif()
if(link_line MATCHES "test_doubles|src/doubles/")
  message(FATAL_ERROR "the program links a test double:\n${link_line}")
endif()
if(EXISTS ${PROGRAM})
  execute_process(COMMAND nm --defined-only ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm could not read ${PROGRAM}")
  endif()
  # Mangled names: pemo::platform::sim:: and pemo::sensing::ScriptedFocusProbe.
  foreach(mangled IN ITEMS 8platform3sim 18ScriptedFocusProbe)
    string(FIND "${symbols}" "${mangled}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the program defines a test double's symbol (${mangled})")
    endif()
  endforeach()
endif()
