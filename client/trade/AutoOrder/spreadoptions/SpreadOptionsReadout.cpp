// The test build's read-out and control of the spread-order options pop-up
// and the option chips (AutoOrderChain, never the shipped plug-in), reached
// through the probe's "ao spreadopts" and "ao spreadtip" commands. UI
// thread. Texts are UTF-8.
//
//   "spreadopts show"            ShowPopup: "spreadopts shown <0|1>"
//   "spreadopts hide"            HidePopup and SaveConfig, as a press outside
//                                does: "spreadopts shown <0|1>"
//   "spreadopts read"            "spreadopts shown=<0|1> loaded=<0|1> cancel=<item>,<interval>,<enabled>
//                                cover=<box>,<interval>,<price item>,<over-price>,<enabled>
//                                split=<box> fishing=<box>,<up>,<down>,<range> long=<box>
//                                valid=<box>,<begin>-<end>,... server=<67>,<87>,<71>
//                                same=<box> lock=<box>"
//   "spreadopts set <control> <value>"   lists autocancel, pricetype (the item
//                                selected as the trader picks it); edits
//                                cancelinterval, coverinterval, inctick,
//                                dectick, range, triglimit, cancelcount,
//                                quoteqty, overprice (the text); boxes cover,
//                                split, fishing, long, valid, same, lock (0/1);
//                                times begin0..3, end0..3 (HHMMSS):
//                                "spreadopts set <control>"
//   "spreadtip mode <mode> <formula> <legs>"   SetSpreadMode on the strip the
//                                probe hosts on a form of its own: "spreadtip ..."
//                                as for read
//   "spreadtip read"             "spreadtip width=<strip> hover=<i> chips=<type>:<on>:<label>:<left>-<right>;..."
//   "spreadtip hover <chip>"     the pointer over the shown chip: "spreadtip hover=<i>
//                                tip=<0|1> text=<the tip's text>"
//   "spreadtip click <chip>"     a click on it, then Refresh as the tab does
//                                after a save: "spreadtip ..." as for read
#include <sstream>
#include <string>

#include "CSpreadSetTip.h"
#include "PriorityTypeCtrl.h"
#include "Utilities.h"

