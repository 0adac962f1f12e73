/*
 * Keeps a settings page's chosen commodity and the read-only box that displays it.
 * CreateCommodityBox comes first: it resets the state and wires the sinks that the pickers use.
 * Opening a picker creates a selector, attaches its callback, fills it and shows it under the box.
 * A choice handed to OnCommodityChosen and a code set through SetCommodity both end in
 * ShowCommodity, which updates the stored code and the box together.
 */
#include "ParamSet.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "Globals.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/vorn/VCDropDown.h"
#include "platform/Codepage.h"
#include "KitText.h"

namespace clicktrader {

namespace {

// The pages' choice: the commodity and its name go to the box.
void OnCommodityChosen(void* owner, TPickerSink*, const char* key, const char* name) {
  // The cast relies on CreateCommodityBox having stored a TParamSet pointer as the sink's owner.
  static_cast<TParamSet*>(owner)->ShowCommodity(key, name);
}

}  // namespace

TParamSet::TParamSet() = default;
TParamSet::~TParamSet() = default;

void TParamSet::OpenCommodityPicker() { OpenPicker(1, pickerSink, true); }

void TParamSet::OpenSecondPicker() {
  secondSink.selector = OpenSelector(0);
  if (secondSink.selector == nullptr) return;
  secondSink.selector->SetCallback(&secondSink, &TContractSelFill::OnSelectorEvent);
  // The temporary string behind this pointer lives only until Build returns.
  secondSink.Build(user != nullptr ? FieldText(user->Sign).c_str() : "");
  secondSink.selector->ShowAt(selectorX_, selectorY_);
}

void TParamSet::OnBoxDbClick(void*, unsigned short, int, int) { OpenCommodityPicker(); }

// Also sets selectorX_ and selectorY_, which callers pass to ShowAt, so it must run before that.
// The point is the box's lower left corner: form at 100,200, box at 10,30 and 22 high give
// 110,252. Without an owner form it is 0,0.
korvane::ITradeSelContract* TParamSet::OpenSelector(int kind) {
  korvane::IFuncFactory* panels = GetMouseGlobals().funcPanels;
  if (panels == nullptr) return nullptr;
  VLForm* form = commodityBox != nullptr ? commodityBox->GetOwnerForm() : nullptr;
  selectorX_ = selectorY_ = 0;
  if (form != nullptr) {
    int fx = 0, fy = 0;
    form->GetPos(fx, fy);
    float bx = 0, by = 0, bw = 0, bh = 0;
    commodityBox->GetFormPos(bx, by);
    commodityBox->GetSize(bw, bh);
    selectorX_ = fx + static_cast<int>(bx);
    selectorY_ = fy + static_cast<int>(by + bh);
  }
  return panels->CreateTradeSelContract(form, kind);
}

void TParamSet::OpenPicker(int kind, TPickerSink& sink, bool allTypes) {
  sink.spreads = pickerFlag;
  // The sink holds its own copy of the text, so the pointer given to the fill below stays valid
  // after this statement.
  sink.text = user != nullptr ? FieldText(user->Sign) : std::string();
  sink.selector = OpenSelector(kind);
  if (sink.selector == nullptr) return;
  sink.selector->SetCallback(&sink, &OnCommodityPicked);
  FillCommodityPicker(sink, sink.text.c_str(), allTypes);
  sink.selector->ShowAt(selectorX_, selectorY_);
}

VCDownBox* TParamSet::CreateCommodityBox(VLCtrl* parent) {
  user = nullptr;
  commodity.clear();
  commodityText[0] = L'\0';
  commodityBox = new VCDownBox();
  commodityBox->SetReadOnly(1);
  commodityBox->HideButton();
  commodityBox->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  commodityBox->SetHAlign(VC_H_ALIGN_LEFT);
  if (parent != nullptr) parent->AddChild(commodityBox);
  commodityBox->SetOnDBClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TParamSet::OnBoxDbClick));
  // Replacing both sinks drops callbacks set earlier, so a page sets its own after this call.
  pickerSink = TPickerSink();
  pickerSink.owner = this;
  pickerSink.onPicked = &OnCommodityChosen;
  secondSink = TContractSelFill(1);  // the page may set its callbacks
  secondSink.owner = secondSink.owner2 = this;
  return commodityBox;
}

void TParamSet::SetCommodity(const char* code) {
  if (code == nullptr) return;
  std::string name;
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link != nullptr) {
    char text[101] = {};
    // Zero means no short name was found; the commodity record is then tried, and if that fails
    // too the name stays empty and the box shows only the code in brackets.
    if (link->GetContractShortCode(code, text) != 0) {
      name = FieldText(text);
    } else {
      const korvane::TCommodityEntry* commodityRecord = nullptr;
      if (link->GetCommodities("", code, &commodityRecord, 1, false) == 1 && commodityRecord != nullptr)
        name = FieldText(commodityRecord->Core.Name);
    }
  }
  ShowCommodity(code, name.c_str());
}

// A null code clears the stored commodity, whereas SetCommodity ignores null. Name "Copper" with
// code "cu" is shown as "Copper(cu)".
void TParamSet::ShowCommodity(const char* code, const char* name) {
  commodity = code != nullptr ? code : "";
  const std::wstring wide = platform::ToWide(commodity, platform::kCodePageGbk);
  // Caps the copy so the terminator lands at index 259 at most: of 300 characters 259 are kept
  // here, while commodity and the box text stay whole.
  const size_t n = std::min<size_t>(wide.size(), 259);
  std::wmemcpy(commodityText, wide.c_str(), n);
  commodityText[n] = L'\0';
  if (commodityBox == nullptr) return;
  // The name comes as ClientLink holds it: GBK, as the code does.
  const std::wstring shown = platform::ToWide(name != nullptr ? name : "", platform::kCodePageGbk) + L"(" + wide + L")";
  commodityBox->SetText(shown.c_str());
  commodityBox->RedrawLater();
}

}  // namespace clicktrader
