# Precompiled headers: most of a compile here is the parsing of Qt's and GoogleTest's headers (about
# 200,000 lines behind a widget test source of 1,300), so every target parses a set of the headers its
# sources use most once, in a header of its own, and each of its sources starts from it.
#
# The set follows what the target can reach: Qt Core for every target, Qt Widgets where it links them
# (directly or through the libraries it uses), GoogleTest and Qt Test for the test programs. Targets
# that would compile the same header share one (below); a header that fewer than three sources would
# start from is not made, they keep plain compiles.
#
# VORTA_PCH (ON by default) turns it off, e.g. to check that every source includes what it uses.

option(VORTA_PCH "Precompiled headers of the common Qt and test headers" ON)

set(vorta_pch_core
  <QString> <QStringList> <QList> <QHash> <QMap> <QSet> <QVariant> <QDate> <QDateTime> <QObject>
  <QByteArray> <QDir> <QFile> <QFileInfo> <QRegularExpression>
  <algorithm> <functional> <map> <memory> <optional> <stdexcept> <string> <vector>)
set(vorta_pch_widgets
  <QWidget> <QDialog> <QApplication> <QPushButton> <QLabel> <QLineEdit> <QComboBox> <QCheckBox>
  <QDateEdit> <QHBoxLayout> <QVBoxLayout> <QGridLayout> <QFormLayout> <QHeaderView> <QTableView>
  <QMenu> <QAction> <QKeyEvent> <QFileDialog>)
set(vorta_pch_gtest <gtest/gtest.h>)
set(vorta_pch_qtest <QTest> <QTemporaryDir>)

