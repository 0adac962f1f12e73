# The login part's tests (included from client/link/CMakeLists.txt, so
# paths are relative to client/link).
set(login_test_libs korvane_platform korvane_thread servicehost_records clientlink_timemath korvane_optionmath pthread)

korvane_test(clientlink_login_tests LABELS ClientLink
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/login/tests/LoginRequestsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/login/tests/LoginStatesTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/login/tests/TradeListsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/login/tests/AccountNoticesTest.cpp
    ${clientlink_support} $<TARGET_OBJECTS:clientlink_objects>
  LIBS ${login_test_libs}
  DEPENDS ClientLink)
target_include_directories(clientlink_login_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/login)
target_compile_options(clientlink_login_tests PRIVATE -Wno-missing-field-initializers)

# A trade hub standing in for NativeGateway inside a real ServiceHost: it
# opens logins and reports their states as the real hub does.
korvane_stub_header(LOGIN_FAKE_STUBS LoginFakeStubs.h korvane/TradeApi.h:ITradeApi korvane/TradeApi.h:ITradeData)
korvane_plugin(LoginFakeNativeGateway SERVER OUTPUT_NAME NativeGateway
  DEST ${CMAKE_CURRENT_BINARY_DIR}/loginfakes/NativeGateway
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/login/tests/fakes/LoginFakeNativeGateway.cpp ${LOGIN_FAKE_STUBS}
  LIBS pthread)
target_include_directories(LoginFakeNativeGateway PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_compile_options(LoginFakeNativeGateway PRIVATE -Wno-unused-parameter)

set(login_hosted_deps ClientLink ServiceHost ServerModuleLoader LoginFakeNativeGateway)
foreach(name MarketFeed AccessGateway TradeLedger QuoteHub SharedServices SettingsStore PriceWatch NativeGateway)
  if(TARGET ServiceHostFake${name})
    list(APPEND login_hosted_deps ServiceHostFake${name})
  endif()
endforeach()

# Trade login and login states against a real ServiceHost process.
korvane_test(clientlink_login_hosted_tests LABELS ClientLink ServiceHost
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/login/tests/LoginHostedTest.cpp
          ${clientlink_support} $<TARGET_OBJECTS:clientlink_objects>
  LIBS ${login_test_libs}
  DEPENDS ${login_hosted_deps})
target_include_directories(clientlink_login_hosted_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/login)
target_compile_options(clientlink_login_hosted_tests PRIVATE -Wno-missing-field-initializers)
target_compile_definitions(clientlink_login_hosted_tests PRIVATE
  SERVICEHOST_FAKE_PLUGINS="${CMAKE_BINARY_DIR}/server/host/fakeplugins"
  LOGIN_FAKE_NATIVE_GATEWAY="${CMAKE_CURRENT_BINARY_DIR}/loginfakes/NativeGateway/NativeGateway.so")
