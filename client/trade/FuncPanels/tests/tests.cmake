# FuncPanels' tests (included from its CMakeLists.txt): the dialogs drawn
# on real forms, driven by injected input.
korvane_test(funcpanels_tests LABELS FuncPanels
  SOURCES
    tests/Harness.cpp
    tests/MessageBoxTest.cpp
    tests/BaseFrameTest.cpp
    tests/FileChooserTest.cpp
    tests/ContractChooserTest.cpp
    tests/GridDialogsTest.cpp
    tests/ExplorerTest.cpp
    tests/FormatsTest.cpp
    tests/FactoryTest.cpp
    tests/QuoteDialogsTest.cpp
    tests/TickStatisticsTest.cpp
    tests/ReviewTrainingTest.cpp
    ${CMAKE_SOURCE_DIR}/gui/base/tests/TestForms.cpp
  LIBS funcpanels_core funcpanels_fake macrokeys_fake VornCtrl VornLib ${CMAKE_DL_LIBS}
  DEPENDS FuncPanels korvane_iconfont)
target_include_directories(funcpanels_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${CMAKE_SOURCE_DIR}/gui/base/tests ${CMAKE_SOURCE_DIR}/gui/base)
