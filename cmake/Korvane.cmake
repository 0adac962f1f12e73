# Helpers shared by every deliverable: common flags, the version record,
# plug-ins, linked libraries, programs, tests, fuzz targets and benchmarks.
# Outputs are staged as the runnable installation tree ${KORVANE_DIST}.

set(KORVANE_DIST ${CMAKE_BINARY_DIR}/dist)
set(KORVANE_PYTHON /usr/bin/python3)
set(KORVANE_FILE_VERSION "9.5.0.1")
set(KORVANE_PRODUCT_VERSION "9.5.0.1")

set(KORVANE_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# GCC's garbage collector: by default it collects its heap each time the
# heap has doubled, from 128 MB on, and a large grouped compile spends a
# tenth of its time collecting. Collecting first at 1 GB and then only when
# the heap has grown fivefold took 5 % less compiler time over a sample of
# the AddressSanitizer build's compiles (up to 10 % on the largest groups)
# for up to a quarter more memory in the large ones (AutoOrder's tests: 2.2
# to 2.8 GB); the code compiled is the same. Empty: GCC's own settings (a
# machine short of memory for its compile jobs).
set(KORVANE_GCC_GC_PARAMS "--param=ggc-min-expand=400;--param=ggc-min-heapsize=1048576" CACHE STRING
  "GCC garbage-collector parameters for the project's compiles (empty: GCC's defaults)")

# The race-detector build: ThreadSanitizer instead of the other sanitizers,
# for the threaded deliverables. Only the test programs named in
# KORVANE_TSAN_TESTS are registered with CTest (the others are left out of
# the default build); scripts/test.sh names them and builds just those.
option(KORVANE_TSAN "Build with ThreadSanitizer (only the test programs in KORVANE_TSAN_TESTS)" OFF)
set(KORVANE_TSAN_TESTS "" CACHE STRING "Test programs the ThreadSanitizer build defines")
set(KORVANE_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
# A build of a few test programs only (the window tests without
# AddressSanitizer, where a freed address is reused at once): when set, the
# test programs not named are left out of the default build and of CTest.
set(KORVANE_ONLY_TESTS "" CACHE STRING "When set, the only test programs a build defines")
# A program CTest starts each test program's cases through (it gets the
# program and its arguments); CI's AddressSanitizer build counts each case's
# CPU time with scripts/cpu-time.sh.
set(KORVANE_TEST_LAUNCHER "" CACHE STRING "Program that runs each test program's cases")
if(KORVANE_TSAN AND KORVANE_SANITIZE)
  message(FATAL_ERROR "KORVANE_TSAN and KORVANE_SANITIZE exclude each other: use two build folders")
endif()

# Common compile settings for the project's own code.
function(korvane_common target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/platform/include)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  # __FILE__ (GoogleTest's messages, assert's) names a file relative to the
  # tree, not by the folder it was checked out or built in: the same sources
  # in another worktree or build folder then compile to the same objects, and
  # ccache hands them over (cmake/KorvaneCcache.cmake). The build folder's
  # own files (generated sources) are mapped first where it lies inside the
  # tree: the last of the maps that match is the one used.
  target_compile_options(${target} PRIVATE "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/="
    "-fmacro-prefix-map=${CMAKE_BINARY_DIR}/=")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Narrow literals are GBK bytes at run time, as the system's own texts are.
    # GB18030 gives the same bytes for every GBK character and can also encode
    # the few characters the standard headers use (<chrono>'s "µs"), which
    # plain GBK rejects.
    target_compile_options(${target} PRIVATE -fexec-charset=GB18030)
    if(KORVANE_GCC_GC_PARAMS)
      target_compile_options(${target} PRIVATE ${KORVANE_GCC_GC_PARAMS})
    endif()
  endif()
  if(KORVANE_SANITIZE)
    target_compile_options(${target} PRIVATE ${KORVANE_SANITIZE_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(KORVANE_TSAN)
    target_compile_options(${target} PRIVATE ${KORVANE_TSAN_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  if(KORVANE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  endif()
  get_target_property(kind ${target} TYPE)
  if(kind MATCHES "^(SHARED|MODULE|STATIC|OBJECT)_LIBRARY$")
    korvane_lib_pch(${target})
  endif()
  if(KORVANE_STAGE_STAMPS)
    target_compile_definitions(${target} PRIVATE KORVANE_STAGE_STAMPS=1)
  endif()
endfunction()

# Most of a library file's compile time is spent parsing the standard
# headers. With GCC every library and plug-in (all built position-
# independent) shares one precompiled header of the common ones
# (korvane_lib_pch), built with the same flags. The test programs have
# their own (korvane_test_pch). A file compiled with flags the header does
# not match parses the headers as usual.
function(korvane_lib_pch target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR target STREQUAL "korvane_lib_pch")
    return()
  endif()
  if(NOT TARGET korvane_lib_pch)
    # A C file too: the plug-ins' version records are C, and a target that
    # reuses the header needs one for each of its languages.
    add_library(korvane_lib_pch STATIC EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/lib_pch.cpp
      ${CMAKE_SOURCE_DIR}/cmake/lib_pch.c)
    korvane_common(korvane_lib_pch)
    set(headers algorithm array atomic chrono condition_variable cstddef cstdint cstdio cstdlib cstring deque
      functional map memory mutex set string string_view thread unordered_map utility vector)
    list(TRANSFORM headers REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:<\\1$<ANGLE-R>>")
    target_precompile_headers(korvane_lib_pch PRIVATE ${headers} "$<$<COMPILE_LANGUAGE:C>:<stddef.h$<ANGLE-R>>")
  endif()
  target_precompile_headers(${target} REUSE_FROM korvane_lib_pch)
endfunction()

# Generates the source that embeds the version record in the ELF section
# .korvane_version. The loaders read it from the file without loading it.
function(korvane_version_source out name original_filename)
  set(KV_FILE_VERSION ${KORVANE_FILE_VERSION})
  set(KV_PRODUCT_VERSION ${KORVANE_PRODUCT_VERSION})
  set(KV_ORIGINAL_FILENAME ${original_filename})
  set(KV_NAME ${name})
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_version_record.c)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version_record.c.in ${file} @ONLY)
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# korvane_stage_standins(<plug-in> <folder> <stand-in>...): the sim/
# stand-ins' libraries copied beside a plug-in, into <folder> of the
# installation, at every build (copy_if_different): a rebuilt stand-in
# reaches the plug-in's folder also when the plug-in itself did not relink.
function(korvane_stage_standins plugin folder)
  set(copies)
  foreach(standin IN LISTS ARGN)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KORVANE_DIST}/sim/${standin}.so
         ${KORVANE_DIST}/${folder}/${standin}.so)
  endforeach()
  add_custom_target(${plugin}_standins COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVANE_DIST}/${folder} ${copies})
  add_dependencies(${plugin}_standins ${ARGN})
  add_dependencies(${plugin} ${plugin}_standins)
endfunction()

# korvane_plugin(<Name> [SERVER] [NO_VERSION] [ORIGINAL_FILENAME f] [DEST dir]
#                SOURCES ... [LIBS ...])
# Builds <dist>/plugins/<Name>/<Name>.so (server: <dist>/server/plugins/...).
# DEST overrides the folder (tests stage fixtures in their own trees).
function(korvane_plugin name)
  cmake_parse_arguments(P "SERVER;NO_VERSION" "ORIGINAL_FILENAME;DEST;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  if(P_DEST)
    set(dir ${P_DEST})
  elseif(P_SERVER)
    set(dir ${KORVANE_DIST}/server/plugins/${name})
  else()
    set(dir ${KORVANE_DIST}/plugins/${name})
  endif()
  set(outname ${name})
  if(P_OUTPUT_NAME)
    set(outname ${P_OUTPUT_NAME})
  endif()
  set(srcs ${P_SOURCES})
  if(NOT P_NO_VERSION)
    if(NOT P_ORIGINAL_FILENAME)
      set(P_ORIGINAL_FILENAME "${outname}.so")
    endif()
    korvane_version_source(vsrc ${name} ${P_ORIGINAL_FILENAME})
    list(APPEND srcs ${vsrc})
  endif()
  add_library(${name} MODULE ${srcs})
  korvane_common(${name})
  # Plug-ins find the libraries of the installation root ($ORIGIN/../..) and
  # their own folder.
  file(RELATIVE_PATH rel ${dir} ${KORVANE_DIST})
  if(P_SERVER)
    file(RELATIVE_PATH rel ${dir} ${KORVANE_DIST}/server)
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME ${outname}
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
    BUILD_RPATH "$ORIGIN;$ORIGIN/${rel}"
    INSTALL_RPATH "$ORIGIN;$ORIGIN/${rel}")
  # Static libraries linked in (the platform layer) stay private to the
  # plug-in: another plug-in's or the program's copy must never replace them.
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  # A plug-in of the installation exports the plug-in ABI and nothing else
  # (read-outs for tests live in builds of their own, staged elsewhere).
  if(NOT P_DEST)
    target_link_options(${name} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/PluginExports.map)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/PluginExports.map)
  endif()
  if(P_LIBS)
    target_link_libraries(${name} PRIVATE ${P_LIBS})
  endif()
endfunction()

# korvane_library(<Name> [DEST subdir] [NO_PREFIX] [VERSION_RECORD] SOURCES ... [LIBS ...])
# A linked (or loader) shared library staged into <dist>/<subdir>.
function(korvane_library name)
  cmake_parse_arguments(L "NO_PREFIX;VERSION_RECORD" "DEST" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  set(srcs ${L_SOURCES})
  set(prefix "lib")
  if(L_NO_PREFIX)
    set(prefix "")
  endif()
  if(L_VERSION_RECORD)
    korvane_version_source(vsrc ${name} "${prefix}${name}.so")
    list(APPEND srcs ${vsrc})
  endif()
  add_library(${name} SHARED ${srcs})
  korvane_common(${name})
  set(dir ${KORVANE_DIST})
  if(L_DEST)
    set(dir ${KORVANE_DIST}/${L_DEST})
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX "${prefix}"
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  if(L_LIBS)
    target_link_libraries(${name} PRIVATE ${L_LIBS})
  endif()
  if(L_PUBLIC_LIBS)
    target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS})
  endif()
endfunction()

# korvane_program(<Name> [DEST subdir] [OUTPUT_NAME n] SOURCES ... [LIBS ...])
function(korvane_program name)
  cmake_parse_arguments(E "" "DEST;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${E_SOURCES})
  korvane_common(${name})
  set(dir ${KORVANE_DIST})
  if(E_DEST)
    set(dir ${KORVANE_DIST}/${E_DEST})
  endif()
  file(RELATIVE_PATH rel ${dir} ${KORVANE_DIST})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${dir}
    BUILD_RPATH "$ORIGIN;$ORIGIN/${rel}" INSTALL_RPATH "$ORIGIN;$ORIGIN/${rel}")
  if(E_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME "${E_OUTPUT_NAME}")
  endif()
  if(E_LIBS)
    target_link_libraries(${name} PRIVATE ${E_LIBS})
  endif()
endfunction()

# Compile settings of the test programs. They are most of the debug build's
# compile time: they gain nothing from optimisation (-O0 in any build type), and the undefined-
# behaviour checks stay on the code under test (libraries and plug-ins keep
# both sanitizers) rather than on the test bodies, where they cost a third of
# each file's compile time. Every test program shares one precompiled header
# of GoogleTest, GoogleMock and the standard library (korvane_test_pch).
function(korvane_test_flags target)
  korvane_common(${target})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  # In every build type: the window tests without AddressSanitizer build
  # on the optimised start configuration, whose product code they test.
  target_compile_options(${target} PRIVATE -O0)
  if(KORVANE_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  target_link_libraries(${target} PRIVATE GTest::gmock GTest::gtest_main)
endfunction()

# The precompiled header the test programs reuse; built as a test program of
# its own so that its flags are theirs. It must define no macro the test
# programs lack (GCC then refuses the header), hence no ENABLE_EXPORTS here.
function(korvane_test_pch_target)
  if(NOT KORVANE_TESTS OR TARGET korvane_test_pch)
    return()
  endif()
  add_executable(korvane_test_pch EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/test_pch_main.cpp)
  korvane_test_flags(korvane_test_pch)
  target_precompile_headers(korvane_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <korvane_test/TestPaths.h>
    <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstring>
    <filesystem> <fstream> <functional> <map> <memory> <mutex> <set> <sstream>
    <string> <thread> <unordered_map> <vector>)
  # Linked into every test program: the skip marker CTest reads.
  add_library(korvane_test_skips OBJECT ${CMAKE_SOURCE_DIR}/tests/support/korvane_test/SkipMarker.cpp)
  korvane_test_flags(korvane_test_skips)
endfunction()

# Test-support sources that many test programs compile (the process helpers
# of the host, link and exchange fixtures, the window tests' forms): each is
# compiled once, in an object library of its own (korvane_shared_<name>),
# which a program listing the source in its SOURCES links in its place.
# Each entry: "<source>|<include folders>", relative to the tree (folders
# separated by ','). A source here may read KORVANE_DIST and
# KORVANE_SOURCE_DIR (the same in every program), nothing a program defines
# for itself.
set(KORVANE_SHARED_TEST_SOURCES
  "server/host/tests/TestSupport.cpp|server/host,server/host/tests"
  "sim/tests/SimFrontProcess.cpp|sim/tests"
  "client/link/tests/LinkTestSupport.cpp|client/link/tests"
  "client/link/tests/HostedLink.cpp|client/link,client/link/tests"
  "gui/base/tests/TestForms.cpp|gui/base,gui/base/tests")
# korvane_shared_test_sources(<out> <source>...): the sources with each shared
# one replaced by its object library's objects (made at its first use).
function(korvane_shared_test_sources out)
  set(result)
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${path}")
    set(shared "")
    foreach(entry IN LISTS KORVANE_SHARED_TEST_SOURCES)
      string(REPLACE "|" ";" parts "${entry}")
      list(GET parts 0 entry_source)
      if(rel STREQUAL entry_source)
        list(GET parts 1 folders)
        get_filename_component(stem "${entry_source}" NAME_WE)
        set(shared korvane_shared_${stem})
        if(NOT TARGET ${shared})
          add_library(${shared} OBJECT EXCLUDE_FROM_ALL ${path})
          korvane_test_flags(${shared})
          string(REPLACE "," ";" folders "${folders}")
          list(TRANSFORM folders PREPEND "${CMAKE_SOURCE_DIR}/")
          target_include_directories(${shared} PRIVATE ${folders})
          target_compile_definitions(${shared} PRIVATE KORVANE_DIST="${KORVANE_DIST}"
            KORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
          korvane_test_paths(${shared})
          # Compiled as the programs are (position-independent executable
          # code), so that it takes their precompiled header.
          korvane_test_pch_target()
          set_target_properties(${shared} PROPERTIES POSITION_INDEPENDENT_CODE OFF
            PRECOMPILE_HEADERS_REUSE_FROM korvane_test_pch)
          add_dependencies(${shared} korvane_test_pch)
          target_compile_options(${shared} PRIVATE -fPIE)
        endif()
      endif()
    endforeach()
    if(shared)
      list(APPEND result $<TARGET_OBJECTS:${shared}>)
    else()
      list(APPEND result "${source}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# korvane_test_paths(<target> [FORCE_INCLUDE]): the target's definitions that
# name a file or folder of this build or of the sources (NAME="<path>", also
# NAME="$<TARGET_FILE:x>") are made run-time lookups relative to them
# (NAME=::korvane_test::InBuild("<relative>"), InSource(...);
# tests/support/korvane_test/TestPaths.h), so that its compile lines are the
# same in every build folder and worktree and ccache reuses them. Such a
# name is then a const char* rather than a string literal. Every test
# program's are rewritten once the whole tree is configured (the folders'
# own CMakeLists add theirs after korvane_test); a test-support library
# calls it itself, with FORCE_INCLUDE as it has no precompiled header that
# brings TestPaths.h.
function(korvane_test_paths target)
  cmake_parse_arguments(P "FORCE_INCLUDE" "" "" ${ARGN})
  if(P_FORCE_INCLUDE)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    target_compile_options(${target} PRIVATE "SHELL:-include korvane_test/TestPaths.h")
  endif()
  # (A deferred call reads its arguments when it runs: the name goes in now.)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _korvane_test_paths_now [[${target}]])")
endfunction()
function(_korvane_test_paths_now target)
  get_target_property(defs ${target} COMPILE_DEFINITIONS)
  if(NOT defs)
    return()
  endif()
  set(out "")
  foreach(def IN LISTS defs)
    if(def MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=\"(.*)\"$")
      set(key "${CMAKE_MATCH_1}")
      set(value "${CMAKE_MATCH_2}")
      set(slash "")
      if(value MATCHES "/$")
        set(slash "/")
      endif()
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${value}" NORMALIZE in_build)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${value}" NORMALIZE in_source)
      if(value MATCHES "^\\$<TARGET_FILE:[^>]+>$")
        set(def "${key}=::korvane_test::InBuild(\"$<PATH:RELATIVE_PATH,${value},${CMAKE_BINARY_DIR}>\")")
      elseif(in_build)
        file(RELATIVE_PATH rel "${CMAKE_BINARY_DIR}" "${value}")
        set(def "${key}=::korvane_test::InBuild(\"${rel}${slash}\")")
      elseif(in_source)
        file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${value}")
        set(def "${key}=::korvane_test::InSource(\"${rel}${slash}\")")
      endif()
    endif()
    list(APPEND out "${def}")
  endforeach()
  set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${out}")
endfunction()

# korvane_test(<name> LABELS l... [SUITE_LABELS <suite>=<l>[,<l>...] ...]
#              [ALONE <suite>|<suite>.<case>...] SOURCES ... [LIBS ...] [DEPENDS targets...] [PER_CASE])
# A GoogleTest program whose cases run as CTest tests carrying the labels of
# the deliverables they test: LABELS on every case, and where the program's
# suites test different deliverables, SUITE_LABELS adds a suite's own to its
# cases. The cases of a suite run together, up to 32 a run of the program
# ("Suite.*", or "Suite.*/1", "Suite.*/2", ...: cmake/KorvaneTestBatches.cmake);
# PER_CASE runs each case on its own ("Suite.Case"), for programs whose cases
# need a process of their own. The whole-chain programs (label e2e) run a
# suite's cases together too, up to 8 a run: the suite's fixture starts
# one installation for them (simfront, ServiceHost and the client, about
# 1.5 CPU s under the sanitizers, more than many of the cases themselves),
# and each batch keeps the sum of its cases' allowances; ALONE names the
# suites and cases ("Suite.Case") that need an installation of their own
# for each case (each such case then runs alone). In the race detector's build a
# program with named race cases (korvane_race_cases) runs those alone,
# batched the same way unless it runs per case. KORVANE_DIST (the staged installation), KORVANE_SOURCE_DIR
# and KORVANE_TEST_BINARY_DIR (the program's own build folder) are passed
# in so tests can copy or start what the build staged, as run-time lookups
# (korvane_test_paths).
function(korvane_test name)
  if(NOT KORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "PER_CASE" "TIMEOUT" "LABELS;SUITE_LABELS;ALONE;SOURCES;LIBS;DEPENDS" ${ARGN})
  korvane_shared_test_sources(T_SOURCES ${T_SOURCES})
  add_executable(${name} ${T_SOURCES})
  korvane_test_flags(${name})
  korvane_test_pch_target()
  target_precompile_headers(${name} REUSE_FROM korvane_test_pch)
  target_compile_definitions(${name} PRIVATE
    KORVANE_DIST="${KORVANE_DIST}" KORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KORVANE_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  korvane_test_paths(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} korvane_test_skips GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  if(KORVANE_TEST_UNITY)
    # A test file's own code is small beside what GoogleTest's macros and
    # the shared headers make of it: compiled in groups, each group pays for
    # that once. File-local names must therefore differ between the files of
    # one program.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KORVANE_TEST_UNITY_BATCH})
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if((KORVANE_TSAN AND NOT name IN_LIST KORVANE_TSAN_TESTS) OR (KORVANE_ONLY_TESTS AND NOT name IN_LIST KORVANE_ONLY_TESTS))
    # Not part of this run (the race detector's, or a build of named test
    # programs): left out of the build and of CTest.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  if(KORVANE_TEST_LAUNCHER)
    # Runs each case (and the listing of the cases) through the launcher.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${KORVANE_TEST_LAUNCHER}")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(T_PER_CASE)
    set_target_properties(${name} PROPERTIES KORVANE_TEST_PER_CASE ON)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      # Listing the cases starts the program: under a loaded machine's
      # sanitizers that can take longer than CMake's default of 5 s.
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${T_TIMEOUT})
    set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${name}[1]_tests.cmake")
  else()
    if("e2e" IN_LIST T_LABELS)
      set(chain 1)
    else()
      set(chain 0)
    endif()
    set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${name}[batches].cmake")
    set(batch_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_batches.cmake)
    string(CONCAT batch_content
      "set(batch_name [==[${name}]==])\n"
      "set(batch_exe [==[$<TARGET_FILE:${name}>]==])\n"
      "set(batch_launcher [==[${KORVANE_TEST_LAUNCHER}]==])\n"
      "set(batch_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
      "set(batch_timeout ${T_TIMEOUT})\n"
      "set(batch_max $<IF:${chain},8,32>)\n"
      "set(batch_cap $<IF:${chain},0,600>)\n"
      "set(batch_alone [==[${T_ALONE}]==])\n"
      # The race detector's build: only the program's race cases, when it
      # names some (a property set once the program's file is read).
      "set(batch_only [==[$<$<BOOL:${KORVANE_TSAN}>:$<TARGET_PROPERTY:${name},KORVANE_RACE_CASES>>]==])\n"
      "set(batch_file [==[${tests_file}]==])\n"
      "set(batch_include [==[${batch_include}]==])\n"
      "include([==[${CMAKE_SOURCE_DIR}/cmake/KorvaneTestBatches.cmake]==])\n")
    file(GENERATE OUTPUT ${batch_include} CONTENT "${batch_content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${batch_include})
  endif()
  # gtest_discover_tests cannot pass a list-valued property, so the labels
  # are set by a script CTest runs after the discovered tests are defined.
  set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  # "<suite>=<l>,<l>" entries travel as "<suite>=<l>|<l>" (a list of lists).
  string(REPLACE "," "|" suite_labels "${T_SUITE_LABELS}")
  file(WRITE ${label_script}
    "set(korvane_labels \"${T_LABELS}\")\n"
    "set(korvane_suite_labels \"${suite_labels}\")\n"
    "set(korvane_tests_file \"${tests_file}\")\n"
    "include(${CMAKE_SOURCE_DIR}/cmake/KorvaneTestLabels.cmake)\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
endfunction()

# korvane_fuzz(<name> LABELS l... SOURCES ... [LIBS ...] CORPUS dir)
# With clang and KORVANE_FUZZ: a libFuzzer target, and a test that runs it
# over its kept corpus. Otherwise nothing.
function(korvane_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "LABELS;SOURCES;LIBS" ${ARGN})
  if(NOT KORVANE_FUZZ OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  korvane_common(${name})
  # A fuzzer compiles a product library's files beside its own glue, which
  # keeps file-local names of its own: file by file.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  if(F_LIBS)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
  endif()
  add_dependencies(korvane_fuzzers ${name})
  add_test(NAME ${name}.corpus COMMAND ${name} -runs=0 ${F_CORPUS})
  set_tests_properties(${name}.corpus PROPERTIES LABELS "fuzz;${F_LABELS}" TIMEOUT 300)
endfunction()
if(NOT TARGET korvane_fuzzers)
  add_custom_target(korvane_fuzzers)
endif()

# korvane_bench(<name> SOURCES ... [LIBS ...])
function(korvane_bench name)
  if(NOT KORVANE_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  korvane_common(${name})
  target_compile_definitions(${name} PRIVATE KORVANE_DIST="${KORVANE_DIST}")
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  if(B_DEPENDS)
    add_dependencies(${name} ${B_DEPENDS})
  endif()
endfunction()
