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
  # -O1 and line tables are what the sanitizers' reports need; full optimisation and debug info
  # nearly double this tree's build time for nothing the reports use.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
else()
  # Line tables give crash reports and profiles their files and lines; full debug info costs a
  # quarter more compile time in every build of the tests for variable views nobody reads there.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
endif()

# pemo_unity(<target>): compile the target's files together in batches (a unity build). Each of
# our files alone spends most of its time parsing the standard library, ASIO and the JSON library,
# which a batch does once. Names a file keeps to itself (anonymous namespace, static) therefore stay
# unique across the target's files: a clash is a compile error naming both files, and the cure is
# one shared helper, not a renamed copy. A file that cannot share a batch sets the source property
# SKIP_UNITY_BUILD_INCLUSION, with its reason beside it. In a batch g++ takes the included files for
# headers and warns when a named type holds a member of a file-local type; within one file that is
# sound, so that warning is off here.
function(pemo_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# pemo_library_file_alone(<source>): the library that builds this file of src/ compiles it on its own,
# outside the batches, so that the library's archive holds it as an object of its own.
function(pemo_library_file_alone source)
  get_filename_component(dir ${source} DIRECTORY)
  while(NOT EXISTS ${dir}/CMakeLists.txt)
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
  set_source_files_properties(${source} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# pemo_desktop_only(<target>...): programs that only the desktop tests (label desktop) or a person run.
# The sanitizer tree's test run leaves the desktop tests out, so that tree builds them only when
# asked for by name.
function(pemo_desktop_only)
  if(PEMO_SANITIZE)
    set_target_properties(${ARGN} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# Every desktop and real-keys test runs as a fresh user: HOME and the XDG folders of its own, empty at
# the start and removed after (tests/e2e/fresh_user.sh says why).
set(PEMO_FRESH_USER ${PROJECT_SOURCE_DIR}/tests/e2e/fresh_user.sh)

# pemo_desktop_test(<name> [VIRTUAL_DESKTOP] [LABEL realkeys] [TIMEOUT <s>] COMMAND <command> [args...]): a
# test of the desktop tier (label desktop unless LABEL says otherwise, 120 s unless TIMEOUT says
# otherwise) run through fresh_user.sh; VIRTUAL_DESKTOP runs the command on a display of its own
# with a session bus of its own (xvfb-run and dbus-run-session). A GoogleTest program whose tests
# are discovered one by one gets the same by `pemo_desktop_test_program(<target>)`.
function(pemo_desktop_test name)
  cmake_parse_arguments(ARG "VIRTUAL_DESKTOP" "LABEL;TIMEOUT" "COMMAND" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL desktop)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(display "")
  if(ARG_VIRTUAL_DESKTOP)
    set(display xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session --)
  endif()
  add_test(NAME ${name} COMMAND ${PEMO_FRESH_USER} ${display} ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT})
endfunction()

# pemo_desktop_test_program(<target>): every test gtest_discover_tests finds in it (and the
# discovery) runs through fresh_user.sh.
function(pemo_desktop_test_program target)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PEMO_FRESH_USER})
endfunction()

