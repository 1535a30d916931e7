# kelda_add_test(<name> SOURCES <files...> [LIBS <targets...>] [DB] [SCHEMA] [DBLOCK] [WIDGETS])
#
# One Qt Test program per behaviour. DB tests share the private MariaDB
# instance of the build tree (started and stopped by ctest fixtures) and each
# works in a database of its own (see tests/support/test_database.h).
# SCHEMA tests are DB tests whose database starts at the current schema
# (tests/support/schema_test_database.h). DBLOCK tests take or check the
# server-wide named lock "dblock", so they must not overlap each other.
# WIDGETS tests run offscreen and carry the label "widgets", which selects
# them for the sanitizer run (scripts/sanitize.sh).
set(KELDA_TEST_DB_DIR ${CMAKE_BINARY_DIR}/testdb)
# ctest's limit of one test program, in seconds. An instrumented build
# (scripts/sanitize.sh) runs the window tests several times slower than the
# plain one: the report window's and the long jobs' user paths, a window and
# a report build per case through Qt WebEngine, passed every function under
# AddressSanitizer on a loaded machine and still ran past ten minutes.
if(KELDA_SANITIZE OR KELDA_SANITIZE_THREADS)
  set(KELDA_TEST_TIMEOUT 2400)
else()
  set(KELDA_TEST_TIMEOUT 600)
endif()
# Qt Test's own watchdog fires ten seconds before, so that a real hang still
# prints its threads' stacks.
math(EXPR KELDA_TEST_FUNCTION_TIMEOUT "(${KELDA_TEST_TIMEOUT} - 10) * 1000")

function(kelda_add_test name)
  cmake_parse_arguments(T "DB;SCHEMA;DBLOCK;WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  if(T_SCHEMA)
    set(T_DB TRUE)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  if(T_DB)
    target_link_libraries(${name} PRIVATE kelda_testsupport)
  endif()
  if(KELDA_SANITIZE OR KELDA_SANITIZE_THREADS)
    # Programs the test starts fork rather than share its memory
    # (tests/support/sanitizer_spawn.cpp).
    target_link_libraries(${name} PRIVATE kelda_sanitizer_spawn)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  # Qt Test's own watchdog (300 s a function) was seen on a loaded machine
  # to stop a function 150 s in, its clock still running from the function
  # before: ctest's limit is the clock.
  set(env "QTEST_FUNCTION_TIMEOUT=${KELDA_TEST_FUNCTION_TIMEOUT};QT_QPA_PLATFORM=offscreen;KELDA_TEST_DB_DIR=${KELDA_TEST_DB_DIR};KELDA_CHECK_WRITES=1;KELDA_CHECK_HELD=1;KELDA_CHECK_JOBS=1")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${KELDA_TEST_TIMEOUT})
  if(T_SCHEMA)
    # SchemaTestDatabase copies the template that this fixture makes.
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "mariadb;schema_template")
  elseif(T_DB)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED mariadb)
  endif()
  if(T_DBLOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK dblock)
  endif()
  if(T_WIDGETS)
    set_tests_properties(${name} PROPERTIES LABELS widgets)
  endif()
endfunction()

# kelda_add_fuzz_target(<name> SOURCES <files...> [LIBS <targets...>] [INCLUDES <dirs...>]
#                       SEEDS <folder> [SEEDS_WRITER <target>] [DICT <file>] [RUNS <count>])
#
# A fuzz target (it defines LLVMFuzzerTestOneInput), with the sanitizers. With
# clang, libFuzzer drives it; another compiler links a plain driver that
# feeds it each file of the folders it is given. The test suite gives it a
# short run from its seeds (a fixed random seed, so that a run repeats the
# one before), so that no fuzz target stops building or breaks unnoticed.
# SEEDS_WRITER is a program that writes the seeds into the folder SEEDS
# (made afresh before the run). RUNS is how many inputs libFuzzer tries (a
# few seconds' worth; 2000 unless given). New inputs the run finds and any
# crashing input go to the folder <name>-found beside the target.
function(kelda_add_fuzz_target name)
  cmake_parse_arguments(F "" "SEEDS;SEEDS_WRITER;DICT;RUNS" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 2000)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -g -O1)
    set(driver)
  else()
    set(flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -g -O1)
    set(driver ${CMAKE_SOURCE_DIR}/tests/support/fuzz_driver.cpp)
  endif()
  add_executable(${name} ${F_SOURCES} ${driver})
  target_include_directories(${name} PRIVATE ${F_INCLUDES} ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${flags})
  target_link_options(${name} PRIVATE ${flags})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)

  set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}-found)
  set(setup -D FOUND=${found})
  if(F_SEEDS_WRITER)
    list(APPEND setup -D SEEDS=${F_SEEDS} -D WRITER=$<TARGET_FILE:${F_SEEDS_WRITER}>)
  endif()
  add_test(NAME ${name}_folders
    COMMAND ${CMAKE_COMMAND} ${setup} -P ${CMAKE_SOURCE_DIR}/cmake/KeldaFuzzFolders.cmake)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(args -seed=1 -runs=${F_RUNS} -artifact_prefix=${found}/)
    if(F_DICT)
      list(APPEND args -dict=${F_DICT})
    endif()
    # The first folder takes what the run finds; the seeds stay as they are.
    add_test(NAME ${name} COMMAND ${name} ${args} ${found} ${F_SEEDS})
  else()
    add_test(NAME ${name} COMMAND ${name} ${F_SEEDS})
  endif()
  set_tests_properties(${name}_folders PROPERTIES FIXTURES_SETUP ${name}_folders)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED ${name}_folders TIMEOUT 300 LABELS fuzz)
endfunction()
