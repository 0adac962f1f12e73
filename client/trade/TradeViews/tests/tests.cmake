# TradeViews' tests: the core library in one test program with the shared
# fakes of ClientLink and FuncPanels and MainShell's own command bus behind
# a recording shell.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
korvane_stub_header(TRADEVIEWS_TEST_STUBS TradeViewsShellStubs.h korvane/MainShellApi.h:IMainShellApi)
# Positions, fills and options: the option tab's combination builder.
include(${CMAKE_SOURCE_DIR}/client/trade/ClickTrader/tests/fakes/fakes.cmake)
# The order windows' commands: AutoOrder's shared fake.
include(${CMAKE_SOURCE_DIR}/client/trade/AutoOrder/tests/fakes/fakes.cmake)
file(GLOB tradeviews_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
korvane_test(tradeviews_tests LABELS TradeViews
  SOURCES ${tradeviews_test_sources} ${CMAKE_SOURCE_DIR}/gui/base/tests/TestForms.cpp ${TRADEVIEWS_TEST_STUBS}
  LIBS tradeviews_core clientlink_fake funcpanels_fake mainshell_core clicktrader_fake autoorder_fake
       korvane_controlkit korvane_clientcommon VornCtrl VornLib korvane_platform pthread
  DEPENDS korvane_iconfont)
# The race detector: the cases where ClientLink's reader thread hands a view
# or dialog a record the UI thread reads, and where the reader meets a view
# whose grid calls back into the data view (the others carry race_skip).
korvane_race_cases(tradeviews_tests
  StrategyViewsTest.LogLinesShowNewestFirstAndFollowTheClickedOrder
  StrategyReportTest.OnlyTheLastQuerysAnswerShowsAndEachQueryOpensTheBrowserOnce
  StrategyReportTest.AnAnswerThatBeatsTheQuerysIdIsShown
  HoldMenuTest.TheWatchGoesByACounterNameAndEveryRecordOverwritesThePrice
  PositionViewsTest.TheSummaryFillsTheStatusLineOfThePositionsListOnly
  StrategyViewsTest.AScrolledLogFollowsAnotherOrderWhileLinesArrive
  SpreadCardsTest.ScrolledCardsShrinkWhileCountsArrive)
target_include_directories(tradeviews_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${CMAKE_CURRENT_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/gui/base ${CMAKE_SOURCE_DIR}/gui/base/tests
  ${CMAKE_SOURCE_DIR}/shell/MainShell)
# Each case's installation holds the built icon font, so that drawn views
# show their glyphs as the shipped installation does.
target_compile_definitions(tradeviews_tests PRIVATE TRADEVIEWS_ICON_FONT="${KORVANE_DIST}/config/iconfont.ttf")

# The whole-chain tests' TradeViews: the plug-in's own exports and core with
# three plain table views and the probe's entry point (tests/chain), built
# under the shipped name into a folder of its own, never into dist/.
korvane_plugin(TradeViewsChain OUTPUT_NAME TradeViews DEST ${CMAKE_CURRENT_BINARY_DIR}/chain/TradeViews
  SOURCES core/PluginEntry.cpp tests/chain/ChainViews.cpp
    # Positions, fills and options
    tests/chain/ChainPositions.cpp
    # Spread views
    tests/chain/ChainSpreads.cpp
    # Strategy report
    tests/chain/ChainStrategies.cpp
    # Spread position and order list columns
    tests/chain/ChainColumns.cpp
  LIBS tradeviews_core korvane_controlkit korvane_clientcommon VornCtrl VornLib korvane_platform)
add_dependencies(TradeViewsChain korvane_iconfont)

# Every text number the code asks LangPack for is in the shipped file: the
# sources are read at test time, the file from the staged installation.
korvane_test(tradeviews_text_numbers_tests LABELS TradeViews LangPack
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/texts/TextNumbersTest.cpp LIBS korvane_text_numbers)
