# The trading settings window's cases (frame, window, general page) in one
# program over the AutoOrder base, ClientLink's shared fake, the real
# language tables and the toolkit's test forms; the command-41 case runs the
# plug-in's real start-up through the plug-in object's fixture.
file(GLOB autoorder_settings_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
korvane_test(autoorder_settings_tests LABELS AutoOrder
  SOURCES ${autoorder_settings_test_sources} ${CMAKE_CURRENT_SOURCE_DIR}/tests/PluginFixture.cpp
          ${CMAKE_SOURCE_DIR}/gui/base/tests/TestForms.cpp ${AUTOORDER_TEST_STUBS}
  LIBS autoorder_base clientlink_fake funcpanels_fake korvane_langpack_core korvane_controlkit korvane_clientcommon
       korvane_thread korvane_sound VornCtrl VornLib korvane_platform pthread
  DEPENDS korvane_iconfont AutoOrder)
target_include_directories(autoorder_settings_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${CMAKE_CURRENT_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/gui/base ${CMAKE_SOURCE_DIR}/gui/base/tests)
