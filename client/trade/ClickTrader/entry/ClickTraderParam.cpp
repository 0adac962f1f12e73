/*
 * Forwards the requests of other plug-ins to MouseLogic and runs the reply cycle for orders they
 * insert. InsertOrder copies the request and TPluginOrders sends it and remembers its id. The
 * answer arrives on ClientLink's thread, is kept in the shared reply box, and is handled on the UI
 * thread once a message with that id has been posted.
 */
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
  // currentUser is taken once, at creation; a later change of user does not reach the page through
  // this code.
  page->user = GetMouseLogic().currentUser;
  return page;
}

bool TClickTraderParam::AddSettingsPage(char* name, VLCtrl* page) {
  return GetMouseLogic().AddSettingsPage(name, page);
}

bool TClickTraderParam::SetOrderParam(korvane::TOrderParamEntry entry) {
  // A null text is turned into an empty one here and in RemoveOrderParam, so both address the same
  // entry.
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
  if (GetMouseGlobals().clientLink == nullptr || request437 == nullptr) {
    LogLine("InsertOrder: %s, nothing sent", request437 == nullptr ? "no request" : "no ClientLink");
    return;
  }
  korvane::TOrderInsertExReq request;
  // The request is untyped and may be unaligned, so it is copied into a real record. The caller
  // must supply at least sizeof request bytes and may release them after the call.
  std::memcpy(&request, request437, sizeof request);
  GetPluginOrders().Send(request);
}

// ---- The plug-in's reply box -------------------------------------------------------

namespace {
VLForm* MainForm() {
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}
}  // namespace

TPluginOrders& GetPluginOrders() {
  static TPluginOrders* orders = new TPluginOrders();  // a ClientLink sink: lives to process exit
  return *orders;
}

bool TPluginOrders::Send(const korvane::TOrderInsertExReq& request) {
  std::uint32_t id = 0;
  if (!SendOrderEx(request, &id, MainForm())) return false;
  // The flags it went out with: one sent without check or confirmation is
  // the placement, whose answer is shown and never sent again.
  if (box_.Remember(id, request.SendFlags)) GetMouseLogic().PostUserMsg(kMsgPluginOrderReply, 0, id);
  return true;
}

void TPluginOrders::OnOrderInsertEx(const void* record, std::uint32_t sequence, std::uint32_t value,
                                    const char* text) {
  if (record == nullptr) return;
  korvane::TOrderInsertExRsp reply{};
  std::memcpy(&reply.Request, record, sizeof reply.Request);
  reply.Result = static_cast<std::int32_t>(value);
  // At most one byte less than the field is copied, and reply starts zeroed, so Text stays
  // terminated even when the answer is cut.
  if (text != nullptr) std::memcpy(reply.Text, text, strnlen(text, sizeof reply.Text - 1));
  if (box_.StoreReply(sequence, reply)) GetMouseLogic().PostUserMsg(kMsgPluginOrderReply, 0, sequence);
}

void TPluginOrders::HandleReply(std::uint32_t id) { box_.HandleReply(id, MainForm()); }

void TPluginOrders::ResetForTest() { box_.Clear(); }

void TClickTraderParam::ToggleOrderWindow() {
  MouseLogic& logic = GetMouseLogic();
  // Shows the window in either state; there is no hiding branch. The notice is posted after the
  // show request.
  logic.ShowClickOrderWindow();
  logic.PostToWindow(kMsgShownForPlugin, 0, 0);
}

void TClickTraderParam::OpenComboBuilder(const void* row457) {
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  OpenConstructCmb(shell != nullptr ? shell->GetMainForm() : nullptr, row457);
}

}  // namespace clicktrader
