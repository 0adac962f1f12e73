# The quote side's tests (included from server/host/CMakeLists.txt, so paths
# below are relative to server/host).
# The quote handlers convert records with servicehost_records.
target_link_libraries(servicehost_core PUBLIC servicehost_records)

korvane_test(servicehost_quote_unit_tests LABELS ServiceHost
  SOURCES quote/tests/QuoteRecordsTest.cpp)

# Fake plug-ins of the quote side, loaded by a real ServiceHost.
korvane_stub_header(QUOTE_FAKE_STUBS QuoteFakeStubs.h
  korvane/VornApi.h:IVornApi korvane/QuoteHubApi.h:QuoteHubAPI korvane/SettingsStoreApi.h:ISettingsStore
  korvane/PriceWatchApi.h:IPriceAlertApi korvane/AccessGatewayApi.h:IAccessGateway
  korvane/SharedServicesApi.h:ISharedServices)
set(quote_fake_targets)
foreach(name MarketFeed QuoteHub SettingsStore PriceWatch AccessGateway SharedServices)
  korvane_plugin(QuoteFake${name} SERVER OUTPUT_NAME ${name}
    DEST ${CMAKE_CURRENT_BINARY_DIR}/quotefakes/${name}
    SOURCES quote/tests/fakes/FakeQuotePlugins.cpp ${QUOTE_FAKE_STUBS})
  target_compile_definitions(QuoteFake${name} PRIVATE FAKE_${name})
  target_include_directories(QuoteFake${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
  target_link_libraries(QuoteFake${name} PRIVATE servicehost_records)
  target_compile_options(QuoteFake${name} PRIVATE -Wno-unused-parameter)
  list(APPEND quote_fake_targets QuoteFake${name})
endforeach()

korvane_test(servicehost_quote_tests
  LABELS ServiceHost platform MarketFeed QuoteHub SettingsStore PriceWatch AccessGateway SharedServices
  SOURCES
    quote/tests/QuoteHostFixture.cpp
    quote/tests/AccessAndHistoryTest.cpp
    quote/tests/QuoteDataTest.cpp
    quote/tests/SettingsAndAlertTest.cpp
    quote/tests/MalformedRequestTest.cpp
    quote/tests/DispatchUnderFaultTest.cpp
    tests/TestSupport.cpp
  LIBS servicehost_core
  DEPENDS ServiceHost ServerModuleLoader ${quote_fake_targets} ServiceHostFakeTradeLedger ServiceHostFakeNativeGateway)
target_include_directories(servicehost_quote_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_compile_options(servicehost_quote_tests PRIVATE -Wno-missing-field-initializers)
target_compile_definitions(servicehost_quote_tests PRIVATE
  QUOTE_FAKE_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/quotefakes"
  SERVICEHOST_FAKE_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/fakeplugins")

# Quote pushes through a real ServiceHost, beside the raw pipe.
korvane_bench(servicehost_quote_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/host/QuoteNotifyBench.cpp
  LIBS servicehost_core
  DEPENDS ServiceHost ServerModuleLoader QuoteFakeMarketFeed QuoteFakeAccessGateway ServiceHostFakeTradeLedger
    ServiceHostFakeNativeGateway)
if(TARGET servicehost_quote_bench)
  target_compile_definitions(servicehost_quote_bench PRIVATE
    QUOTE_FAKE_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/quotefakes"
    SERVICEHOST_FAKE_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/fakeplugins")
endif()
