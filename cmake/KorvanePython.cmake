# Python extension modules of our own, written in Python and compiled with
# Cython for the interpreter StrategyHost embeds and the tests run:
# /usr/bin/python3 (KORVANE_PYTHON), never another python on the PATH.
#
# korvane_python_module(<name> <source.py>)
#   Runs `cython3 -3` on the source with Debian's Cython defaults (a def of
#   one argument becomes a function that takes one positional argument and
#   no keywords) and builds <name><EXT_SUFFIX> (e.g.
#   zq_statistics.cpython-311-x86_64-linux-gnu.so) into the installation's
#   <dist>/Zudev/Dlls. The module's name comes from the file's name, so the
#   two must agree. Built without sanitizer flags in every build: the
#   uninstrumented interpreter loads them.
#
# korvane_python_test(<name> MODULE <test module> LABELS l... [TIMEOUT s])
#   A CTest test that runs `/usr/bin/python3 -m unittest <test module>` in
#   the calling folder's tests/ with PYTHONPATH on <dist>/Zudev/Dlls (site
#   left on: numpy comes from Debian's dist-packages). Like a test program,
#   it is left out of the race detector's build and of builds of named test
#   programs unless named there.

set(KORVANE_CYTHON /usr/bin/cython3 CACHE FILEPATH "Cython compiler (Debian's cython3)")
if(NOT EXISTS ${KORVANE_CYTHON})
  message(FATAL_ERROR "${KORVANE_CYTHON} is missing: scripts/install-deps.sh installs cython3")
endif()
execute_process(
  COMMAND ${KORVANE_PYTHON} -c "import sysconfig; print(sysconfig.get_config_var('EXT_SUFFIX')); print(sysconfig.get_paths()['include'])"
  OUTPUT_VARIABLE _korvane_python_out RESULT_VARIABLE _korvane_python_rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _korvane_python_rc EQUAL 0)
  message(FATAL_ERROR "${KORVANE_PYTHON} did not answer for its extension suffix: scripts/install-deps.sh installs python3")
endif()
string(REPLACE "\n" ";" _korvane_python_out "${_korvane_python_out}")
list(GET _korvane_python_out 0 KORVANE_PYTHON_EXT_SUFFIX)
list(GET _korvane_python_out 1 KORVANE_PYTHON_INCLUDE)
if(NOT EXISTS ${KORVANE_PYTHON_INCLUDE}/Python.h)
  message(FATAL_ERROR "${KORVANE_PYTHON_INCLUDE}/Python.h is missing: scripts/install-deps.sh installs libpython3-dev")
endif()
# The folder of the installation the strategies' module path names "/Dlls".
set(KORVANE_PYTHON_MODULE_DIR ${KORVANE_DIST}/Zudev/Dlls)

function(korvane_python_module name source)
  get_filename_component(src ${source} ABSOLUTE)
  get_filename_component(src_dir ${src} DIRECTORY)
  get_filename_component(src_file ${src} NAME)
  get_filename_component(stem ${src} NAME_WE)
  if(NOT stem STREQUAL name)
    message(FATAL_ERROR "korvane_python_module(${name}): the module's name comes from its file, ${src_file}")
  endif()
  set(c_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.c)
  # Run in the source's folder with its bare file name, so the generated C
  # names no folder and is the same in every worktree (ccache reuses it).
  add_custom_command(OUTPUT ${c_file}
    COMMAND ${KORVANE_CYTHON} -3 ${src_file} -o ${c_file}
    WORKING_DIRECTORY ${src_dir}
    DEPENDS ${src}
    COMMENT "Cython: ${name}"
    VERBATIM)
  add_library(${name} MODULE ${c_file})
  target_include_directories(${name} SYSTEM PRIVATE ${KORVANE_PYTHON_INCLUDE})
  # The flags the interpreter's own extensions build with; the generated
  # code's warnings are Cython's, not ours.
  target_compile_options(${name} PRIVATE -fwrapv -fno-strict-aliasing -w)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX "${KORVANE_PYTHON_EXT_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY ${KORVANE_PYTHON_MODULE_DIR}
    C_VISIBILITY_PRESET hidden
    UNITY_BUILD OFF)
endfunction()

function(korvane_python_test name)
  if(NOT KORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "MODULE;TIMEOUT" "LABELS" ${ARGN})
  if((KORVANE_TSAN AND NOT name IN_LIST KORVANE_TSAN_TESTS) OR (KORVANE_ONLY_TESTS AND NOT name IN_LIST KORVANE_ONLY_TESTS))
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_test(NAME ${name} COMMAND ${KORVANE_PYTHON} -m unittest -v ${T_MODULE}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  # No byte-code files in the source tree (the tests import the sources
  # by path as well).
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "PYTHONPATH=${KORVANE_PYTHON_MODULE_DIR};PYTHONDONTWRITEBYTECODE=1")
endfunction()
