# The shared QuoteBoard fake (FakeQuoteBoard.h), linked as the static
# library quoteboard_fake: grids, panels and charts as real controls whose
# every facade call is logged and whose answers a test scripts.
if(NOT KORVANE_TESTS OR TARGET quoteboard_fake)
  return()
endif()
add_library(quoteboard_fake STATIC ${CMAKE_CURRENT_LIST_DIR}/FakeQuoteBoard.cpp)
korvane_common(quoteboard_fake)
target_include_directories(quoteboard_fake PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(quoteboard_fake PUBLIC VornLib korvane_platform)
