# The grid benchmark: a quote grid of 2,000 rows x 30 columns at 1920x1080
# off screen, 200 cells changing per 50 ms tick.
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/gui/GridBench.cpp)
  korvane_bench(grid_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/gui/GridBench.cpp
    LIBS VornCtrl VornLib
    DEPENDS VornCtrl)
endif()
