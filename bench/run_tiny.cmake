# Runs one benchmark once on the tiny data size: cmake -DBENCH=<program> -DNAME=<name> -P run_tiny.cmake
# Its databases and files go to a folder of its own (TMPDIR), removed afterwards whatever the outcome,
# so that parallel tests never share one and a crashed run leaves nothing behind.
if(DEFINED ENV{TMPDIR} AND NOT "$ENV{TMPDIR}" STREQUAL "")
  set(base "$ENV{TMPDIR}")
else()
  set(base "/tmp")
endif()
string(RANDOM LENGTH 8 suffix)
set(dir "${base}/vorta-${NAME}-${suffix}")
file(MAKE_DIRECTORY "${dir}")
set(ENV{TMPDIR} "${dir}")
# --benchmark_min_time=0: one iteration of each measure (google-benchmark 1.7 takes a plain number of
# seconds only; "1x" would be refused there).
execute_process(COMMAND "${BENCH}" --tiny --benchmark_min_time=0 RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${dir}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NAME} --tiny failed: ${rc}")
endif()
