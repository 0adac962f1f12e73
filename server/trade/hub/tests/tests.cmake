# NativeGateway's tests (included from ../CMakeLists.txt).
if(KORVANE_TESTS)
  korvane_stub_header(HUB_TEST_STUBS HubTestStubs.h korvane/SettingsStoreApi.h:ISettingsStore korvane/TradeApi.h:ITradeSpi)
  korvane_test(nativegateway_tests LABELS NativeGateway platform
    SOURCES tests/HubSupportTest.cpp tests/HubFixture.cpp tests/HubRequestTest.cpp tests/HubIntakeTest.cpp tests/HubTradeLogTest.cpp ${HUB_TEST_STUBS}
    LIBS nativegateway_core
    DEPENDS FakeGatewayCtpTestGateway FakeGatewayDolveGateway)
  target_include_directories(nativegateway_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_BINARY_DIR}/generated)
  target_compile_definitions(nativegateway_tests PRIVATE
    FAKE_GATEWAYS="${CMAKE_BINARY_DIR}/server/trade/gateways/tests/fakes/plugins")
endif()
