# Sanitizer builds: the host libraries' lifelong allocations, named in each
# program itself (host_caches.cpp). An interface library, so that each
# program that links it compiles the file itself (an object in a static
# library nobody refers to would be left out).
add_library(os2_host_caches INTERFACE)
target_sources(os2_host_caches INTERFACE ${CMAKE_CURRENT_LIST_DIR}/host_caches.cpp)

# os2_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [ENVIRONMENT VAR=VAL ...] [LABELS l ...])
# A GoogleTest program in build/tests/, its cases registered with ctest one by
# one. Its main (cmake/testmain.cpp) sets the test environment itself.
function(os2_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_sources(${T_NAME} PRIVATE ${OS2_SOURCE_DIR}/cmake/testmain.cpp)
  target_link_libraries(${T_NAME} PRIVATE os2_host_caches)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OS2_TEST_BIN_DIR})
  target_compile_definitions(${T_NAME} PRIVATE
    OS2_BIN_DIR="${OS2_BIN_DIR}"
    OS2_SOURCE_DIR="${OS2_SOURCE_DIR}"
    OS2_TESTDATA_DIR="${OS2_TESTDATA_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  string(REPLACE ";" "\\;" extra_env "${T_ENVIRONMENT}")
  target_compile_definitions(${T_NAME} PRIVATE
    OS2_TEST_HOME="${CMAKE_BINARY_DIR}/testhome"
    "OS2_TEST_ENVIRONMENT=\"${extra_env}\"")
  set(properties TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(APPEND properties LABELS ${T_LABELS})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
