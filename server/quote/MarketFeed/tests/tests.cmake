korvane_test(marketfeed_frame_tests LABELS MarketFeed
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/IdeaTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/KeyTextTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/QuoteFramesTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/QuoteRecordsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/ContractTextTest.cpp
  LIBS marketfeed_core)

korvane_test(marketfeed_link_tests LABELS MarketFeed simfront AccessGateway
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/QuoteLinkTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/SimQuoteServer.cpp
  LIBS marketfeed_source ${CMAKE_DL_LIBS}
  DEPENDS simfront AccessGateway
  TIMEOUT 180)
