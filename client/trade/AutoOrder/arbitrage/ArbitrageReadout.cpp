// The test build's read-out and control of the local arbitrage tab
// (AutoOrderChain, never the shipped plug-in), reached through the probe's
// "ao arb" commands. The probe hosts the tab on a shown form of its own,
// made at the first command and kept for the process; its message boxes
// are answered "yes" and their texts kept for the next read. UI thread.
// Texts are UTF-8.
//
//   "arb users"                    FillUserList: "arb users <n accounts>"
//   "arb sync <board id>", "arb hold <board id>"   the spread order row or the
//                                  local spread position MainShell's board holds
//                                  under the id, handed over as the arbitrage panel
//                                  hands them: as for read ("arb board none"
//                                  without such a record)
//   "arb define <leg A> <leg B>"   a spread of the trader's own saved to the
//                                  server (A bought, B sold, "A-B"): "arb defined
//                                  <SpreadConfigAdd's result> <its key>"
//   "arb defs"                     "arb defs <count> <code>/<legs> ..." of the
//                                  first eight spreads ClientLink knows
//   "arb spread <code>"            the spread (with its server configuration
//                                  if any) as a contract change: as for read
//   "arb quote <B|S|N> <price> <code>"   a quote click: as for read
//   "arb set <control> <value>"    qty, secondqty, price, secondprice (text);
//                                  condition, secondcondition (0 ">=", 1 "<=");
//                                  second (0/1); mode, offset (a text number);
//                                  basis<i> (entry), tick<i>, option<i> (0/1),
//                                  number<i>, ratio<i>, account<i> (text):
//                                  "arb set <control>"
//   "arb press send|swap|options|hedge<i>"   "arb pressed <button> <0|1>"
//                                  (send: whether the order went)
//   "arb read"                     "arb spread=<code, '_' for a blank> legs=<n> mode=<text>
//                                  offset=<text> qty=<q> cond=<c> price=<p>
//                                  second=<0|1>,<c>,<p>,<q> msg=<last message>
//                                  leg<i>=<title>|<basis>|<tick>|<option>|<number>|
//                                  <ratio>|<hedge>|<account>|<hint> ..."
#include <cstdio>
#include <sstream>
#include <string>

#include "Globals.h"
#include "LocalArbitrageCtrl.h"
#include "SpreadConfigWin.h"
#include "Texts.h"
#include "Utilities.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

namespace {

struct ArbHost {
  VLForm* form = nullptr;
  LocalArbitrageCtrl* tab = nullptr;
  std::string message;
};

ArbHost& HostedArbitrageTab() {
  static ArbHost host;
  if (host.tab == nullptr) {
    host.form = new VLForm(nullptr);
    host.form->SetSize(700, 520);
    host.tab = new LocalArbitrageCtrl();
    host.tab->SetPos(0, 0);
    host.tab->SetSize(680, 500);
    host.form->AddInline(host.tab);
    host.tab->SetAsk([](const std::wstring& text, unsigned, int) {
      HostedArbitrageTab().message = WStringToUtf8(text);
      return 0;
    });
    host.form->Show();
    host.tab->FillUserList();
  }
  return host;
}

std::string ArbText(const VCEdit* e) { return WStringToUtf8(LegEditText(e)); }

std::string ArbButtonText(const CFButton* b) {
  wchar_t buf[32] = {};
  b->GetText(buf, 32);
  return WStringToUtf8(buf);
}

std::string ArbRead(ArbHost& host) {
  const LocalArbitrageCtrl& t = *host.tab;
  const LocalArbitrageCtrl::Controls& ui = t.Ui();
  auto price = [&](const LocalArbitrageCtrl::TriggerRow& r) {
    return t.Denominator() >= 2 ? std::to_string(r.Fraction->GetValue()) : ArbText(r.Price);
  };
  std::ostringstream s;
  std::string code = FixedText(t.Spread().Code);
  for (char& c : code)
    if (c == ' ') c = '_';
  s << "arb spread=" << code << " legs=" << t.Spread().LegCount
    << " mode=" << WStringToUtf8(ui.ModeList->GetCurText()) << " offset=" << WStringToUtf8(ui.OffsetList->GetCurText())
    << " qty=" << ArbText(ui.Qty) << " cond=" << WStringToUtf8(ui.First.Condition->GetCurText())
    << " price=" << price(ui.First) << " second=" << (ui.SecondBox->GetChecked() ? 1 : 0) << ","
    << WStringToUtf8(ui.Second.Condition->GetCurText()) << "," << price(ui.Second) << "," << ArbText(ui.SecondQty)
    << " msg=" << host.message;
  for (int i = 0; i < 4; ++i) {
    const SpreadLegRow& r = ui.Legs[i];
    if (r.Row->IsShow() == 0) continue;
    s << " leg" << i << "=" << WStringToUtf8(r.Title->GetText()) << "|" << r.Basis->GetCurSel() << "|"
      << r.Offset->GetValue() << (r.Offset->GetEnabled() ? "" : "(off)") << "|" << (r.Option->GetChecked() ? 1 : 0)
      << (r.Option->GetEnabled() ? "" : "(off)") << "|" << ArbText(r.OptionNumber) << "|" << r.Ratio->GetValue()
      << "|" << ArbButtonText(r.Hedge) << "|" << WStringToUtf8(r.Account->GetCurText()) << "|"
      << (r.Hint->IsShow() ? WStringToUtf8(r.Hint->GetText()) : "");
  }
  return s.str();
}

std::string ArbRestOfLine(std::istringstream& in) {
  std::string rest;
  std::getline(in >> std::ws, rest);
  return rest;
}

bool ArbLookUp(const std::string& code, korvane::TSpreadDefEntry& def, korvane::TSpreadConfig& config, bool& hasConfig) {
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr || link->GetSpreadDefs(code.c_str(), &def, 1, false, 'N') <= 0) return false;
  hasConfig = link->GetSpreadConfigs(def.Code, &config, 1, false) > 0;
  return true;
}

