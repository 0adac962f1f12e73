#include "ParamSet.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "Globals.h"
#include "KitContractKey.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/vorn/VCDropDown.h"
#include "platform/Codepage.h"

namespace clicktrader {

namespace {

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// ---- Stand-ins for the control kit's commodity picker fill -------------------------
// The kit's picker fill lists the exchanges and commodities of the user's
// trading site in its display order and answers the selector's node
// choice; until it is part of this plug-in, these list every exchange
// ClientLink knows in its order, by the same text and type rules.

void FillPicker(TPickerSink& sink, bool allTypes) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (sink.selector == nullptr || link == nullptr) return;
  const korvane::TExchangeEntry* exchange = nullptr;
  std::string exchangeFrom;
  bool nextExchange = false;
  while (link->GetExchanges(exchangeFrom.c_str(), &exchange, 1, nextExchange) == 1 && exchange != nullptr) {
    const std::string code = FieldText(exchange->Info.ExchangeNo);
    if (nextExchange && code == exchangeFrom) break;  // the walk came back: stop
    bool headed = false;
    const korvane::TCommodityEntry* commodity = nullptr;
    std::string commodityFrom;
    bool nextCommodity = false;
    while (link->GetCommodities(code.c_str(), commodityFrom.c_str(), &commodity, 1, nextCommodity) == 1 &&
           commodity != nullptr) {
      const std::string key = FieldText(commodity->Core.CommodityNo);
      if (nextCommodity && key == commodityFrom) break;
      commodityFrom = key;
      nextCommodity = true;
      korvane::common::TCommodityKey parts{};
      korvane::common::CommodityTextToKey(key, parts);
      const char type = parts.CommodityType;
      const std::string name = FieldText(commodity->Core.Name);
      if (std::strchr("DEGU", type) != nullptr && type != '\0') continue;
      if ((type == 'S' || type == 'M') && sink.spreads == 0) continue;
      if (!allTypes && commodity->Core.CoverMode != 'C' && commodity->Core.CoverMode != 'T') continue;
      if (!headed) {
        const std::wstring text =
            platform::ToWide(code) + L"[" + platform::ToWide(FieldText(exchange->Info.ExchangeName), platform::kCodePageUtf8) + L"]";
        sink.selector->AddNode(text.c_str(), "", 1, false);
        headed = true;
      }
      std::wstring text = platform::ToWide(FieldText(parts.CommodityNo)) + L"[" +
                          platform::ToWide(name, platform::kCodePageUtf8) + L"]";
      if (text.size() > 200) text.resize(200);
      sink.selector->AddNode(text.c_str(), key.c_str(), 2, false);
    }
    exchangeFrom = code;
    nextExchange = true;
    exchange = nullptr;
  }
  sink.selector->EndTree();
  sink.built = 1;
}

// A chosen node (event 0) goes to the sink's owner with the commodity's
// name; the selector then hides.
void OnPickerEvent(void* owner, korvane::ITradeSelContract* selector, int event, bool* hide) {
  auto* sink = static_cast<TPickerSink*>(owner);
  if (event != 0 || sink == nullptr || selector == nullptr) return;
  char data[261] = {};
  if (!selector->GetSelectedNode(data, 260, nullptr) || data[0] == '\0') return;
  korvane::common::TCommodityKey parts{};
  korvane::common::CommodityTextToKey(data, parts);
  std::string name;
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  const korvane::TCommodityEntry* commodity = nullptr;
  if (link != nullptr && link->GetCommodities(FieldText(parts.ExchangeNo).c_str(), data, &commodity, 1, false) == 1 &&
      commodity != nullptr)
    name = FieldText(commodity->Core.Name);
  if (sink->owner != nullptr && sink->callback != nullptr) sink->callback(sink->owner, sink, data, name.c_str());
  if (hide != nullptr) *hide = true;
}

// The pages' choice: the commodity and its name go to the box.
void OnCommodityChosen(void* owner, TPickerSink*, const char* key, const char* name) {
  static_cast<TParamSet*>(owner)->ShowCommodity(key, name);
}

}  // namespace

TParamSet::TParamSet() = default;
TParamSet::~TParamSet() = default;

void TParamSet::OpenCommodityPicker() { OpenPicker(1, pickerSink, true); }

void TParamSet::OpenSecondPicker() { OpenPicker(0, secondSink, true); }

void TParamSet::OnBoxDbClick(void*, unsigned short, int, int) { OpenCommodityPicker(); }

void TParamSet::OpenPicker(int kind, TPickerSink& sink, bool allTypes) {
  korvane::IFuncFactory* panels = GetMouseGlobals().funcPanels;
  if (panels == nullptr) return;
  const std::string sign = user != nullptr ? FieldText(user->Sign) : std::string();
  VLForm* form = commodityBox != nullptr ? commodityBox->GetOwnerForm() : nullptr;
  int x = 0, y = 0;
  if (form != nullptr) {
    int fx = 0, fy = 0;
    form->GetPos(fx, fy);
    float bx = 0, by = 0, bw = 0, bh = 0;
    commodityBox->GetFormPos(bx, by);
    commodityBox->GetSize(bw, bh);
    x = fx + static_cast<int>(bx);
    y = fy + static_cast<int>(by + bh);
  }
  sink.spreads = static_cast<std::uint8_t>(pickerFlag);
  sink.text = sign;
  sink.selector = panels->CreateTradeSelContract(form, kind);
  if (sink.selector == nullptr) return;
  sink.selector->SetCallback(&sink, &OnPickerEvent);
  FillPicker(sink, allTypes);
  sink.selector->ShowAt(x, y);
}

VCDownBox* TParamSet::CreateCommodityBox(VLCtrl* parent) {
  user = nullptr;
  commodity.clear();
  commodityText[0] = L'\0';
  commodityBox = new VCDownBox();
  commodityBox->SetReadOnly(1);
  commodityBox->HideButton();
  if (parent != nullptr) parent->AddChild(commodityBox);
  commodityBox->SetOnDBClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TParamSet::OnBoxDbClick));
  pickerSink = TPickerSink();
  pickerSink.owner = this;
  pickerSink.callback = &OnCommodityChosen;
  secondSink = TPickerSink();  // the page may set its callback
  secondSink.owner = this;
  return commodityBox;
}

void TParamSet::SetCommodity(const char* code) {
  if (code == nullptr) return;
  std::string name;
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link != nullptr) {
    char text[101] = {};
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

void TParamSet::ShowCommodity(const char* code, const char* name) {
  commodity = code != nullptr ? code : "";
  const std::wstring wide = platform::ToWide(commodity, platform::kCodePageGbk);
  const size_t n = std::min<size_t>(wide.size(), 259);
  std::wmemcpy(commodityText, wide.c_str(), n);
  commodityText[n] = L'\0';
  if (commodityBox == nullptr) return;
  const std::string shown = std::string(name != nullptr ? name : "") + "(" + commodity + ")";
  commodityBox->SetText(platform::ToWide(shown, platform::kCodePageUtf8).c_str());
  commodityBox->RedrawLater();
}

}  // namespace clicktrader
