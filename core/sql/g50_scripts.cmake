# cmake -DDEFINITION=company/g50_2025.sql -DTABLE_SCRIPT=<maj_gn50.sql> -DCOLUMN_SCRIPT=<92_g50.sql> -P g50_scripts.cmake
# The upgrade scripts of the 2025 G50 table, written from its one definition: TABLE_SCRIPT creates the
# table, its key generator and its index where they are missing; COLUMN_SCRIPT adds each column a table
# made before the column joined the form lacks. Both look every object up first, so they change nothing
# on a database that has it.
file(READ ${DEFINITION} definition)
if(NOT definition MATCHES "CREATE TABLE G50_2025 \\(\n(.*)\n\\);")
  message(FATAL_ERROR "${DEFINITION}: no CREATE TABLE G50_2025 (...);")
endif()
set(columns "${CMAKE_MATCH_1}")
if(NOT definition MATCHES "CREATE INDEX IDX_G50_2025_PERIODE ([^;]*);")
  message(FATAL_ERROR "${DEFINITION}: no CREATE INDEX IDX_G50_2025_PERIODE")
endif()
set(index "CREATE INDEX IDX_G50_2025_PERIODE ${CMAKE_MATCH_1}")
if(NOT definition MATCHES "CREATE SEQUENCE GEN_G50_2025_ID;")
  message(FATAL_ERROR "${DEFINITION}: no CREATE SEQUENCE GEN_G50_2025_ID")
endif()
string(REPLACE "'" "''" quoted_columns "${columns}")
string(REPLACE "\n" "\n            " quoted_columns "            ${quoted_columns}")

set(table_script "-- Generated at build time from core/sql/company/g50_2025.sql (g50_scripts.cmake): do not edit.
-- Tax return of the 2025 form (G50_2025) and its key generator, for fiscal-year databases created before
-- the form existed. The update command runs this script only on a database without the table; the
-- table is looked up again here so that running it on any database changes nothing that exists.

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'G50_2025')) THEN
        EXECUTE STATEMENT '
            CREATE TABLE G50_2025 (
${quoted_columns}
            )';
    IF (NOT EXISTS (SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_G50_2025_ID')) THEN
        EXECUTE STATEMENT 'CREATE SEQUENCE GEN_G50_2025_ID';
END^
SET TERM ; ^
COMMIT;
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_G50_2025_PERIODE')) THEN
        EXECUTE STATEMENT '${index}';
END^
SET TERM ; ^
COMMIT;
")

set(column_script "-- Generated at build time from core/sql/company/g50_2025.sql (g50_scripts.cmake): do not edit.
-- The 2025 G50 return: a company file whose table G50_2025 was made before one of its columns joined
-- the form gets the column; the table itself comes from \"maj_gn50.sql\". Each column is looked up first,
-- so the script changes nothing on a table that holds them all.

SET TERM ^ ;
")
string(REPLACE "\n" ";" lines "${columns}")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  # The key column and the key constraint come with the table itself.
  if(line MATCHES "^CONSTRAINT " OR line MATCHES "NOT NULL")
    continue()
  endif()
  if(NOT line MATCHES "^([A-Z0-9_]+) +(.+)$")
    message(FATAL_ERROR "${DEFINITION}: cannot read the column \"${line}\"")
  endif()
  set(name ${CMAKE_MATCH_1})
  string(REGEX REPLACE ",$" "" type "${CMAKE_MATCH_2}")
  string(STRIP "${type}" type)
  string(APPEND column_script "
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                     WHERE RDB$RELATION_NAME = 'G50_2025' AND RDB$FIELD_NAME = '${name}')) THEN
        EXECUTE STATEMENT 'ALTER TABLE G50_2025 ADD ${name} ${type}';
END^
")
endforeach()
string(APPEND column_script "
SET TERM ; ^
")

foreach(pair "TABLE_SCRIPT;table_script" "COLUMN_SCRIPT;column_script")
  list(GET pair 0 out_var)
  list(GET pair 1 text_var)
  set(out ${${out_var}})
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT old STREQUAL "${${text_var}}")
    file(WRITE ${out}.tmp "${${text_var}}")
    file(RENAME ${out}.tmp ${out})
  endif()
endforeach()
