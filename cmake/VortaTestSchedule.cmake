# The order and the room CTest gives the tests of a parallel run (ctest -j).
#
# CTest starts the tests of highest COST first. After a run it keeps each test's own time in the build
# tree (Testing/Temporary/CTestCostData.txt) and orders the next run by it; a fresh build tree has none,
# and without a cost the longest tests could start last and hold the end of the run alone. The costs
# below are the seconds the longest tests took in one run on a busy machine, so only their order
# counts; nothing checks them. A test missing here costs 0 and starts after these. PROCESSORS counts
# the cores a test keeps busy (processes of its own), so that CTest starts fewer others beside it.
set(VORTA_TEST_COSTS
  test_templates 1000 # the set-up every database test waits for
  app_files_tests_1of2 500
  app_files_tests_2of2 500
  app_logic_tests 440
  app_ui_tests 380
  procedures_tests_1of2 300
  procedures_tests_2of2 300
  masterdata_db_tests 370
  rules_sales_tests 325
  masterdata_ui_tests 320
  sales_printing_tests 305
  dm_tests 270
  purchases_ui_tests 225
  sales_dialogs_tests 225
  purchases_db_tests 215
  proforma_tests 205
  app_files_ui_tests 190
  app_first_hour_test 185
  documents_tests 185
  documents_printing_tests 175
  proforma_ui_tests 145
  db_tests 70
  dataset_tests 30
)
set(VORTA_TEST_PROCESSORS
  soak_server_tests 2
  workstations_bench 2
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
