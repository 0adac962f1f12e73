# PriceWatch's tests (included from server/alerts/CMakeLists.txt).
korvane_test(pricewatch_unit_tests LABELS PriceWatch
  SOURCES tests/RecordsTest.cpp tests/AlertStoreTest.cpp tests/MarketRadarTest.cpp
  LIBS pricewatch_core)

# A real ServiceHost from a test installation with the real PriceWatch, the
# shared MarketFeed fake (quotes the test drives) and the host's fakes for
# the other plug-ins, over real pipes.
if(TARGET servicehost_core AND TARGET MarketFeedFake)
  korvane_test(pricewatch_host_tests LABELS PriceWatch ServiceHost MarketFeed platform
    SOURCES tests/PriceWatchHostFixture.cpp tests/AlertEvaluationTest.cpp tests/AlertStorageTest.cpp
      tests/ReferenceSoundRadarTest.cpp ${CMAKE_SOURCE_DIR}/server/host/tests/TestSupport.cpp
    LIBS servicehost_core marketfeed_fake_control
    DEPENDS PriceWatch MarketFeedFake ServiceHost ServerModuleLoader ServerLangPack
      QuoteFakeAccessGateway QuoteFakeQuoteHub QuoteFakeSettingsStore QuoteFakeSharedServices
      ServiceHostFakeTradeLedger ServiceHostFakeNativeGateway
    TIMEOUT 240)
  target_include_directories(pricewatch_host_tests PRIVATE ${CMAKE_SOURCE_DIR}/server/host/tests)
  target_compile_options(pricewatch_host_tests PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(pricewatch_host_tests PRIVATE
    PRICEWATCH_SO="$<TARGET_FILE:PriceWatch>"
    SERVERLANGPACK_SO="$<TARGET_FILE:ServerLangPack>"
    MARKETFEED_FAKE_SO="$<TARGET_FILE:MarketFeedFake>"
    QUOTE_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/quotefakes"
    SERVICEHOST_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/fakeplugins")
endif()
