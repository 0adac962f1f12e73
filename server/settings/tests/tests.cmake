# SettingsStore's tests (paths relative to server/settings).
korvane_test(settingsstore_unit_tests LABELS SettingsStore ServiceHost ClientLink
  SOURCES
    tests/RecordLayoutTest.cpp
  LIBS settingsstore_core)

korvane_test(settingsstore_fake_tests LABELS SettingsStore
  SOURCES tests/FakeSettingsStoreTest.cpp
  LIBS korvane_fake_control ${CMAKE_DL_LIBS}
  DEPENDS SettingsStoreFake)
target_compile_definitions(settingsstore_fake_tests PRIVATE SETTINGSSTORE_FAKE_SO="$<TARGET_FILE:SettingsStoreFake>")
