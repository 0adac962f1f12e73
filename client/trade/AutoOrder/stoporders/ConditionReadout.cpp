// The test build's read-out and control of the condition order window
// (AutoOrderChain, never the shipped plug-in), reached through the probe's
// "ao cond" commands. UI thread. Texts are UTF-8.
//
//   "cond show"                  operation 7: "cond shown <0|1>"
//   "cond toggle"                the window's toggle: "cond shown <0|1>"
//   "cond account <user> <sign>" operation 0 as ClickTrader calls it: "cond account"
//   "cond set <control> <value>" a list's index (kind, compare, offset, pricemode,
//                                valid, hedge, kind2, compare2, stopkind: selected
//                                as the trader picks it), a box 0/1 (pricebox,
//                                timebox, secondbox, stopbox: clicked when it
//                                changes), a price field's text (trigger, order,
//                                second, stop), ticks, qty, time <hhmmss>:
//                                "cond set <control>"
//   "cond press <button>"        more, send, close, link, buy, sell: "cond pressed
//                                <button> <send's result, 0 for the others>"
//   "cond read"                  "cond shown=<0|1> size=<w>x<h> title=<..> contract=<..>
//                                label=<..> main=<..> last=<..> bid=<..> ask=<..>
//                                fields=<trigger order second stop: 0, d or f>
//                                panels=<contract prices order stop buttons: 0/1>
//                                lists=<the nine lists' indexes> more=<button text>"
// The dialogs operations 8 and 11 open (modal: send these while they run):
//   "modify set <control> <value>", "timed set <control> <value>"   as for
//                                "cond set" (modify: compare, pricemode, kind2,
//                                compare2, stopkind, secondbox, stopbox,
//                                trigger, order, second, stop, ticks, qty, time;
//                                timed: pricemode, valid, price, ticks, qty,
//                                time): "<modify|timed> set <control>"
//   "modify press <ok|cancel|close>", "timed press <ok|close>"   the button or
//                                the title's close mark: "<..> pressed <button>"
//   "modify read", "timed read"  "<..> open=<0|1> title=<..> contract=<..>
//                                fields=<the price fields' values>" ("<..> open=0"
//                                without a dialog), then "last=<the last press's
//                                result>"
#include <cwchar>
#include <sstream>
#include <string>

#include "AutoOrder.h"
#include "ConditionOrderModifyWin.h"
#include "ConditionOrderWin.h"
#include "TimedOrderWin.h"
#include "Texts.h"

