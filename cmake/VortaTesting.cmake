find_package(GTest REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/VortaTestSchedule.cmake)

# Where the test run keeps the databases it builds once for all its programs (core/testing: the
# fixture test_templates). vorta_test_databases(<test>) gives them to a test.
set(VORTA_TEST_TEMPLATES_DIR ${CMAKE_BINARY_DIR}/test-templates)
function(vorta_test_databases test)
  set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED test_templates)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "VORTA_TEST_TEMPLATES=${VORTA_TEST_TEMPLATES_DIR}")
endfunction()

# vorta_test(<name> LABELS <unit|db|ui|server...> [MAIN gui|widgets] [SHARDS <n>] SOURCES <files...>
#            LIBS <targets...>)
# One executable per test program; CTest runs it whole, so fixtures that build a database
# once per program are shared by all its cases. MAIN gives the program the offscreen Qt main of
# core/testing (a QGuiApplication, or a QApplication for widgets) instead of GoogleTest's own.
# SHARDS splits a long program into n CTest tests "<name>_<i>of<n>" that run side by side, each the
# same executable running every n-th case (GoogleTest's sharding); each builds its own fixtures.
# A test with a label other than unit takes the run's shared test databases (vorta_test_databases).
function(vorta_test name)
  cmake_parse_arguments(T "" "MAIN;SHARDS" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_MAIN)
    target_link_libraries(${name} PRIVATE vorta_test_main_${T_MAIN})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(environment "QT_QPA_PLATFORM=offscreen;VORTA_RUNTIME_DIR=${VORTA_RUNTIME_DIR};VORTA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_SHARDS AND T_SHARDS GREATER 1)
    math(EXPR last "${T_SHARDS} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      set(test ${name}_${number}of${T_SHARDS})
      add_test(NAME ${test} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      set_tests_properties(${test} PROPERTIES LABELS "${T_LABELS}"
        ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
      vorta_test_schedule(${test})
      if(NOT T_LABELS STREQUAL "unit")
        vorta_test_databases(${test})
      endif()
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${environment}")
    vorta_test_schedule(${name})
    if(NOT T_LABELS STREQUAL "unit")
      vorta_test_databases(${name})
    endif()
  endif()
endfunction()
