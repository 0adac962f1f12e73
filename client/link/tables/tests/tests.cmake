# Trade tables, configuration blocks and lists (included from
# client/link/CMakeLists.txt; paths relative to client/link).

# TradeLedger and SettingsStore stand-ins that a real ServiceHost loads.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
korvane_stub_header(TABLES_FAKE_STUBS TablesFakeStubs.h
  korvane/TradeTabApi.h:ITradeTab korvane/SettingsStoreApi.h:ISettingsStore)
set(tables_fake_targets)
foreach(name TradeLedger SettingsStore)
  korvane_plugin(TablesFake${name} SERVER OUTPUT_NAME ${name}
    DEST ${CMAKE_CURRENT_BINARY_DIR}/tablesfakes/${name}
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tables/tests/fakes/Fake${name}.cpp ${TABLES_FAKE_STUBS})
  target_include_directories(TablesFake${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
  target_compile_options(TablesFake${name} PRIVATE -Wno-unused-parameter)
  list(APPEND tables_fake_targets TablesFake${name})
endforeach()

set(tables_host_fakes)
foreach(name MarketFeed AccessGateway QuoteHub SharedServices PriceWatch NativeGateway)
  if(TARGET ServiceHostFake${name})
    list(APPEND tables_host_fakes ServiceHostFake${name})
  endif()
endforeach()

korvane_test(clientlink_tables_tests LABELS ClientLink ServiceHost
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tables/tests/TableRequestsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tables/tests/TableRowsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tables/tests/ConfigStoreTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tables/tests/TablesHostedTest.cpp
    ${clientlink_support} $<TARGET_OBJECTS:clientlink_objects>
  LIBS korvane_platform korvane_thread servicehost_records clientlink_timemath korvane_optionmath pthread
  DEPENDS ClientLink ServiceHost ServerModuleLoader ${tables_fake_targets} ${tables_host_fakes})
target_include_directories(clientlink_tables_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/tables/tests)
target_compile_options(clientlink_tables_tests PRIVATE -Wno-missing-field-initializers)
target_compile_definitions(clientlink_tables_tests PRIVATE
  SERVICEHOST_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/fakeplugins"
  TABLES_FAKE_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/tablesfakes")
