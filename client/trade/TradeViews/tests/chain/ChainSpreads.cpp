// The spread views' verbs of the chain tests' TradeViews (see ChainViews.cpp):
//   "spreadhold <spread> <user> <quantity>": the spread position dialog
//     filled for the spread and account as ShowSpreadHoldModify fills it,
//     the quantity typed and OK pressed (not run modally: the probe's
//     command would wait for the user): "sent <name>" when the record went
//     to ClientLink, "refused <hint>" when the dialog kept it, "noinit"
//     when the spread has no name (texts UTF-8).
#include <sstream>
#include <string>

#include "Edits.h"
#include "Globals.h"
#include "SpreadHoldModify.h"
#include "korvane/MainShellApi.h"
#include "platform/Codepage.h"

namespace {

std::string SpreadUtf8(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageUtf8); }

std::string SpreadHold(std::istringstream& in) {
  std::string spread, user, quantity;
  in >> spread >> user >> quantity;
  tradeviews::DisplayGlobals& g = tradeviews::GetDisplayGlobals();
  tradeviews::TSpreadHoldModity dialog;
  dialog.Create(g.mainShell != nullptr ? g.mainShell->GetMainForm() : nullptr, L"", tradeviews::TSpreadHoldModity::kWidth,
                tradeviews::TSpreadHoldModity::kHeight);
  if (!dialog.Init(spread.c_str(), user.c_str())) return "noinit";
  wchar_t name[128] = {};
  dialog.Name()->GetText(name, 128);
  dialog.Quantity()->SetText(std::wstring(quantity.begin(), quantity.end()).c_str());
  dialog.PressOk();
  return dialog.Sent() ? "sent " + SpreadUtf8(name) : "refused " + SpreadUtf8(dialog.Hint());
}

}  // namespace

bool ChainSpreadVerb(const std::string& verb, std::istringstream& in, std::string& answer) {
  if (verb != "spreadhold") return false;
  answer = SpreadHold(in);
  return true;
}
