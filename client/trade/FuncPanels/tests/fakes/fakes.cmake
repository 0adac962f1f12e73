# The shared FuncPanels fake (FakeFuncPanels.h), linked as the static library
# funcpanels_fake: the shared text formats from platform/gfx, real frames and
# browser controls, scripted box answers and chosen paths, every call traced,
# every other slot answering null.
if(NOT KORVANE_TESTS OR TARGET funcpanels_fake)
  return()
endif()
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
set(funcpanels_fake_dir ${CMAKE_CURRENT_LIST_DIR})
korvane_stub_header(FUNCPANELS_FAKE_STUBS FuncPanelsFakeStubs.h korvane/FuncPanelsApi.h:IFuncFactory)
add_library(funcpanels_fake STATIC ${funcpanels_fake_dir}/FakeFuncPanels.cpp ${FUNCPANELS_FAKE_STUBS})
korvane_common(funcpanels_fake)
target_compile_options(funcpanels_fake PRIVATE -Wno-unused-parameter)
target_include_directories(funcpanels_fake PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_include_directories(funcpanels_fake PUBLIC ${funcpanels_fake_dir} ${CMAKE_SOURCE_DIR}/include)
# Frames and browser controls are FuncPanels' own.
target_link_libraries(funcpanels_fake PUBLIC funcpanels_core VornLib korvane_platform)
