# cmake -DOUTPUT=<file> -DINPUTS=<a.sql;b.sql> -P concat_sql.cmake
# Writes the inputs one after the other, each ending with a newline so that the last statement of
# one file never runs into the first line of the next.
set(text "")
foreach(input IN LISTS INPUTS)
  file(READ ${input} part)
  get_filename_component(name ${input} NAME)
  string(APPEND text "-- ---- ${name}\n" "${part}")
  if(NOT part MATCHES "\n$")
    string(APPEND text "\n")
  endif()
endforeach()
file(WRITE ${OUTPUT}.tmp "${text}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