# The targets `target` links, directly or through the libraries it links (their public side).
function(vorta_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    get_target_property(type ${t} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND t STREQUAL target)
      get_target_property(links ${t} LINK_LIBRARIES)
    endif()
    get_target_property(ilinks ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS links ilinks)
      if(l AND NOT l MATCHES "NOTFOUND$")
        # $<LINK_ONLY:x> and other plain wrappers of one target
        string(REGEX REPLACE "^\\$<LINK_ONLY:([^>]+)>$" "\\1" l "${l}")
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The header set of every target is decided first and the groups after (see below), so that a target
# of one or two sources joins a group as soon as there is one for it.
function(vorta_precompile_headers dir)
  if(NOT VORTA_PCH)
    return()
  endif()
  vorta_collect_precompiled_headers(${dir})
  get_property(keys GLOBAL PROPERTY vorta_pch_keys)
  foreach(key IN LISTS keys)
    get_property(compiles GLOBAL PROPERTY vorta_pch_compiles_${key})
    if(compiles LESS 3)
      continue() # the header would cost more than its few compiles gain
    endif()
    get_property(members GLOBAL PROPERTY vorta_pch_members_${key})
    get_property(headers GLOBAL PROPERTY vorta_pch_headers_${key})
    list(GET members 0 first)
    # GCC refuses a header made with a macro the compile lacks ("not used because `X' not defined"), so
    # the host is given only the macros every member's libraries bring.
    get_property(shared GLOBAL PROPERTY vorta_pch_defs_${first})
    foreach(target IN LISTS members)
      get_property(defs GLOBAL PROPERTY vorta_pch_defs_${target})
      set(kept "")
      foreach(d IN LISTS shared)
        if(d IN_LIST defs)
          list(APPEND kept "${d}")
        endif()
      endforeach()
      set(shared ${kept})
    endforeach()
    get_target_property(own ${first} COMPILE_DEFINITIONS)
    if(NOT own)
      set(own "")
    endif()
    get_property(hosts GLOBAL PROPERTY vorta_pch_hosts)
    list(LENGTH hosts n)
    set(host vorta_pch_host_${n})
    set(source ${CMAKE_BINARY_DIR}/vorta_pch_host.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// compiles the precompiled header of its group\n")
    add_library(${host} OBJECT EXCLUDE_FROM_ALL ${source})
    set_target_properties(${host} PROPERTIES COMPILE_OPTIONS "" COMPILE_DEFINITIONS "" AUTOMOC OFF AUTOUIC OFF
                                             AUTORCC OFF UNITY_BUILD OFF)
    target_include_directories(${host} PRIVATE $<TARGET_PROPERTY:${first},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${host} PRIVATE ${own} ${shared})
    target_compile_options(${host} PRIVATE $<TARGET_PROPERTY:${first},COMPILE_OPTIONS>)
    target_precompile_headers(${host} PRIVATE ${headers})
    set_property(GLOBAL APPEND PROPERTY vorta_pch_hosts ${host})
    foreach(target IN LISTS members)
      target_precompile_headers(${target} REUSE_FROM ${host})
      # a header the compiler finds unfit is parsed again silently: say so, it would cost every compile
      target_compile_options(${target} PRIVATE -Winvalid-pch)
    endforeach()
  endforeach()
endfunction()

function(vorta_collect_precompiled_headers dir)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vorta_collect_precompiled_headers(${sub})
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(c_sources ${sources})
    list(FILTER c_sources INCLUDE REGEX "\\.c$")
    if(c_sources) # the header set is C++
      continue()
    endif()
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count EQUAL 0)
      continue()
    endif()
    vorta_link_closure(${target} closure)
    if(NOT "Qt6::Core" IN_LIST closure AND NOT "Qt::Core" IN_LIST closure)
      continue()
    endif()
    set(headers ${vorta_pch_core})
    if("Qt6::Widgets" IN_LIST closure OR "Qt::Widgets" IN_LIST closure)
      list(APPEND headers ${vorta_pch_widgets})
    endif()
    if("GTest::gtest" IN_LIST closure OR "GTest::GTest" IN_LIST closure)
      list(APPEND headers ${vorta_pch_gtest})
    endif()
    if("Qt6::Test" IN_LIST closure OR "Qt::Test" IN_LIST closure)
      list(APPEND headers ${vorta_pch_qtest})
    endif()
    vorta_precompiled_header_group(${target} "${headers}" "${closure}" key)
    get_property(known GLOBAL PROPERTY vorta_pch_keys)
    if(NOT key IN_LIST known)
      set_property(GLOBAL APPEND PROPERTY vorta_pch_keys ${key})
      set_property(GLOBAL PROPERTY vorta_pch_headers_${key} "${headers}")
      set_property(GLOBAL PROPERTY vorta_pch_compiles_${key} 0)
    endif()
    set_property(GLOBAL APPEND PROPERTY vorta_pch_members_${key} ${target})
    get_property(compiles GLOBAL PROPERTY vorta_pch_compiles_${key})
    math(EXPR compiles "${compiles} + ${count}")
    set_property(GLOBAL PROPERTY vorta_pch_compiles_${key} ${compiles})
  endforeach()
endfunction()

# Targets that would compile the same header with the same flags share one: a small host target
# compiles the header once with the first target's flags, and the group reuses it, whatever the number
# of sources of each member (a test program of one source gains as much as one of ten), when the group
# has three sources or more. Flags that change what a header means make another group: the target's
# own options and macros (the test programs' debug level and optimisation) and every macro and option
# its libraries bring, but the QT_<module>_LIB macros that no header of the set reads: only <QTest>
# reads QT_GUI_LIB, QT_WIDGETS_LIB and QT_NETWORK_LIB, so a test program linking Qt Sql and one that
# does not still share a header. The host takes the first member's include folders and options as they
# come out with everything it links, its own macros and those every member's libraries bring, and links
# nothing itself, so a compile waits for one header's compile, not for a library. `out` is the group's
# key.
function(vorta_precompiled_header_group target headers closure out)
  if("Qt6::Test" IN_LIST closure OR "Qt::Test" IN_LIST closure)
    # Qt Test names each program's own folders in two macros (for QFINDTESTDATA, which no test here
    # uses): left defined, they would give every test folder a header of its own.
    target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  endif()
  set(read_lib_macros "")
  if("Qt6::Test" IN_LIST closure OR "Qt::Test" IN_LIST closure)
    set(read_lib_macros QT_GUI_LIB QT_WIDGETS_LIB QT_NETWORK_LIB)
  endif()
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  set(brought "")
  set(all_defs "")
  foreach(t IN LISTS closure)
    if(TARGET ${t})
      get_target_property(d ${t} INTERFACE_COMPILE_DEFINITIONS)
      get_target_property(o ${t} INTERFACE_COMPILE_OPTIONS)
      foreach(v IN LISTS d)
        if(v)
          list(APPEND all_defs "${v}")
          if(NOT v MATCHES "^QT_[A-Z0-9_]+_LIB$" OR v IN_LIST read_lib_macros)
            list(APPEND brought "${v}")
          endif()
        endif()
      endforeach()
      foreach(v IN LISTS o)
        if(v)
          list(APPEND brought "${v}")
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES brought)
  list(SORT brought)
  list(REMOVE_DUPLICATES all_defs)
  set_property(GLOBAL PROPERTY vorta_pch_defs_${target} "${all_defs}")
  string(MD5 key "${headers}|${options}|${definitions}|${brought}")
  set(${out} ${key} PARENT_SCOPE)
