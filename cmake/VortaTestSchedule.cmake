# The order and the room CTest gives the tests of a parallel run (ctest -j).
#
# CTest starts the tests of highest COST first. After a run it keeps each test's own time in the build
# tree (Testing/Temporary/CTestCostData.txt) and orders the next run by it; a fresh build tree has none,
# and without a cost the longest tests could start last and hold the end of the run alone. The costs
# below are the seconds a test took on a two-core run; they only order the tests, nothing checks them.
# A test missing here costs 0 (started after these); PROCESSORS counts the cores a test keeps busy
# (several processes of its own), so that CTest starts fewer others beside it.
set(VORTA_TEST_COSTS
  procedures_tests 120
)
set(VORTA_TEST_PROCESSORS
)

# Applies the table above to `test`, a test of the current folder.
function(vorta_test_schedule test)
  list(FIND VORTA_TEST_COSTS ${test} at)
  if(at GREATER -1)
    math(EXPR at "${at} + 1")
    list(GET VORTA_TEST_COSTS ${at} cost)
    set_tests_properties(${test} PROPERTIES COST ${cost})
  endif()
  list(FIND VORTA_TEST_PROCESSORS ${test} at)
  if(at GREATER -1)
    math(EXPR at "${at} + 1")
    list(GET VORTA_TEST_PROCESSORS ${at} processors)
    set_tests_properties(${test} PROPERTIES PROCESSORS ${processors})
  endif()
endfunction()