bool ArbSet(LocalArbitrageCtrl& t, const std::string& control, const std::string& value) {
  const LocalArbitrageCtrl::Controls& ui = t.Ui();
  const std::wstring text = Utf8ToWString(value);
  const int number = std::atoi(value.c_str());
  auto select = [&](const CFComboBoxCtrl* list, const std::wstring& item) {
    return const_cast<CFComboBoxCtrl*>(list)->SelectByText(item.c_str(), true) >= 0;
  };
  if (control == "qty") return ui.Qty->SetText(text.c_str()), true;
  if (control == "secondqty") return ui.SecondQty->SetText(text.c_str()), true;
  if (control == "price") return ui.First.Price->SetText(text.c_str()), ui.First.Fraction->SetValue(std::atof(value.c_str())), true;
  if (control == "secondprice")
    return ui.Second.Price->SetText(text.c_str()), ui.Second.Fraction->SetValue(std::atof(value.c_str())), true;
  if (control == "condition") return const_cast<CFComboBoxCtrl*>(ui.First.Condition)->SetCurSel(number), true;
  if (control == "secondcondition") return const_cast<CFComboBoxCtrl*>(ui.Second.Condition)->SetCurSel(number), true;
  if (control == "second") {
    ui.SecondBox->SetChecked(number != 0);
    t.OnBoxClick(ui.SecondBox, 0, 0, 0);
    return true;
  }
  if (control == "mode") return select(ui.ModeList, GetLangText(unsigned(number)));
  if (control == "offset") return select(ui.OffsetList, GetLangText(unsigned(number)));
  if (control.size() < 2) return false;
  const int leg = control.back() - '0';
  if (leg < 0 || leg > 3) return false;
  const std::string name = control.substr(0, control.size() - 1);
  const SpreadLegRow& r = ui.Legs[leg];
  if (name == "basis") return const_cast<CFComboBoxCtrl*>(r.Basis)->SetCurSel(number), true;
  if (name == "tick") return r.Offset->SetValue(number), true;
  if (name == "option") {
    r.Option->SetChecked(number != 0);
    t.OnBoxClick(r.Option, 0, 0, 0);
    return true;
  }
  if (name == "number") return r.OptionNumber->SetText(text.c_str()), true;
  if (name == "ratio") return r.Ratio->SetValue(number), true;
  if (name == "account") return select(r.Account, text);
  return false;
}

}  // namespace

