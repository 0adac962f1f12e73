# Tests of the orders part (included from client/link/CMakeLists.txt inside
# its tests block; paths are relative to client/link).

# Requests and answers against a stand-in server on the real pipes, and the
# order display texts over reference data the stand-in sends.
korvane_test(clientlink_orders_tests LABELS ClientLink
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/orders/tests/OrderRequestsTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/orders/tests/TradeAnswersTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/orders/tests/OrderTextTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/LinkTestSupport.cpp $<TARGET_OBJECTS:clientlink_objects>
  LIBS korvane_platform korvane_thread servicehost_records clientlink_timemath korvane_optionmath pthread
  DEPENDS ClientLink)
target_include_directories(clientlink_orders_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/orders/tests)
target_compile_options(clientlink_orders_tests PRIVATE -Wno-missing-field-initializers)

# A small trade hub standing in for NativeGateway inside a real ServiceHost.
korvane_stub_header(ORDERS_FAKE_STUBS OrdersFakeStubs.h korvane/TradeApi.h:ITradeApi korvane/TradeApi.h:ITradeData)
korvane_plugin(OrdersFakeNativeGateway SERVER OUTPUT_NAME NativeGateway
  DEST ${CMAKE_CURRENT_BINARY_DIR}/ordersfakes/NativeGateway
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/orders/tests/fakes/OrdersFakeNativeGateway.cpp ${ORDERS_FAKE_STUBS})
target_include_directories(OrdersFakeNativeGateway PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_compile_options(OrdersFakeNativeGateway PRIVATE -Wno-unused-parameter)
set(orders_fake_native_gateway ${CMAKE_CURRENT_BINARY_DIR}/ordersfakes/NativeGateway/NativeGateway.so)

set(orders_hosted_deps ClientLink ServiceHost ServerModuleLoader OrdersFakeNativeGateway)
foreach(name MarketFeed AccessGateway TradeLedger QuoteHub SharedServices SettingsStore PriceWatch NativeGateway)
  if(TARGET ServiceHostFake${name})
    list(APPEND orders_hosted_deps ServiceHostFake${name})
  endif()
endforeach()

# Order entry and trade queries against a real ServiceHost.
korvane_test(clientlink_orders_hosted_tests LABELS ClientLink ServiceHost
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/orders/tests/OrderEntryHostedTest.cpp
          ${clientlink_support} $<TARGET_OBJECTS:clientlink_objects>
  LIBS korvane_platform korvane_thread servicehost_records clientlink_timemath korvane_optionmath pthread
  DEPENDS ${orders_hosted_deps})
target_include_directories(clientlink_orders_hosted_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/orders/tests)
target_compile_options(clientlink_orders_hosted_tests PRIVATE -Wno-missing-field-initializers)
target_compile_definitions(clientlink_orders_hosted_tests PRIVATE
  SERVICEHOST_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/fakeplugins"
  ORDERS_FAKE_NATIVE_GATEWAY="${orders_fake_native_gateway}")

# Order insert to its answer through a real ServiceHost and the fake hub.
korvane_bench(clientlink_orders_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/link/OrderRoundTripBench.cpp
          ${clientlink_support} $<TARGET_OBJECTS:clientlink_objects>
  LIBS korvane_platform korvane_thread servicehost_records clientlink_timemath korvane_optionmath pthread
  DEPENDS ${orders_hosted_deps})
if(TARGET clientlink_orders_bench)
  target_include_directories(clientlink_orders_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_options(clientlink_orders_bench PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(clientlink_orders_bench PRIVATE
    SERVICEHOST_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/fakeplugins"
    ORDERS_FAKE_NATIVE_GATEWAY="${orders_fake_native_gateway}")
endif()