namespace autoorder {

namespace {

std::string OptsShown(PriorityTypeCtrl* p) { return std::string("spreadopts shown ") + (p->IsShown() ? "1" : "0"); }

std::string OptsText(const VCEdit* e) { return WStringToUtf8(PriorityTypeCtrl::TextOf(e)); }

std::string OptsRead(PriorityTypeCtrl* p) {
  const PriorityTypeCtrl::Controls& ui = p->Ui();
  auto box = [&](PriorityTypeCtrl::Box b) { return ui.boxes[b]->GetChecked() != 0 ? "1" : "0"; };
  auto edit = [&](PriorityTypeCtrl::Edit e) { return OptsText(ui.edits[e]); };
  std::ostringstream s;
  s << "spreadopts shown=" << (p->IsShown() ? 1 : 0) << " loaded=" << (p->Loaded() ? 1 : 0)
    << " cancel=" << ui.autoCancel->GetCurSel() << "," << edit(PriorityTypeCtrl::kCancelIntervalEdit) << ","
    << int(ui.edits[PriorityTypeCtrl::kCancelIntervalEdit]->GetEnabled() != 0)
    << " cover=" << box(PriorityTypeCtrl::kCoverBox) << "," << edit(PriorityTypeCtrl::kCoverIntervalEdit) << ","
    << ui.priceType->GetCurSel() << "," << OptsText(ui.overPrice) << "," << int(ui.overPrice->GetEnabled() != 0)
    << " split=" << box(PriorityTypeCtrl::kSplitBox) << " fishing=" << box(PriorityTypeCtrl::kFishingBox) << ","
    << edit(PriorityTypeCtrl::kIncTickEdit) << "," << edit(PriorityTypeCtrl::kDecTickEdit) << ","
    << edit(PriorityTypeCtrl::kValidRangeEdit) << " long=" << box(PriorityTypeCtrl::kLongTimeBox)
    << " valid=" << box(PriorityTypeCtrl::kValidTimeBox);
  for (int i = 0; i < 4; ++i) s << "," << ui.begin[i]->GetTimeValue() << "-" << ui.end[i]->GetTimeValue();
  s << " server=" << edit(PriorityTypeCtrl::kTrigLimitEdit) << "," << edit(PriorityTypeCtrl::kCancelCountEdit) << ","
    << edit(PriorityTypeCtrl::kQuoteQtyEdit) << " same=" << box(PriorityTypeCtrl::kSameDirectBox)
    << " lock=" << box(PriorityTypeCtrl::kLockQtyBox);
  return s.str();
}

bool OptsSet(PriorityTypeCtrl* p, const std::string& control, const std::string& value) {
  const PriorityTypeCtrl::Controls& ui = p->Ui();
  static const char* const kEdits[PriorityTypeCtrl::kEditCount] = {
      "cancelinterval", "coverinterval", "inctick", "dectick", "range", "triglimit", "cancelcount", "quoteqty"};
  static const char* const kBoxes[PriorityTypeCtrl::kBoxCount] = {"cover", "split", "fishing", "long",
                                                                  "valid", "same",  "lock"};
  const std::wstring text = Utf8ToWString(value);
  if (control == "autocancel" || control == "pricetype") {
    (control == "autocancel" ? ui.autoCancel : ui.priceType)->SetCurSel(std::atoi(value.c_str()));
    return true;
  }
  if (control == "overprice") return ui.overPrice->SetText(text.c_str()), true;
  for (int i = 0; i < PriorityTypeCtrl::kEditCount; ++i)
    if (control == kEdits[i]) return ui.edits[i]->SetText(text.c_str()), true;
  for (int i = 0; i < PriorityTypeCtrl::kBoxCount; ++i)
    if (control == kBoxes[i]) return ui.boxes[i]->SetChecked(value == "1" ? 1 : 0), true;
  for (int i = 0; i < 4; ++i) {
    if (control == "begin" + std::to_string(i)) return ui.begin[i]->SetTimeValue(std::atoi(value.c_str())), true;
    if (control == "end" + std::to_string(i)) return ui.end[i]->SetTimeValue(std::atoi(value.c_str())), true;
  }
  return false;
}

// The strip the probe hosts until the spread tabs hold one: on a hidden
// form of the main form's, kept for the process.
CSpreadSetTip* HostedSpreadTip() {
  static CSpreadSetTip* tip = nullptr;
  if (tip == nullptr) {
    auto* form = new VLForm(nullptr);
    form->SetSize(200, 30);
    tip = new CSpreadSetTip();
    tip->SetPos(0, 0);
    form->AddInline(tip);
    tip->SetStripSize(tip->GetStripWidth(), 25);
  }
  return tip;
}

std::string SpreadTipRead(CSpreadSetTip* tip) {
  std::ostringstream s;
  s << "spreadtip width=" << tip->GetStripWidth() << " hover=" << tip->Hover() << " chips=";
  for (const SpreadOptionChip* c : tip->Shown())
    s << c->type << ":" << int(c->on) << ":" << WStringToUtf8(c->label) << ":" << c->rect[0] << "-" << c->rect[2]
      << ";";
  return s.str();
}

int SpreadTipDrive(std::istringstream& in, std::string& answer) {
  std::string what;
  in >> what;
  CSpreadSetTip* tip = HostedSpreadTip();
  if (what == "mode") {
    int mode = 0, legs = 2;
    std::string formula;
    in >> mode >> formula >> legs;
    tip->SetSpreadMode(std::uint16_t(mode), Utf8ToWString(formula), legs);
    tip->SetStripSize(tip->GetStripWidth(), 25);
    return answer = SpreadTipRead(tip), 0;
  }
  if (what == "read") return answer = SpreadTipRead(tip), 0;
  int chip = -1;
  in >> chip;
  if (chip < 0 || chip >= int(tip->Shown().size())) return -1;
  const SpreadOptionChip* c = tip->Shown()[std::size_t(chip)];
  const int x = int((c->rect[0] + c->rect[2]) / 2), y = int((c->rect[1] + c->rect[3]) / 2);
  if (what == "hover") {
    tip->OnMouseMove(0, x, y);
    const wchar_t* text = tip->Tip() != nullptr ? tip->Tip()->GetTipText() : L"";
    return answer = "spreadtip hover=" + std::to_string(tip->Hover()) + " tip=" + (tip->TipShown() ? "1" : "0") +
                    " text=" + WStringToUtf8(text),
           0;
  }
  if (what == "click") {
    tip->OnMouseUp(0, x, y);
    tip->Refresh();
    return answer = SpreadTipRead(tip), 0;
  }
  return -1;
}

}  // namespace

int SpreadOptionsDrive(const std::string& verb, std::istringstream& in, std::string& answer) {
  if (verb == "spreadtip") return SpreadTipDrive(in, answer);
  PriorityTypeCtrl* p = SpreadOptionsPopup();
  if (p == nullptr) return answer = "spreadopts none", 0;
  std::string what, control, value;
  in >> what;
  if (what == "show") return p->ShowPopup(), answer = OptsShown(p), 0;
  if (what == "hide") {
    p->HidePopup();
    p->SaveConfig();
    return answer = OptsShown(p), 0;
  }
  if (what == "read") return answer = OptsRead(p), 0;
  if (what == "set") {
    in >> control >> value;
    if (!OptsSet(p, control, value)) return -1;
    return answer = "spreadopts set " + control, 0;
  }
  return -1;
}

}  // namespace autoorder