endfunction()

# Batched compiles of the program's libraries: their sources are short and each spends most of its
# compile on the same Qt headers, so CMake joins them by eight into one compile. A source that cannot
# share a compile with its neighbours (names of its own that clash with theirs) says so with
# SKIP_UNITY_BUILD_INCLUSION. The test programs' sources are longer: they go by four, which still
# saves each of them the instantiation of the same test and Qt templates (a third of a test compile).
# VORTA_UNITY (ON by default) turns it off.
option(VORTA_UNITY "Batched compiles of the libraries and the test programs" ON)

# Sources that keep a compile of their own: helpers of the same name as a neighbour's in their
# unnamed namespace (for tests, the small parsers and print helpers each test file keeps). Paths from
# the top of the tree.
set(VORTA_UNITY_ALONE
  app/files/ui/du_au.cpp
  core/excel/workbook_editor.cpp
  core/excel/workbook_reader.cpp
  core/excel/workbook_writer.cpp
  core/money/tests/format_test.cpp
  core/procedures/list_upgrade.cpp
  masterdata/ui/articles.cpp
  purchases/import_file.cpp
  purchases/supplier_orders.cpp
  purchases/ui/purchase_prints.cpp
  registry/portal_detail.cpp
  registry/portal_pages.cpp
  sales/entry_settlement.cpp
  sales/lots/tests/lot_entry_tests.cpp
  sales/printing/bl_sources.cpp
  sales/printing/invoice_families.cpp
  sales/printing/print_menus.cpp
  sales/proformas/proforma_printer.cpp
  sales/ui/liste_ventes.cpp
  sales/ui/product_multi_pick.cpp
  sales/ui/small_dialogs.cpp
  sales/ui/tests/pivot_screens_tests.cpp
  treasury/expenses.cpp
  treasury/fund_transfers.cpp
  treasury/ui/reglt_tiers.cpp
  treasury/ui/tests/balance_screens_tests.cpp
  treasury/ui/tests/expense_screens_tests.cpp
  ui_common/tests/report_screen_tests.cpp)

function(vorta_batch_program_sources dir)
  if(NOT VORTA_UNITY)
    return()
  endif()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vorta_batch_program_sources(${sub})
  endforeach()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  if(rel MATCHES "(^|/)tests(/|$)|^bench(/|$)|^core/testing(/|$)")
    set(batch 4)
  else()
    set(batch 8)
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
      # A batch includes sources as if they were headers: GCC then warns of every class holding a
      # type of a source's unnamed namespace, which is sound in a source of its own.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      get_target_property(sources ${target} SOURCES)
      foreach(source IN LISTS sources)
        if(IS_ABSOLUTE "${source}")
          set(absolute "${source}")
        else()
          set(absolute "${dir}/${source}")
        endif()
        file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} "${absolute}")
        if(path IN_LIST VORTA_UNITY_ALONE)
          # a relative name would be read from the top folder, whatever DIRECTORY says
          set_source_files_properties("${absolute}" DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()
