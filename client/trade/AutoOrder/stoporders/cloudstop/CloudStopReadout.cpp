// The test build's read-out and control of the cloud stop-loss window
// (AutoOrderChain, never the shipped plug-in), reached through the probe's
// "ao cloudstop" commands. UI thread. Texts are UTF-8; <edit> is stop,
// target, trailing or qty (a price field's decimal edit, or its fraction
// edit while that one shows).
//
//   "cloudstop read"             "cloudstop open=0" without a window, else
//                                "cloudstop open=1 shown=<0|1> title=<..> tab=<n>
//                                pos=<x>,<y> size=<w>x<h> owner=<x>,<y>,<w>x<h>
//                                contract=<..> mark=<..>
//                                side=<..> prices=<..> caption=<..> hint=<..>
//                                stop=<..> target=<..> trailing=<..> qty=<..>
//                                estimate=<..> enabled=<stop target trailing qty
//                                box: 0/1> shownpairs=<stop target trailing: 0, d or f>
//                                box=<0|1> glyph=<hex>"
//   "cloudstop rows"              "cloudstop rows tab=<n> sel=<row> glyph=<hex> colour=<hex>" and per
//                                listed order ";<id>:<kind>:<state>:<row text>", then ";new" (the
//                                placeholder row)
//   "cloudstop select <row>"      the list's row chosen: "cloudstop select <row>"
//   "cloudstop set <edit> <text>" the edit's text as typed: "cloudstop set <edit>"
//   "cloudstop wheel <edit> <n>"  n notches (negative: down): "cloudstop wheel <edit>"
//   "cloudstop tab <n>"           the tab as the trader picks it: "cloudstop tab <n>"
//   "cloudstop press <control>"   action, link, trailing (the box clicked), close:
//                                "cloudstop pressed <control>"
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "CloudStopLossWin.h"
#include "Texts.h"

