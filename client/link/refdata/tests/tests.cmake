# Reference-data tests of their own beside clientlink_tests (included from
# client/link/CMakeLists.txt inside the tests block; paths relative to
# client/link).
korvane_test(clientlink_refdata_tests LABELS ClientLink
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/refdata/tests/ConfigValueTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/refdata/tests/SubscriptionReleaseTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/LinkTestSupport.cpp $<TARGET_OBJECTS:clientlink_objects>
  LIBS korvane_platform korvane_thread servicehost_records clientlink_timemath korvane_optionmath pthread
  DEPENDS ClientLink)
target_include_directories(clientlink_refdata_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/refdata)
target_compile_options(clientlink_refdata_tests PRIVATE -Wno-missing-field-initializers)
