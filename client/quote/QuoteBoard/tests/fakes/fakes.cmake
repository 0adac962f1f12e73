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

# The same fake as a client plug-in, for test installations of a real client
# program (copied there as plugins/QuoteBoard/QuoteBoard.so).
korvane_plugin(QuoteBoardFakePlugin OUTPUT_NAME QuoteBoard DEST ${CMAKE_BINARY_DIR}/client/quote/QuoteBoard/fakes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FakeQuoteBoard.cpp ${CMAKE_CURRENT_LIST_DIR}/FakeQuoteBoardPlugin.cpp
  LIBS VornLib korvane_platform)
target_include_directories(QuoteBoardFakePlugin PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/include
  ${CMAKE_SOURCE_DIR}/platform/include)
# Built only for the test programs that install it.
set_target_properties(QuoteBoardFakePlugin PROPERTIES EXCLUDE_FROM_ALL ON)
