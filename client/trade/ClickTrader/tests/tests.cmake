# ClickTrader's tests: the core library in one test program with the shared
# fakes of ClientLink, FuncPanels, TradeViews and AutoOrder, and MainShell's
# own command bus behind a recording shell.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
korvane_stub_header(CLICKTRADER_TEST_STUBS MainShellStubs.h korvane/MainShellApi.h:IMainShellApi)
file(GLOB clicktrader_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
korvane_test(clicktrader_tests LABELS ClickTrader
  SOURCES ${clicktrader_test_sources} ${CMAKE_SOURCE_DIR}/gui/base/tests/TestForms.cpp ${CLICKTRADER_TEST_STUBS}
  LIBS clicktrader_core clientlink_fake funcpanels_fake tradeviews_fake autoorder_fake mainshell_core
       korvane_langpack_core
       korvane_controlkit korvane_clientcommon VornCtrl VornLib korvane_platform pthread
  DEPENDS korvane_iconfont)
target_include_directories(clicktrader_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${CMAKE_CURRENT_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/gui/base ${CMAKE_SOURCE_DIR}/gui/base/tests
  ${CMAKE_SOURCE_DIR}/shell/MainShell)
# The shipped language file, read as LangPack reads it.
target_compile_definitions(clicktrader_tests PRIVATE
  CLICKTRADER_LANGUAGE_FOLDER="${CMAKE_CURRENT_SOURCE_DIR}/config")
target_compile_definitions(clicktrader_tests PRIVATE CLICKTRADER_ICON_FONT="${KORVANE_DIST}/config/iconfont.ttf")
# Under the race detector: the cases where ClientLink's reader threads meet
# the UI thread (posts during a delivery, pushed blocks read while written,
# rights and users reaching the account container, answers and contract
# data reaching a click panel).
korvane_race_cases(clicktrader_tests
  ClickTraderTest.AReaderThreadPostsWhileASinkRunsAModalBox
  ClickTraderTest.BlocksPushedOnAReaderThreadAreReadWhole
  AccountsTest.ChangesReachTheContainerThroughTheDispatcher
  BusTest.QuoteClicksFillPriceAndQuantityByTheirRules
  ClickOrderAnswerTest.AnAnswerBeforeTheIdIsRememberedIsHandledOnce
  ClickOrderAnswerTest.AFinalAnswerBeforeItsIdIsRememberedIsShown
  ClickOrderTest.OnlyThePanelsOwnDataForItsContractIsTaken
  GridWindowTest.PushedDataReachesTheLadderAndThePositionLineWhole
  StrategyPanelTest.TheWatchUsesEachPanelsOwnKeyAndEndsWithThePanel
  MouseTitleTest.RowsWrittenOnTheReaderThreadAreReadWhole
  OrderSafetyTest.APageClosesWhilePushesToAnotherPageArrive)

# The whole-chain tests' ClickTrader: the plug-in's own exports and core with
# the entry points the probe drives and reads it through (tests/chain: the
# parameter pages, the three-button panel, the kit's contract lists), built
# under the shipped name into a folder of its own, never into dist/.
korvane_plugin(ClickTraderChain OUTPUT_NAME ClickTrader DEST ${CMAKE_CURRENT_BINARY_DIR}/chain/ClickTrader
  SOURCES entry/PluginEntry.cpp tests/chain/PageDrive.cpp tests/chain/PanelDrive.cpp tests/chain/Readout.cpp
  LIBS clicktrader_core korvane_controlkit korvane_clientcommon VornCtrl VornLib korvane_platform)
add_dependencies(ClickTraderChain korvane_iconfont)
# The drives' pointer input (tests/support/korvane_test/PointerInput.h).
target_include_directories(ClickTraderChain PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_sources(ClickTraderChain PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/chain/SelfOrderDrive.cpp)
target_sources(ClickTraderChain PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/chain/SpreadDrive.cpp)
target_sources(ClickTraderChain PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/chain/WindowDrive.cpp)
target_sources(ClickTraderChain PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/chain/GridDrive.cpp)
# The strategy order panels, driven by the chain tests' probe.
target_sources(ClickTraderChain PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/chain/StrategyDrive.cpp)

# Every text number the code asks LangPack for is in the shipped file: the
# sources are read at test time, the file from the staged installation.
korvane_test(clicktrader_text_numbers_tests LABELS ClickTrader LangPack
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/texts/TextNumbersTest.cpp LIBS korvane_text_numbers)
