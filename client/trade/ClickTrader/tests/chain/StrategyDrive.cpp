// The strategy order panel driven from outside the plug-in: the chain tests'
// probe, loaded into the same client as the chain build of ClickTrader.so,
// has up to two panels put on forms of their own (as the cloud strategy page
// holds one) for an account of the container and a contract, fills their
// fields and sends. UI thread only, as the panel is. Answers as ChainAnswer.h
// writes them; -1 for an unknown command.
//   "open <n> <user> <contract>": panel n (1 or 2) for the user's account and
//     the contract (its watch goes out): "open <n> key <watch key> sign
//     <the account's trade server sign in hex>", or "no account" while the
//     container does not offer the user.
//   "fill <n> <kind index> <quantity> <P1> <P2> <price>": the fields set;
//     "fill <n>".
//   "check <n>": the request the fields make, checked as the send button
//     checks it: "ok", or "refused <the message's text, UTF-8>".
//   "send <n>": the send button's click: "sent <n>".
//   "price <n>": the click-order window's price refresh (1363) as it reaches
//     the panel: its price box afterwards, "price <n> <text>" ("-" when
//     empty), and the contract and last price of the watch record it holds,
//     "watch <contract> <last>" ("watch none" before one came).
//   "close <n>": the panel and its form go: "closed <n>".
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "ChainAccounts.h"
#include "ChainAnswer.h"
#include "Lists.h"
#include "MouseLogic.h"
#include "SpinEdits.h"
#include "StrategyPanels.h"
#include "korvane/PluginApi.h"
#include "korvane/VornLib.h"
#include "platform/Codepage.h"

namespace clicktrader {
namespace {

struct DrivenOrder {
  VLForm* form = nullptr;
  TStrategicOrder* panel = nullptr;
};
DrivenOrder g_orders[2];

DrivenOrder* OrderSlot(int n) { return n == 1 || n == 2 ? &g_orders[n - 1] : nullptr; }

void CloseOrder(DrivenOrder& s) {
  if (s.form == nullptr) return;
  if (s.panel != nullptr) {
    s.form->DelInline(s.panel);
    delete s.panel;  // ends its watch
    s.panel = nullptr;
  }
  s.form->Close();
  s.form = nullptr;
}

std::string OpenOrder(DrivenOrder& s, int n, const std::string& user, const std::string& contract) {
  CloseOrder(s);
  const TAccountChoice* choice = ChainAccountOf(user);
  if (choice == nullptr) return "no account";
  s.form = new VLForm(nullptr);
  s.form->SetPos(60 + 280 * (n - 1), 60);
  s.form->SetSize(270, 520);
  s.panel = new TStrategicOrder(s.form);
  s.form->AddInline(s.panel);
  s.panel->SetPos(0, 0);
  s.panel->SetSize(260, 500);
  s.form->Show();
  s.panel->SetUser(choice);
  s.panel->SetContract(contract.c_str());
  static const char* digits = "0123456789abcdef";
  std::string sign;
  for (const char* c = choice->user->Sign; c < choice->user->Sign + sizeof choice->user->Sign && *c != '\0'; ++c) {
    sign += digits[(static_cast<unsigned char>(*c) >> 4) & 15];
    sign += digits[static_cast<unsigned char>(*c) & 15];
  }
  return "open " + std::to_string(n) + " key " + s.panel->WatchKey() + " sign " + sign;
}

void Choose(TStrategicOrder& panel, korvane::kit::TComBox* box, int index) {
  panel.OnMessage(1360, reinterpret_cast<std::int64_t>(box), 0);
  box->SetCurSel(index);
  panel.OnMessage(1039, reinterpret_cast<std::int64_t>(box), 0);
}

}  // namespace
}  // namespace clicktrader

KORVANE_EXPORT int ClickTraderStrategyDrive(const char* command, char* out, int size) {
  using namespace clicktrader;
  std::istringstream in(command ? command : "");
  std::string verb;
  int n = 0;
  in >> verb >> n;
  DrivenOrder* s = OrderSlot(n);
  if (s == nullptr) return -1;
  const std::string number = std::to_string(n);
  if (verb == "open") {
    std::string user, contract;
    if (!(in >> user >> contract)) return -1;
    return ChainAnswer(OpenOrder(*s, n, user, contract), out, size);
  }
  if (verb == "close") {
    CloseOrder(*s);
    return ChainAnswer("closed " + number, out, size);
  }
  if (s->panel == nullptr) return ChainAnswer("none", out, size);
  TStrategicOrder& panel = *s->panel;
  if (verb == "fill") {
    int kind = 0;
    std::string quantity, p1, p2, price;
    if (!(in >> kind >> quantity >> p1 >> p2 >> price)) return -1;
    Choose(panel, panel.KindBox(), kind);
    panel.QuantitySpin()->SetText(platform::ToWide(quantity).c_str());
    panel.Param(1)->SetText(platform::ToWide(p1).c_str());
    panel.Param(2)->SetText(platform::ToWide(p2).c_str());
    panel.PriceSpin()->SetText(platform::ToWide(price).c_str());
    return ChainAnswer("fill " + number, out, size);
  }
  if (verb == "check") {
    korvane::TExt2InsertReq request{};
    std::wstring error;
    const bool ok = panel.BuildRequest(request, error);
    return ChainAnswer(ok ? std::string("ok") : "refused " + platform::FromWide(error, platform::kCodePageUtf8), out,
                       size);
  }
  if (verb == "send") {
    panel.OnSendClick();
    return ChainAnswer("sent " + number, out, size);
  }
  if (verb == "price") {
    if (panel.pending) panel.RefreshPending();
    wchar_t text[64] = {};
    panel.PriceSpin()->GetText(text, 64);
    korvane::TContractData d{};
    std::string watch = "watch none";
    if (panel.WatchRecord(d)) {
      char last[32];
      std::snprintf(last, sizeof last, "%.2f", d.Last.Value);
      watch = "watch " + std::string(d.Key.ContractNo, strnlen(d.Key.ContractNo, 101)) + " " + last;
    }
    const std::string shown = text[0] != L'\0' ? platform::FromWide(text, platform::kCodePageUtf8) : "-";
    return ChainAnswer("price " + number + " " + shown + " " + watch, out, size);
  }
  return -1;
}
