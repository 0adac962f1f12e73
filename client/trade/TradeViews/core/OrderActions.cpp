/*
 * Works on raw order and position rows by byte offset and sends orders in two steps. InsertOrder
 * sends a checking request and notes its id in pending_; OnOrderInsertEx stores the answer and
 * posts the id to the UI thread, where OnOrderExReply asks the user and sends the order again for
 * placing. Ids of placing requests go to final_, whose answers are only shown. The three
 * collections are shared under orderLock_, which is never held while a message box is open.
 */
#include "OrderActions.h"

#include <cstring>
#include <string>

#include "DataView.h"
#include "DisplayLang.h"
#include "Format.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/PipeRecords.h"
#include "platform/Codepage.h"

namespace tradeviews {

namespace {

// Gives 0 without ClientLink or when the block cannot be read, so such an option counts as off.
// The offset must be below 256.
std::uint8_t ConfigByte(std::uint8_t type, std::size_t offset) {
  std::uint8_t block[256] = {};
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || link->GetConfigBlock(type, block) != 1) return 0;
  return block[offset];
}

std::wstring SelfDefine(int n) { return GetDisplayLang().SelfDefineText(n); }

// Our own text: an order ClientLink could not write.
constexpr int kTextSendFailed = 990;

void ShowSendFailed() {
  ShowMessageBox(nullptr, SelfDefine(47).c_str(), GetDisplayLang().Text(kTextSendFailed).c_str(), 0, 0, 0);
}

}  // namespace

// True means the caller may go on. The question appears only when the configuration asks for it;
// otherwise an order in a suitable state passes without a box.
bool ConfirmOrderAction(VLForm* form, const void* orderRow, const wchar_t* question) {
  if (orderRow == nullptr) return false;
  const auto* row = static_cast<const std::uint8_t*>(orderRow);
  const char state = char(row[kOrderRowState]);
  // strchr also finds the terminator of the list, so a zero state has to be ruled out first.
  if (state == 0 || std::strchr("24578CDE", state) == nullptr) return false;
  if (row[kOrderRowLocked] == 'Y') {
    ShowMessageBox(form, SelfDefine(47).c_str(), SelfDefine(111).c_str(), 0, 0, 0);
    return false;
  }
  if (ConfigByte(0, 82) != 0) {
    const int answer = ShowMessageBox(form, SelfDefine(47).c_str(), question, 1, 0, 0);
    // A missing FuncPanels makes ShowMessageBox return 1, which therefore refuses the action.
    if (answer == 1 || answer == 4) return false;
  }
  return true;
}

// True means the user's consent was given; the result of the deletion is not part of it.
bool CancelOrderConfirmed(VLForm* form, const void* orderRow) {
  if (orderRow == nullptr) return false;
  // The order's account and id are taken before the question: the row may
  // be a list's page, which the modal loop refills while the box is open.
  const auto* row = static_cast<const std::uint8_t*>(orderRow);
  // Layout: account in bytes 0 to 20 with the last one left zero as terminator, the count at 21
  // and one order id at 25, 29 bytes in all.
  std::uint8_t request[21 + 4 + 4] = {};
  std::memcpy(request, row, 20);
  const std::int32_t count = 1;
  std::memcpy(request + 21, &count, 4);
  std::memcpy(request + 25, row + kOrderRowId, 4);
  if (!ConfirmOrderAction(form, orderRow, SelfDefine(112).c_str())) return false;
  if (korvane::IClientLink* link = TradeLink()) link->DeleteConditionOrders(request);
  return true;
}

// Fills a request with the position's contract and fixed defaults; what is not set here stays
// zero, and a null row leaves the whole request zero. Each text copy is one byte shorter than its
// field, so the cleared last byte terminates it.
void MakeOrderReqFromPos(const void* positionRow, char offset, korvane::TOrderInsertReq* out) {
  if (out == nullptr) return;
  auto* req = reinterpret_cast<std::uint8_t*>(out);
  std::memset(req, 0, 357);
  if (positionRow == nullptr) return;
  const auto* row = static_cast<const std::uint8_t*>(positionRow);
  std::memcpy(req + 42, row + 93, 100);
  std::memcpy(req + 0, row + 51, 20);
  std::memcpy(req + 21, row + 72, 20);
  req[143] = 'm';
  req[144] = '2';
  req[145] = '0';
  req[167] = 'N';
  req[168] = std::uint8_t(offset);
  // The side at 167 was set to 'N' above, which GetCloseOrderDefault treats like any value other
  // than 'B'.
  req[169] = row[195];
  req[182] = 'N';
  req[195] = 'N';
  req[225] = 'N';
  req[226] = 'N';
  req[227] = 'N';
  req[279] = 'D';
  req[280] = 'N';
}

