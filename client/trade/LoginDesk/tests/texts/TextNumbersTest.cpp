// Every text number LoginDesk's code asks LangPack for has a text in each
// language of the shipped LangPack.LoginDesk.txt.
#include <gtest/gtest.h>

#include "korvane_test/TextNumbers.h"

namespace {

korvane_test::PluginTexts LoginDeskTexts() {
  korvane_test::PluginTexts p;
  p.section = "LoginDesk";
  p.sourceFile = "client/trade/LoginDesk/config/LangPack.LoginDesk.txt";
  p.folders = {"client/trade/LoginDesk"};
  // Text(n), and the helpers that pass a number on to it.
  p.lookups = {{"Text", 0}, {"fail", 0}, {"Fail", 0}, {"NewFilterEdit", 2}, {"NewResetEdit", 1}};
  // Calls whose number the scan cannot read, in the call's own words.
  p.computed = {
      {"LoginLogic.cpp", "text", {}, "the login state's or error's text", "=text"},
      {"ConfigPanel.cpp", "text", {}, "fail's text"},
      {"PasswordDialog.cpp", "text", {}, "Fail's text"},
      {"ResetDialog.cpp", "tip", {}, "the edits' tips"},
      {"ResetDialog.cpp", "failed", {}, "the failing check's message", "=failed"},
      {"ResetDialog.cpp", "t.text", {}, "identity document kinds", "kIdTypes", 0},
      {"ResetDialog.cpp", "a.text", {}, "phone areas", "kAreas", 0},
      {"CorpForm.cpp", "text", {{101, 103}}, "the three tabs (101 and 102 swap places)"},
  };
  return p;
}

}  // namespace

KORVANE_TEXT_NUMBER_TESTS(LoginDeskTexts, LoginDeskTexts)
