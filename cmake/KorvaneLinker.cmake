# KORVANE_LINKER: the linker every program, library and plug-in links with
# (-fuse-ld=<name>), e.g. mold, which links the large sanitizer test
# programs in a fraction of the default linker's time. Empty: the compiler's
# default. A compiler that refuses the name links with its default, and the
# configure log says so in one line.
set(KORVANE_LINKER "" CACHE STRING "Linker to link with (-fuse-ld=<name>, e.g. mold); empty: the compiler's default")
if(KORVANE_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${KORVANE_LINKER}" KORVANE_LINKER_WORKS_${KORVANE_LINKER})
  if(KORVANE_LINKER_WORKS_${KORVANE_LINKER})
    add_link_options("-fuse-ld=${KORVANE_LINKER}")
    message(STATUS "Linking with ${KORVANE_LINKER}")
  else()
    message(STATUS "KORVANE_LINKER=${KORVANE_LINKER}: ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} cannot link with it; linking with the default linker")
  endif()
endif()