namespace autoorder {

namespace {

std::string CloudReadText(const VCEdit* edit) {
  wchar_t text[128] = {};
  edit->GetText(text, 127);
  return WStringToUtf8(text);
}

std::string CloudPairText(PricePair& p) {
  if (p.FractionShown()) {
    std::ostringstream s;
    s << p.Fraction()->GetValue();
    return s.str();
  }
  return CloudReadText(p.Decimal());
}

int CloudEditNamed(const std::string& name) {
  if (name == "stop") return CloudStopLossWin::kStopEdit;
  if (name == "target") return CloudStopLossWin::kTargetEdit;
  if (name == "trailing") return CloudStopLossWin::kTrailingEdit;
  if (name == "qty") return CloudStopLossWin::kQtyEdit;
  return -1;
}

std::string CloudRead(CloudStopLossWin* win) {
  const CloudStopLossWin::Controls& ui = win->Ui();
  unsigned w = 0, h = 0;
  win->GetSize(w, h);
  int x = 0, y = 0;
  win->GetPos(x, y);
  wchar_t caption[256] = {};
  win->GetCaption(caption, 256);
  PricePair* pairs[] = {&win->Price(CloudStopLossWin::kStopPair), &win->Price(CloudStopLossWin::kTargetPair),
                        &win->Price(CloudStopLossWin::kTrailingPair)};
  std::ostringstream s;
  s << "cloudstop open=1 shown=" << (win->IsShown() ? 1 : 0) << " title=" << WStringToUtf8(caption)
    << " tab=" << ui.tabs->GetCurSel() << " pos=" << x << "," << y << " size=" << w << "x" << h;
  int ox = 0, oy = 0;
  unsigned ow = 0, oh = 0;
  if (VLForm* owner = win->GetOwner()) owner->GetPos(ox, oy), owner->GetSize(ow, oh);
  s << " owner=" << ox << "," << oy << "," << ow << "x" << oh
    << " contract=" << WStringToUtf8(ui.contract->GetText()) << " mark=" << WStringToUtf8(ui.mainMark->GetText())
    << " side=" << WStringToUtf8(ui.side->GetText()) << " prices=" << WStringToUtf8(ui.prices->GetText())
    << " caption=" << WStringToUtf8(ui.priceCaption->GetText()) << " hint=" << WStringToUtf8(ui.hint->GetText())
    << " stop=" << CloudPairText(*pairs[0]) << " target=" << CloudPairText(*pairs[1])
    << " trailing=" << CloudPairText(*pairs[2]) << " qty=" << CloudReadText(ui.qty)
    << " estimate=" << WStringToUtf8(ui.estimate->GetText()) << " enabled=";
  for (PricePair* p : pairs) s << (p->Decimal()->GetEnabled() != 0 ? 1 : 0);
  s << (ui.qty->GetEnabled() != 0 ? 1 : 0) << (ui.trailing->GetEnabled() != 0 ? 1 : 0) << " shownpairs=";
  for (PricePair* p : pairs) s << (p->IsShown() ? (p->FractionShown() ? "f" : "d") : "0");
  s << " box=" << (ui.trailing->GetChecked() != 0 ? 1 : 0) << " glyph=" << std::hex << win->ActionGlyph();
  return s.str();
}

}  // namespace

int CloudStopDrive(std::istringstream& in, std::string& answer) {
  std::string what, control, value;
  in >> what;
  auto* win = dynamic_cast<CloudStopLossWin*>(SlotOf(Window::kCloudStop));
  if (win == nullptr) return answer = "cloudstop open=0", 0;
  const CloudStopLossWin::Controls& ui = win->Ui();
  if (what == "read") return answer = CloudRead(win), 0;
  if (what == "set" || what == "wheel") {
    in >> control >> value;
    const int edit = CloudEditNamed(control);
    if (edit < 0) return -1;
    if (what == "wheel") {
      const int notches = std::atoi(value.c_str());
      for (int i = 0; i < std::abs(notches); ++i)
        win->WheelEdit(CloudStopLossWin::EditIndex(edit), short(notches > 0 ? 120 : -120));
    } else if (edit == CloudStopLossWin::kQtyEdit) {
      ui.qty->SetText(Utf8ToWString(value).c_str(), true);
    } else {
      PricePair& p = win->Price(CloudStopLossWin::Pair(edit));
      if (p.FractionShown()) p.Fraction()->SetValue(std::atof(value.c_str()));
      else p.Decimal()->SetText(Utf8ToWString(value).c_str(), true);
    }
    return answer = "cloudstop " + what + " " + control, 0;
  }
  if (what == "rows") {
    std::ostringstream s;
    s << "cloudstop rows tab=" << win->Mode() << " sel=" << ui.orders->GetCurSel() << std::hex
      << " glyph=" << win->ActionGlyph() << " colour=" << win->ActionColour() << std::dec;
    const std::vector<korvane::TOrderData>& listed = win->ListedOrders();
    for (std::size_t i = 0; i < listed.size(); ++i)
      s << ";" << std::uint32_t(listed[i].OrderId) << ":" << listed[i].Insert.StrategyType << ":"
        << listed[i].OrderState << ":" << WStringToUtf8(win->FormatRow(listed[i]));
    s << ";new";
    return answer = s.str(), 0;
  }
  if (what == "select") {
    int row = 0;
    in >> row;
    ui.orders->SetCurSel(row);
    return answer = "cloudstop select " + std::to_string(row), 0;
  }
  if (what == "tab") {
    int index = 0;
    in >> index;
    ui.tabs->SetCurSel(index);
    win->OnTabChange(index);
    return answer = "cloudstop tab " + std::to_string(index), 0;
  }
  if (what == "press") {
    in >> control;
    if (control == "action") win->ClickAction();
    else if (control == "link") win->ClickLink();
    else if (control == "trailing") ui.trailing->SetChecked(ui.trailing->GetChecked() != 0 ? 0 : 1), win->OnTrailingCheck();
    else if (control == "close") win->Close();
    else return -1;
    return answer = "cloudstop pressed " + control, 0;
  }
  return -1;
}

}  // namespace autoorder
