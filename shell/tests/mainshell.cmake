# MainShell's and the client program's tests (included from shell/CMakeLists.txt).
korvane_test(mainshell_core_tests LABELS MainShell
  SOURCES tests/MainShellCoreTest.cpp
  LIBS mainshell_core)
