# korvane_race_cases(<program> <case>...): in the race detector's build only
# the named cases of the program run (full names, "[prefix/]Suite.Case
# [/param]"). For programs that run minutes under ThreadSanitizer: the named
# cases are the ones where the threads under test meet. A program whose
# cases run in batches gets batches of the named cases alone
# (cmake/KorvaneTestBatches.cmake); in one that runs each case on its own,
# every other case gets the label race_skip, which that run of
# scripts/test.sh leaves out.
#
# The same file is the script CTest runs in that build right after such a
# program's label script, whose korvane_labels it extends (race_tests_file
# is set then).
if(DEFINED race_tests_file)
  if(NOT EXISTS "${race_tests_file}")
    return()
  endif()
  file(STRINGS "${race_tests_file}" race_lines REGEX "^add_test\\(")
  foreach(race_line IN LISTS race_lines)
    if(race_line MATCHES "^add_test\\( *\\[=*\\[([^]]*)\\]")
      set(race_name "${CMAKE_MATCH_1}")
    elseif(race_line MATCHES "^add_test\\( *([^ ]+)")
      set(race_name "${CMAKE_MATCH_1}")
    else()
      continue()
    endif()
    list(FIND race_cases "${race_name}" race_at)
    if(race_at EQUAL -1)
      set_tests_properties("${race_name}" PROPERTIES LABELS "${korvane_labels};race_skip")
    endif()
  endforeach()
  return()
endif()

function(korvane_race_cases program)
  if(NOT KORVANE_TSAN OR NOT program IN_LIST KORVANE_TSAN_TESTS)
    return()
  endif()
  set_property(TARGET ${program} APPEND PROPERTY KORVANE_RACE_CASES ${ARGN})
  get_target_property(per_case ${program} KORVANE_TEST_PER_CASE)
  if(per_case)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${program}_race_cases.cmake)
    string(REPLACE "\"" "\\\"" cases "${ARGN}")
    file(WRITE ${script}
      "set(race_cases \"${cases}\")\n"
      "set(race_tests_file \"${CMAKE_CURRENT_BINARY_DIR}/${program}[1]_tests.cmake\")\n"
      "include(${CMAKE_CURRENT_FUNCTION_LIST_FILE})\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
  # Only the test files that define a named case are compiled into the
  # program in this build (the rest would be built to be skipped). Done once
  # the whole tree is read, so that sources added to the program later count.
  # (a deferred call reads variables when it runs: the names go as text).
  set_property(GLOBAL PROPERTY korvane_race_cases_${program} "${ARGN}")
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _korvane_race_trim [[${program}]])")
endfunction()

# Drops from <program>'s sources every file named *Test.cpp that defines
# none of the cases (a case's CTest name "[prefix/]Suite.Case[/param]" is
# defined by TEST, TEST_F or TEST_P (Suite, Case)).
function(_korvane_race_trim program)
  get_property(cases GLOBAL PROPERTY korvane_race_cases_${program})
  get_target_property(sources ${program} SOURCES)
  get_target_property(dir ${program} SOURCE_DIR)
  set(patterns)
  foreach(name IN LISTS cases)
    string(REGEX REPLACE "^[^./]*/" "" name "${name}")
    string(REGEX REPLACE "/.*$" "" name "${name}")
    if(name MATCHES "^([A-Za-z0-9_]+)\\.([A-Za-z0-9_]+)$")
      list(APPEND patterns "TEST(_F|_P)?\\([ \t\n]*${CMAKE_MATCH_1},[ \t\n]*${CMAKE_MATCH_2}[ \t\n]*\\)")
    endif()
  endforeach()
  set(kept)
  set(dropped 0)
  foreach(source IN LISTS sources)
    set(path "${source}")
    if(NOT IS_ABSOLUTE "${path}")
      set(path "${dir}/${path}")
    endif()
    if(NOT path MATCHES "Test\\.cpp$" OR NOT EXISTS "${path}")
      list(APPEND kept "${source}")
      continue()
    endif()
    file(READ "${path}" text)
    set(defines FALSE)
    foreach(pattern IN LISTS patterns)
      if(text MATCHES "${pattern}")
        set(defines TRUE)
        break()
      endif()
    endforeach()
    if(defines)
      list(APPEND kept "${source}")
    else()
      math(EXPR dropped "${dropped} + 1")
    endif()
  endforeach()
  set_property(TARGET ${program} PROPERTY SOURCES ${kept})
  message(STATUS "${program}: ${dropped} test files without a race case left out of the race detector's build")
endfunction()
