korvane_test(marketfeed_frame_tests LABELS MarketFeed
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/IdeaTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/KeyTextTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/QuoteFramesTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/QuoteRecordsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/ContractTextTest.cpp
  LIBS marketfeed_core)
