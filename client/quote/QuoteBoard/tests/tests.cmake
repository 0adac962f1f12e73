# QuoteBoard's tests: the object library linked into one test program, with
# the shared fakes of ClientLink and FuncPanels and the skin's own files.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
include(${CMAKE_SOURCE_DIR}/client/trade/AutoOrder/tests/fakes/fakes.cmake)
include(${CMAKE_SOURCE_DIR}/client/trade/TradeViews/tests/fakes/fakes.cmake)
# Indicators
include(${CMAKE_SOURCE_DIR}/client/quote/IndicatorHub/tests/fakes/fakes.cmake)
# Layouts, trade points and quant
include(${CMAKE_SOURCE_DIR}/client/quant/QuantLink/tests/fakes/fakes.cmake)
korvane_stub_header(QUOTEBOARD_TEST_STUBS MainShellStubs.h korvane/MainShellApi.h:IMainShellApi)
file(GLOB quoteboard_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/chart/*Test.cpp)
korvane_test(quoteboard_tests LABELS QuoteBoard
  SUITE_LABELS OptionGridWithOptionDesk=OptionDesk
  SOURCES ${quoteboard_test_sources} ${CMAKE_CURRENT_SOURCE_DIR}/tests/BoardFixture.cpp
          ${CMAKE_SOURCE_DIR}/gui/base/tests/TestForms.cpp ${QUOTEBOARD_TEST_STUBS}
          $<TARGET_OBJECTS:quoteboard_objects> $<TARGET_OBJECTS:QuoteGrids>
          $<TARGET_OBJECTS:QuotePanels> $<TARGET_OBJECTS:QuoteCharts>
  LIBS clientlink_fake funcpanels_fake autoorder_fake tradeviews_fake indicatorhub_fake korvane_clientcommon VornCtrl VornLib korvane_platform pthread
  DEPENDS korvane_iconfont QuoteBoard)
target_include_directories(quoteboard_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${CMAKE_CURRENT_SOURCE_DIR}/../grids ${CMAKE_CURRENT_SOURCE_DIR}/../panels
  ${CMAKE_CURRENT_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/gui/base ${CMAKE_SOURCE_DIR}/gui/base/tests)
target_include_directories(quoteboard_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../strategy)
target_include_directories(quoteboard_tests PRIVATE $<TARGET_PROPERTY:QuoteCharts,INTERFACE_INCLUDE_DIRECTORIES>)
target_sources(quoteboard_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/StrategyFixture.cpp)
set_target_properties(quoteboard_tests PROPERTIES BUILD_RPATH "${KORVANE_DIST}")
# Layouts, trade points and quant: the quant chart meets QuantLink's fake.
target_link_libraries(quoteboard_tests PRIVATE quantlink_fake)
# A do-nothing chart host the chart tests grow what they watch from.
korvane_stub_header(QUOTEBOARD_CHART_STUBS ChartSpiStubs.h korvane/QuoteBoardApi.h:QChartSpi)
target_sources(quoteboard_tests PRIVATE ${QUOTEBOARD_CHART_STUBS})
# The chart's editor watcher is woken by a second process: the platform's
# test peer sets the named event.
if(TARGET platform_test_peer)
  add_dependencies(quoteboard_tests platform_test_peer)
  target_compile_definitions(quoteboard_tests PRIVATE QUOTEBOARD_EVENT_PEER="$<TARGET_FILE:platform_test_peer>")
endif()
# Under the race detector: the cases where another thread meets the UI
# thread (the relay's posters, ClientLink's pushes while pages and plates
# switch, AutoOrder's listener, the chart's data stream while it ends, the
# editor watcher's waiters, QuantLink's events while the chart paints and
# ends).
korvane_race_cases(quoteboard_tests
  RelayTest.FourPostersWhileReceiversComeAndGo
  GridFacadeTest.PlateSwitchesWhileClientLinkPushes
  GridPageTest.PushesFromTheFakesThreadWhileTheUiThreadWorks
  OptionGridTest.LegMarkersFollowAutoOrdersPositions
  OptionGridTest.PushesFromClientLinksThreadMeetSwitchesAndTeardown
  ChartTest.ControlAndFacadeEndInEitherOrderWhileDataStream
  ChartMenusTest.ADisarmedWaiterEndsWithoutAWakeUp
  ChartMenusTest.OneEditorSignalWakesEveryArmedWaiterOnce
  QuantChartTest.EventsStreamWhileTheChartPaintsAndIsDestroyed)

# Every text number the code asks LangPack for is in the shipped file: the
# sources are read at test time, the file from the staged installation.
korvane_test(quoteboard_text_numbers_tests LABELS QuoteBoard LangPack
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/texts/TextNumbersTest.cpp LIBS korvane_text_numbers)

# The whole-chain tests' QuoteBoard: the plug-in's own objects with the
# read-outs and actions a probe takes the controls through (tests/chain),
# built under the shipped name into a folder of its own, never into dist/.
korvane_plugin(QuoteBoardChain OUTPUT_NAME QuoteBoard DEST ${CMAKE_CURRENT_BINARY_DIR}/chain/QuoteBoard
  SOURCES tests/chain/Readout.cpp tests/chain/PickerReadout.cpp tests/chain/ChartActions.cpp
    tests/chain/GridActions.cpp
    $<TARGET_OBJECTS:quoteboard_objects> $<TARGET_OBJECTS:QuoteGrids> $<TARGET_OBJECTS:QuotePanels>
    $<TARGET_OBJECTS:QuoteCharts>
  LIBS ${quoteboard_libs})
add_dependencies(QuoteBoardChain korvane_iconfont)
target_include_directories(QuoteBoardChain PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/../grids
  ${CMAKE_CURRENT_SOURCE_DIR}/../strategy ${CMAKE_CURRENT_SOURCE_DIR}/../panels
  $<TARGET_PROPERTY:QuoteCharts,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(QuoteBoardChain PRIVATE korvane_clientcommon)
