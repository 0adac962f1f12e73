#include "ClickTraderParam.h"

#include <cstring>

#include "ConstructCmb.h"
#include "Globals.h"
#include "MouseLogic.h"
#include "PriceSeekSet.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/TradeRequestRecords.h"

namespace clicktrader {

VLCtrl* TClickTraderParam::CreatePriceSeekPage(int flag) {
  if (flag != 0) return nullptr;
  // The caller owns the page; it stays registered (key 0) while it lives.
  auto* page = new TPriceSeekSet();
  page->list.Send(korvane::kViewMsgApplySkin, 0, 0);
  page->user = GetMouseLogic().currentUser;
  return page;
}

bool TClickTraderParam::AddSettingsPage(char* name, VLCtrl* page) {
  return GetMouseLogic().AddSettingsPage(name, page);
}

bool TClickTraderParam::SetOrderParam(korvane::TOrderParamEntry entry) {
  return GetMouseLogic().AddOrderParam({entry.key, entry.text != nullptr ? entry.text : L"", entry.value, entry.flag});
}

bool TClickTraderParam::RemoveOrderParam(int key, const wchar_t* text) {
  GetMouseLogic().RemoveOrderParam(key, text != nullptr ? text : L"");
  return true;
}

bool TClickTraderParam::AddPanel(const char* name, korvane::IClickTraderPanel* panel) {
  return GetMouseLogic().AddPanel(name, panel);
}

void TClickTraderParam::InsertOrder(const void* request437) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr || request437 == nullptr) return;
  korvane::TOrderInsertExReq request;
  std::memcpy(&request, request437, sizeof request);
  std::uint32_t id = 0;
  link->InsertOrderEx(&request, &id);
  // w: the request's send flags, so the answer box keeps a request sent
  // without check or confirmation as final.
  GetMouseLogic().Send(kClientOrderWindow, kMsgOrderForPlugin, request.SendFlags, reinterpret_cast<std::int64_t>(&id));
}

void TClickTraderParam::ToggleOrderWindow() {
  MouseLogic& logic = GetMouseLogic();
  logic.ShowClickOrderWindow();
  logic.PostToWindow(kMsgShownForPlugin, 0, 0);
}

void TClickTraderParam::OpenComboBuilder(const void* row457) {
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  OpenConstructCmb(shell != nullptr ? shell->GetMainForm() : nullptr, row457);
}

}  // namespace clicktrader
