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
#include <cstring>
#include <sstream>
#include <string>

#include "ChainAccounts.h"
#include "ChainAnswer.h"
#include "MouseLogic.h"
#include "SmallCtrls.h"
#include "StrategyPanels.h"
#include "korvane/ClientLinkApi.h"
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
  if (verb == "close") {
    clicktrader::CloseStop(*s);
    return clicktrader::ChainAnswer("closed " + std::to_string(n), out, size);
  }
  return -1;
}
