// The main window's self-defined order pages driven from outside the
// plug-in, in the chain tests' build of ClickTrader.so: a form of their own
// holds the page as a frame of a link group would (its panel's posts reach
// it through that form, its "FilterUser" goes to the group's views through
// MainShell). UI thread only. Answers as ChainAnswer.h writes them; -1 for
// an unknown command.
//   "open <kind 5|6> <link group>": the page built; answers "open <the
//     chooser's texts joined by ','>" ("-" for none).
//   "choose <user>": the chooser's item of that text picked as a click
//     picks it; "chosen <user>", or "no item".
//   "horz <contract> <B|S> <price> <quantity>": the horizontal page's boxes
//     set and its send button clicked; "sent <requests waiting for their
//     answer>", or "no panel".
//   "state": "user <panel's user> pending <requests waiting>".
//   "close": the page and its form go ("closed").
#include <sstream>
#include <string>

#include "ChainAnswer.h"
#include "Edits.h"
#include "GridChoosers.h"
#include "HorzOrder.h"
#include "SelfOrder.h"
#include "SpinEdits.h"
#include "korvane/PluginApi.h"
#include "korvane/VornLib.h"
#include "korvane/vorn/VCButton.h"
#include "platform/Codepage.h"

namespace clicktrader {
namespace {

VLForm* g_selfForm = nullptr;
TSelfOrder* g_selfPage = nullptr;

void CloseSelfPage() {
  if (g_selfForm == nullptr) return;
  g_selfForm->Close();  // the page goes with the form's controls
  g_selfForm = nullptr;
  g_selfPage = nullptr;
}

std::string OpenSelfPage(int kind, int group) {
  CloseSelfPage();
  g_selfForm = new VLForm(nullptr);
  g_selfForm->SetPos(80, 80);
  g_selfForm->SetSize(620, 240);
  g_selfPage = new TSelfOrder(kind, group);
  g_selfPage->SetZoneSize(610, 230);
  g_selfForm->AddInline(g_selfPage->GetCtrl());
  g_selfForm->Show();
  std::string texts;
  for (const auto& item : g_selfPage->Chooser() != nullptr ? g_selfPage->Chooser()->Items()
                                                           : std::vector<clicktrader::TLegelList::Item>{}) {
    if (!texts.empty()) texts += ",";
    texts += platform::FromWide(item.text, platform::kCodePageUtf8);
  }
  return "open " + (texts.empty() ? std::string("-") : texts);
}

std::string Choose(const std::string& user) {
  if (g_selfPage == nullptr || g_selfPage->Chooser() == nullptr) return "no item";
  if (!g_selfPage->Chooser()->SelectByText(platform::ToWide(user))) return "no item";
  g_selfPage->OnMessage(1039, reinterpret_cast<std::int64_t>(g_selfPage->Chooser()), 0);
  return "chosen " + user;
}

std::string SendHorz(const std::string& contract, const std::string& side, const std::string& price,
                     const std::string& quantity) {
  auto* panel = g_selfPage != nullptr ? dynamic_cast<THorzOrder*>(g_selfPage->Panel()) : nullptr;
  if (panel == nullptr) return "no panel";
  LinkCommand command;
  command.contract = contract;
  command.direction = side.empty() ? 'B' : side[0];
  command.offset = 'O';
  panel->ApplyCommand(command);
  if (panel->contract != contract) panel->SetContract(contract.c_str(), false);
  panel->PriceSpin()->SetText(platform::ToWide(price).c_str());
  panel->QuantityBox()->SetText(platform::ToWide(quantity).c_str());
  panel->SendButton()->DoMsgClick(0, 3, 3);
  return "sent " + std::to_string(panel->ReplyBox().PendingCount());
}

std::string SelfState() {
  if (g_selfPage == nullptr || g_selfPage->Panel() == nullptr) return "none";
  ThreeBtnOrder& panel = *g_selfPage->Panel();
  const std::string user = panel.UserNo();
  return "user " + (user.empty() ? std::string("-") : user) + " pending " +
         std::to_string(panel.ReplyBox().PendingCount());
}

}  // namespace
}  // namespace clicktrader

KORVANE_EXPORT int ClickTraderSelfOrderDrive(const char* command, char* out, int size) {
  std::istringstream in(command ? command : "");
  std::string verb;
  in >> verb;
  if (verb == "open") {
    int kind = 0, group = 0;
    if (!(in >> kind >> group)) return -1;
    return clicktrader::ChainAnswer(clicktrader::OpenSelfPage(kind, group), out, size);
  }
  if (verb == "choose") {
    std::string user;
    if (!(in >> user)) return -1;
    return clicktrader::ChainAnswer(clicktrader::Choose(user), out, size);
  }
  if (verb == "horz") {
    std::string contract, side, price, quantity;
    if (!(in >> contract >> side >> price >> quantity)) return -1;
    return clicktrader::ChainAnswer(clicktrader::SendHorz(contract, side, price, quantity), out, size);
  }
  if (verb == "state") return clicktrader::ChainAnswer(clicktrader::SelfState(), out, size);
  if (verb == "close") {
    clicktrader::CloseSelfPage();
    return clicktrader::ChainAnswer("closed", out, size);
  }
  return -1;
}