# pemo_library(<name> SOURCES ... [DEPS ...] [PKG ...]): one subsystem's static library.
function(pemo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PKG" ${ARGN})
  add_library(pemo_${name} STATIC ${ARG_SOURCES})
  pemo_unity(pemo_${name})
  target_include_directories(pemo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(pemo_${name} PRIVATE ${PEMO_WARNINGS})
  target_link_libraries(pemo_${name} PUBLIC ${ARG_DEPS})
endfunction()

# The test command builds the unit and integration test programs once, in the sanitizer tree, and
# runs them there; the normal tree then builds the program, the desktop and fuzz programs and the
# art's pixel checks, and runs what only it can run. A tree configured by hand builds everything.
option(PEMO_UNIT_TESTS_UNDER_SANITIZERS_ONLY "Leave the unit test programs to the sanitizer tree" OFF)

# pemo_test(<name> SOURCES ... DEPS ... [LABEL <label>]): one GoogleTest program registered with
# CTest, its tests labelled `unit` unless LABEL says otherwise (desktop and realkeys ones run as a
# fresh user, see pemo_desktop_test).
# Its test files are compiled together in batches (see pemo_unity): each file alone spends most of
# its time parsing and instantiating GoogleTest, GoogleMock and the JSON library. A program whose
# files cannot keep their names apart sets its UNITY_BUILD property OFF.
find_package(GTest QUIET)
function(pemo_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(PEMO_UNIT_TESTS_UNDER_SANITIZERS_ONLY AND NOT PEMO_SANITIZE AND ARG_LABEL STREQUAL "unit")
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  pemo_unity(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${PEMO_WARNINGS} -Wno-sign-conversion -Wno-conversion -Wno-double-promotion)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} pemo_test_doubles GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE PEMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PEMO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(ARG_LABEL MATCHES "^(desktop|realkeys)$")
    pemo_desktop_test_program(${name})
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${ARG_LABEL})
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

# pemo_bench(<name> SOURCES ... DEPS ...): a Google Benchmark program placed at build/bench/<name>,
# held to the program's warnings.
function(pemo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${PEMO_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} pemo_test_doubles benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# pemo_fuzz_test(<name> SOURCES ... [DEPS ...] DICT <file> SEEDS <folder> [MAX_LEN <bytes>]): a libFuzzer
# program `<name>_fuzzer` run for a few seconds as the test `<name>_fuzz`, from a fresh corpus each
# run so that the source tree's seeds stay as they are. The listed sources (ours) are compiled with
# AddressSanitizer and UndefinedBehaviorSanitizer; DEPS supply the rest. With g++ (whose C++23
# library clang 14 cannot compile) comparison tracing gives the engine its feedback and the engine
# comes from clang's runtime library (libclang-rt-14-dev); with clang, -fsanitize=fuzzer does both.
function(pemo_fuzz_test name)
  cmake_parse_arguments(ARG "" "DICT;SEEDS;MAX_LEN" "SOURCES;DEPS" ${ARGN})
  # The program links the libraries for the rest of the code; a library batch holding one of the
  # sources instrumented here would bring a second definition along, so those stay out of batches.
  # That holds in every tree, built fuzz program or not, so that all trees batch the libraries alike
  # and a name clash between two files shows in each of them.
  foreach(source IN LISTS ARG_SOURCES PEMO_FUZZ_SHARED_SOURCES)
    if(source MATCHES "^${PROJECT_SOURCE_DIR}/src/")
      pemo_library_file_alone(${source})
    endif()
  endforeach()
  if(PEMO_SANITIZE)
    # Fuzz programs carry their own sanitizers: the normal tree builds and runs them once.
    return()
  endif()
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 4096)
  endif()
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(fuzz_compile ${sanitizers} -fsanitize=fuzzer)
    set(fuzz_link -fsanitize=fuzzer,address,undefined)
    set(fuzz_engine "")
  else()
    find_program(PEMO_CLANG NAMES clang clang-14)
    set(fuzz_engine "")
    if(PEMO_CLANG)
      execute_process(COMMAND ${PEMO_CLANG} -print-file-name=libclang_rt.fuzzer-x86_64.a
                      OUTPUT_VARIABLE fuzz_engine OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT fuzz_engine OR NOT IS_ABSOLUTE "${fuzz_engine}" OR NOT EXISTS "${fuzz_engine}")
      message(STATUS "libFuzzer runtime not found (clang, libclang-rt-14-dev): ${name} fuzz run skipped")
      return()
    endif()
    set(fuzz_compile ${sanitizers} -fsanitize-coverage=trace-cmp)
    set(fuzz_link -fsanitize=address,undefined)
    list(APPEND ARG_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/fuzz_float_compare_hooks.cpp)
  endif()

  # The sources most targets instrument are compiled once, with the same flags, and their objects
  # linked into each target that lists them.
  if(NOT TARGET pemo_fuzz_shared)
    add_library(pemo_fuzz_shared OBJECT ${PEMO_FUZZ_SHARED_SOURCES})
    pemo_unity(pemo_fuzz_shared)
    target_include_directories(pemo_fuzz_shared PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_compile_options(pemo_fuzz_shared PRIVATE ${PEMO_WARNINGS} ${fuzz_compile})
    target_link_libraries(pemo_fuzz_shared PRIVATE nlohmann_json::nlohmann_json ICU::uc)
  endif()
  set(shared_objects "")
  foreach(shared IN LISTS PEMO_FUZZ_SHARED_SOURCES)
    if(shared IN_LIST ARG_SOURCES)
      list(REMOVE_ITEM ARG_SOURCES ${shared})
      set(shared_objects $<TARGET_OBJECTS:pemo_fuzz_shared>)
    endif()
  endforeach()

  add_executable(${name}_fuzzer ${ARG_SOURCES} ${shared_objects})
  pemo_unity(${name}_fuzzer)
  target_include_directories(${name}_fuzzer PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
                             ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name}_fuzzer PRIVATE ${PEMO_WARNINGS} ${fuzz_compile})
  target_link_options(${name}_fuzzer PRIVATE ${fuzz_link})
  target_link_libraries(${name}_fuzzer PRIVATE ${fuzz_engine} ${ARG_DEPS})

  add_test(NAME ${name}_fuzz
           COMMAND sh -c "rm -rf corpus-${name} && mkdir corpus-${name} && exec \"$0\" -max_total_time=4 \
-max_len=${ARG_MAX_LEN} -timeout=10 -use_value_profile=1 -seed=1 -print_final_stats=1 -dict=${ARG_DICT} \
corpus-${name} ${ARG_SEEDS}"
                   $<TARGET_FILE:${name}_fuzzer>
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name}_fuzz PROPERTIES LABELS "fuzz" TIMEOUT 120)
endfunction()

# Our JSON reader and writer with the UTF-8 helpers under them: instrumented in every fuzz target
# whose input is, or carries, JSON.
set(PEMO_FUZZ_JSON_SOURCES
    ${PROJECT_SOURCE_DIR}/src/core/json_parse.cpp
    ${PROJECT_SOURCE_DIR}/src/core/json_read.cpp
    ${PROJECT_SOURCE_DIR}/src/core/json_write.cpp
    ${PROJECT_SOURCE_DIR}/src/core/unicode.cpp)
# Those and the atomic file writer with the folders it writes into: one instrumented copy shared
# by every fuzz target.
set(PEMO_FUZZ_SHARED_SOURCES ${PEMO_FUZZ_JSON_SOURCES} ${PROJECT_SOURCE_DIR}/src/core/atomic_file.cpp
    ${PROJECT_SOURCE_DIR}/src/core/own_folder.cpp ${PROJECT_SOURCE_DIR}/src/core/private_folder.cpp)
