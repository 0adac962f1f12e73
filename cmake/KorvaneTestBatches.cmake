# Run by CTest before a test program's tests are defined (korvane_test):
# defines the program's cases in batches, each batch one run of the program
# with a filter: the cases of one suite, at most batch_max of them. A
# sanitized test program spends about a tenth of a CPU second starting and
# ending (loading its libraries, mapping the shadow memory, the leak check
# at exit), more than most of its cases take: run one case at a time, that
# was most of the test phases' CPU.
#
# The listing is kept in batch_file beside the program and made again when
# the program or the program's include file is newer. Set by the include
# file: batch_name, batch_exe, batch_launcher (may be empty), batch_dir,
# batch_timeout (seconds a case), batch_max, batch_cap, batch_alone (suites, or
# "Suite.Case" cases, that run a case at a time), batch_file, batch_include, and
# batch_only: when not empty, the only cases defined (full names, "Suite.Case";
# the race detector's build of a program with named race cases).
if(NOT EXISTS "${batch_exe}")
  add_test("${batch_name}_NOT_BUILT" "${batch_name}_NOT_BUILT")
  return()
endif()
if(NOT EXISTS "${batch_file}" OR NOT "${batch_file}" IS_NEWER_THAN "${batch_exe}" OR
   NOT "${batch_file}" IS_NEWER_THAN "${batch_include}")
  execute_process(COMMAND ${batch_launcher} "${batch_exe}" --gtest_list_tests
    WORKING_DIRECTORY "${batch_dir}" TIMEOUT 60
    OUTPUT_VARIABLE batch_listing ERROR_VARIABLE batch_errors RESULT_VARIABLE batch_rc)
  set(batch_out "")
  if(NOT batch_rc EQUAL 0)
    # A program that cannot list its cases fails as a test of its own, so
    # that the run says so (its cases are not defined).
    string(APPEND batch_out
      "add_test([==[${batch_name}.listing]==] ${batch_launcher} [==[${batch_exe}]==] --gtest_list_tests)\n"
      "set_tests_properties([==[${batch_name}.listing]==] PROPERTIES WORKING_DIRECTORY [==[${batch_dir}]==] TIMEOUT 60)\n")
  else()
    # Type comments go, value comments stay for the cases' full names
    # below; names hold neither brackets nor ';', so what remains splits into
    # lines safely.
    string(REGEX REPLACE "\\.  #[^\n]*" "." batch_listing "${batch_listing}")
    string(REGEX REPLACE "[][;]" "_" batch_listing "${batch_listing}")
    string(REPLACE "\n" ";" batch_lines "${batch_listing}")
    set(batch_suites "")
    set(batch_suite "")
    foreach(batch_line IN LISTS batch_lines)
      if(batch_line MATCHES "^([A-Za-z0-9_/]+)\\.$")
        set(batch_suite "${CMAKE_MATCH_1}")
        # Helper cases other tests start in a child of their own, and
        # switched-off suites, are not run.
        if(batch_suite MATCHES "(^|/)DISABLED_")
          set(batch_suite "")
        else()
          list(APPEND batch_suites "${batch_suite}")
          set(batch_cases_${batch_suite} "")
        endif()
      elseif(batch_suite AND batch_line MATCHES "^  ([A-Za-z0-9_/]+)(  # GetParam\\(\\) = (.*))?$")
        set(batch_case "${CMAKE_MATCH_1}")
        set(batch_value "${CMAKE_MATCH_3}")
        if(batch_case MATCHES "^DISABLED_")
          continue()
        endif()
        if(batch_only)
          # The case's full name as CTest's discovery gives it: a value
          # parameter's printed value in place of its number, without spaces.
          set(batch_full "${batch_suite}.${batch_case}")
          if(NOT batch_value STREQUAL "")
            string(REPLACE " " "" batch_value "${batch_value}")
            string(REGEX REPLACE "/[0-9]+$" "/${batch_value}" batch_full "${batch_full}")
          endif()
          list(FIND batch_only "${batch_full}" batch_named)
          if(batch_named EQUAL -1)
            continue()
          endif()
        endif()
        list(APPEND "batch_cases_${batch_suite}" "${batch_case}")
      endif()
    endforeach()
    foreach(batch_suite IN LISTS batch_suites)
      list(LENGTH "batch_cases_${batch_suite}" batch_count)
      if(batch_count EQUAL 0)
        continue()
      endif()
      # The cases batch_alone names (a whole suite, or "Suite.Case"): each a
      # run of its own; the suite's others are batched as usual.
      list(FIND batch_alone "${batch_suite}" batch_alone_at)
      set(batch_rest "")
      set(batch_pulled 0)
      foreach(batch_case IN LISTS "batch_cases_${batch_suite}")
        list(FIND batch_alone "${batch_suite}.${batch_case}" batch_case_at)
        if(batch_alone_at EQUAL -1 AND batch_case_at EQUAL -1)
          list(APPEND batch_rest "${batch_case}")
          continue()
        endif()
        math(EXPR batch_pulled "${batch_pulled} + 1")
        string(APPEND batch_out
          "add_test([==[${batch_suite}.${batch_case}]==] ${batch_launcher} [==[${batch_exe}]==] "
          "[==[--gtest_filter=${batch_suite}.${batch_case}]==])\n"
          "set_tests_properties([==[${batch_suite}.${batch_case}]==] PROPERTIES WORKING_DIRECTORY "
          "[==[${batch_dir}]==] TIMEOUT ${batch_timeout} COST 1)\n")
      endforeach()
      set("batch_cases_${batch_suite}" ${batch_rest})
      list(LENGTH batch_rest batch_count)
      if(batch_count EQUAL 0)
        continue()
      endif()
      math(EXPR batch_parts "(${batch_count} + ${batch_max} - 1) / ${batch_max}")
      # Cases spread evenly over the suite's batches.
      math(EXPR batch_size "(${batch_count} + ${batch_parts} - 1) / ${batch_parts}")
      set(batch_part 0)
      set(batch_at 0)
      while(batch_at LESS batch_count)
        math(EXPR batch_part "${batch_part} + 1")
        if(batch_parts EQUAL 1 AND NOT batch_only AND batch_pulled EQUAL 0)
          set(batch_test "${batch_suite}.*")
          set(batch_filter "${batch_suite}.*")
          set(batch_n ${batch_count})
        else()
          set(batch_test "${batch_suite}.*/${batch_part}")
          list(SUBLIST "batch_cases_${batch_suite}" ${batch_at} ${batch_size} batch_these)
          list(LENGTH batch_these batch_n)
          list(TRANSFORM batch_these PREPEND "${batch_suite}.")
          string(REPLACE ";" ":" batch_filter "${batch_these}")
        endif()
        math(EXPR batch_at "${batch_at} + ${batch_size}")
        # Each case keeps its own allowance; a batch that hangs is still
        # stopped within batch_cap seconds (ten minutes) unless its cases are
        # allowed more, or the program's batches keep their whole sum
        # (batch_cap 0: the whole-chain cases).
        math(EXPR batch_limit "${batch_timeout} * ${batch_n}")
        if(batch_cap GREATER 0 AND batch_limit GREATER batch_cap)
          set(batch_limit ${batch_cap})
        endif()
        if(batch_limit LESS batch_timeout)
          set(batch_limit ${batch_timeout})
        endif()
        string(APPEND batch_out
          "add_test([==[${batch_test}]==] ${batch_launcher} [==[${batch_exe}]==] [==[--gtest_filter=${batch_filter}]==])\n"
          "set_tests_properties([==[${batch_test}]==] PROPERTIES WORKING_DIRECTORY [==[${batch_dir}]==] "
          "TIMEOUT ${batch_limit} COST ${batch_n})\n")
      endwhile()
    endforeach()
  endif()
  file(WRITE "${batch_file}" "${batch_out}")
endif()
include("${batch_file}")
