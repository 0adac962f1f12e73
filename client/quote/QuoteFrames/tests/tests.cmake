# QuoteFrames' tests: the object library in one test program with the shared
# fakes of QuoteBoard, ClientLink and FuncPanels, and MainShell's own command
# bus behind a recording shell.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
include(${CMAKE_SOURCE_DIR}/client/quote/QuoteBoard/tests/fakes/fakes.cmake)
korvane_stub_header(QUOTEFRAMES_TEST_STUBS MainShellStubs.h korvane/MainShellApi.h:IMainShellApi)
file(GLOB quoteframes_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp)
korvane_test(quoteframes_tests LABELS QuoteFrames
  SOURCES ${quoteframes_test_sources} ${CMAKE_CURRENT_SOURCE_DIR}/tests/FramesFixture.cpp
          ${CMAKE_SOURCE_DIR}/gui/base/tests/TestForms.cpp ${QUOTEFRAMES_TEST_STUBS}
          $<TARGET_OBJECTS:quoteframes_objects>
  LIBS quoteboard_fake clientlink_fake funcpanels_fake mainshell_core korvane_clientcommon VornCtrl VornLib
       korvane_platform pthread
  DEPENDS ModuleLoader LangPack VornLib VornCtrl)
# The installed case runs the client program with the plug-in's chain
# build (its read-outs answer the probe's "qf" commands) and the QuoteBoard
# fake as QuoteBoard.so. The race detector's build runs the multi-view case
# alone, which starts no client: it builds none of them (the probe alone
# took about 21 CPU s there).
if(TARGET quoteframes_tests AND NOT KORVANE_TSAN)
  add_dependencies(quoteframes_tests QuoteFramesChain QuoteBoardFakePlugin KorvaneClient MainShell MainShellProbe)
endif()
target_include_directories(quoteframes_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${CMAKE_CURRENT_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/gui/base ${CMAKE_SOURCE_DIR}/gui/base/tests
  ${CMAKE_SOURCE_DIR}/shell/MainShell ${CMAKE_SOURCE_DIR}/shell/tests)
target_compile_definitions(quoteframes_tests PRIVATE PROBE_PLUGIN="$<TARGET_FILE:MainShellProbe>"
  QUOTEFRAMES_PLUGIN="$<TARGET_FILE:QuoteFramesChain>" FAKE_QUOTEBOARD_PLUGIN="$<TARGET_FILE:QuoteBoardFakePlugin>")

# Every text number the code asks LangPack for is in the shipped file: the
# sources are read at test time, the file from the staged installation.
korvane_test(quoteframes_text_numbers_tests LABELS QuoteFrames LangPack
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/texts/TextNumbersTest.cpp LIBS korvane_text_numbers)
# Under the race detector: the settings block arriving on ClientLink's
# reader thread while the UI thread opens multi-period views.
korvane_race_cases(quoteframes_tests
  MultiViewTest.SettingsBlocksFromClientLinksThreadWhileViewsOpen)

# The whole-chain tests' QuoteFrames: the plug-in's own objects with the
# read-outs a probe finds the frames' controls through (tests/chain), built
# under the shipped name into a folder of its own, never into dist/.
korvane_plugin(QuoteFramesChain OUTPUT_NAME QuoteFrames DEST ${CMAKE_CURRENT_BINARY_DIR}/chain/QuoteFrames
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PluginEntry.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/chain/Readout.cpp
    $<TARGET_OBJECTS:quoteframes_objects>
  LIBS ${quoteframes_libs})
target_include_directories(QuoteFramesChain PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
