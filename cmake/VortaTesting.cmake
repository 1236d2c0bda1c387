find_package(GTest REQUIRED)

# vorta_test(<name> LABELS <unit|db|ui|server...> [MAIN gui|widgets] SOURCES <files...> LIBS <targets...>)
# One executable per test program; CTest runs it whole, so fixtures that build a database
# once per program are shared by all its cases. MAIN gives the program the offscreen Qt main of
# core/testing (a QGuiApplication, or a QApplication for widgets) instead of GoogleTest's own.
function(vorta_test name)
  cmake_parse_arguments(T "" "MAIN" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_MAIN)
    target_link_libraries(${name} PRIVATE vorta_test_main_${T_MAIN})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VORTA_RUNTIME_DIR=${VORTA_RUNTIME_DIR};VORTA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
