# The stand-ins' tests (included from shell/CMakeLists.txt): each stand-in is
# loaded as a real plug-in by a real ServiceHost; ServiceHost's quote test
# fixture and fakes supply the other plug-ins.
set(servicehost_build ${CMAKE_BINARY_DIR}/server/host)

korvane_stub_header(SHELL_FAKE_STUBS ShellFakeStubs.h korvane/VornApi.h:IVornApi)
korvane_plugin(ShellFakeMarketFeed SERVER OUTPUT_NAME MarketFeed
  DEST ${CMAKE_CURRENT_BINARY_DIR}/shellfakes/MarketFeed
  SOURCES tests/fakes/LoginFeed.cpp ${SHELL_FAKE_STUBS})
target_include_directories(ShellFakeMarketFeed PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)

set(standin_fixture
  ${CMAKE_SOURCE_DIR}/server/host/quote/tests/QuoteHostFixture.cpp
  ${CMAKE_SOURCE_DIR}/server/host/tests/TestSupport.cpp
  tests/StandInHost.cpp)
set(standin_depends ServiceHost ServerModuleLoader ShellFakeMarketFeed QuoteFakeQuoteHub
  QuoteFakeSettingsStore QuoteFakePriceWatch ServiceHostFakeTradeLedger ServiceHostFakeNativeGateway)

function(shell_standin_test name)
  cmake_parse_arguments(S "" "" "LABELS;SOURCES;DEPENDS" ${ARGN})
  korvane_test(${name} LABELS ${S_LABELS} ServiceHost
    SOURCES ${standin_fixture} ${S_SOURCES}
    LIBS servicehost_core
    DEPENDS ${standin_depends} ${S_DEPENDS})
  target_include_directories(${name} PRIVATE
    ${CMAKE_SOURCE_DIR}/server/host/tests ${CMAKE_SOURCE_DIR}/server/host/quote/tests ${CMAKE_SOURCE_DIR}/server/host)
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(${name} PRIVATE
    QUOTE_FAKE_PLUGINS="${servicehost_build}/quotefakes"
    SERVICEHOST_FAKE_PLUGINS="${servicehost_build}/fakeplugins"
    SHELL_FAKE_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/shellfakes")
endfunction()

shell_standin_test(accessgateway_tests LABELS AccessGateway
  SOURCES tests/AccessGatewayTest.cpp DEPENDS AccessGateway SharedServices)

shell_standin_test(sharedservices_tests LABELS SharedServices
  SOURCES tests/SharedServicesTest.cpp ${CMAKE_SOURCE_DIR}/sim/tests/SimFrontProcess.cpp
  DEPENDS AccessGateway SharedServices simfront)
# Its spread orders are worked by a real simfront's order cloud.
target_link_libraries(sharedservices_tests PRIVATE shell_cloudtls korvane_optionmath)
target_include_directories(sharedservices_tests PRIVATE ${CMAKE_SOURCE_DIR}/sim/tests)

# The spread-order book against the order cloud's pushes.
korvane_test(sharedservices_book_tests LABELS SharedServices
  SOURCES tests/ServerOrderBookTest.cpp SharedServices/ServerOrderBook.cpp LIBS pthread)
target_include_directories(sharedservices_book_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/SharedServices)

# The fast order window's checks and quick operations over scripted sources.
korvane_test(sharedservices_fast_tests LABELS SharedServices
  SOURCES tests/FastOrdersTest.cpp SharedServices/FastOrders.cpp LIBS servicehost_records pthread)
target_include_directories(sharedservices_fast_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/SharedServices)

# The order entry's checks and their answers on their own.
korvane_test(sharedservices_entry_tests LABELS SharedServices
  SOURCES tests/OrderEntryTest.cpp SharedServices/OrderEntry.cpp SharedServices/ServerOrderBook.cpp
  LIBS servicehost_records pthread)
target_include_directories(sharedservices_entry_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/SharedServices)

# The contract data records on their own, against a MarketFeed driven step by step.
korvane_test(sharedservices_feed_tests LABELS SharedServices
  SOURCES tests/ContractDataFeedTest.cpp SharedServices/ContractDataFeed.cpp ${SHELL_FAKE_STUBS}
  LIBS pthread)
target_include_directories(sharedservices_feed_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/SharedServices
  ${CMAKE_CURRENT_BINARY_DIR}/generated)

korvane_test(accessgateway_plugin_tests LABELS AccessGateway
  SOURCES tests/AccessGatewayPluginTest.cpp ${CMAKE_SOURCE_DIR}/server/host/tests/TestSupport.cpp
  LIBS servicehost_core ${CMAKE_DL_LIBS}
  DEPENDS AccessGateway)
target_include_directories(accessgateway_plugin_tests PRIVATE ${CMAKE_SOURCE_DIR}/server/host/tests)

# The charts' look-ups and line drags on the plug-in itself, over a trade hub of the test's own.
korvane_stub_header(SHELL_LINES_STUBS ShellLinesStubs.h korvane/TradeApi.h:ITradeApi korvane/TradeApi.h:ITradeData)
# The plug-in's pump thread delivers one case's chart notices after the case
# has ended: each case in a process of its own, so that a case hears its own.
korvane_test(sharedservices_lines_tests PER_CASE LABELS SharedServices
  SOURCES tests/ChartLinesPluginTest.cpp ${CMAKE_SOURCE_DIR}/server/host/tests/TestSupport.cpp ${SHELL_LINES_STUBS}
  LIBS servicehost_core ${CMAKE_DL_LIBS}
  DEPENDS SharedServices)
target_include_directories(sharedservices_lines_tests PRIVATE ${CMAKE_SOURCE_DIR}/server/host/tests
  ${CMAKE_CURRENT_BINARY_DIR}/generated)
