# LoginDesk's tests: the core library in one test program with the shared
# fakes of ClientLink and FuncPanels and MainShell's own command bus behind a
# recording shell.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
korvane_stub_header(LOGINDESK_TEST_STUBS MainShellStubs.h korvane/MainShellApi.h:IMainShellApi)
file(GLOB logindesk_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
korvane_test(logindesk_tests LABELS LoginDesk
  SOURCES ${logindesk_test_sources} ${CMAKE_SOURCE_DIR}/gui/base/tests/TestForms.cpp ${LOGINDESK_TEST_STUBS}
  LIBS logindesk_core clientlink_fake funcpanels_fake mainshell_core korvane_controlkit VornCtrl VornLib
       korvane_platform pthread
  DEPENDS korvane_iconfont)
target_include_directories(logindesk_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${CMAKE_CURRENT_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/gui/base ${CMAKE_SOURCE_DIR}/gui/base/tests
  ${CMAKE_SOURCE_DIR}/shell/MainShell ${CMAKE_SOURCE_DIR}/client/common/ControlKit/tests)
# Under the race detector: the cases whose login notices come from the
# ClientLink fake's own thread and are applied on the UI thread, and the
# quote account read on another thread while quote logins come in.
korvane_race_cases(logindesk_tests
  EntryTest.ANoticeInTheSinksRegistrationFindsTheLogicTheStartUpMadeFirst
  EntryTest.TheQuoteAccountIsReadOnAnotherThreadWhileQuoteLoginsComeIn
  FlowTest.ANoticeForAnotherUserChangesNothing
  FlowTest.LockedAccountIsLoggedOutWithoutAWindowAndReportedWithOne
  FlowTest.ReadyLoginSetsStateTwoAndSignAndEndsTheLogin
  FlowTest.StatesOfTheNoticesBecomeAccountStatesAndMessages
  FlowTest.TimedLoginsGoOnTheirMinuteOnly
  HeaderTest.ABlockedLoginIsRetriedOnlyAfterASuccessClearedTheBlock
  LoginPanels.CardClicksAreIgnoredWhileARunIsUnderWay
  LoginWindowCases.ALoginFromTheSinglePanelEndsItsRunAfterASilentLoginOfTheAccount
  LoginWindowCases.ARefusedLoginKeepsTheWindowAndTheNextOneClosesItDespiteALateDrop
  LoginWindowCases.ARunOfThreeLogsThemInOneAfterAnotherAndClosesOnlyWhenAllAreIn
  LoginWindowCases.EscapeClosesOrLeavesTheEditorAndEnterLogsInOnEachPanel
  PasswordDialogTest.AStateElevenNoticeOpensTheLoginWindowsDialog
  QrPanelTest.ALoginAskingForTheQrConfirmationShowsThePanelOnItemOneAndAsksForTheData
  VerifyDialogsTest.TheLoginAnswerWhileWaitingShowsItsTextOrHidesTheDialog)

# Every text number the code asks LangPack for is in the shipped file: the
# sources are read at test time, the file from the staged installation.
korvane_test(logindesk_text_numbers_tests LABELS LoginDesk LangPack
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/texts/TextNumbersTest.cpp LIBS korvane_text_numbers)

# The whole-chain tests' LoginDesk: the plug-in's own entry points and core
# with the read-outs a probe reads the windows through (tests/chain), built
# under the shipped name into a folder of its own, never into dist/.
korvane_plugin(LoginDeskChain OUTPUT_NAME LoginDesk DEST ${CMAKE_CURRENT_BINARY_DIR}/chain/LoginDesk
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/entry/PluginEntry.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/chain/Readout.cpp
  LIBS logindesk_core korvane_controlkit korvane_icu VornLib korvane_platform)
add_dependencies(LoginDeskChain korvane_iconfont)
