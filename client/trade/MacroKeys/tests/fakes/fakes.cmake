# The shared MacroKeys fake (FakeMacroKeys.h), linked as the static library
# macrokeys_fake: an in-memory catalogue behind IQuickData, every call traced.
if(NOT KORVANE_TESTS OR TARGET macrokeys_fake)
  return()
endif()
add_library(macrokeys_fake STATIC ${CMAKE_CURRENT_LIST_DIR}/FakeMacroKeys.cpp)
korvane_common(macrokeys_fake)
target_include_directories(macrokeys_fake PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(macrokeys_fake PUBLIC korvane_platform)
