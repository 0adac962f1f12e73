# Run by CTest after a test program's discovered tests are defined: gives
# every one of them the labels of the deliverables the program tests, and
# the cases of a suite listed in korvane_suite_labels ("<suite>=<l>|<l>")
# that suite's own as well.
if(NOT EXISTS "${korvane_tests_file}")
  return()
endif()
file(STRINGS "${korvane_tests_file}" korvane_lines REGEX "^add_test\\(")
foreach(korvane_line IN LISTS korvane_lines)
  if(korvane_line MATCHES "^add_test\\( *\\[=*\\[([^]]*)\\]")
    set(korvane_test "${CMAKE_MATCH_1}")
  elseif(korvane_line MATCHES "^add_test\\( *([^ ]+)")
    set(korvane_test "${CMAKE_MATCH_1}")
  else()
    continue()
  endif()
  set(korvane_test_labels "${korvane_labels}")
  foreach(korvane_entry IN LISTS korvane_suite_labels)
    if(korvane_entry MATCHES "^([^=]+)=(.*)$")
      set(korvane_suite "${CMAKE_MATCH_1}")
      string(REPLACE "|" ";" korvane_more "${CMAKE_MATCH_2}")
      string(FIND "${korvane_test}" "${korvane_suite}." korvane_at)
      if(korvane_at EQUAL 0)
        list(APPEND korvane_test_labels ${korvane_more})
      endif()
    endif()
  endforeach()
  # Skipped only when the program says nothing failed (SkipMarker.cpp): a
  # suite whose set-up failed reports its cases skipped, and fails.
  set_tests_properties("${korvane_test}" PROPERTIES LABELS "${korvane_test_labels}"
    SKIP_REGULAR_EXPRESSION "korvane-test: skipped, nothing failed")
  # The whole-chain cases run longest and spend most of it waiting on their
  # processes: started first, they overlap the short cases instead of ending
  # a parallel run with idle cores. (Where CTest has measured times of its
  # own from an earlier run in the folder, those count as well.)
  # The start command's cases run simfront and simstore on their shipped
  # fixed ports (simfront's quote and history ports, simstore's): one at a
  # time.
  if(korvane_test MATCHES "^StartScript[A-Za-z]*Chain\\.")
    set_tests_properties("${korvane_test}" PROPERTIES RESOURCE_LOCK korvane_start_command_ports)
  endif()
  list(FIND korvane_test_labels "e2e" korvane_e2e_at)
  if(NOT korvane_e2e_at EQUAL -1)
    set_tests_properties("${korvane_test}" PROPERTIES COST 1000)
  endif()
endforeach()
