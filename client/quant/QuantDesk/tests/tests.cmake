# QuantDesk's store tests: in process, the manager over the shared
# FakeQuantLink with a temporary installation folder and the shipped texts.
# The store is linked with its test hooks (the save's fault point between
# write and rename) for these tests only.
include(${CMAKE_SOURCE_DIR}/client/quant/QuantLink/tests/fakes/fakes.cmake)
include(${CMAKE_SOURCE_DIR}/client/trade/FuncPanels/tests/fakes/fakes.cmake)
include(${CMAKE_SOURCE_DIR}/client/trade/MacroKeys/tests/fakes/fakes.cmake)
quantdesk_store_library(quantdesk_store_testbuild)
target_compile_definitions(quantdesk_store_testbuild PUBLIC QUANTDESK_TEST_HOOKS)

file(GLOB quantdesk_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
korvane_test(quantdesk_tests LABELS QuantDesk
  SOURCES ${quantdesk_test_sources}
  LIBS quantdesk_store_testbuild quantlink_fake korvane_langpack_core pthread)
target_compile_definitions(quantdesk_tests PRIVATE QUANTDESK_LANGUAGE_FOLDER="${KORVANE_DIST}/config/LangPack")
target_include_directories(quantdesk_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/support)

# The quant panel and the strategy list in a test form (offscreen or under
# Xvfb), over the store, FakeQuantLink, the shipped texts and icon font.
quantdesk_ui(quantdesk_ui_testbuild quantdesk_store_testbuild)
# The plug-in itself is loaded as the client loads it, over a recording
# MainShell.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
korvane_stub_header(QUANTDESK_TEST_STUBS QuantDeskShellStubs.h korvane/MainShellApi.h:IMainShellApi)
# The plug-in's core, dialog base and controls are tested in process over
# the same library (recording stand-ins for the dialogs not built yet), the
# chart holder over QuoteBoard's own plug-in.
file(GLOB quantdesk_panel_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/panel/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/entry/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/core/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/controls/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/dialogs/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/monitor/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/report/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/optimisation/*.cpp)
korvane_test(quantdesk_panel_tests LABELS QuantDesk
  SOURCES ${quantdesk_panel_test_sources} ${CMAKE_SOURCE_DIR}/gui/base/tests/TestForms.cpp ${QUANTDESK_TEST_STUBS}
  LIBS quantdesk_ui_testbuild quantlink_fake clientlink_fake funcpanels_fake macrokeys_fake korvane_langpack_core
  ${CMAKE_DL_LIBS} pthread
  DEPENDS korvane_iconfont QuantDesk QuoteBoard)
target_compile_definitions(quantdesk_panel_tests PRIVATE
  QUANTDESK_LANGUAGE_FOLDER="${KORVANE_DIST}/config/LangPack" QUANTDESK_ICON_FOLDER="${KORVANE_DIST}"
  QUANTDESK_PLUGIN="$<TARGET_FILE:QuantDesk>" QUANTDESK_QUOTEBOARD="$<TARGET_FILE:QuoteBoard>")
target_include_directories(quantdesk_panel_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/panel
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/core ${CMAKE_CURRENT_SOURCE_DIR}/tests/monitor ${CMAKE_CURRENT_SOURCE_DIR}/tests/report
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/dialogs ${CMAKE_CURRENT_SOURCE_DIR}/tests/optimisation
  ${CMAKE_CURRENT_BINARY_DIR}/generated
  ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/gui/base ${CMAKE_SOURCE_DIR}/gui/base/tests)
# Under the race detector: quant events posted from QuantLink's threads
# while the UI thread delivers, report answers buffered on them and merged
# on the UI thread, two threads replacing one data file, the message form's four posting threads, and
# the package install's watcher against the UI thread's installs and stop,
# and the optimisation's progress events from two threads while the UI
# thread draws.
korvane_race_cases(quantdesk_panel_tests
  EventsTest.ARunStateReachesEveryEntryOfThatIdOnlyOnTheUiThread
  QuantDeskPluginEnd.APanelThatOutlivesThePluginHearsNoMoreEvents
  EventsTest.AReloadStopsAndStartsTheEntryAgainInItsPlace
  EventsTest.StreamedEventsPostWhileTheUiThreadDelivers
  ReportEventsTest.TheCombinationWaitsForEveryRunningStrategy
  ReportDataTest.TwoWritersNeverLeaveHalfAFile
  MessageFormTest.PostsFromFourThreadsArriveOnceAndNotAfterRemoval
  MessageFormTest.APostRefusedByAFullQueueFreesItsCopy
  MonitorEventsTest.TriggersOfTheSelectedStrategyPostOneRefreshAtATime
  MonitorEventsTest.EventsFromTwoThreadsWhileTheSelectionChanges
  PipRunTest.ASecondInstallWhileOneRunsIsRefusedAndStopLeavesNoBox
  PipRunTest.AnotherInstallAfterTheFirstEndedRuns
  OptimisationDlgTest.ProgressEventsFromTwoThreadsWhileTheUiThreadDraws)
