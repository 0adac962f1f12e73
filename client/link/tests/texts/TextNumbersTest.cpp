// Every text number ClientLink's code asks LangPack for (the order
// descriptions and the notices it broadcasts) has a text in each language of
// the shipped LangPack.ClientLink.txt.
#include <gtest/gtest.h>

#include "korvane_test/TextNumbers.h"

namespace {

korvane_test::PluginTexts ClientLinkTexts() {
  korvane_test::PluginTexts p;
  p.section = "ClientLink";
  p.sourceFile = "client/link/config/LangPack.ClientLink.txt";
  p.folders = {"client/link"};
  // TLinkCore::LangText(n), and the order description's text(n).
  p.lookups = {{"LangText", 0, -1, true}, {"text", 0}};
  // Calls whose number the scan cannot read, in the call's own words.
  p.computed = {
      {"OrderText.cpp", "number", {}, "text's number"},
      {"OrderText.cpp", "titleText", {}, "the order kinds' titles", "=titleText"},
      {"RefDataLink.cpp", "number", {}, "the watch-list results", "kTexts", 1},
      {"ContractCodes.cpp", "c", {}, "a string named text: no text number"},
      {"ContractCodes.cpp", "Field(option->Core.Name)", {}, "a string named text: no text number"},
  };
  return p;
}

}  // namespace

KORVANE_TEXT_NUMBER_TESTS(ClientLinkTexts, ClientLinkTexts)
