# TradeLedger's tests (included from server/trade/ledger/CMakeLists.txt).
set(ledger_hub_fake ${CMAKE_BINARY_DIR}/server/trade/hub/tests/fakes/NativeGateway/NativeGateway.so)
set(ledger_lang_fake ${CMAKE_BINARY_DIR}/shell/ServerLangPack/tests/fakes/ServerLangPack/ServerLangPack.so)

# Its cases leave process-wide state behind them (the plug-in's globals,
# set up once a process): each case runs in a process of its own.
korvane_test(tradeledger_tests PER_CASE
  LABELS TradeLedger NativeGateway SharedServices ServerLangPack MarketFeed
  SOURCES
    tests/LedgerFixture.cpp
    tests/TickTest.cpp
    tests/IntakeTest.cpp
    tests/RowsTest.cpp
    tests/ExportTest.cpp
    tests/KindsTest.cpp
  LIBS tradeledger_core korvane_platform marketfeed_fake_control ${CMAKE_DL_LIBS}
  DEPENDS TradeFakeNativeGateway FakeServerLangPack SharedServices MarketFeedFake TradeFakeSharedServices)
target_include_directories(tradeledger_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${CMAKE_SOURCE_DIR}/server/trade/hub/tests/fakes)
target_compile_options(tradeledger_tests PRIVATE -Wno-missing-field-initializers)
target_compile_definitions(tradeledger_tests PRIVATE
  HUB_FAKE_SO="${ledger_hub_fake}" LANG_FAKE_SO="${ledger_lang_fake}"
  MARKETFEED_FAKE_SO="$<TARGET_FILE:MarketFeedFake>"
  SHARED_FAKE_SO="${CMAKE_BINARY_DIR}/server/host/tradefakes/SharedServices/SharedServices.so")
# Under the race detector: the update thread reading an order the hub
# rewrites in place.
korvane_race_cases(tradeledger_tests Ledger.AnOrderRewrittenBackToBackEndsInItsLastState)

# The real plug-in in a real ServiceHost (the host's trade fixture).
korvane_test(tradeledger_host_tests
  LABELS TradeLedger ServiceHost NativeGateway ServerLangPack
  SOURCES
    tests/LedgerHostTest.cpp
    ${CMAKE_SOURCE_DIR}/server/host/trade/tests/TradeHostFixture.cpp
    ${CMAKE_SOURCE_DIR}/server/host/tests/TestSupport.cpp
  LIBS servicehost_core
  DEPENDS ServiceHost ServerModuleLoader AccessGateway TradeLedger TradeFakeNativeGateway ServerLangPack
    TradeFakeSettingsStore TradeFakePriceWatch TradeFakeSharedServices ServiceHostFakeMarketFeed ServiceHostFakeQuoteHub)
target_include_directories(tradeledger_host_tests PRIVATE ${CMAKE_SOURCE_DIR}/server/host/tests
  ${CMAKE_SOURCE_DIR}/server/host/trade/tests ${CMAKE_SOURCE_DIR}/server/trade/hub/tests/fakes)
target_compile_options(tradeledger_host_tests PRIVATE -Wno-missing-field-initializers)
target_compile_definitions(tradeledger_host_tests PRIVATE
  TRADE_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/tradefakes"
  HUB_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/trade/hub/tests/fakes"
  SERVICEHOST_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/fakeplugins")

# Orders on simfront through the CTP gateway, the hub and the ledger, with
# ClientLink in the test on the real pipes to a ServiceHost holding the
# shipped server plug-ins.
set(ledger_link ${CMAKE_SOURCE_DIR}/client/link)
korvane_test(tradeledger_simfront_tests TIMEOUT 300
  LABELS TradeLedger simfront ServiceHost NativeGateway CtpV6Gateway ClientLink
  SOURCES
    tests/LedgerSimfrontTest.cpp
    ${ledger_link}/tests/HostedLink.cpp
    ${ledger_link}/tests/LinkTestSupport.cpp
    $<TARGET_OBJECTS:clientlink_objects>
  LIBS korvane_platform korvane_thread servicehost_records clientlink_timemath korvane_optionmath
    marketfeed_simfront_launch pthread
  DEPENDS simfront ServiceHost ServerModuleLoader ClientLink MarketFeed AccessGateway TradeLedger QuoteHub
    SharedServices SettingsStore PriceWatch NativeGateway CtpV6Gateway CtpGateway ServerLangPack ReplayFeed LogServer
    korvane_config)
target_include_directories(tradeledger_simfront_tests PRIVATE ${ledger_link} ${ledger_link}/tests
  ${ledger_link}/orders/tests)
target_compile_options(tradeledger_simfront_tests PRIVATE -Wno-missing-field-initializers)