namespace autoorder {

namespace {

std::string CondShown(ConditionOrderWin* win) { return std::string("cond shown ") + (win->IsShown() ? "1" : "0"); }

CFComboBoxCtrl* CondList(const ConditionOrderWin::Controls& ui, const std::string& name) {
  if (name == "kind") return ui.kind;
  if (name == "compare") return ui.compare;
  if (name == "offset") return ui.offset;
  if (name == "pricemode") return ui.priceMode;
  if (name == "valid") return ui.valid;
  if (name == "hedge") return ui.hedge;
  if (name == "kind2") return ui.kind2;
  if (name == "compare2") return ui.compare2;
  if (name == "stopkind") return ui.stopKind;
  return nullptr;
}

CFCheckBoxCtrl* CondBox(const ConditionOrderWin::Controls& ui, const std::string& name) {
  if (name == "pricebox") return ui.priceBox;
  if (name == "timebox") return ui.timeBox;
  if (name == "secondbox") return ui.secondBox;
  if (name == "stopbox") return ui.stopBox;
  return nullptr;
}

int CondField(const std::string& name) {
  if (name == "trigger") return ConditionOrderWin::kTriggerField;
  if (name == "order") return ConditionOrderWin::kOrderField;
  if (name == "second") return ConditionOrderWin::kSecondField;
  if (name == "stop") return ConditionOrderWin::kStopField;
  return -1;
}

std::string CondRead(ConditionOrderWin* win) {
  const ConditionOrderWin::Controls& ui = win->Ui();
  unsigned w = 0, h = 0;
  win->GetSize(w, h);
  wchar_t caption[256] = {};
  win->GetCaption(caption, 256);
  std::ostringstream s;
  s << "cond shown=" << (win->IsShown() ? 1 : 0) << " size=" << w << "x" << h << " title=" << WStringToUtf8(caption)
    << " contract=" << win->ContractNo() << " label=" << WStringToUtf8(ui.contractLabel->GetText())
    << " main=" << WStringToUtf8(ui.mainMarker->GetText()) << " last=" << WStringToUtf8(ui.lastValue->GetText())
    << " bid=" << WStringToUtf8(ui.bidValue->GetText()) << " ask=" << WStringToUtf8(ui.askValue->GetText())
    << " fields=";
  for (int f = 0; f < ConditionOrderWin::kFieldCount; ++f) {
    PricePair& p = win->Price(ConditionOrderWin::Field(f));
    s << (p.IsShown() ? (p.FractionShown() ? "f" : "d") : "0");
  }
  s << " panels=";
  for (CFStaticCtrl* panel : ui.panels) s << (panel->IsShow() != 0 ? 1 : 0);
  s << " lists=";
  for (CFComboBoxCtrl* list : {ui.kind, ui.compare, ui.offset, ui.priceMode, ui.valid, ui.hedge, ui.kind2,
                               ui.compare2, ui.stopKind})
    s << list->GetCurSel() << ",";
  wchar_t more[64] = {};
  ui.more->GetText(more, 64);
  s << " more=" << WStringToUtf8(more);
  return s.str();
}

}  // namespace

namespace {

int g_lastModifyResult = 0, g_lastTimedResult = 0;

std::string DialogTitle(VLForm* form) {
  wchar_t caption[256] = {};
  form->GetCaption(caption, 256);
  return WStringToUtf8(caption);
}

void SetSpinOrTime(VCSpinEdit* spin, const std::string& value) { spin->SetText(Utf8ToWString(value).c_str()); }

void SetPair(PricePair& p, const std::string& value) {
  if (p.FractionShown()) p.Fraction()->SetValue(std::atof(value.c_str()));
  else p.SetDecimalText(Utf8ToWString(value).c_str());
}

// The title's close mark as a click would end it: result -1, closed.
void CloseByMark(BaseDlg* dialog) {
  dialog->SetModalResult(-1);
  dialog->Close();
}

int ModifyDrive(std::istringstream& in, std::string& answer) {
  std::string what, control, value;
  in >> what;
  ConditionOrderModifyWin* d = ConditionOrderModifyWin::Current();
  if (what == "read") {
    if (d == nullptr) return answer = "modify open=0 last=" + std::to_string(g_lastModifyResult), 0;
    std::ostringstream s;
    s << "modify open=1 title=" << DialogTitle(d) << " contract=" << WStringToUtf8(d->Ui().contract->GetText())
      << " fields=";
    for (int p = 0; p < ConditionOrderModifyWin::kPairCount; ++p)
      s << d->Price(ConditionOrderModifyWin::Pair(p)).Value() << ",";
    s << " qty=" << d->Ui().qty->GetValue() << " last=" << g_lastModifyResult;
    return answer = s.str(), 0;
  }
  if (d == nullptr) return answer = "modify none", 0;
  const ConditionOrderModifyWin::Controls& ui = d->Ui();
  if (what == "set") {
    in >> control >> value;
    CFComboBoxCtrl* list = control == "compare" ? ui.compare : control == "pricemode" ? ui.priceMode
                           : control == "kind2" ? ui.kind2 : control == "compare2" ? ui.compare2
                           : control == "stopkind" ? ui.stopKind : nullptr;
    CFCheckBoxCtrl* box = control == "secondbox" ? ui.secondBox : control == "stopbox" ? ui.stopBox : nullptr;
    const int pair = control == "trigger" ? 0 : control == "order" ? 1 : control == "second" ? 2 : control == "stop" ? 3 : -1;
    if (list != nullptr) list->SetCurSel(std::atoi(value.c_str()));
    else if (box != nullptr) box->SetChecked(value == "1" ? 1 : 0), d->ClickBox(box);
    else if (pair >= 0) SetPair(d->Price(ConditionOrderModifyWin::Pair(pair)), value);
    else if (control == "ticks" || control == "qty") SetSpinOrTime(control == "ticks" ? ui.ticks : ui.qty, value);
    else if (control == "time") ui.time->SetTimeValue(std::atoi(value.c_str()));
    else return -1;
    return answer = "modify set " + control, 0;
  }
  if (what == "press") {
    in >> control;
    if (control == "ok") g_lastModifyResult = int(d->SubmitModify());
    else if (control == "cancel") d->CancelModify(), g_lastModifyResult = 0;
    else if (control == "close") CloseByMark(d), g_lastModifyResult = -1;
    else return -1;
    return answer = "modify pressed " + control, 0;
  }
  return -1;
}

int TimedDrive(std::istringstream& in, std::string& answer) {
  std::string what, control, value;
  in >> what;
  OpenPositionRegularlyWin* d = OpenPositionRegularlyWin::Current();
  if (what == "read") {
    if (d == nullptr) return answer = "timed open=0 last=" + std::to_string(g_lastTimedResult), 0;
    std::ostringstream s;
    s << "timed open=1 title=" << DialogTitle(d) << " contract=" << WStringToUtf8(d->Ui().contract->GetText())
      << " direct=" << WStringToUtf8(d->Ui().direct->GetText()) << " price=" << d->Price().Value()
      << " qty=" << d->Ui().qty->GetValue() << " time=" << d->Ui().time->GetTimeValue()
      << " last=" << g_lastTimedResult;
    return answer = s.str(), 0;
  }
  if (d == nullptr) return answer = "timed none", 0;
  const OpenPositionRegularlyWin::Controls& ui = d->Ui();
  if (what == "set") {
    in >> control >> value;
    if (control == "pricemode" || control == "valid") (control == "valid" ? ui.valid : ui.priceMode)->SetCurSel(std::atoi(value.c_str()));
    else if (control == "price") SetPair(d->Price(), value);
    else if (control == "ticks" || control == "qty") SetSpinOrTime(control == "ticks" ? ui.ticks : ui.qty, value);
    else if (control == "time") ui.time->SetTimeValue(std::atoi(value.c_str()));
    else return -1;
    return answer = "timed set " + control, 0;
  }
  if (what == "press") {
    in >> control;
    if (control == "ok") g_lastTimedResult = d->SendTimedOrder();
    else if (control == "close") CloseByMark(d), g_lastTimedResult = -1;
    else return -1;
    return answer = "timed pressed " + control, 0;
  }
  return -1;
}

}  // namespace

int ConditionDrive(const std::string& verb, std::istringstream& in, std::string& answer) {
  if (verb == "modify") return ModifyDrive(in, answer);
  if (verb == "timed") return TimedDrive(in, answer);
  std::string what;
  in >> what;
  if (what == "show") {
    TheAutoOrder().ShowConditionOrderWin();
    auto* win = dynamic_cast<ConditionOrderWin*>(SlotOf(Window::kCondition));
    return win == nullptr ? -1 : (answer = CondShown(win), 0);
  }
  if (what == "account") {
    std::string user, sign;
    in >> user >> sign;
    TheAutoOrder().SetCurrentUser(user.c_str(), sign.c_str());
    return answer = "cond account", 0;
  }
  auto* win = dynamic_cast<ConditionOrderWin*>(SlotOf(Window::kCondition));
  if (win == nullptr) return answer = "cond none", 0;
  const ConditionOrderWin::Controls& ui = win->Ui();
  if (what == "toggle") return win->ToggleShow(), answer = CondShown(win), 0;
  if (what == "read") return answer = CondRead(win), 0;
  if (what == "set") {
    std::string control, value;
    in >> control >> value;
    if (CFComboBoxCtrl* list = CondList(ui, control)) {
      list->SetCurSel(std::atoi(value.c_str()));
    } else if (CFCheckBoxCtrl* box = CondBox(ui, control)) {
      const char on = value == "1" ? 1 : 0;
      if (box->GetChecked() != on) {
        box->SetChecked(on);
        win->ClickBox(box);
      }
    } else if (int f = CondField(control); f >= 0) {
      PricePair& p = win->Price(ConditionOrderWin::Field(f));
      if (p.FractionShown()) p.Fraction()->SetValue(std::atof(value.c_str()));
      else p.SetDecimalText(Utf8ToWString(value).c_str());
    } else if (control == "ticks" || control == "qty") {
      (control == "ticks" ? ui.ticks : ui.qty)->SetText(Utf8ToWString(value).c_str());
    } else if (control == "time") {
      ui.time->SetTimeValue(std::atoi(value.c_str()));
    } else {
      return -1;
    }
    return answer = "cond set " + control, 0;
  }
  if (what == "press") {
    std::string button;
    in >> button;
    int result = 0;
    if (button == "more") win->ToggleMore();
    else if (button == "send") result = win->SendConditionOrder();
    else if (button == "close") win->HideDlg();
    else if (button == "link") win->ClickLink();
    else if (button == "buy" || button == "sell") win->ClickDirection(button == "buy");
    else return -1;
    return answer = "cond pressed " + button + " " + std::to_string(result), 0;
  }
  return -1;
}

}  // namespace autoorder
