# IndicatorHub's tests: the shipped plug-in and scripts in a private
# installation, with the shared fakes of ClientLink, MacroKeys and
# QuantLink. Each case runs in its own process, so each starts Python once.
include(${CMAKE_SOURCE_DIR}/shell/StubHeader.cmake)
include(${CMAKE_SOURCE_DIR}/client/trade/MacroKeys/tests/fakes/fakes.cmake)
include(${CMAKE_SOURCE_DIR}/client/quant/QuantLink/tests/fakes/fakes.cmake)
korvane_stub_header(INDICATORHUB_TEST_STUBS IndicatorHubTestStubs.h korvane/QuoteBoardApi.h:IQuoteBoardFactoryApi)
file(GLOB indicatorhub_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp)
# Its cases leave process-wide state behind them (the plug-in's globals,
# set up once a process): each case runs in a process of its own.
korvane_test(indicatorhub_tests PER_CASE LABELS IndicatorHub
  SOURCES ${indicatorhub_test_sources} ${CMAKE_CURRENT_SOURCE_DIR}/tests/HubFixture.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/HubEval.cpp ${INDICATORHUB_TEST_STUBS}
  LIBS clientlink_fake macrokeys_fake quantlink_fake quantlink_base PkgConfig::INDICATORHUB_PYTHON korvane_platform pthread
       ${CMAKE_DL_LIBS}
  # The strategy import reads the installation's Zudev folders.
  DEPENDS IndicatorHub strategyhost_python_files zq_statistics zq_runtime_env zq_translate talib)
target_include_directories(indicatorhub_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${CMAKE_CURRENT_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_options(indicatorhub_tests PRIVATE -Wno-unused-parameter)
# The race detector's run: Python on a second thread while a calculation runs.
korvane_race_cases(indicatorhub_tests SharedInterpreter.ASecondThreadRunsPythonWhileACalculationRuns)

# The plug-in in a program that does not link the interpreter (as the
# client's loader opens it) and without QuantLink: compiled modules import.
korvane_test(indicatorhub_interpreter_tests PER_CASE LABELS IndicatorHub
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/interpreter/LocalInterpreterTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/HubFixture.cpp ${INDICATORHUB_TEST_STUBS}
  LIBS clientlink_fake macrokeys_fake quantlink_fake korvane_platform pthread ${CMAKE_DL_LIBS}
  DEPENDS IndicatorHub)
target_include_directories(indicatorhub_interpreter_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${CMAKE_CURRENT_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_options(indicatorhub_interpreter_tests PRIVATE -Wno-unused-parameter)
