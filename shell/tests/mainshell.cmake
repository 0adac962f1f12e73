# MainShell's and the client program's tests (included from shell/CMakeLists.txt).
korvane_stub_header(MAINSHELL_LINK_STUBS ClientLinkStubs.h korvane/ClientLinkApi.h:IClientLink)
korvane_test(mainshell_core_tests LABELS MainShell
  SOURCES tests/MainShellCoreTest.cpp tests/TradeLoginTest.cpp ${MAINSHELL_LINK_STUBS}
  LIBS mainshell_core)
target_include_directories(mainshell_core_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The probe plug-in and the client program run from a test installation.
korvane_plugin(MainShellProbe DEST ${CMAKE_CURRENT_BINARY_DIR}/probe
  SOURCES tests/probe/MainShellProbe.cpp tests/probe/LinkProbe.cpp tests/probe/QuoteBoardProbe.cpp tests/probe/QuoteFramesProbe.cpp tests/probe/FuncPanelsProbe.cpp
    tests/probe/ClickTraderProbe.cpp tests/probe/LoginDeskProbe.cpp tests/probe/TradeViewsProbe.cpp tests/probe/DrawnMenuProbe.cpp
    tests/probe/AutoOrderProbe.cpp tests/probe/MacroKeysProbe.cpp tests/probe/QuantLinkProbe.cpp
    tests/probe/SeenProbe.cpp tests/probe/ChartSeenProbe.cpp tests/probe/LoginSeenProbe.cpp
    tests/probe/WindowPressProbe.cpp
    tests/probe/InkSeenProbe.cpp
    tests/probe/WindowClicksProbe.cpp
    tests/probe/WindowSeenProbe.cpp
    tests/probe/PopupWheelProbe.cpp
    tests/probe/GridSeenProbe.cpp
  # VornLib's own copy of the platform layer: input injected through it
  # reaches the program's windows.
  LIBS VornLib VornCtrl)
target_include_directories(MainShellProbe PRIVATE ${CMAKE_SOURCE_DIR}/platform/include)
# Each probe file speaks for one plug-in with its own file-local Say/g_say:
# compiled one by one.
set_target_properties(MainShellProbe PROPERTIES UNITY_BUILD OFF)
# The case of a server started late also needs ClientLink and ServiceHost; a
# build of named test programs only (the window tests without
# AddressSanitizer) leaves them out and skips that case.
set(client_host_deps KorvaneClient MainShell MainShellProbe ModuleLoader VornLib VornCtrl LangPack)
if(NOT KORVANE_ONLY_TESTS)
  list(APPEND client_host_deps ClientLink ServiceHost ServerModuleLoader)
endif()
korvane_test(client_host_tests LABELS MainShell KorvaneClient
  SUITE_LABELS ClientHostNoDisplay=platform
  SOURCES tests/ClientHostTest.cpp
  LIBS mainshell_core korvane_platform
  DEPENDS ${client_host_deps})
target_compile_definitions(client_host_tests PRIVATE PROBE_PLUGIN="$<TARGET_FILE:MainShellProbe>")
if(KORVANE_ONLY_TESTS AND TARGET client_host_tests)
  target_compile_definitions(client_host_tests PRIVATE CLIENT_HOST_WINDOWS_ONLY=1)
endif()

korvane_stub_header(MAINSHELL_STUBS MainShellStubs.h korvane/MainShellApi.h:IMainShellApi)
korvane_test(mainshell_api_tests LABELS MainShell
  SOURCES tests/MainShellApiSlotTest.cpp ${MAINSHELL_STUBS})
target_include_directories(mainshell_api_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)

# Every text number the code asks LangPack for is in the shipped file: the
# sources are read at test time, the file from the staged installation.
korvane_test(mainshell_text_numbers_tests LABELS MainShell LangPack
  SOURCES tests/texts/TextNumbersTest.cpp LIBS korvane_text_numbers)
