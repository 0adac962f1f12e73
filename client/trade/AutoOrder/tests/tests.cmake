# AutoOrder's tests: autoorder_base in one test program, with the shared
# ClientLink fake and the real language tables over the installation's
# language files.
file(GLOB autoorder_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
korvane_test(autoorder_tests LABELS AutoOrder
  SOURCES ${autoorder_test_sources}
  LIBS autoorder_base clientlink_fake korvane_langpack_core korvane_controlkit korvane_clientcommon korvane_thread
       korvane_sound korvane_platform pthread)
target_include_directories(autoorder_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
# The race detector: the thread cases (the others carry race_skip).
korvane_race_cases(autoorder_tests
  AutoOrderThread.StartTwiceStartsNothingNewEvenAfterTheThreadEnded
  AutoOrderThread.StopThenStartOnARunningThreadClearsTheFlagOnly
  AutoOrderThread.DestroyingAStartedThreadStopsAndJoinsIt)
