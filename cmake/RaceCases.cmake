# korvane_race_cases(<program> <case>...): in the race detector's build, every
# case of the program outside the named ones (full CTest names) gets the label
# race_skip, which that run of scripts/test.sh leaves out. For programs that
# run minutes under ThreadSanitizer: the named cases are the ones where the
# threads under test meet.
#
# The same file is the script CTest runs in that build right after the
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
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${program}_race_cases.cmake)
  string(REPLACE "\"" "\\\"" cases "${ARGN}")
  file(WRITE ${script}
    "set(race_cases \"${cases}\")\n"
    "set(race_tests_file \"${CMAKE_CURRENT_BINARY_DIR}/${program}[1]_tests.cmake\")\n"
    "include(${CMAKE_CURRENT_FUNCTION_LIST_FILE})\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
