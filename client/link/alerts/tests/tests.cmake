# Tests of the alerts part (included from client/link/CMakeLists.txt inside
# if(KORVANE_TESTS); paths relative to client/link).
korvane_test(clientlink_alerts_tests LABELS ClientLink
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/alerts/tests/AlertRequestsTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/alerts/tests/AlertPushesTest.cpp
          ${clientlink_support} $<TARGET_OBJECTS:clientlink_objects>
  LIBS korvane_platform korvane_thread servicehost_records clientlink_timemath korvane_optionmath pthread
  DEPENDS ClientLink)
target_include_directories(clientlink_alerts_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_compile_options(clientlink_alerts_tests PRIVATE -Wno-missing-field-initializers)

# Fake PriceWatch and SharedServices loaded by a real ServiceHost.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
korvane_stub_header(ALERTS_FAKE_STUBS AlertsFakeStubs.h
  korvane/PriceWatchApi.h:IPriceAlertApi korvane/SharedServicesApi.h:ISharedServices)
set(alerts_fake_targets)
foreach(name PriceWatch SharedServices)
  korvane_plugin(AlertsFake${name} SERVER OUTPUT_NAME ${name}
    DEST ${CMAKE_CURRENT_BINARY_DIR}/alertsfakes/${name}
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/alerts/tests/fakes/AlertsFakePlugins.cpp ${ALERTS_FAKE_STUBS})
  target_compile_definitions(AlertsFake${name} PRIVATE ALERTS_FAKE_${name})
  target_include_directories(AlertsFake${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
  target_compile_options(AlertsFake${name} PRIVATE -Wno-unused-parameter)
  list(APPEND alerts_fake_targets AlertsFake${name})
endforeach()

set(alerts_hosted_deps ClientLink ServiceHost ServerModuleLoader ${alerts_fake_targets})
foreach(name MarketFeed AccessGateway TradeLedger QuoteHub SettingsStore NativeGateway)
  list(APPEND alerts_hosted_deps ServiceHostFake${name})
endforeach()
korvane_test(clientlink_alerts_hosted_tests LABELS ClientLink ServiceHost
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/alerts/tests/AlertsHostedTest.cpp
          ${clientlink_support} $<TARGET_OBJECTS:clientlink_objects>
  LIBS korvane_platform korvane_thread servicehost_records clientlink_timemath korvane_optionmath pthread
  DEPENDS ${alerts_hosted_deps})
target_include_directories(clientlink_alerts_hosted_tests PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_compile_options(clientlink_alerts_hosted_tests PRIVATE -Wno-missing-field-initializers)
target_compile_definitions(clientlink_alerts_hosted_tests PRIVATE
  SERVICEHOST_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/fakeplugins"
  ALERTS_FAKE_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/alertsfakes")
