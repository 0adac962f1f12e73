# SettingsStore's tests (paths relative to server/settings).
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
korvane_stub_header(SETTINGS_TEST_STUBS SettingsTestStubs.h korvane/VornApi.h:IVornApi)

korvane_test(settingsstore_unit_tests LABELS SettingsStore ServiceHost ClientLink
  SOURCES
    tests/RecordLayoutTest.cpp
    tests/SettingsDocumentTest.cpp
    tests/SettingsListsTest.cpp
    tests/SettingsConcurrencyTest.cpp
    ${SETTINGS_TEST_STUBS}
  LIBS settingsstore_core)
target_include_directories(settingsstore_unit_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated ${CMAKE_CURRENT_SOURCE_DIR}/tests)

korvane_test(settingsstore_fake_tests LABELS SettingsStore
  SOURCES tests/FakeSettingsStoreTest.cpp
  LIBS korvane_fake_control ${CMAKE_DL_LIBS}
  DEPENDS SettingsStoreFake)
target_compile_definitions(settingsstore_fake_tests PRIVATE SETTINGSSTORE_FAKE_SO="$<TARGET_FILE:SettingsStoreFake>")

# The real plug-in in a real ServiceHost with the shared MarketFeed fake and
# the host's own fakes for the other plug-ins.
if(TARGET servicehost_quote_tests)
  set(host_dir ${CMAKE_SOURCE_DIR}/server/host)
  korvane_test(settingsstore_hosted_tests
    LABELS SettingsStore ServiceHost MarketFeed
    SOURCES tests/SettingsStoreHostedTest.cpp ${host_dir}/quote/tests/QuoteHostFixture.cpp ${host_dir}/tests/TestSupport.cpp
    LIBS servicehost_core marketfeed_fake_control
    DEPENDS ServiceHost ServerModuleLoader SettingsStore MarketFeedFake QuoteFakeAccessGateway QuoteFakeQuoteHub
      QuoteFakePriceWatch QuoteFakeSharedServices ServiceHostFakeTradeLedger ServiceHostFakeNativeGateway)
  target_include_directories(settingsstore_hosted_tests PRIVATE ${host_dir}/tests ${host_dir}/quote/tests ${host_dir} ${host_dir}/quote)
  target_link_libraries(settingsstore_hosted_tests PRIVATE ${TINYXML_LIBRARY})
  target_compile_options(settingsstore_hosted_tests PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(settingsstore_hosted_tests PRIVATE
    QUOTE_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/quotefakes"
    SERVICEHOST_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/fakeplugins"
    SETTINGSSTORE_SO="$<TARGET_FILE:SettingsStore>"
    MARKETFEED_FAKE_SO="$<TARGET_FILE:MarketFeedFake>")
endif()
