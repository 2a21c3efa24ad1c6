# os2_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [ENVIRONMENT VAR=VAL ...] [LABELS l ...])
# A GoogleTest program in build/tests/, its cases registered with ctest one by one.
function(os2_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OS2_TEST_BIN_DIR})
  target_compile_definitions(${T_NAME} PRIVATE
    OS2_BIN_DIR="${OS2_BIN_DIR}"
    OS2_SOURCE_DIR="${OS2_SOURCE_DIR}"
    OS2_TESTDATA_DIR="${OS2_TESTDATA_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/testhome/run)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${CMAKE_BINARY_DIR}/testhome;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/testhome/.local/share;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/testhome/run;${T_ENVIRONMENT}"
      LABELS "${T_LABELS}"
      TIMEOUT ${T_TIMEOUT})
endfunction()
