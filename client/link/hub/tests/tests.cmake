# The quote hub part's tests (included from client/link/CMakeLists.txt, so
# paths are relative to client/link).
set(hub_test_libs korvane_platform korvane_thread servicehost_records clientlink_timemath korvane_optionmath pthread)

korvane_test(clientlink_hub_tests LABELS ClientLink
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/hub/tests/SeriesGatherTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/hub/tests/HubRequestsTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/hub/tests/HubPushesTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/LinkTestSupport.cpp
          $<TARGET_OBJECTS:clientlink_objects>
  LIBS ${hub_test_libs}
  DEPENDS ClientLink)
# The pages asked for before access, freed on one thread while the access
# answer sends them on a reader thread.
korvane_race_cases(clientlink_hub_tests HubPagesBeforeAccess.PagesFreedWhileTheAccessAnswerArrivesAreNotLeftBehind)

# A QuoteHub stand-in that a real ServiceHost loads.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
korvane_stub_header(HUB_FAKE_STUBS HubFakeStubs.h korvane/QuoteHubApi.h:QuoteHubAPI)
korvane_plugin(HubFakeQuoteHub SERVER OUTPUT_NAME QuoteHub
  DEST ${CMAKE_CURRENT_BINARY_DIR}/hubfakes/QuoteHub
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/hub/tests/fakes/HubFakeQuoteHub.cpp ${HUB_FAKE_STUBS})
target_include_directories(HubFakeQuoteHub PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_compile_options(HubFakeQuoteHub PRIVATE -Wno-unused-parameter)

set(hub_hosted_deps ClientLink ServiceHost ServerModuleLoader HubFakeQuoteHub)
foreach(name MarketFeed AccessGateway TradeLedger SharedServices SettingsStore PriceWatch NativeGateway)
  if(TARGET ServiceHostFake${name})
    list(APPEND hub_hosted_deps ServiceHostFake${name})
  endif()
endforeach()
korvane_test(clientlink_hub_hosted_tests LABELS ClientLink ServiceHost
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/hub/tests/HubHostedTest.cpp ${clientlink_support}
          $<TARGET_OBJECTS:clientlink_objects>
  LIBS ${hub_test_libs}
  DEPENDS ${hub_hosted_deps})
target_compile_definitions(clientlink_hub_hosted_tests PRIVATE
  SERVICEHOST_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/fakeplugins"
  HUB_FAKE_QUOTEHUB="${CMAKE_CURRENT_BINARY_DIR}/hubfakes/QuoteHub/QuoteHub.so")

foreach(t clientlink_hub_tests clientlink_hub_hosted_tests)
  target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                          ${CMAKE_CURRENT_SOURCE_DIR}/hub/tests)
  target_compile_options(${t} PRIVATE -Wno-missing-field-initializers)
endforeach()
