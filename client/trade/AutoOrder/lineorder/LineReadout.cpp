// The test build's read-out and control of the line-order window and its
// quantity prompt (AutoOrderChain, never the shipped plug-in), reached
// through the probe's "ao line" and "ao lineqty" commands. UI thread.
// Texts are UTF-8.
//
//   "line read"                  "line shown=<0|1> size=<w>x<h> title=<..> mode=<n>
//                                single=<0|1> lists=<shown 0/1>:<selection>:<item|item..>; (four)
//                                add=<0|1> qty=<0|1> validity=<its text> longtime=<0|1>
//                                sent=<the last line order's result> request=<its request id>
//                                refused=<the text of the last refusal the window showed, 0 for none>"
//                                ("line none" without the window)
//   "line press <button>"        buy, sell, close, close2, delete, plus, validity:
//                                "line pressed <button>"
//   "line choose <list> <item>"  the item chosen as the trader picks it: "line chosen"
//   "line insert <kind> <contract> <line price> <last price> [<long> <short>]"
//                                operation 4 as the K-line chart calls it on a click
//                                in its price area: "line inserted <result>"
//   "line op <contract> <B|S> <hedge> <average> <line price> <last price> <qty>"
//                                operation 5 as the chart calls it for a dragged
//                                position line of the window's first account
//                                (the quantity prompt may run inside it):
//                                "line op <result>"
//   "lineqty read"               "lineqty open=<0|1> max=<n> info=<..> qty=<..> hint=<..>"
//                                ("lineqty open=0" while no prompt runs)
//   "lineqty set <text>"         the quantity's text: "lineqty set"
//   "lineqty press <ok|cancel>"  "lineqty pressed <button>"
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "AutoOrder.h"
#include "DrawLineOrderWin.h"
#include "DrawLineQtyModalWin.h"
#include "Texts.h"

namespace autoorder {

namespace {

std::string LineButtonText(const VCButton* button) {
  wchar_t text[64] = {};
  button->GetText(text, 63);
  return WStringToUtf8(text);
}

std::string LineRead(DrawLineOrderWin* win) {
  const DrawLineOrderWin::Controls& ui = win->Ui();
  unsigned w = 0, h = 0;
  win->GetSize(w, h);
  std::ostringstream s;
  s << "line shown=" << (win->IsShown() ? 1 : 0) << " size=" << w << "x" << h
    << " title=" << WStringToUtf8(win->Title()) << " mode=" << win->Mode() << " single=" << (win->SingleReady() ? 1 : 0)
    << " lists=";
  for (int k = 0; k < kLineListCount; ++k) {
    CFComboBoxCtrl* list = ui.lists[k];
    s << (list->IsShow() != 0 ? 1 : 0) << ":" << list->GetCurSel() << ":";
    const std::vector<std::wstring>& items = win->ListItems(k);
    for (std::size_t i = 0; i < items.size(); ++i) s << (i > 0 ? "|" : "") << WStringToUtf8(items[i]);
    s << ";";
  }
  s << " add=" << (ui.add->IsShow() != 0 ? 1 : 0) << " qty=" << (ui.qty->IsShow() != 0 ? 1 : 0)
    << " validity=" << LineButtonText(ui.validity) << " longtime=" << (win->LongTime() ? 1 : 0)
    << " sent=" << win->LastSendResult() << " request=" << win->LastRequestId() << " refused=" << win->LastRefusal();
  return s.str();
}

VCBaseCtrl* LineButton(const DrawLineOrderWin::Controls& ui, const std::string& name) {
  if (name == "buy") return ui.modes[0];
  if (name == "sell") return ui.modes[1];
  if (name == "close") return ui.modes[2];
  if (name == "close2") return ui.modes[3];
  if (name == "delete") return ui.del;
  if (name == "plus") return ui.add;
  if (name == "validity") return ui.validity;
  return nullptr;
}

int LineQtyDrive(std::istringstream& in, std::string& answer) {
  std::string what;
  in >> what;
  DrawLineQtyModalWin* prompt = DrawLineQtyModalWin::Running();
  if (what == "read") {
    if (prompt == nullptr || prompt->IsShow() == 0) return answer = "lineqty open=0", 0;
    const DrawLineQtyModalWin::Controls& ui = prompt->Ui();
    wchar_t qty[64] = {};
    ui.qty->GetText(qty, 63);
    answer = "lineqty open=1 max=" + std::to_string(prompt->MaxQty()) + " info=" + WStringToUtf8(ui.info->GetText()) +
             " qty=" + WStringToUtf8(qty) + " hint=" + WStringToUtf8(ui.hint->GetText());
    return 0;
  }
  if (prompt == nullptr) return -1;
  if (what == "set") {
    std::string text;
    std::getline(in >> std::ws, text);
    prompt->Ui().qty->SetText(Utf8ToWString(text).c_str());
    return answer = "lineqty set", 0;
  }
  if (what == "press") {
    std::string button;
    in >> button;
    if (button != "ok" && button != "cancel") return -1;
    answer = "lineqty pressed " + button;
    prompt->OnClick(button == "ok" ? prompt->Ui().ok : prompt->Ui().cancel);  // may end the prompt
    return 0;
  }
  return -1;
}

}  // namespace

int LineOrderDrive(const std::string& verb, std::istringstream& in, std::string& answer) {
  if (verb == "lineqty") return LineQtyDrive(in, answer);
  auto* win = dynamic_cast<DrawLineOrderWin*>(SlotOf(Window::kLineOrder));
  if (win == nullptr) return answer = "line none", 0;
  std::string what;
  in >> what;
  if (what == "read") return answer = LineRead(win), 0;
  if (what == "press") {
    std::string name;
    in >> name;
    VCBaseCtrl* button = LineButton(win->Ui(), name);
    if (button == nullptr) return -1;
    win->OnClick(button);
    return answer = "line pressed " + name, 0;
  }
  if (what == "insert") {
    int kind = 0;
    std::string contract;
    korvane::TLineOrderReq record{};
    in >> kind >> contract >> record.LinePrice >> record.LastPrice;
    if (!in) return -1;
    in >> record.LongQty >> record.ShortQty;
    std::strncpy(record.ContractNo, contract.c_str(), sizeof record.ContractNo - 1);
    return answer = "line inserted " + std::to_string(TheAutoOrder().InsertLineOrder(&record, kind, 0)), 0;
  }
  if (what == "op") {
    std::string contract;
    char direct = 0, hedge = 0;
    korvane::TLineOpReq record{};
    in >> contract >> direct >> hedge >> record.AvgPrice >> record.LinePrice >> record.LastPrice >> record.PositionQty;
    if (!in) return -1;
    for (const auto& [key, account] : win->Accounts()) {
      if (key.empty()) continue;
      std::memcpy(record.UserNo, account.UserNo, sizeof record.UserNo);
      std::memcpy(record.Sign, account.Sign, sizeof record.Sign);
      break;
    }
    std::strncpy(record.ContractNo, contract.c_str(), sizeof record.ContractNo - 1);
    record.Direct = direct;
    record.Hedge = hedge;
    return answer = "line op " + std::to_string(TheAutoOrder().LineOrderOp(&record, 0, 0)), 0;
  }
  if (what == "choose") {
    int list = -1, item = -1;
    in >> list >> item;
    if (list < 0 || list >= kLineListCount) return -1;
    win->Ui().lists[list]->SetCurSel(item);
    return answer = "line chosen", 0;
  }
  return -1;
}

}  // namespace autoorder
