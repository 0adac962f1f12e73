# ClientLink end to end with the real ServiceHost and a MarketFeed that holds
# base data (included from client/link/CMakeLists.txt inside the tests
# block, so paths are relative to client/link).
set(e2e_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/endtoend)

include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
korvane_stub_header(E2E_FEED_STUBS EndToEndFeedStubs.h korvane/VornApi.h:IVornApi)
korvane_plugin(EndToEndFakeMarketFeed SERVER OUTPUT_NAME MarketFeed
  DEST ${CMAKE_CURRENT_BINARY_DIR}/endtoendfakes/MarketFeed
  SOURCES ${e2e_dir}/fakes/BaseDataFeed.cpp ${E2E_FEED_STUBS}
  LIBS korvane_fake_control pthread)
target_include_directories(EndToEndFakeMarketFeed PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated ${e2e_dir}/fakes)
target_compile_options(EndToEndFakeMarketFeed PRIVATE -Wno-unused-parameter)

set(e2e_deps ClientLink ServiceHost ServerModuleLoader EndToEndFakeMarketFeed)
foreach(name AccessGateway TradeLedger QuoteHub SharedServices SettingsStore PriceWatch NativeGateway)
  if(TARGET ServiceHostFake${name})
    list(APPEND e2e_deps ServiceHostFake${name})
  endif()
endforeach()
set(e2e_test_deps ${e2e_deps})
if(TARGET QuoteFakeAccessGateway)
  list(APPEND e2e_test_deps QuoteFakeAccessGateway)
endif()
set(e2e_defs
  SERVICEHOST_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/fakeplugins"
  E2E_FAKE_MARKETFEED="${CMAKE_CURRENT_BINARY_DIR}/endtoendfakes/MarketFeed/MarketFeed.so"
  E2E_QUOTE_FAKES="${CMAKE_BINARY_DIR}/server/host/quotefakes"
  E2E_TSAN_SUPPRESSIONS="${e2e_dir}/tsan.supp")
set(e2e_libs korvane_platform korvane_thread servicehost_records clientlink_timemath korvane_optionmath pthread)

# RealFeedEndToEndTest: the real MarketFeed, AccessGateway and SharedServices
# fed by simfront.
korvane_test(clientlink_endtoend_tests LABELS ClientLink ServiceHost MarketFeed AccessGateway simfront
  SOURCES ${e2e_dir}/FeedLink.cpp ${e2e_dir}/BaseDataEndToEndTest.cpp ${e2e_dir}/QuotePushEndToEndTest.cpp
          ${e2e_dir}/RealFeedEndToEndTest.cpp ${e2e_dir}/RealFeedLink.cpp
          ${CMAKE_SOURCE_DIR}/server/quote/MarketFeed/tests/SimQuoteServer.cpp
          ${clientlink_support} $<TARGET_OBJECTS:clientlink_objects>
  LIBS ${e2e_libs} marketfeed_simfront_launch
  DEPENDS ${e2e_test_deps} MarketFeed AccessGateway SharedServices simfront thostmduserapi_se
  TIMEOUT 240)
target_include_directories(clientlink_endtoend_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/tests ${e2e_dir} ${e2e_dir}/fakes ${CMAKE_SOURCE_DIR}/server/quote/MarketFeed/tests
  ${CMAKE_SOURCE_DIR}/sim/include ${CMAKE_SOURCE_DIR}/sim/tests)
target_compile_options(clientlink_endtoend_tests PRIVATE -Wno-missing-field-initializers)
target_compile_definitions(clientlink_endtoend_tests PRIVATE ${e2e_defs})

# The quote hot path from the fake MarketFeed through ServiceHost and
# ClientLink to an ISwtQuoteSpi subscriber.
korvane_bench(clientlink_endtoend_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/link/QuoteHotPathBench.cpp ${e2e_dir}/FeedLink.cpp ${e2e_dir}/RealFeedLink.cpp
          ${CMAKE_SOURCE_DIR}/server/quote/MarketFeed/tests/SimQuoteServer.cpp
          ${clientlink_support} $<TARGET_OBJECTS:clientlink_objects>
  LIBS ${e2e_libs} marketfeed_simfront_launch
  DEPENDS ${e2e_deps} MarketFeed AccessGateway SharedServices simfront)
if(TARGET clientlink_endtoend_bench)
  target_include_directories(clientlink_endtoend_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/tests ${e2e_dir} ${e2e_dir}/fakes ${CMAKE_SOURCE_DIR}/server/quote/MarketFeed/tests)
  target_compile_options(clientlink_endtoend_bench PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(clientlink_endtoend_bench PRIVATE ${e2e_defs})
endif()
