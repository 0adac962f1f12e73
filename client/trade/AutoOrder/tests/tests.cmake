# AutoOrder's tests: autoorder_base in one test program, with the shared
# ClientLink fake, the real language tables over the installation's
# language files, and the toolkit's test forms for the windows drawn (on
# SDL's offscreen driver, and on Xvfb in CI's x11 phase) with the
# installation's icon font.
# The plug-in object's cases run its real start-up over a loader double,
# with a recording shell and ClickTrader (generated stubs) and FuncPanels'
# shared fake.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
include(${CMAKE_SOURCE_DIR}/client/trade/FuncPanels/tests/fakes/fakes.cmake)
include(${CMAKE_SOURCE_DIR}/client/trade/MacroKeys/tests/fakes/fakes.cmake)
korvane_stub_header(AUTOORDER_TEST_STUBS AutoOrderTestStubs.h korvane/MainShellApi.h:IMainShellApi
  korvane/ClickTraderApi.h:IClickTraderParam korvane/ClientLinkApi.h:IClientLink)
file(GLOB autoorder_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/account/tests/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/stoporders/tests/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/spreadoptions/tests/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/option/tests/*.cpp)
file(GLOB autoorder_lineorder_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/lineorder/tests/*.cpp)
list(APPEND autoorder_test_sources ${autoorder_lineorder_test_sources})
# The theme routines' cases come with the window palette they read.
if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/core/Palette.cpp)
  list(FILTER autoorder_test_sources EXCLUDE REGEX "/ControlThemesTest\\.cpp$")
endif()
korvane_test(autoorder_tests LABELS AutoOrder
  SOURCES ${autoorder_test_sources} ${CMAKE_SOURCE_DIR}/gui/base/tests/TestForms.cpp ${AUTOORDER_TEST_STUBS}
  LIBS autoorder_base clientlink_fake funcpanels_fake macrokeys_fake mainshell_core korvane_langpack_core korvane_controlkit korvane_clientcommon korvane_thread
       korvane_sound VornCtrl VornLib korvane_platform pthread
  DEPENDS korvane_iconfont AutoOrder ClientLink)
# UpdateFetcher and StrategyHost as the launchers' cases copy them into
# their test installations.
add_executable(autoorder_launcher_standin tests/programs/LauncherStandIn.cpp)
korvane_common(autoorder_launcher_standin)
add_dependencies(autoorder_tests autoorder_launcher_standin)
target_compile_definitions(autoorder_tests PRIVATE
  AUTOORDER_LAUNCHER_STANDIN="$<TARGET_FILE:autoorder_launcher_standin>")
target_include_directories(autoorder_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/settings/tests ${CMAKE_CURRENT_SOURCE_DIR}/account/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/option/tests ${CMAKE_CURRENT_BINARY_DIR}/generated
  ${CMAKE_SOURCE_DIR}/gui/base
  ${CMAKE_SOURCE_DIR}/gui/base/tests)
# The race detector: the thread cases (the others carry race_skip).
korvane_race_cases(autoorder_tests
  AutoOrderGridRace.CellsWrittenFromASecondThreadWhileTheUIThreadDrawsAndSorts
  AutoOrderThread.StartTwiceStartsNothingNewEvenAfterTheThreadEnded
  AutoOrderThread.StopThenStartOnARunningThreadClearsTheFlagOnly
  AutoOrderThread.DestroyingAStartedThreadStopsAndJoinsIt
  # ClientLink's reader thread against the UI thread's reads and windows.
  AutoOrderPlugin.ConfigurationBlocksFromTheReaderThread
  AutoOrderPlugin.RightsChangesReachTheWindowsOnTheUiThread
  AutoOrderPlugin.LoginStatesAndUserInformation
  # The spread tab's rights word against its send.
  ArbitrageSpreadRequest.RightsPushedWhileSendingAreReadWhole
  # The price alert callbacks against the window's grids.
  AutoOrderAlertRecords.CallbacksFromTheReaderThreadWhileTheWindowDraws
  AutoOrderAlertRecords.MessagesShowTheWindowOnlyAfterTheFirstAlertList
  # The state bar's exchange states and quotes against its clock and draw.
  AutoOrderStateBar.ReaderThreadsWhileTheUiThreadTicksAndDraws
  # Notices from two threads while the UI thread draws the timeline.
  AutoOrderMessages.NoticesFromTwoThreadsWhileTheUiThreadDraws
  # Reference replies from the reader thread against the fast order title.
  AutoOrderFastWindow.ReferenceRepliesFromTheReaderThreadReachTheTitle
  AutoOrderFastWindow.FastKeyBlocksFromTheReaderThreadReachThePageOnTheUiThread
  # ClientLink's answers against the bank window and fund-password dialog.
  AutoOrderBankWindow.AnswersFromTheReaderThreadWhileWindowsOpenAndClose
  AutoOrderFundDialog.AnswersFromTheReaderThreadWhileDialogsOpenAndClose
  # Statements answered on the reader thread while the report window reads.
  AutoOrderBillReport.LateAnswersWhileTheWindowReads
  # Price pushes against the condition window's contract loads.
  AutoOrderConditionPrices.PushesFromTheReaderThreadWhileContractsLoad
  AutoOrderStopOpenPrices.PushesFromTheReaderThreadWhileContractsChange
  AutoOrderModifyDialog.TheWheelStopsAtZeroButForASpreadAndTheFocusWaitsForASnapshot
  # Position records from the reader thread while the cloud stop-loss window closes.
  AutoOrderCloudStopWindow.ClosingWhileTheServerPushes
  AutoOrderCloudStopOrders.PushesWhileTheListRebuilds
  # Option values pushed while the option panel's rows are edited.
  AutoOrderOptionMessages.ValuesFromTheReaderThreadWhileTheRowsAreEdited
  # Position pushes while another plug-in reads the option panel's positions.
  AutoOrderOptionPositions.SlotsReadFromAnotherThreadDuringPushes
  AutoOrderOptionLockSummary.LockRecordsFromTheReaderThreadWhileTheSummaryIsComputed)

# The line-order window's cases talk over MainShell stand-in's command bus.
target_link_libraries(autoorder_tests PRIVATE mainshell_core)
target_include_directories(autoorder_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/lineorder/tests)

# The whole-chain tests' AutoOrder: the plug-in's exports and core with the
# probe's read-out and control entry point (core/Readout.cpp), built under
# the shipped name into a folder of its own, never into dist/.
korvane_plugin(AutoOrderChain OUTPUT_NAME AutoOrder DEST ${CMAKE_CURRENT_BINARY_DIR}/chain/AutoOrder
  SOURCES core/PluginEntry.cpp core/Readout.cpp account/ReportReadout.cpp stoporders/ConditionReadout.cpp
          spreadoptions/SpreadOptionsReadout.cpp
  fastorder/FastOrderReadout.cpp
    option/OptionReadout.cpp
  LIBS autoorder_base korvane_controlkit korvane_clientcommon korvane_thread korvane_sound VornCtrl VornLib
       korvane_platform)
add_dependencies(AutoOrderChain korvane_iconfont)
target_sources(AutoOrderChain PRIVATE lineorder/LineReadout.cpp)
# The drives' pointer input (tests/support/korvane_test/PointerInput.h).
target_include_directories(AutoOrderChain PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
