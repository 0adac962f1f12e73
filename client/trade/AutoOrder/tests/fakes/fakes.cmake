# The shared AutoOrder fake (FakeAutoOrder.h), linked as the static library
# autoorder_fake: every operation traced.
if(NOT KORVANE_TESTS OR TARGET autoorder_fake)
  return()
endif()
add_library(autoorder_fake STATIC ${CMAKE_CURRENT_LIST_DIR}/FakeAutoOrder.cpp)
korvane_common(autoorder_fake)
target_include_directories(autoorder_fake PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/include)

# The same fake as a client plug-in, for test installations of a real client
# program (copied there as plugins/AutoOrder/AutoOrder.so); its price alerts
# come from the installation's config/AutoOrderFake.alerts.
korvane_plugin(AutoOrderFakePlugin OUTPUT_NAME AutoOrder
  DEST ${CMAKE_BINARY_DIR}/client/trade/AutoOrder/fakes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FakeAutoOrder.cpp ${CMAKE_CURRENT_LIST_DIR}/FakeAutoOrderPlugin.cpp)
target_include_directories(AutoOrderFakePlugin PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(AutoOrderFakePlugin PRIVATE ${CMAKE_DL_LIBS})
# Built only for the test programs that install it.
set_target_properties(AutoOrderFakePlugin PROPERTIES EXCLUDE_FROM_ALL ON)