int ArbitrageDrive(std::istringstream& in, std::string& answer) {
  ArbHost& host = HostedArbitrageTab();
  LocalArbitrageCtrl& t = *host.tab;
  std::string what;
  in >> what;
  if (what == "read") return answer = ArbRead(host), 0;
  if (what == "sync" || what == "hold") {
    // The trade views' row as the arbitrage panel takes it: MainShell's
    // board copy of the id a "Synchronize" or "SysLocalHold" named.
    long long board = 0;
    in >> board;
    korvane::IMainShellApi* shell = GetServices().mainShell;
    if (shell == nullptr || board <= 0) return -1;
    if (what == "sync") {
      korvane::TSpreadOrderData row{};
      if (shell->GetBoardRecord(board, &row, int(sizeof row)) != int(sizeof row)) return answer = "arb board none", 0;
      t.SynchronizeFromRow(row);
    } else {
      korvane::TSpreadRowData row{};
      if (shell->GetBoardRecord(board, &row, int(sizeof row)) != int(sizeof row)) return answer = "arb board none", 0;
      t.LoadLocalHold(row);
    }
    return answer = ArbRead(host), 0;
  }
  if (what == "define") {
    // A spread of the trader's own, as the spread definition dialog saves
    // it: leg A bought, leg B sold, one lot each, "A-B".
    std::string legA, legB;
    in >> legA >> legB;
    korvane::IClientLink* link = GetServices().clientLink;
    if (link == nullptr || legA.empty() || legB.empty()) return -1;
    korvane::TSpreadConfig config{};
    std::snprintf(config.LegContract[0], sizeof config.LegContract[0], "%s", legA.c_str());
    std::snprintf(config.LegContract[1], sizeof config.LegContract[1], "%s", legB.c_str());
    config.LegDirection[0] = 'B';
    config.LegDirection[1] = 'S';
    config.LegValue[0] = config.LegValue[1] = 1;
    config.LegCount = 2;
    config.ShortValue = 9;
    std::snprintf(config.Formula, sizeof config.Formula, "A-B");
    const std::string key = BuildSpreadKey(config);
    std::snprintf(config.SpreadKey, sizeof config.SpreadKey, "%s", key.c_str());
    std::snprintf(config.SpreadName, sizeof config.SpreadName, "%s", key.substr(0, 50).c_str());
    return answer = "arb defined " + std::to_string(link->SpreadConfigAdd(&config, 1, 0)) + " " + key, 0;
  }
  if (what == "defs") {
    // The first spreads ClientLink knows, for a case to find its own.
    korvane::TSpreadDefEntry defs[8] = {};
    korvane::IClientLink* link = GetServices().clientLink;
    const int n = link != nullptr ? link->GetSpreadDefs("", defs, 8, true, 'N') : 0;
    answer = "arb defs " + std::to_string(link != nullptr ? link->GetSpreadDefCount('N') : 0);
    for (int i = 0; i < n && i < 8; ++i) answer += " " + FixedText(defs[i].Code) + "/" + std::to_string(defs[i].LegCount);
    return 0;
  }
  if (what == "users") {
    t.FillUserList();
    return answer = "arb users " + std::to_string(t.Accounts().size()), 0;
  }
  if (what == "spread" || what == "quote") {
    char direct = 'N';
    double price = 0;
    if (what == "quote") in >> direct >> price;
    korvane::TSpreadDefEntry def{};
    korvane::TSpreadConfig config{};
    bool hasConfig = false;
    if (!ArbLookUp(ArbRestOfLine(in), def, config, hasConfig)) return -1;
    if (what == "spread") t.SetSpreadContract(def, hasConfig ? &config : nullptr);
    else t.SetSpreadQuote(def, hasConfig ? &config : nullptr, direct, price);
    return answer = ArbRead(host), 0;
  }
  if (what == "set") {
    std::string control;
    in >> control;
    if (!ArbSet(t, control, ArbRestOfLine(in))) return -1;
    return answer = "arb set " + control, 0;
  }
  if (what == "press") {
    std::string button;
    in >> button;
    bool done = true;
    host.message.clear();
    if (button == "send") done = t.Send();
    else if (button == "swap") t.OnButtonClick(t.Ui().Swap, 0, 0, 0);
    else if (button == "options") t.OnOptionsLinkClick(t.Ui().OptionsLink, 0, 0, 0);
    else if (button.rfind("hedge", 0) == 0 && button.size() == 6 && button[5] >= '0' && button[5] <= '3')
      t.OnButtonClick(t.Ui().Legs[button[5] - '0'].Hedge, 0, 0, 0);
    else return -1;
    return answer = "arb pressed " + button + (done ? " 1" : " 0"), 0;
  }
  return -1;
}

}  // namespace autoorder
