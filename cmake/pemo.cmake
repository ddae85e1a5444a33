# Shared build settings for our own targets (third-party headers stay warning-free via SYSTEM).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc)

set(PEMO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Wunused -Woverloaded-virtual -Wconversion -Wsign-conversion
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough -Werror)

if(PEMO_SANITIZE)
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
