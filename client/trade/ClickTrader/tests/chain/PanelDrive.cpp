// The three-button click panel driven from outside the plug-in: an
// end-to-end benchmark's probe, loaded into the same client as the chain
// tests' build of ClickTrader.so (the shipped one has no such entry), has
// the panel put on a form of its own that hosts it as the click-order
// window does (the messages the panel posts under its id reach
// OnHostMessage on the UI thread), for an account of the container and a
// contract, and then clicks its buttons with input injected as the platform
// layer delivers it. UI thread only, as the panel is. Answers as
// ChainAnswer.h writes them; -1 for an unknown command.
//   "open <user> <contract> <price type>": the panel shown for the user's
//     account, following the contract, the price box prompting the type
//     ("OrderButton" 1-6; 2 buys at the ask), quantity 1. Answers the buy
//     button's middle in form coordinates, "<x> <y>", or "no account".
//   "state": "buy <buy button's price text> pending <requests waiting for
//     their answer>" ("-" for an empty price).
//   "close": the panel and its form go ("closed").
// ClickTraderPanelForm: the panel's form (null while none is open), which
// the probe injects its input into.
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "ChainAccounts.h"
#include "ChainAnswer.h"
#include "MouseLogic.h"
#include "ThreeBtnOrder.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/PluginApi.h"
#include "korvane/VornLib.h"
#include "platform/Codepage.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"

namespace clicktrader {
namespace {

// Hands the panel what it posts under its id, as the click-order window does.
class DrivenPanelForm final : public VLForm {
 public:
  DrivenPanelForm() : VLForm(nullptr) {}
  ThreeBtnOrder* panel = nullptr;

 protected:
  void OnUserMsg(unsigned int msg, std::uint64_t w, std::uint64_t l) override {
    if (panel != nullptr && w == panel->Serial())
      panel->OnHostMessage(static_cast<int>(msg), static_cast<std::int64_t>(w), static_cast<std::int64_t>(l));
  }
};

DrivenPanelForm* g_panelForm = nullptr;

void ClosePanel() {
  if (g_panelForm == nullptr) return;
  ThreeBtnOrder* panel = g_panelForm->panel;
  g_panelForm->panel = nullptr;
  if (panel != nullptr) {
    GetMouseLogic().UnregisterClient(kClientSelfOrder, panel);
    g_panelForm->DelInline(panel);
    delete panel;
  }
  g_panelForm->Close();
  g_panelForm = nullptr;
}

std::string OpenPanel(const std::string& user, const std::string& contract, int priceType) {
  ClosePanel();
  const TAccountChoice* choice = ChainAccountOf(user);
  if (choice == nullptr) return "no account";
  g_panelForm = new DrivenPanelForm();
  g_panelForm->SetPos(60, 60);
  g_panelForm->SetSize(340, 500);
  auto* panel = new ThreeBtnOrder(kClientSelfOrder);
  g_panelForm->panel = panel;
  g_panelForm->AddInline(panel);
  panel->SetPos(0, 0);
  panel->SetSize(332, 480);
  // The panel is its own sink: its posts reach the form it stands on.
  GetMouseLogic().RegisterClient(kClientSelfOrder, panel);
  g_panelForm->Show();
  panel->SetUser(choice);
  panel->SetContract(contract.c_str(), false);
  panel->SetPriceType(priceType);
  panel->QuantityBox()->SetText(L"1");
  panel->Layout();
  float x = 0, y = 0, w = 0, h = 0;
  korvane::kit::TOrderButton* buy = panel->Button(OrderButton::Buy);
  if (buy == nullptr || !buy->GetFormPos(x, y)) return "no button";
  buy->GetSize(w, h);
  return std::to_string(static_cast<int>(x + w / 2)) + " " + std::to_string(static_cast<int>(y + h / 2));
}

std::string PanelState() {
  if (g_panelForm == nullptr || g_panelForm->panel == nullptr) return "none";
  ThreeBtnOrder& panel = *g_panelForm->panel;
  const std::string price = platform::FromWide(panel.buyPriceText, platform::kCodePageUtf8);
  return "buy " + (price.empty() ? std::string("-") : price) + " pending " +
         std::to_string(panel.ReplyBox().PendingCount());
}

}  // namespace
}  // namespace clicktrader

KORVANE_EXPORT int ClickTraderPanelDrive(const char* command, char* out, int size) {
  std::istringstream in(command ? command : "");
  std::string verb;
  in >> verb;
  if (verb == "open") {
    std::string user, contract;
    int priceType = 0;
    if (!(in >> user >> contract >> priceType)) return -1;
    return clicktrader::ChainAnswer(clicktrader::OpenPanel(user, contract, priceType), out, size);
  }
  if (verb == "state") return clicktrader::ChainAnswer(clicktrader::PanelState(), out, size);
  if (verb == "close") {
    clicktrader::ClosePanel();
    return clicktrader::ChainAnswer("closed", out, size);
  }
  return -1;
}

KORVANE_EXPORT VLForm* ClickTraderPanelForm() { return clicktrader::g_panelForm; }
