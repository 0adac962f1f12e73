# Compiles go through ccache when it is installed (KORVANE_CCACHE), with the
# settings that let a build reuse what another build folder or worktree of
# the same sources compiled. They travel in ccache's environment variables
# on each compile's command line, so they hold without any ccache.conf (and
# over whatever one says about them):
#   CCACHE_BASEDIR    paths below the folder that holds both the sources and
#                     the build folder are hashed relative to the build
#                     folder, so two worktrees' compiles look alike;
#   CCACHE_NOHASHDIR  the build folder itself is not hashed (the debug
#                     information's compile folder is then the first
#                     build's, which gdb does not need: paths are relative);
#   CCACHE_SLOPPINESS the precompiled headers every target reuses: without
#                     pch_defines and time_macros ccache declines every
#                     compile that uses one ("Could not use precompiled
#                     header"), and a header precompiled during this build is
#                     newer than the compiles that include it (include_file_
#                     mtime, include_file_ctime).
# The test programs' compile lines name no folder: the paths they need
# (KORVANE_DIST and the others) are looked up at run time
# (korvane_test_paths in cmake/Korvane.cmake), so they are reused as well.
# CCACHE_DISABLE=1 in the environment still turns ccache off (CI measures
# its compiles without it); set when the build folder is configured, the
# compiles run the compiler directly, without the launcher's two processes
# per compile (about 15 ms of CPU each). A launcher given on the command
# line is kept.
option(KORVANE_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_PROGRAM ccache)
set(_korvane_ccache_off FALSE)
if(DEFINED ENV{CCACHE_DISABLE} AND NOT "$ENV{CCACHE_DISABLE}" MATCHES "^(|0|[Ff][Aa][Ll][Ss][Ee]|[Nn][Oo])$")
  set(_korvane_ccache_off TRUE)
  if(KORVANE_CCACHE AND CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    message(STATUS "CCACHE_DISABLE is set: compiling without ccache (configure again without it to use ccache)")
  endif()
endif()
if(KORVANE_CCACHE AND CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT _korvane_ccache_off)
  # The deepest folder above (or at) both the sources and the build folder.
  # When that is / (a build folder elsewhere), only the sources' paths are
  # made relative.
  set(_korvane_base "${CMAKE_SOURCE_DIR}")
  while(NOT _korvane_base STREQUAL "/")
    cmake_path(IS_PREFIX _korvane_base "${CMAKE_BINARY_DIR}" NORMALIZE _korvane_in)
    if(_korvane_in)
      break()
    endif()
    cmake_path(GET _korvane_base PARENT_PATH _korvane_base)
  endwhile()
  if(_korvane_base STREQUAL "/")
    set(_korvane_base "${CMAKE_SOURCE_DIR}")
  endif()
  set(_korvane_launcher ${CMAKE_COMMAND} -E env
    "CCACHE_BASEDIR=${_korvane_base}" CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_korvane_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_korvane_launcher})
  message(STATUS "Compiling through ccache (base folder ${_korvane_base})")
endif()
