// The test build's read-out and control of the option order panel
// (AutoOrderChain, never the shipped plug-in), reached through the probe's
// "ao option" commands. UI thread. Texts are UTF-8.
//
//   "option read"                    "option none" without a panel, else
//                                    "option type=<t> series=<s> target=<code>
//                                    account=<user> combo=<0|1> rows=<n>
//                                    row0=<contract>,<B|S>,<qty>,<price>,<bid>,<ask> ..."
//   "option set <row> <qty|price|pricetype> <value>"   typed into the row's
//                                    edit (or the price type picked) as the
//                                    trader does: "option set <row>"
//   "option copies <n>"              the copies edit's text: "option copies"
//   "option press <send|reset|reverse|target|possync>"   the button's work:
//                                    "option pressed <button> <send's result, 0 for the others>"
//   "option summary"                 "option summary <the summary line>"
//   "option positions"               "option positions n=<n> <contract>,<specLong>,<specShort>,
//                                    <hedgeLong>,<hedgeShort> ..." (contract order)
//   "option lock <qty> <lock|unlock>"   the stock lock dialog's order:
//                                    "option locked <ClientLink's result>"
//   "option account <user>"          the account picked from the drop-down as the
//                                    trader does: "option account <the list's answer>"
//   "option legs"                    the plug-in's slots 18 and 19, as the quote
//                                    board's option grid reads them: "option legs
//                                    n=<count> <contract>,<specLong>,<specShort>,<hedgeLong>,<hedgeShort> ..."
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "AutoOrder.h"
#include "OptionSendOrderCtrl.h"
#include "Texts.h"

namespace autoorder {

namespace {

std::string OptionRead(OptionSendOrderCtrl* panel) {
  std::ostringstream s;
  s << "option type=" << panel->StrategyType() << " series=" << panel->Series() << " target=" << panel->TargetCode()
    << " account=" << WStringToUtf8(panel->Ui().account->GetCurText())
    << " combo=" << (panel->Ui().combination->IsShow() != 0 ? 1 : 0)
    << " lockbutton=" << (panel->Ui().stockLock->IsShow() != 0 ? 1 : 0);
  const std::vector<OptionListInfo*> rows = panel->Rows();
  s << " rows=" << rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const OptionListInfo* row = rows[i];
    s << " row" << i << "=" << row->Contract() << "," << row->GetDirect() << "," << WStringToUtf8(row->QtyText())
      << "," << WStringToUtf8(row->PriceText()) << "," << WStringToUtf8(row->CellText(6)) << ","
      << WStringToUtf8(row->CellText(7));
  }
  return s.str();
}

}  // namespace

int OptionDrive(std::istringstream& in, std::string& answer) {
  std::string what;
  in >> what;
  OptionSendOrderCtrl* panel = OptionSendOrderCtrl::Instance();
  if (panel == nullptr) return answer = "option none", 0;
  if (what == "read") return answer = OptionRead(panel), 0;
  if (what == "set") {
    std::size_t index = 0;
    std::string control, value;
    in >> index >> control >> value;
    const std::vector<OptionListInfo*> rows = panel->Rows();
    if (index >= rows.size()) return -1;
    OptionListInfo* row = rows[index];
    const std::wstring text = Utf8ToWString(value);
    if (control == "qty") row->QtyEdit()->SetText(text.c_str(), true);
    else if (control == "price") row->PriceEdit()->SetText(text.c_str(), true);
    else if (control == "pricetype") row->PriceTypeList()->SetCurSel(std::atoi(value.c_str()));
    else return -1;
    return answer = "option set " + std::to_string(index), 0;
  }
  if (what == "copies") {
    std::string value;
    in >> value;
    panel->Ui().copies->SetText(Utf8ToWString(value).c_str());
    return answer = "option copies", 0;
  }
  if (what == "press") {
    std::string button;
    in >> button;
    int result = 0;
    if (button == "send") result = panel->SendOrders();
    else if (button == "reset") panel->Reset();
    else if (button == "reverse") panel->Reverse();
    else if (button == "target") panel->ToggleTarget();
    else if (button == "possync") panel->SendPositionSync();
    else return -1;
    return answer = "option pressed " + button + " " + std::to_string(result), 0;
  }
  if (what == "summary") return answer = "option summary " + WStringToUtf8(panel->SummaryText()), 0;
  if (what == "positions") {
    const auto positions = panel->Positions();
    std::ostringstream s;
    s << "option positions n=" << positions.size();
    for (const auto& [contract, p] : positions)
      s << " " << contract << "," << p.QtyA << "," << p.QtyB << "," << p.QtyC << "," << p.QtyD;
    return answer = s.str(), 0;
  }
  if (what == "account") {
    std::string user;
    in >> user;
    const int picked = panel->Ui().account->SelectByText(Utf8ToWString(user).c_str(), true);
    return answer = "option account " + std::to_string(picked), 0;
  }
  if (what == "legs") {
    AutoOrder& api = TheAutoOrder();
    const int count = api.GetOptionLegCount();
    std::vector<korvane::TOptionLegPosition> legs(static_cast<std::size_t>(std::max(count, 0)));
    const int n = legs.empty() ? 0 : api.GetOptionLegs(legs.data(), count);
    std::ostringstream s;
    s << "option legs n=" << count;
    for (int i = 0; i < n && i < count; ++i) {
      const korvane::TOptionLegPosition& p = legs[static_cast<std::size_t>(i)];
      s << " " << std::string(p.ContractNo, strnlen(p.ContractNo, sizeof p.ContractNo)) << "," << p.QtyA << ","
        << p.QtyB << "," << p.QtyC << "," << p.QtyD;
    }
    return answer = s.str(), 0;
  }
  if (what == "lock") {
    int qty = 0;
    std::string kind;
    in >> qty >> kind;
    if (kind != "lock" && kind != "unlock") return -1;
    return answer = "option locked " + std::to_string(panel->SendStockLockOrder(qty, kind == "lock")), 0;
  }
  return -1;
}

}  // namespace autoorder
