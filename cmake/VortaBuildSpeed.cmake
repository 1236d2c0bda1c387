# How much debug information the objects carry, and which linker joins them.
#
# VORTA_DEBUG_INFO (full | lines | none) is the debug information of the program's own code (the
# libraries and the executables of the program) in the builds that have any (RelWithDebInfo, Debug):
# "full" by default, for a developer's debugger; "lines" (file and line of each instruction, enough for
# a backtrace) in the test run of scripts/test.sh, where nobody steps through the program and full
# debug information is a third of every compile and most of every link.
#
# VORTA_TEST_DEBUG_INFO (full | lines | none, default lines) is the same for the test code: the test
# programs, benchmarks, test-support libraries and the other programs built from test folders
# (folders named tests and below, bench, core/testing). Fifty
# test programs each link most of the libraries; with full debug information the build tree of the
# tests alone weighs gigabytes.
#
# VORTA_LINKER (auto | lld | gold | default): auto takes lld, else gold, else the compiler's default.

set(VORTA_DEBUG_INFO full CACHE STRING "Debug information of the program's code: full, lines or none")
set_property(CACHE VORTA_DEBUG_INFO PROPERTY STRINGS full lines none)
set(VORTA_TEST_DEBUG_INFO lines CACHE STRING "Debug information of the test code: full, lines or none")
set_property(CACHE VORTA_TEST_DEBUG_INFO PROPERTY STRINGS full lines none)
set(VORTA_LINKER auto CACHE STRING "Linker of the executables: auto, lld, gold or default")
set_property(CACHE VORTA_LINKER PROPERTY STRINGS auto lld gold default)

function(vorta_debug_flag level out)
  if(level STREQUAL "full")
    set(${out} "" PARENT_SCOPE) # the build type's own -g
  elseif(level STREQUAL "lines")
    set(${out} "-g1" PARENT_SCOPE)
  elseif(level STREQUAL "none")
    set(${out} "-g0" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "debug information \"${level}\": full, lines or none")
  endif()
endfunction()

# Only where the build type asks for debug information: a Release build stays without.
set(vorta_has_debug_info $<OR:$<CONFIG:RelWithDebInfo>,$<CONFIG:Debug>>)

# The program's code: a compile option of every target, given before any target's own options.
vorta_debug_flag(${VORTA_DEBUG_INFO} vorta_program_debug_flag)
if(vorta_program_debug_flag)
  add_compile_options($<${vorta_has_debug_info}:${vorta_program_debug_flag}>)
endif()

# The code under test is the libraries', compiled at the build type's level; the test code itself
# (cases, fixtures, the assertion macros' expansions) is compiled without optimisation, which takes a
# quarter less time than -O1 and half of -O2: its run time is the libraries' and the database's.
set(vorta_optimized $<OR:$<CONFIG:RelWithDebInfo>,$<CONFIG:Release>>)

# The last -g option on the command line wins: the test targets' own option comes after the one above.
vorta_debug_flag(${VORTA_TEST_DEBUG_INFO} vorta_test_debug_flag)

# Every target defined in a test folder (a folder named tests, below it, bench, core/testing).
function(vorta_mark_test_targets dir)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vorta_mark_test_targets(${sub})
  endforeach()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  if(NOT rel MATCHES "(^|/)tests(/|$)|^bench(/|$)|^core/testing(/|$)")
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
      if(vorta_test_debug_flag)
        target_compile_options(${target} PRIVATE $<${vorta_has_debug_info}:${vorta_test_debug_flag}>)
      endif()
      if(NOT rel MATCHES "^bench(/|$)") # the benchmarks keep the build type's optimisation
        target_compile_options(${target} PRIVATE $<${vorta_optimized}:-O0>)
      endif()
    endif()
  endforeach()
endfunction()

# The linker: lld links a test program in a fifth of the time of the default one.
if(NOT VORTA_LINKER STREQUAL "default")
  include(CheckLinkerFlag)
  set(vorta_linker_flag "")
  if(VORTA_LINKER STREQUAL "auto")
    check_linker_flag(CXX "-fuse-ld=lld" VORTA_HAS_LLD)
    if(VORTA_HAS_LLD)
      set(vorta_linker_flag "-fuse-ld=lld")
    else()
      check_linker_flag(CXX "-fuse-ld=gold" VORTA_HAS_GOLD)
      if(VORTA_HAS_GOLD)
        set(vorta_linker_flag "-fuse-ld=gold")
      endif()
    endif()
  else()
    check_linker_flag(CXX "-fuse-ld=${VORTA_LINKER}" VORTA_HAS_CHOSEN_LINKER)
    if(NOT VORTA_HAS_CHOSEN_LINKER)
      message(FATAL_ERROR "the linker ${VORTA_LINKER} is not available")
    endif()
    set(vorta_linker_flag "-fuse-ld=${VORTA_LINKER}")
  endif()
  if(vorta_linker_flag)
    add_link_options(${vorta_linker_flag})
    message(STATUS "Linker: ${vorta_linker_flag}")
  endif()
endif()

# AUTOMOC (on for every target) costs each target a step that runs the compiler for its macros and
# scans its sources, and one more compile, even when there is nothing to run moc on. A target is left
# without it when none of the files moc would read declares a Q_OBJECT, Q_GADGET or Q_NAMESPACE: the
# headers among its sources and, beside each source, the header of the same name (the ones AUTOMOC
# itself looks at). A target with a file the configuration cannot read yet (generated) keeps it.
function(vorta_drop_idle_automoc dir)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vorta_drop_idle_automoc(${sub})
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(read "")
    set(unknown FALSE)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<") # a generator expression: known only at generation
        set(unknown TRUE)
        break()
      endif()
      if(IS_ABSOLUTE "${source}")
        set(absolute "${source}")
      else()
        set(absolute "${dir}/${source}")
      endif()
      if(NOT EXISTS "${absolute}")
        set(unknown TRUE)
        break()
      endif()
      list(APPEND read "${absolute}")
      if(absolute MATCHES "^(.*)\\.(cpp|cxx|cc)$")
        foreach(header "${CMAKE_MATCH_1}.h" "${CMAKE_MATCH_1}.hpp" "${CMAKE_MATCH_1}_p.h")
          if(EXISTS "${header}")
            list(APPEND read "${header}")
          endif()
        endforeach()
      endif()
    endforeach()
    if(unknown)
      continue()
    endif()
    set(needed FALSE)
    foreach(file IN LISTS read)
      file(STRINGS "${file}" found REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|\\.moc\"|moc_")
      if(found)
        set(needed TRUE)
        break()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()
