# SettingsStore's tests (paths relative to server/settings).
korvane_test(settingsstore_unit_tests LABELS SettingsStore ServiceHost ClientLink
  SOURCES
    tests/RecordLayoutTest.cpp
  LIBS settingsstore_core)
