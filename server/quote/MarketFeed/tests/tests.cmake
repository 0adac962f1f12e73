# Starting simfront and reading its ports, for these tests and the
# end-to-end tests.
add_library(marketfeed_simfront_launch STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/SimfrontLaunch.cpp)
korvane_common(marketfeed_simfront_launch)
target_include_directories(marketfeed_simfront_launch PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)

korvane_test(marketfeed_frame_tests LABELS MarketFeed
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/KeyTextTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/QuoteFramesTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/QuoteRecordsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/ContractTextTest.cpp
  LIBS marketfeed_core marketfeed_history)

korvane_test(marketfeed_tcp_tests LABELS MarketFeed
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/TcpClientTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/FacadeTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/StockCodesTest.cpp
  LIBS marketfeed_source)

korvane_test(marketfeed_link_tests LABELS MarketFeed simfront AccessGateway
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/QuoteLinkTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/AddressChoiceTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/BaseQuoteTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/StoredSpreadsOnSimfrontTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/HistoryOnSimfrontTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/SourceLookupsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/SimQuoteServer.cpp
  LIBS marketfeed_source marketfeed_simfront_launch korvane_fake_control ${CMAKE_DL_LIBS}
  DEPENDS simfront AccessGateway SettingsStoreFake
  TIMEOUT 180)
target_compile_definitions(marketfeed_link_tests PRIVATE SETTINGSSTORE_FAKE_SO="$<TARGET_FILE:SettingsStoreFake>")

# The plug-in in a real ServiceHost (the host's quote fakes stand in for the
# other quote plug-ins) against simfront.
set(mf_host_build ${CMAKE_BINARY_DIR}/server/host)
korvane_test(marketfeed_host_tests LABELS MarketFeed ServiceHost simfront AccessGateway
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/MarketFeedHostTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/SimQuoteServer.cpp
    ${CMAKE_SOURCE_DIR}/server/host/quote/tests/QuoteHostFixture.cpp
    ${CMAKE_SOURCE_DIR}/server/host/tests/TestSupport.cpp
  LIBS servicehost_core marketfeed_simfront_launch
  DEPENDS ServiceHost ServerModuleLoader MarketFeed AccessGateway SharedServices simfront QuoteFakeQuoteHub
    QuoteFakeSettingsStore QuoteFakePriceWatch ServiceHostFakeTradeLedger ServiceHostFakeNativeGateway
    thostmduserapi_se
  TIMEOUT 180)
target_include_directories(marketfeed_host_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/server/host/tests ${CMAKE_SOURCE_DIR}/server/host/quote/tests ${CMAKE_SOURCE_DIR}/server/host
  ${CMAKE_SOURCE_DIR}/sim/include ${CMAKE_SOURCE_DIR}/sim/tests)
target_compile_options(marketfeed_host_tests PRIVATE -Wno-missing-field-initializers)
target_compile_definitions(marketfeed_host_tests PRIVATE
  QUOTE_FAKE_PLUGINS="${mf_host_build}/quotefakes"
  SERVICEHOST_FAKE_PLUGINS="${mf_host_build}/fakeplugins")

korvane_test(marketfeed_quote_tests LABELS MarketFeed
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/QuoteBookTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/BaseStoreTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/CodeMapsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/PriceTextTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/ReversedCompanionsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/SpdSpreadsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/SpreadFormulaTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/StoredSpreadsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/TimeTemplatesTest.cpp
  LIBS marketfeed_source)
