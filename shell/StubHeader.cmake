# korvane_stub_header(<out var> <file name> <header>:<Interface> ...): a
# generated header of do-nothing implementations (korvane::stubs::<I>Stub)
# that stand-ins and test plug-ins derive from, written into the calling
# folder's generated/ folder.
include_guard(GLOBAL)
function(korvane_stub_header out name)
  set(generator ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make_stubs.py)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/generated/${name})
  set(deps)
  foreach(spec IN LISTS ARGN)
    string(REPLACE ":" ";" parts ${spec})
    list(GET parts 0 header)
    list(APPEND deps ${CMAKE_SOURCE_DIR}/include/${header})
  endforeach()
  add_custom_command(OUTPUT ${file}
    COMMAND ${KORVANE_PYTHON} ${generator} ${file} -I${CMAKE_SOURCE_DIR}/include ${ARGN}
    DEPENDS ${generator} ${deps}
    COMMENT "Generating ${name}")
  set(${out} ${file} PARENT_SCOPE)
endfunction()