// Gives two results: a choice through out and a number as the return value, which only kind 2 can
// make non-zero. An unknown kind leaves *out untouched, so the caller has to preset it.
int GetCloseOrderDefault(const korvane::TOrderInsertReq& request, int kind, int* out) {
  switch (kind) {
    case 0: if (out) *out = 2; return 0;
    case 1: if (out) *out = 1; return 0;
    case 3: if (out) *out = 3; return 0;
    case 4: if (out) *out = 0; return 0;
    case 2: break;
    default: return 0;
  }
  const std::uint8_t fallback = ConfigByte(4, 86);
  // Only 0 to 2 are accepted; a higher byte leaves the caller's value in place.
  if (out != nullptr && fallback <= 2) *out = fallback;
  const auto* req = reinterpret_cast<const char*>(&request);
  // One byte longer than the copy, so the text is terminated even when the field is full.
  char contract[102] = {};
  std::memcpy(contract, req + 42, 101);
  std::string commodity;
  if (const korvane::TCommodityEntry* c = GetCommodityInfo(contract))
    commodity.assign(c->Core.CommodityNo, strnlen(c->Core.CommodityNo, sizeof c->Core.CommodityNo));
  // The first entry named as the commodity wins; else the last "Default".
  const ConfigList& list = GetParamContainers().lists[2];
  const std::uint8_t* taken = nullptr;
  const std::uint8_t* byDefault = nullptr;
  for (std::uint32_t i = 0; i < list.Count(); ++i) {
    const std::uint8_t* record = list.Record(i);
    const std::string name(reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record), 101));
    if (name == "Default") {
      byDefault = record;
      continue;
    }
    if (name == commodity) {
      taken = record;
      break;
    }
  }
  if (taken == nullptr) taken = byDefault;
  if (taken == nullptr) return 0;
  std::int32_t value;
  // A buy reads the number at 101, everything else the one at 105. memcpy is used because neither
  // offset is aligned for a 4-byte integer.
  std::memcpy(&value, taken + (req[167] == 'B' ? 101 : 105), 4);
  return value;
}

// ---- Checked sending -------------------------------------------------------------

void TDataView::InsertOrder(const korvane::TOrderInsertReq& request, std::int32_t a, std::int32_t b,
                            const void* extra72, bool confirm) {
  korvane::TOrderInsertExReq r{};
  std::memcpy(&r.Insert, &request, sizeof r.Insert);
  // The extra bytes follow the 357-byte request and end at 428, just before Value429, which is set
  // below.
  if (extra72 != nullptr) std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + 357, extra72, 72);
  r.SendFlags |= korvane::kSendFlagCheck;
  // Order type '1' ignores a and b and always sends 3 and 0.
  if (request.OrderType == '1') {
    r.Value429 = 3;
    r.Value433 = 0;
  } else {
    r.Value429 = std::uint32_t(a);
    r.Value433 = std::uint32_t(b);
  }
  // Needs both the caller's wish and the configuration. OnOrderExReply reads this flag from the
  // echoed request to decide on the order box.
  if (confirm && ConfigByte(0, 65) != 0) r.SendFlags |= korvane::kSendFlagConfirm;
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return;
  std::uint32_t id = 0;
  const int written = link->InsertOrderEx(&r, &id);
  if (written != 0) {
    LogLine("order of %.101s not sent: ClientLink answered %d", request.ContractNo, written);
    ShowSendFailed();
    return;
  }
  std::lock_guard<std::mutex> guard(orderLock_);
  pending_.insert(id);
}

