// The order-type and server-stop panel driven from outside the plug-in: the
// chain tests' probe, loaded into the same client as the chain build of
// ClickTrader.so, has up to two panels put on forms of their own (as the
// grid order window holds one) for an account of the container and a
// contract, and switches their server stops. UI thread only, as the panel
// is. Answers as ChainAnswer.h writes them; -1 for an unknown command.
//   "open <n> <user> <contract>": panel n (1 or 2) targeting the user's
//     account (its trade server sign) and the contract: "open <n>", or "no
//     account" while the container does not offer the user.
//   "on <n>" / "off <n>": the switch clicked into that state: "<n> on" or
//     "<n> off", as the switch stands afterwards.
//   "target <n> <contract>": the grid window's contract change: "target <n>".
//   "close <n>": the panel and its form go: "closed <n>".
//   "cond <n> <user> <contract> <trigger> <stop>": a condition order of the
//     user's account through ClientLink (0x6100): buy 1 lot at the opposite
//     best once the last reaches the trigger, held by the server ('X'),
//     with a stop-loss entry at the stop price for what it fills: "cond
//     sent <result>" (n only names a slot).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "ChainAccounts.h"
#include "ChainAnswer.h"
#include "MouseLogic.h"
#include "SmallCtrls.h"
#include "StrategyPanels.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/PluginApi.h"
#include "korvane/VornLib.h"

namespace clicktrader {
namespace {

struct DrivenStop {
  VLForm* form = nullptr;
  TStrategyClient* panel = nullptr;
  std::string user, sign;
};
DrivenStop g_stops[2];

DrivenStop* Slot(int n) { return n == 1 || n == 2 ? &g_stops[n - 1] : nullptr; }

void CloseStop(DrivenStop& s) {
  if (s.form == nullptr) return;
  if (s.panel != nullptr) {
    s.form->DelInline(s.panel);
    delete s.panel;  // switches its server stop off
    s.panel = nullptr;
  }
  s.form->Close();
  s.form = nullptr;
}

std::string OpenStop(DrivenStop& s, int n, const std::string& user, const std::string& contract) {
  CloseStop(s);
  const TAccountChoice* choice = ChainAccountOf(user);
  if (choice == nullptr) return "no account";
  s.user = user;
  s.sign.assign(choice->user->Sign, strnlen(choice->user->Sign, sizeof choice->user->Sign));
  s.form = new VLForm(nullptr);
  s.form->SetPos(60 + 220 * (n - 1), 60);
  s.form->SetSize(210, 480);
  s.panel = new TStrategyClient();
  s.form->AddInline(s.panel);
  s.panel->SetPos(0, 0);
  s.panel->SetSize(TStrategyClient::kWidth, 460);
  s.form->Show();
  s.panel->SetTarget(contract, s.user, s.sign);
  return "open " + std::to_string(n);
}

std::string Switch(DrivenStop& s, int n, bool on) {
  if (s.panel == nullptr) return "none";
  s.panel->StopSwitch()->SetChecked(on ? 1 : 0);
  s.panel->OnEnableClick();
  return std::to_string(n) + (s.panel->StopSwitch()->GetChecked() ? " on" : " off");
}

std::string SendCondition(const std::string& user, const std::string& contract, double trigger, double stop) {
  const TAccountChoice* choice = ChainAccountOf(user);
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (choice == nullptr || link == nullptr) return "no account";
  korvane::TConditionOrder c{};
  korvane::TOrderInsertReq& o = c.Order;
  std::snprintf(o.UserNo, sizeof o.UserNo, "%s", user.c_str());
  std::memcpy(o.Sign, choice->user->Sign, std::min(sizeof o.Sign - 1, strnlen(choice->user->Sign, sizeof choice->user->Sign)));
  std::snprintf(o.ContractNo, sizeof o.ContractNo, "%s", contract.c_str());
  o.OrderWay = 'g';
  o.OrderType = '2';
  o.ValidType = '0';
  o.Direct = 'B';
  o.Offset = 'O';
  o.Hedge = 'T';
  o.OrderQty = 1;
  o.TriggerPrice = trigger;
  o.TriggerMode = 'L';
  o.TriggerCondition = 'G';
  o.StrategyType = 'X';
  o.ReqFlag5 = 'M';
  o.ReqFlag6 = o.ReqFlag7 = 'N';
  c.Stops.StopVersion = 64;
  c.Stops.StopCount = 1;
  c.Stops.StopKind[0] = 'E';
  c.Stops.StopPrice[0] = stop;
  c.Stops.StopPriceKind[0] = 'P';
  c.Stops.StopOrderPriceMode[0] = 'M';
  return "cond sent " + std::to_string(link->InsertConditionOrder(&c));
}

}  // namespace
}  // namespace clicktrader

KORVANE_EXPORT int ClickTraderStopDrive(const char* command, char* out, int size) {
  std::istringstream in(command ? command : "");
  std::string verb;
  int n = 0;
  in >> verb >> n;
  clicktrader::DrivenStop* s = clicktrader::Slot(n);
  if (s == nullptr) return -1;
  if (verb == "open") {
    std::string user, contract;
    if (!(in >> user >> contract)) return -1;
    return clicktrader::ChainAnswer(clicktrader::OpenStop(*s, n, user, contract), out, size);
  }
  if (verb == "on" || verb == "off") return clicktrader::ChainAnswer(clicktrader::Switch(*s, n, verb == "on"), out, size);
  if (verb == "target") {
    std::string contract;
    if (!(in >> contract) || s->panel == nullptr) return -1;
    s->panel->SetTarget(contract, s->user, s->sign);
    return clicktrader::ChainAnswer("target " + std::to_string(n), out, size);
  }
  if (verb == "cond") {
    std::string user, contract;
    double trigger = 0, stop = 0;
    if (!(in >> user >> contract >> trigger >> stop)) return -1;
    return clicktrader::ChainAnswer(clicktrader::SendCondition(user, contract, trigger, stop), out, size);
  }
  if (verb == "close") {
    clicktrader::CloseStop(*s);
    return clicktrader::ChainAnswer("closed " + std::to_string(n), out, size);
  }
  return -1;
}
