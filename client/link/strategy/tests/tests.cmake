# The strategy-order part's tests (included from client/link/CMakeLists.txt,
# so CMAKE_CURRENT_SOURCE_DIR is client/link).
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)

# A SharedServices stand-in that answers the strategy-order requests a real
# ServiceHost forwards to it and records every call in a trace file.
korvane_stub_header(STRATEGY_FAKE_STUBS StrategyFakeStubs.h korvane/SharedServicesApi.h:ISharedServices)
korvane_plugin(StrategyFakeSharedServices SERVER OUTPUT_NAME SharedServices
  DEST ${CMAKE_CURRENT_BINARY_DIR}/strategyfakes/SharedServices
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/strategy/tests/fakes/FakeSharedServices.cpp ${STRATEGY_FAKE_STUBS}
  LIBS servicehost_records)
target_include_directories(StrategyFakeSharedServices PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated
  ${CMAKE_SOURCE_DIR}/server/trade/hub/tests/fakes)
target_compile_options(StrategyFakeSharedServices PRIVATE -Wno-unused-parameter)

set(strategy_fake_deps ClientLink ServiceHost ServerModuleLoader StrategyFakeSharedServices)
foreach(name MarketFeed AccessGateway TradeLedger QuoteHub SettingsStore PriceWatch NativeGateway)
  list(APPEND strategy_fake_deps ServiceHostFake${name})
endforeach()

korvane_test(clientlink_strategy_tests LABELS ClientLink ServiceHost
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/strategy/tests/StrategyRequestsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/strategy/tests/StrategyAnswersTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/strategy/tests/StrategyOrdersHostedTest.cpp
    ${clientlink_support} $<TARGET_OBJECTS:clientlink_objects>
  LIBS korvane_platform korvane_thread servicehost_records clientlink_timemath korvane_optionmath pthread
  DEPENDS ${strategy_fake_deps})
target_include_directories(clientlink_strategy_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/server/trade/hub/tests/fakes)
target_compile_options(clientlink_strategy_tests PRIVATE -Wno-missing-field-initializers)
target_compile_definitions(clientlink_strategy_tests PRIVATE
  SERVICEHOST_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/fakeplugins"
  STRATEGY_FAKE_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/strategyfakes")
