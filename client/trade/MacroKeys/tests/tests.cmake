# MacroKeys' tests: the core library in one test program with the shared
# ClientLink fake, files in a temporary installation and a shell whose
# command bus is MainShell's own.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
korvane_stub_header(MACROKEYS_TEST_STUBS MacroKeysShellStubs.h korvane/MainShellApi.h:IMainShellApi)
file(GLOB macrokeys_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
korvane_test(macrokeys_tests LABELS MacroKeys
  SOURCES ${macrokeys_test_sources} ${CMAKE_SOURCE_DIR}/gui/base/tests/TestForms.cpp ${MACROKEYS_TEST_STUBS}
  LIBS macrokeys_core clientlink_fake mainshell_core korvane_controlkit VornCtrl VornLib korvane_platform pthread
  DEPENDS korvane_iconfont MacroKeys)
target_include_directories(macrokeys_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_BINARY_DIR}/generated
  ${CMAKE_SOURCE_DIR}/gui/base ${CMAKE_SOURCE_DIR}/gui/base/tests ${CMAKE_SOURCE_DIR}/shell/MainShell)
# Under the race detector: the load thread started from the ClientLink
# fake's thread and published to the UI thread (first by the ready flag,
# later through the hidden form), and the catalogue's use after it.
korvane_race_cases(macrokeys_tests
  QuickDataTest.BeforeTheFirstQuoteReadyEveryOperationAnswersNothing
  QuickDataTest.AnAddedMacroIsInTheCatalogueTheUsersFileAndTheKeyMap
  QuickDataTest.ASecondQuoteReadyAfterALoadWithContractsStartsNothing
  QuickDataTest.AQuoteReadyAfterALoadWithoutContractsLoadsAgain
  QuickDataTest.AUtf8KeyAddedAndDeletedAsUtf8IsGoneEverywhere)
