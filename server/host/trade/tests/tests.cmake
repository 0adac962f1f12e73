# The trade side's tests (included from server/host/CMakeLists.txt, so paths
# below are relative to server/host).
# The trade handlers convert records with servicehost_records.
target_link_libraries(servicehost_core PUBLIC servicehost_records)

# Fake plug-ins that stand in for TradeLedger, SettingsStore, PriceWatch and
# SharedServices, loaded by a real ServiceHost; NativeGateway is the shared
# hub fake (server/trade/hub/tests/fakes, target TradeFakeNativeGateway).
set(hub_fakes ${CMAKE_SOURCE_DIR}/server/trade/hub/tests/fakes)
korvane_stub_header(TRADE_FAKE_STUBS TradeFakeStubs.h
  korvane/TradeTabApi.h:ITradeTab
  korvane/SettingsStoreApi.h:ISettingsStore korvane/PriceWatchApi.h:IPriceAlertApi
  korvane/SharedServicesApi.h:ISharedServices)
set(trade_fake_targets TradeFakeNativeGateway)
foreach(name TradeLedger SettingsStore PriceWatch SharedServices)
  korvane_plugin(TradeFake${name} SERVER OUTPUT_NAME ${name}
    DEST ${CMAKE_CURRENT_BINARY_DIR}/tradefakes/${name}
    SOURCES trade/tests/fakes/FakeServices.cpp ${TRADE_FAKE_STUBS})
  target_compile_definitions(TradeFake${name} PRIVATE FAKE_${name})
  target_include_directories(TradeFake${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated ${hub_fakes})
  target_compile_options(TradeFake${name} PRIVATE -Wno-unused-parameter)
  list(APPEND trade_fake_targets TradeFake${name})
endforeach()

korvane_test(servicehost_trade_tests
  LABELS ServiceHost platform NativeGateway TradeLedger SettingsStore PriceWatch SharedServices AccessGateway
  SOURCES
    trade/tests/TradeHostFixture.cpp
    trade/tests/OrderEntryTest.cpp
    trade/tests/TradeNoticeTest.cpp
    trade/tests/LoginAndListTest.cpp
    trade/tests/ServerOrderTest.cpp
    tests/TestSupport.cpp
  LIBS servicehost_core
  DEPENDS ServiceHost ServerModuleLoader AccessGateway ${trade_fake_targets} ${fake_targets})
target_include_directories(servicehost_trade_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_compile_options(servicehost_trade_tests PRIVATE -Wno-missing-field-initializers)
target_compile_definitions(servicehost_trade_tests PRIVATE
  TRADE_FAKE_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/tradefakes"
  HUB_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/trade/hub/tests/fakes"
  SERVICEHOST_FAKE_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/fakeplugins")

korvane_test(servicehost_trade_unit_tests LABELS ServiceHost
  SOURCES trade/tests/TradeRecordsTest.cpp tests/TestSupport.cpp
  LIBS servicehost_core)
target_include_directories(servicehost_trade_unit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_compile_options(servicehost_trade_unit_tests PRIVATE -Wno-missing-field-initializers -Wno-invalid-offsetof)
