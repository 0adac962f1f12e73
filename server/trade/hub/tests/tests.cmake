# NativeGateway's tests (included from ../CMakeLists.txt).
if(KORVANE_TESTS)
  korvane_stub_header(HUB_TEST_STUBS HubTestStubs.h korvane/AccessGatewayApi.h:IAccessGateway korvane/VornApi.h:IVornApi)
  korvane_test(nativegateway_tests LABELS NativeGateway AccessGateway MarketFeed platform
    SOURCES tests/HubSupportTest.cpp tests/HubPositionTest.cpp tests/HubFixture.cpp tests/HubRequestTest.cpp tests/HubIntakeTest.cpp tests/HubTradeLogTest.cpp tests/HubStoreTest.cpp tests/HubRecordTest.cpp tests/HubLifeTest.cpp
      ${HUB_TEST_STUBS}
    LIBS nativegateway_core marketfeed_fake_control korvane_fake_control
    DEPENDS FakeGatewayCtpTestGateway FakeGatewayDolveGateway MarketFeedFake NativeGateway SettingsStoreFake AccessGateway)
  target_include_directories(nativegateway_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_BINARY_DIR}/generated)
  target_compile_definitions(nativegateway_tests PRIVATE
    FAKE_GATEWAYS="${CMAKE_BINARY_DIR}/server/trade/gateways/tests/fakes/plugins"
    MARKETFEED_FAKE_SO="$<TARGET_FILE:MarketFeedFake>"
    ACCESSGATEWAY_SO="$<TARGET_FILE:AccessGateway>"
    NATIVEGATEWAY_SO="$<TARGET_FILE:NativeGateway>"
    SETTINGSSTORE_FAKE_SO="$<TARGET_FILE:SettingsStoreFake>")
  # Under the race detector only the intake of an adapter's login record
  # while the adapter's threads write its session state, and the open rules
  # while a session's events update it.
  korvane_race_cases(nativegateway_tests HubTest.AnAdaptersLoginRecordIsCopiedWhileItsThreadsWriteItsState
    HubTest.OpenRulesReadTheSessionsWhileTheirEventsUpdateThem)
endif()

# NativeGateway in a real ServiceHost with the fake adapters; the client is
# the test over the real pipes.
if(KORVANE_TESTS AND TARGET ServiceHost)
  korvane_test(nativegateway_host_tests LABELS NativeGateway ServiceHost TradeLedger AccessGateway LogServer platform
    SOURCES tests/HubHostTest.cpp ${CMAKE_SOURCE_DIR}/server/host/tests/TestSupport.cpp
    LIBS servicehost_core nativegateway_core
    DEPENDS ServiceHost ServerModuleLoader NativeGateway LogServer AccessGateway TradeLedger
      FakeGatewayCtpTestGateway FakeGatewayDolveGateway
      TradeFakeTradeLedger TradeFakeSettingsStore TradeFakePriceWatch TradeFakeSharedServices
      ServiceHostFakeMarketFeed ServiceHostFakeQuoteHub)
  target_include_directories(nativegateway_host_tests PRIVATE ${CMAKE_SOURCE_DIR}/server/host/tests)
  target_compile_options(nativegateway_host_tests PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(nativegateway_host_tests PRIVATE
    FAKE_GATEWAYS="${CMAKE_BINARY_DIR}/server/trade/gateways/tests/fakes/plugins"
    TRADE_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/tradefakes"
    SERVICEHOST_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/fakeplugins")
endif()
