# Shared build settings for our own targets (third-party headers stay warning-free via SYSTEM).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc)

set(PEMO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Wunused -Woverloaded-virtual -Wconversion -Wsign-conversion
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough -Werror)

if(PEMO_SANITIZE)
  # The sanitizers' instrumentation makes g++ 12 report uninitialised reads inside the standard
  # library (std::regex, std::function) that do not exist; the normal build keeps the warning.
  list(APPEND PEMO_WARNINGS -Wno-maybe-uninitialized)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# pemo_library(<name> SOURCES ... [DEPS ...] [PKG ...]): one subsystem's static library.
function(pemo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PKG" ${ARGN})
  add_library(pemo_${name} STATIC ${ARG_SOURCES})
  target_include_directories(pemo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(pemo_${name} PRIVATE ${PEMO_WARNINGS})
  target_link_libraries(pemo_${name} PUBLIC ${ARG_DEPS})
endfunction()

# pemo_test(<name> SOURCES ... DEPS ...): one GoogleTest program registered with CTest.
find_package(GTest QUIET)
function(pemo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${PEMO_WARNINGS} -Wno-sign-conversion -Wno-conversion -Wno-double-promotion)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE PEMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PEMO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()

# pemo_subsystem(<name> [DEPS ...]): the library of one src/ folder from every .cpp in it
# (subfolders included); an empty folder builds an interface library.
function(pemo_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    pemo_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  else()
    add_library(pemo_${name} INTERFACE)
    target_include_directories(pemo_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(pemo_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# pemo_subsystem_tests(<name> DEPS ...): one test program `<name>_tests` from every *_test.cpp here.
function(pemo_subsystem_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(sources)
    pemo_test(${name}_tests SOURCES ${sources} DEPS ${ARG_DEPS})
  endif()
endfunction()

# pemo_bench(<name> SOURCES ... DEPS ...): a Google Benchmark program placed at build/bench/<name>.
function(pemo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
