# Run by CTest after a test program's discovered tests are defined: gives
# every one of them the labels of the deliverables the program tests.
if(NOT EXISTS "${korvane_tests_file}")
  return()
endif()
file(STRINGS "${korvane_tests_file}" korvane_lines REGEX "^add_test\\(")
foreach(korvane_line IN LISTS korvane_lines)
  if(korvane_line MATCHES "^add_test\\( *\\[=*\\[([^]]*)\\]")
    set_tests_properties("${CMAKE_MATCH_1}" PROPERTIES LABELS "${korvane_labels}")
  elseif(korvane_line MATCHES "^add_test\\( *([^ ]+)")
    set_tests_properties("${CMAKE_MATCH_1}" PROPERTIES LABELS "${korvane_labels}")
  endif()
endforeach()
