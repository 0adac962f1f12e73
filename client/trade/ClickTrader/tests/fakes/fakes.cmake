# The shared ClickTrader fake (FakeClickTrader.h), linked as the static
# library clicktrader_fake: every operation traced.
if(NOT KORVANE_TESTS OR TARGET clicktrader_fake)
  return()
endif()
add_library(clicktrader_fake STATIC ${CMAKE_CURRENT_LIST_DIR}/FakeClickTrader.cpp)
korvane_common(clicktrader_fake)
target_include_directories(clicktrader_fake PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(clicktrader_fake PUBLIC VornCtrl VornLib)
