// The test build's read-out and control of the stop-loss-on-open window
// (AutoOrderChain, never the shipped plug-in), reached through the probe's
// "ao stopopen" commands. UI thread. Texts are UTF-8.
//
//   "stopopen read"              "stopopen shown=<0|1> title=<..> contract=<..> label=<..>
//                                main=<..> last=<..> first=<..> second=<..> position=<..>
//                                validity=<..> send=<..> loss=<..> profit=<..> hint=<loss|profit>
//                                side=<B|S> kind=<0-3> qty=<..> price=<..> stop=<..>
//                                fields=<price stop: d or f>"; "stopopen none" without
//                                the window. Values are the fields as the send reads them.
//   "stopopen set <control> <value>"   kind (the list's index, picked as the trader
//                                picks it), qty, price, stop (the text typed, or the
//                                fraction edit's value while it shows):
//                                "stopopen set <control>"
//   "stopopen press <button>"    buy, sell, send, close (the title's close mark):
//                                "stopopen pressed <button> <send's result, 0 else>"
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "StopLossOpenWin.h"
#include "Texts.h"

namespace autoorder {

namespace {

std::string StopOpenUtf8(const wchar_t* text) { return WStringToUtf8(text != nullptr ? text : L""); }

std::string StopOpenRead(StopLossOpenWin* win) {
  const StopLossOpenWin::Controls& ui = win->Ui();
  wchar_t caption[256] = {}, send[64] = {};
  win->GetCaption(caption, 256);
  ui.send->GetText(send, 64);
  const TStopOpenInputs in = win->Inputs();
  std::ostringstream s;
  s << "stopopen shown=" << (win->IsShown() ? 1 : 0) << " title=" << StopOpenUtf8(caption)
    << " contract=" << win->ContractNo() << " label=" << StopOpenUtf8(ui.contractLabel->GetText())
    << " main=" << StopOpenUtf8(ui.mainMarker->GetText()) << " last=" << StopOpenUtf8(ui.lastValue->GetText())
    << " first=" << StopOpenUtf8(ui.firstValue->GetText()) << " second=" << StopOpenUtf8(ui.secondValue->GetText())
    << " position=" << StopOpenUtf8(ui.position->GetText()) << " validity=" << StopOpenUtf8(ui.validity->GetText())
    << " send=" << StopOpenUtf8(send) << " loss=" << StopOpenUtf8(ui.lossHint->GetText())
    << " profit=" << StopOpenUtf8(ui.profitHint->GetText())
    << " hint=" << (ui.profitHint->IsShow() != 0 ? "profit" : "loss") << " side=" << (win->Buy() ? 'B' : 'S')
    << " kind=" << win->KindIndex() << " qty=" << in.qty << " price=" << in.price << " stop=" << in.stop
    << " fields=" << (win->Price().FractionShown() ? 'f' : 'd') << (win->Stop().FractionShown() ? 'f' : 'd');
  return s.str();
}

void StopOpenType(PricePair& pair, const std::string& value) {
  if (pair.FractionShown()) pair.Fraction()->SetValue(std::strtod(value.c_str(), nullptr));
  else pair.Decimal()->SetText(Utf8ToWString(value).c_str(), true);
}

int StopOpenAnswer(const std::string& text, char* out, int size) {
  std::strncpy(out, text.c_str(), std::size_t(size) - 1);
  out[size - 1] = 0;
  return 0;
}

}  // namespace

int StopOpenCommand(std::istringstream& in, char* out, int size) {
  std::string what, control, value;
  in >> what;
  auto* win = dynamic_cast<StopLossOpenWin*>(SlotOf(Window::kStopLossOpen));
  if (win == nullptr) return StopOpenAnswer("stopopen none", out, size);
  if (what == "read") return StopOpenAnswer(StopOpenRead(win), out, size);
  if (what == "set") {
    in >> control >> value;
    if (control == "kind") win->Ui().kind->SetCurSel(std::atoi(value.c_str()));
    else if (control == "qty") win->Ui().qty->SetText(Utf8ToWString(value).c_str(), true);
    else if (control == "price") StopOpenType(win->Price(), value);
    else if (control == "stop") StopOpenType(win->Stop(), value);
    else return -1;
    return StopOpenAnswer("stopopen set " + control, out, size);
  }
  if (what == "press") {
    in >> control;
    int result = 0;
    if (control == "buy" || control == "sell") win->ClickDirection(control == "buy");
    else if (control == "send") result = win->SendOrder();
    else if (control == "close") win->HideDlg();
    else return -1;
    return StopOpenAnswer("stopopen pressed " + control + " " + std::to_string(result), out, size);
  }
  return -1;
}

}  // namespace autoorder
