# The shared IndicatorHub fake (FakeIndicatorHub.h), linked as the static
# library indicatorhub_fake: a catalogue from a table and plain formulas.
if(NOT KORVANE_TESTS OR TARGET indicatorhub_fake)
  return()
endif()
add_library(indicatorhub_fake STATIC ${CMAKE_CURRENT_LIST_DIR}/FakeIndicatorHub.cpp)
korvane_common(indicatorhub_fake)
target_include_directories(indicatorhub_fake PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/include)

# The same fake as a client plug-in, for test installations of a real client
# program (copied there as plugins/IndicatorHub/IndicatorHub.so).
korvane_plugin(IndicatorHubFakePlugin OUTPUT_NAME IndicatorHub
  DEST ${CMAKE_BINARY_DIR}/client/quote/IndicatorHub/fakes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FakeIndicatorHub.cpp ${CMAKE_CURRENT_LIST_DIR}/FakeIndicatorHubPlugin.cpp)
target_include_directories(IndicatorHubFakePlugin PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/include)
# Built only for the test programs that install it.
set_target_properties(IndicatorHubFakePlugin PROPERTIES EXCLUDE_FROM_ALL ON)
