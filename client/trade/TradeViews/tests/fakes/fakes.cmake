# The shared TradeViews fake (FakeTradeViews.h), linked as the static library
# tradeviews_fake: views that are hidden controls recording their messages,
# the ladder's callback kept, a scripted fund summary.
if(NOT KORVANE_TESTS OR TARGET tradeviews_fake)
  return()
endif()
add_library(tradeviews_fake STATIC ${CMAKE_CURRENT_LIST_DIR}/FakeTradeViews.cpp)
korvane_common(tradeviews_fake)
target_include_directories(tradeviews_fake PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(tradeviews_fake PUBLIC VornCtrl VornLib korvane_platform)
