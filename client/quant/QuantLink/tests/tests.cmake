# QuantLink's tests. The engine's and units' cases load the test build of
# the plug-in (the shipped exports plus tests/hooks: the host folder and a
# unit's queue filled) with the shared ClientLink fake into a test
# installation of their own, whose Zudev/StrategyHost is StrategyHost's test
# script host or the recording stand-in: real processes over real pipes.
# ClientLink is tests/link's DataLink over the shared fake: it keeps the
# strategy data's subscriptions, queries and orders and calls QuantLink's
# receivers from a thread of its own. The position tables and the log file
# are driven directly on quantlink_base.
korvane_plugin(QuantLinkTest OUTPUT_NAME QuantLink DEST ${CMAKE_CURRENT_BINARY_DIR}/testbuild/QuantLink
  SOURCES engine/PluginEntry.cpp tests/hooks/TestHooks.cpp LIBS quantlink_base korvane_quantpipe korvane_sound korvane_platform)
target_include_directories(QuantLinkTest PRIVATE ${KORVANE_PYTHON_INCLUDE})

# A StrategyHost stand-in that records the frames QuantLink sends it.
add_executable(quantlink_recording_host tests/helpers/RecordingHost.cpp)
korvane_common(quantlink_recording_host)
target_link_libraries(quantlink_recording_host PRIVATE korvane_quantpipe)

# The units' ClientLink: the shared fake's reference data and accounts, with
# the strategy data's requests kept and its receivers called from a thread.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
korvane_stub_header(QUANTLINK_LINK_STUBS QuantLinkLinkStubs.h korvane/ClientLinkApi.h:IClientLink)

file(GLOB quantlink_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
# Its cases leave process-wide state behind them (the plug-in's globals,
# set up once a process): each case runs in a process of its own.
korvane_test(quantlink_tests PER_CASE LABELS QuantLink
  SOURCES ${quantlink_test_sources} tests/link/DataLink.cpp ${QUANTLINK_LINK_STUBS}
  LIBS quantlink_base clientlink_fake korvane_quantpipe korvane_platform ${CMAKE_DL_LIBS} pthread
  DEPENDS QuantLinkTest QuantLink strategyhost_testhost quantlink_recording_host korvane_config)
target_compile_definitions(quantlink_tests PRIVATE
  QUANTLINK_TEST_PLUGIN="$<TARGET_FILE:QuantLinkTest>"
  STRATEGYHOST_TESTHOST="$<TARGET_FILE:strategyhost_testhost>"
  QUANTLINK_RECORDING_HOST="$<TARGET_FILE:quantlink_recording_host>")
target_include_directories(quantlink_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/link
  ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_compile_options(quantlink_tests PRIVATE -Wno-unused-parameter)
# Under ThreadSanitizer: events streaming from a unit's reader thread while
# the unit ends, the stuck StrategyHost's stop, and an insert answer that
# ClientLink's thread parks while the unit's reader maps its request; and
# an optimisation's workers storing results, ending and being stopped
# while ClientLink's thread relays the history.
korvane_race_cases(quantlink_tests
  QuantLinkUnits.EventsStreamWhileTheUnitEnds
  QuantLinkUnits.AStuckStrategyHostStopsTheUnitWithinItsWait
  QuantLinkUnits.AKilledStrategyHostLeavesTheUnitEndedUntilStopped
  QuantLinkData.AnInsertAnswerBeforeItsRequestIsKnownWaitsForTheOrderRecord
  QuantLinkOptimizeWorkers.TwoWorkersRunTheirSlicesAndStoreEveryResult
  QuantLinkOptimizeWorkers.AWorkerThatCannotKeepUpIsStoppedAtItsNextRelay)

# Strategy files in an interpreter of the test's own, started as IndicatorHub
# starts the client's (Debian's standard library paths, then QuantLink's).
execute_process(
  COMMAND ${KORVANE_PYTHON} -I -c "import sys; print(','.join('L\"%s\"' % p for p in sys.path if p))"
  OUTPUT_VARIABLE QUANTLINK_PYTHON_PATH_LIST RESULT_VARIABLE _ql_paths_rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _ql_paths_rc EQUAL 0 OR QUANTLINK_PYTHON_PATH_LIST STREQUAL "")
  message(FATAL_ERROR "${KORVANE_PYTHON} did not list its module path: scripts/install-deps.sh installs python3")
endif()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/generated/QuantLinkPythonPaths.h.in
  "#pragma once\ninline const wchar_t* const kQuantLinkPythonPaths[] = {@QUANTLINK_PYTHON_PATH_LIST@};\n")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/generated/QuantLinkPythonPaths.h.in
  ${CMAKE_CURRENT_BINARY_DIR}/generated/QuantLinkPythonPaths.h @ONLY)
korvane_test(quantlink_python_tests LABELS QuantLink
  SOURCES tests/python/StrategyFilesTest.cpp
  LIBS quantlink_base korvane_platform pthread)
target_include_directories(quantlink_python_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The test build of the plug-in opened with local symbols by a program that
# does not link the interpreter (as the client's loader opens it), the
# interpreter started through the plug-in's libraries, and the shipped
# sample, which imports numpy and the installation's zq_statistics, read.
korvane_test(quantlink_interpreter_tests LABELS QuantLink
  SOURCES tests/interpreter/LocalInterpreterTest.cpp
  LIBS ${CMAKE_DL_LIBS}
  DEPENDS QuantLinkTest zq_statistics talib)
target_include_directories(quantlink_interpreter_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated
  ${CMAKE_SOURCE_DIR}/include ${KORVANE_PYTHON_INCLUDE})
target_compile_definitions(quantlink_interpreter_tests PRIVATE
  QUANTLINK_TEST_PLUGIN="$<TARGET_FILE:QuantLinkTest>"
  QUANTLINK_PYTHON_MODULES="${KORVANE_PYTHON_MODULE_DIR}"
  QUANTLINK_SAMPLE="${CMAKE_SOURCE_DIR}/quant/samples/ma_cross.py")
