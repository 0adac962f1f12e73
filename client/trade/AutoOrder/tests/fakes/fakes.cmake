# The shared AutoOrder fake (FakeAutoOrder.h), linked as the static library
# autoorder_fake: every operation traced.
if(NOT KORVANE_TESTS OR TARGET autoorder_fake)
  return()
endif()
add_library(autoorder_fake STATIC ${CMAKE_CURRENT_LIST_DIR}/FakeAutoOrder.cpp)
korvane_common(autoorder_fake)
target_include_directories(autoorder_fake PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/include)
