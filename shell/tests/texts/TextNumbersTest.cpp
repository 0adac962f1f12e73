// Every text number MainShell's code asks LangPack for (menus, skins, the
// page tabs and the built-in tool buttons) has a text in each language of
// the shipped LangPack.MainShell.txt.
#include <gtest/gtest.h>

#include "korvane_test/TextNumbers.h"

namespace {

korvane_test::PluginTexts MainShellTexts() {
  korvane_test::PluginTexts p;
  p.section = "MainShell";
  p.sourceFile = "shell/config/LangPack/LangPack.MainShell.txt";
  p.folders = {"shell/MainShell"};
  // Text(n, fallback), and the tool table's add(command, parameter, n, ...).
  p.lookups = {{"Text", 0}, {"add", 2}};
  // Calls whose number the scan cannot read, in the call's own words.
  p.computed = {
      {"ShellMenus.cpp", "kTextSkin0 + skin, skins[skin]", {{8, 10}}, "three skins"},
      {"ShellLayout.cpp", "kTextMenuNames + int(i), menuNames[i]", {{1, 6}}, "six menus"},
      {"ShellLayout.cpp", "t.textId, t.caption.c_str()", {}, "the tool buttons' numbers, read at add()"},
      {"MainShell.cpp", "\"KLINE\", m.parameter, 0, L\"\", -1, m.glyph", {}, "the move buttons have no caption"},
      {"MainShell.cpp", "\"KLINE\", p.parameter, p.textId, p.unit, p.count, 0", {{17, 19}},
       "the periods' units: kTextMinutes, kTextHours, kTextDays"},
  };
  return p;
}

}  // namespace

KORVANE_TEXT_NUMBER_TESTS(MainShellTexts, MainShellTexts)
