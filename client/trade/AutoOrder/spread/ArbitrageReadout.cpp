// The test build's read-out and control of the arbitrage panel's frame, its
// repair tab and its stop tab (AutoOrderChain, never the shipped plug-in),
// reached through the probe's "ao arbpanel" commands. UI thread. Texts are UTF-8.
//
//   "arbpanel read"          "arbpanel none" without a panel, else "arbpanel tab=<shown>
//                       repair=<spread> rlegs=<n> rqty=<qty> rorder=<number>
//                       ropen=<entry> rfixed=<0|1> r0=<ratio>,<hedge>,<account> ...
//                       rp0=<price entry>:<offset ticks> ...
//                       stop=<spread> sside=<B|S|N> strigger=<text> s0=<ratio>,<account> ...
//                       local=<spread> lcond=<first trigger's condition entry:
//                       0 ">=" for side 'B', 1 "<="> lprice=<first trigger price>
//                       at=<x>,<y>,<w>,<h> (the panel's place in its form)
//                       low=<y>" (the lowest bottom edge in the form of the
//                       shown tab's shown controls)
//   "arbpanel tab <n>"       shows tab n as a press on its caption: "arbpanel tab <n>"
//   "arbpanel set <repair|stop> <qty|trigger|condition|openclose> <value>",
//   "arbpanel set repair tick<i> <ticks>"   a leg's price offset
//                       typed or picked as the trader does: "arbpanel set"
//   "arbpanel press <repair|stop>"   the tab's send button: "arbpanel pressed <tab> <0|1>"
// Any other "arbpanel" command returns -2.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>


#include "ArbitrageSendOrderCtrl.h"
#include "LocalArbitrageCtrl.h"
#include "ManualRepairCtrl.h"
#include "StopProfitLossCtrl.h"
#include "SpreadLegRow.h"
#include "Texts.h"

namespace autoorder {

namespace {

std::string ArbEditText(const VCEdit* edit) { return WStringToUtf8(LegEditText(edit)); }

// The lowest bottom edge (form y) of `ctrl`'s shown descendants.
float LowestShownEdge(const VLCtrl* ctrl) {
  float low = 0;
  VLCtrl* kids[64];
  const int n = ctrl->GetChildCtrls(kids, 64);
  for (int i = 0; i < n && i < 64; ++i) {
    if (kids[i]->IsShow() == 0) continue;
    float x = 0, y = 0, w = 0, h = 0;
    if (kids[i]->GetFormPos(x, y)) {
      kids[i]->GetSize(w, h);
      low = std::max(low, y + h);
    }
    low = std::max(low, LowestShownEdge(kids[i]));
  }
  return low;
}

std::string ArbPanelRead(const ArbitrageSendOrderCtrl* panel) {
  std::ostringstream s;
  const ManualRepairCtrl* repair = panel->RepairTab();
  const ManualRepairCtrl::Controls& r = repair->Ui();
  const int repairLegs = SpreadTabLegs(repair->Current());
  s << "arbpanel tab=" << panel->CurrentTab() << " repair=" << repair->Current().Code << " rlegs=" << repairLegs
    << " rqty=" << ArbEditText(r.quantity) << " rorder=" << ArbEditText(r.orderNo)
    << " ropen=" << r.openClose->GetCurSel() << " rfixed=" << (r.legs[0].account->GetEnabled() ? 0 : 1);
  for (int i = 0; i < repairLegs; ++i)
    s << " r" << i << "=" << r.legs[i].ratio->GetValue() << "," << repair->LegHedge(i) << ","
      << repair->LegAccount(i);
  for (int i = 0; i < repairLegs; ++i)
    s << " rp" << i << "=" << r.legs[i].price->GetCurSel() << ":" << r.legs[i].offset->GetValue();
  const StopProfitLossCtrl* stop = panel->StopTab();
  const StopProfitLossCtrl::Controls& t = stop->Ui();
  const int stopLegs = SpreadTabLegs(stop->Current());
  s << " stop=" << stop->Current().Code << " sside=" << stop->StopSide() << " strigger=" << ArbEditText(t.trigger);
  for (int i = 0; i < stopLegs; ++i) s << " s" << i << "=" << t.legs[i].ratio->GetValue() << "," << stop->LegAccount(i);
  if (const auto* local = dynamic_cast<const LocalArbitrageCtrl*>(panel->LocalTab())) {
    const LocalArbitrageCtrl::TriggerRow& first = local->Ui().First;
    s << " local=" << local->Spread().Code << " lcond=" << first.Condition->GetCurSel() << " lprice="
      << (local->Denominator() >= 2 ? std::to_string(first.Fraction->GetValue()) : ArbEditText(first.Price));
  }
  float x = 0, y = 0, w = 0, h = 0;
  const VLCtrl* ctrl = static_cast<const VCBaseCtrl*>(panel);
  ctrl->GetFormPos(x, y);
  ctrl->GetSize(w, h);
  s << " at=" << int(x) << "," << int(y) << "," << int(w) << "," << int(h);
  if (SpreadTab* shown = panel->Tab(panel->CurrentTab())) s << " low=" << int(LowestShownEdge(shown->TabCtrl()));
  return s.str();
}

}  // namespace

int ArbitragePanelDrive(std::istringstream& in, std::string& answer) {
  std::string what;
  in >> what;
  if (what != "read" && what != "tab" && what != "set" && what != "press") return -2;
  ArbitrageSendOrderCtrl* panel = ArbitrageSendOrderCtrl::Instance();
  if (panel == nullptr) return answer = "arbpanel none", 0;
  if (what == "read") return answer = ArbPanelRead(panel), 0;
  if (what == "tab") {
    int index = -1;
    in >> index;
    if (index < 0 || index > 2) return -1;
    panel->SwitchTab(index);
    return answer = "arbpanel tab " + std::to_string(panel->CurrentTab()), 0;
  }
  std::string tab;
  in >> tab;
  if (tab != "repair" && tab != "stop") return -1;
  if (what == "press") {
    const bool sent = tab == "repair" ? panel->RepairTab()->Send() : panel->StopTab()->Send();
    return answer = "arbpanel pressed " + tab + " " + (sent ? "1" : "0"), 0;
  }
  std::string field, value;
  in >> field >> value;
  const std::wstring text = Utf8ToWString(value);
  if (tab == "repair") {
    const ManualRepairCtrl::Controls& r = panel->RepairTab()->Ui();
    if (field == "qty") r.quantity->SetText(text.c_str());
    else if (field == "openclose") r.openClose->SetCurSel(std::atoi(value.c_str()));
    else if (field.size() == 5 && field.rfind("tick", 0) == 0 && field[4] >= '0' && field[4] <= '3')
      r.legs[field[4] - '0'].offset->SetValue(std::atoi(value.c_str()));
    else return -1;
  } else {
    const StopProfitLossCtrl::Controls& t = panel->StopTab()->Ui();
    if (field == "qty") t.quantity->SetText(text.c_str());
    else if (field == "trigger") t.trigger->SetText(text.c_str());
    else if (field == "condition") t.condition->SetCurSel(std::atoi(value.c_str()));
    else if (field == "openclose") t.openClose->SetCurSel(std::atoi(value.c_str()));
    else return -1;
  }
  return answer = "arbpanel set", 0;
}

}  // namespace autoorder
