# Shared build helpers: warnings, tests, benchmarks and fuzz targets.

function(gridora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(GRIDORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# gridora_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(gridora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  gridora_warnings(${name})
endfunction()

# gridora_test(name SOURCES ... LIBS ... [TIMEOUT s] [LABELS layer])
# Every test has a timeout and is discovered from the binary before it runs; the shared test main
# (tests/support) selects SDL's dummy drivers. LABELS is the layer that `ctest -L` selects by:
# unit (the default), flow, jni or assets; one label, since the discovered tests' properties do
# not carry a list.
function(gridora_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;LABELS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gridora_test_main)
  gridora_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS ${ARG_LABELS})
endfunction()

# gridora_bench(name SOURCES ... LIBS ...)
function(gridora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  gridora_warnings(${name})
endfunction()

# gridora_fuzzer(name SOURCES ... LIBS ...): a libFuzzer target with its seed corpus in corpus/<name>.
function(gridora_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  gridora_warnings(${name})
endfunction()

# gridora_header_checks(name PATTERNS glob... [EXCLUDE regex] LIBS ...): an object library with one
# source per header that includes only that header, so every public header compiles on its own.
function(gridora_header_checks name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "PATTERNS;LIBS" ${ARGN})
  list(TRANSFORM ARG_PATTERNS PREPEND ${PROJECT_SOURCE_DIR}/)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${ARG_PATTERNS})
  if(ARG_EXCLUDE)
    list(FILTER headers EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(sources)
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${header} check)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}/${check}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${name} OBJECT ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  gridora_warnings(${name})
endfunction()