// Skips the checking step: the id goes straight to final_, so the answer is shown and never leads
// to another send. True means ClientLink took the request, not that the order was accepted.
bool TDataView::SendPlaced(const korvane::TOrderInsertExReq& request) {
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return false;
  std::uint32_t id = 0;
  const int written = link->InsertOrderEx(&request, &id);
  if (written != 0) {
    LogLine("order of %.101s not placed: ClientLink answered %d", request.Insert.ContractNo, written);
    ShowSendFailed();
    return false;
  }
  std::lock_guard<std::mutex> guard(orderLock_);
  final_.insert(id);
  return true;
}

void TDataView::OnOrderInsertEx(const void* record, std::uint32_t id, std::uint32_t kind, const char* text) {
  if (record == nullptr) return;
  {
    // Every answer is kept: one may arrive before InsertOrder has noted
    // its id; the UI thread drops those that are neither pending nor final.
    std::lock_guard<std::mutex> guard(orderLock_);
    Reply& reply = replies_[id];
    std::memcpy(&reply.request, record, sizeof reply.request);
    reply.kind = kind;
    reply.text = text != nullptr ? std::string(text, strnlen(text, 200)) : std::string();
  }
  // Posted after the reply is stored, so the UI thread finds it under the id.
  PostUserMsg(kMsgOrderAnswer, 0, id);
}

void TDataView::ShowOrderText(std::uint32_t kind, const std::string& utf8) {
  (void)kind;
  std::wstring text;
  Utf8ToWstring(utf8.c_str(), text);
  ShowMessageBox(nullptr, SelfDefine(47).c_str(), text.c_str(), 0, 0, 0);
}

void TDataView::OnOrderExReply(std::uint32_t id) {
  Reply reply;
  bool isFinal = false;
  {
    // The reply is moved out and the lock released before any box opens; otherwise OnOrderInsertEx
    // would block for as long as the user takes to answer.
    std::lock_guard<std::mutex> guard(orderLock_);
    auto found = replies_.find(id);
    if (found == replies_.end()) return;
    reply = found->second;
    replies_.erase(found);
    if (final_.erase(id) != 0) {
      isFinal = true;
    } else if (pending_.erase(id) == 0) {
      return;  // not ours
    }
  }
  // A placing request's answer is only shown: going on would place it twice.
  if (isFinal) {
    if (reply.kind != 0) ShowOrderText(reply.kind, reply.text);
    return;
  }
  korvane::TOrderInsertExReq& r = reply.request;
  // Kind 0 goes on silently, kind 2 asks and goes on only for answer 0, and every other kind shows
  // its text and ends the order.
  if (reply.kind != 0) {
    std::wstring text;
    Utf8ToWstring(reply.text.c_str(), text);
    if (reply.kind != 2) {
      ShowMessageBox(nullptr, SelfDefine(47).c_str(), text.c_str(), 0, 0, 0);
      return;
    }
    if (ShowMessageBox(nullptr, SelfDefine(47).c_str(), text.c_str(), 1, 0, 0) != 0) return;
  }
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return;
  if ((r.SendFlags & korvane::kSendFlagConfirm) != 0) {
    wchar_t title[201] = {};
    // Room for 50 cells of 21 characters and a terminator: 50 x 21 + 1 = 1,051.
    wchar_t cells[1051] = {};
    const int n = link->FormatOrderText(&r, title, cells, 50);
    const char direct = r.Insert.Direct;
    const int style = direct == 'B' ? 0x10001 : direct == 'S' ? 0x20001 : 1;
    korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell;
    VLForm* mainForm = shell != nullptr ? shell->GetMainForm() : nullptr;
    if (ShowOrderBox(mainForm, title, SelfDefine(47).c_str(), style, cells, n < 0 ? 0 : n) != 0) return;
  }
  // The re-send is the checked order as the server echoed it, placed.
  r.SendFlags &= ~(korvane::kSendFlagCheck | korvane::kSendFlagConfirm);
  std::uint32_t finalId = 0;
  const int written = link->InsertOrderEx(&r, &finalId);
  if (written != 0) {
    LogLine("order of %.101s not placed: ClientLink answered %d", r.Insert.ContractNo, written);
    ShowSendFailed();
    return;
  }
  // The new id is final, which ends the exchange at the next answer. That answer cannot be handled
  // before this insert, because it is processed on this same thread.
  std::lock_guard<std::mutex> guard(orderLock_);
  final_.insert(finalId);
}

}  // namespace tradeviews
