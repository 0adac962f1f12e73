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
