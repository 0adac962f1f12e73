# AutoOrder's tests: autoorder_base in one test program, with the shared
# ClientLink fake, the real language tables over the installation's
# language files, and the toolkit's test forms for the windows drawn (on
# SDL's offscreen driver, and on Xvfb in CI's x11 phase) with the
# installation's icon font.
file(GLOB autoorder_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
# The theme routines' cases come with the window palette they read.
if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/core/Palette.cpp)
  list(FILTER autoorder_test_sources EXCLUDE REGEX "/ControlThemesTest\\.cpp$")
endif()
korvane_test(autoorder_tests LABELS AutoOrder
  SOURCES ${autoorder_test_sources} ${CMAKE_SOURCE_DIR}/gui/base/tests/TestForms.cpp
  LIBS autoorder_base clientlink_fake korvane_langpack_core korvane_controlkit korvane_clientcommon korvane_thread
       korvane_sound VornCtrl VornLib korvane_platform pthread
  DEPENDS korvane_iconfont)
target_include_directories(autoorder_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/gui/base
  ${CMAKE_SOURCE_DIR}/gui/base/tests)
# The race detector: the thread cases (the others carry race_skip).
korvane_race_cases(autoorder_tests
  AutoOrderGridRace.CellsWrittenFromASecondThreadWhileTheUIThreadDrawsAndSorts
  AutoOrderThread.StartTwiceStartsNothingNewEvenAfterTheThreadEnded
  AutoOrderThread.StopThenStartOnARunningThreadClearsTheFlagOnly
  AutoOrderThread.DestroyingAStartedThreadStopsAndJoinsIt)
