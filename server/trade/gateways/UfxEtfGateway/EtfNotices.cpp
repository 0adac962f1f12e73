// EtfTrade's exchange state push, the option-code passes, the settlement
// bill and the broker's texts (remarks, message push). All on the T2 link
// thread; the exchange states sit under exchangeStateLock_ because the
// hub's state query reads them on its own thread.
#include <cstring>
#include <ctime>
#include <vector>

#include "EtfCodes.h"
#include "EtfTrade.h"
#include "GatewayText.h"
#include "UfxCodes.h"
#include "UfxHelpers.h"
#include "UfxRows.h"

namespace ufxetf {

using namespace ufx::rows;

namespace {

// The raw "QH" text of a push, up to its length and its first zero byte.
std::string_view RawText(CWrapperUnPackerInterface* u) {
  int length = 0;
  const void* raw = u != nullptr ? u->GetRaw("QH", &length) : nullptr;
  if (raw == nullptr || length <= 0) return std::string_view();
  const char* text = static_cast<const char*>(raw);
  const void* zero = std::memchr(text, 0, static_cast<size_t>(length));
  return std::string_view(text, zero != nullptr ? static_cast<const char*>(zero) - text : length);
}

// A notice record with its text behind it.
std::vector<std::uint8_t> NoticeWithText(const std::string& text) {
  std::vector<std::uint8_t> buffer(sizeof(korvane::TNotice) + text.size() + 1, 0);
  reinterpret_cast<korvane::TNotice*>(buffer.data())->TextLength = static_cast<std::int32_t>(text.size());
  std::memcpy(buffer.data() + sizeof(korvane::TNotice), text.data(), text.size());
  return buffer;
}

}  // namespace

std::int64_t EtfTrade::clock_offset(const std::string& type) const {
  std::lock_guard<std::mutex> g(exchangeStateLock_);
  return ClockOffset(type);
}

// ---- the exchange state push (33105; the states and clocks are ufx_core's) ----

void EtfTrade::OnEtfExchangeStatePush(CWrapperUnPackerInterface* u) {
  StatePushParts parts;
  if (!split_state_push(RawText(u), &parts)) return;
  korvane::TExchangeState s{};
  Copy(s.Sign, gateway::field_text(Snapshot().Sign));
  Copy(s.ExchangeNo, exchange_from_type(parts.type));
  Copy(s.CommodityNo, code_commodity_part(parts.code));
  korvane::TContractSignKey scratch{};
  code_to_key_leg("", FieldText(s.ExchangeNo).c_str(), parts.code, scratch);
  s.CommodityType = scratch.Key.CommodityType;
  s.State = parts.state;
  {
    std::lock_guard<std::mutex> g(exchangeStateLock_);
    Copy(s.StateTime, ufx::local_clock_text("%Y-%m-%d %H:%M:%S", ClockOffset(parts.type)));
    exchangeStates_[parts.type] = s;
  }
  if (spi() != nullptr) spi()->OnExchangeState(this, &s, 0, 'Y');
}

// ---- option codes (330851), two passes -------------------------------------------

void EtfTrade::OnOptionCodeQryRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 21);
    return;
  }
  if (u == nullptr) return;
  std::string position;
  const int rows = EachRow(u, &position, [] {});
  if (!position.empty() && rows >= 500) {
    SetPaging(kPContracts, position);
    PostTask(10);
    return;
  }
  if (!contractPass_.load()) {
    // The first pass is done: the second begins at its first page.
    contractPass_.store(true);
    SetPaging(kPContracts, "");
    PostTask(10);
    return;
  }
  if (!position.empty()) SetPaging(kPContracts, position);
  LoginStep(5, 0);
}

// ---- the settlement bill (339851) -----------------------------------------------------

void EtfTrade::OnEtfBillRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text) {
  korvane::TBillQry query{};
  if (!TakePendingBill(handle, error, text, &query)) return;
  // Each dataset reports the text gathered so far: a line a row.
  std::string body;
  for (int d = 0; u != nullptr && d < u->GetDatasetCount(); ++d) {
    u->SetCurrentDatasetByIndex(d);
    for (u->First(); !u->IsEOF(); u->Next())
      if (Has(u, "check_tab_data")) body += Text(u, "check_tab_data") + "\n";
    ReportBill(query, body);
  }
}

// ---- remarks (338400) and the message push (32) ---------------------------------------

void EtfTrade::OnEtfRemarkRsp(CWrapperUnPackerInterface* u, int handle, int error) {
  if (error != 0 || u == nullptr) return;
  const korvane::TLogin l = Snapshot();
  int date;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    date = initDate_;
  }
  std::string position;
  EachRow(u, &position, [&] {
    const std::string remark = Text(u, "remark");
    if (remark.empty() || !remarks_.insert(remark).second) return;
    std::vector<std::uint8_t> buffer = NoticeWithText(remark);
    auto* n = reinterpret_cast<korvane::TNotice*>(buffer.data());
    Copy(n->Sign, gateway::field_text(l.Sign));
    n->Seq = static_cast<std::int32_t>(remarks_.size());
    Copy(n->UserNo, gateway::field_text(l.UserNo));
    n->Kind[0] = 'T';
    n->Kind[1] = 'U';
    Copy(n->BrokerNo, std::to_string(handle));
    Copy(n->SendTime, ufx::date_int_to_text(date));
    Copy(n->Title, "Remark");
    if (spi() != nullptr) spi()->OnNotice(this, n, 0, 'Y');
  });
}

void EtfTrade::OnMessagePush(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 36);
    return;
  }
  MessageParts parts;
  if (!split_message(RawText(u), &parts) || parts.content.empty()) return;
  std::vector<std::uint8_t> buffer = NoticeWithText(parts.content);
  auto* n = reinterpret_cast<korvane::TNotice*>(buffer.data());
  Copy(n->Sign, gateway::field_text(Snapshot().Sign));
  n->Seq = ++noticeSeq_;
  Copy(n->UserNo, parts.sender);
  n->Kind[0] = 'T';
  n->Kind[1] = 'I';
  Copy(n->BrokerNo, "Hundsun");
  Copy(n->SendTime, ufx::date_int_to_text(std::atoi(parts.date.c_str())) + " " +
                        ufx::time_int_to_text(std::atoi(parts.time.c_str())));
  Copy(n->Title, parts.title);
  if (spi() != nullptr) spi()->OnNotice(this, n, 0, 'Y');
}

}  // namespace ufxetf
