# FuncPanels' tests (included from its CMakeLists.txt): the dialogs drawn
# on real forms, driven by injected input.
# The chart dialogs' tests reach MainShell's command bus through a stub of
# its interface.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
korvane_stub_header(FUNCPANELS_TEST_STUBS MainShellFakeStubs.h korvane/MainShellApi.h:IMainShellApi)
korvane_test(funcpanels_tests LABELS FuncPanels
  SOURCES
    ${FUNCPANELS_TEST_STUBS}
    tests/Harness.cpp
    tests/MessageBoxTest.cpp
    tests/BaseFrameTest.cpp
    tests/FileChooserTest.cpp
    tests/ContractChooserTest.cpp
    tests/GridDialogsTest.cpp
    tests/ExplorerTest.cpp
    tests/FormatsTest.cpp
    tests/FactoryTest.cpp
    tests/QuoteDialogsTest.cpp
    tests/TickStatisticsTest.cpp
    tests/ReviewTrainingTest.cpp
    tests/ChartDialogsTest.cpp
    tests/DrawToolGlyphsTest.cpp
    ${CMAKE_SOURCE_DIR}/gui/base/tests/TestForms.cpp
  LIBS funcpanels_core funcpanels_fake macrokeys_fake mainshell_core VornCtrl VornLib ${CMAKE_DL_LIBS}
  DEPENDS FuncPanels korvane_iconfont)
target_include_directories(funcpanels_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${CMAKE_CURRENT_BINARY_DIR}/generated
  ${CMAKE_SOURCE_DIR}/gui/base/tests ${CMAKE_SOURCE_DIR}/gui/base)
# Under the race detector: frame messages posted from other threads, calls
# refused off the UI thread, and tick rows streamed while the dialog paints.
korvane_race_cases(funcpanels_tests
  BaseFrameTest.PostUserMsgFromFourThreadsArrivesWhole
  ChartDialogsTest.ChartSlotsAreRefusedOffTheUiThread
  FactoryTest.CallsOffTheUiThreadAreRefusedAndLogged
  MessageBoxTest.ShowOffTheUiThreadIsRefused
  TickStatisticsTest.CallsAfterTheCloseAreIgnoredFromAnyThread
  TickStatisticsTest.HundredThousandRowsFromAnotherThreadWhileItPaintsReachTheUiThreadWhole)

# Every text number the code asks LangPack for is in the shipped file: the
# sources are read at test time, the file from the staged installation.
korvane_test(funcpanels_text_numbers_tests LABELS FuncPanels LangPack
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/texts/TextNumbersTest.cpp LIBS korvane_text_numbers)
