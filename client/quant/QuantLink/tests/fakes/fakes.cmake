# The shared QuantLink fake (FakeQuantLink.h), linked as the static library
# quantlink_fake: scripted strategies and events raised from its own thread.
if(NOT KORVANE_TESTS OR TARGET quantlink_fake)
  return()
endif()
add_library(quantlink_fake STATIC ${CMAKE_CURRENT_LIST_DIR}/FakeQuantLink.cpp)
korvane_common(quantlink_fake)
target_include_directories(quantlink_fake PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(quantlink_fake PUBLIC pthread)
