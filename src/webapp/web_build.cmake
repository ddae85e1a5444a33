# Runs the page build into OUT_DIR and touches STAMP; called by the build when a page source changes.
if(NOT EXISTS ${WEB_DIR}/node_modules)
  message(FATAL_ERROR "web/node_modules is missing: run ./x setup (npm ci) first")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PEMO_GENERATED_ART=${GENERATED_ART} ${NPM} run --silent build -- --outDir ${OUT_DIR} --emptyOutDir
  WORKING_DIRECTORY ${WEB_DIR}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "page build failed")
endif()
file(TOUCH ${STAMP})
