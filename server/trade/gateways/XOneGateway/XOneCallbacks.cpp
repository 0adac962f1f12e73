// XOneTrade's broker callbacks: the connection, authentication and login,
// the replies that move the initialisation chain, the order-type responses,
// the pushes (through the backlog while the chain runs), the error callback
// and the broker's notices. All run on the X-One library's callback thread.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "GatewaySecrets.h"
#include "ModuleLanguage.h"
#include "XOneTrade.h"
#include "platform/Codepage.h"

namespace xone {

using gateway::format_text;

namespace {

// "YYYYMMDD" written YYYY-MM-DD; another text as it is.
std::string day_text(std::string_view compact) {
  // Only the length is tested, not the digits: "ABCDEFGH" becomes "ABCD-EF-GH", while an empty or
  // a ten-character text comes back unchanged.
  if (compact.size() != 8) return std::string(compact);
  return std::string(compact.substr(0, 4)) + "-" + std::string(compact.substr(4, 2)) + "-" +
         std::string(compact.substr(6, 2));
}

// N is deduced from the array, so the limit given to CopyTextToField is the field's own size; a
// plain char pointer would not compile here.
template <size_t N>
void copy_local(char (&field)[N], const std::string& text) {
  platform::CopyTextToField(field, N, text, gateway::module_code_page());
}

}  // namespace

// Code and text change under one lock, so a reader holding login_lock_ finds a matching pair.
// std::mutex is not recursive: the caller must not hold login_lock_, and OnRspUserLogin closes its
// own locked block before it calls this.
void XOneTrade::SetLoginError(int code, const std::string& text) {
  std::lock_guard<std::mutex> guard(login_lock_);
  login_.ErrorCode = code;
  copy_local(login_.ErrorText, text);
}

// The text is copied out while the lock is held, because a login reply can rewrite BrokerNo. Like
// User(), it must not be called with login_lock_ held.
std::string XOneTrade::Broker() {
  std::lock_guard<std::mutex> guard(login_lock_);
  return std::string(field_text(login_.BrokerNo));
}

std::string XOneTrade::User() {
  std::lock_guard<std::mutex> guard(login_lock_);
  return std::string(field_text(login_.UserNo));
}

// Builds one block: the TNotice header, the text right behind it and a closing zero byte that
// TextLength does not count. For a text of 5 bytes the buffer is sizeof(TNotice) + 6 and
// TextLength is 5. The block is freed on return, so the notice is valid only during OnNotice.
void XOneTrade::SendNotice(char subKind, const char* title, std::string_view broker, std::string_view time,
                           const std::string& text) {
  if (spi() == nullptr) return;
  std::vector<char> buffer(sizeof(korvane::TNotice) + text.size() + 1, 0);
  auto* notice = reinterpret_cast<korvane::TNotice*>(buffer.data());
  copy_field(notice->Sign, field_text(login_.Sign));
  notice->Seq = ++notice_seq_;
  copy_field(notice->UserNo, User());
  notice->Kind[0] = 'T';
  notice->Kind[1] = subKind;
  copy_field(notice->BrokerNo, broker);
  copy_field(notice->SendTime, time);
  copy_field(notice->Title, title);
  notice->TextLength = static_cast<int32_t>(text.size());
  std::memcpy(buffer.data() + sizeof(korvane::TNotice), text.data(), text.size());
  spi()->OnNotice(this, notice, 0, 'Y');
}

// Resets the state of one connection before any request goes out. The hub hears of the connection
// first. Then authentication is sent if an AuthCode is set, and OnRspAuthenticate sends the login
// later; without a code the login goes out at once.
void XOneTrade::OnFrontConnected() {
  front_ok_ = true;
  last_reason_ = 1;
  notice_seq_ = 0;
  position_counter_ = 0;
  {
    // Cleared before the login is sent, so the flag is already down when the first pushes of the
    // new session can arrive.
    std::lock_guard<std::mutex> guard(push_lock_);
    push_live_ = false;
  }
  timer_.Park(true);
  if (spi() != nullptr) spi()->OnConnect(this, &login_);
  if (login_.AuthCode[0] != 0)
    Authenticate();
  else
    UserLogin();
}

void XOneTrade::OnFrontDisconnected(int reason) {
  LogIf(true, "Client disconnected from the trading backend, reason: %d at %s(%d): func %s", reason, kSource,
        __LINE__, "XOneTrade::OnFrontDisconnected");
  // While this is 'N', InsertOrder sends nothing and answers new orders itself with -2.
  set_login_ok('N');
  last_reason_ = 3;
  // OnFrontConnected sets front_ok_ and a refused authentication clears it. A drop after such a
  // refusal therefore queues task 13 behind task 14, while a drop of an accepted front queues 14
  // alone.
  const bool ok = front_ok_.load();
  AddQueryTask(14);
  if (!ok) AddQueryTask(13);
}

// An accepted authentication leads straight to the login. A refusal ends the attempt here: the
// error is stored in login_ before OnLogin, because the hub is handed that same record, and no
// login request follows.
void XOneTrade::OnRspAuthenticate(XOneTradePlatform::CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* info, int, bool) {
  ReportError(info, 4);
  const int error = ErrorOf(info);
  if (error == 0) {
    UserLogin();
    return;
  }
  SetLoginError(error, ApiField(info->ErrorMsg));
  if (spi() != nullptr) spi()->OnLogin(this, &login_, error);
  front_ok_ = false;
}

// Works in a fixed order: settle the login state, take over the reply's session data, tell the hub
// through OnLogin, and only then start the chain with trade_init(0, 0). The settlement step of the
// chain compares against the TradeDate stored here, so the chain cannot start earlier.
void XOneTrade::OnRspUserLogin(XOneTradePlatform::CThostFtdcRspUserLoginField* record, CThostFtdcRspInfoField* info, int, bool) {
  ReportError(info, 5);
  int error = ErrorOf(info);
  // These codes count as a successful login: 2087 and 3033 to 3036 become 0, so they give 'Y'
  // below, reach the hub as 0 and start the chain. Code 3032 lies just outside the range and stays
  // an error.
  if (error == 2087 || (error >= 3033 && error <= 3036)) error = 0;
  login_.UserType = 'c';
  set_login_ok(error == 0 ? 'Y' : 'N');
  login_.PswChange = (error == 25 || error == 2080 || error == 3032) ? 'Y' : 'N';
  if (record != nullptr) {
    if (login_.NewPassword[0] != 0) {
      std::memcpy(login_.Password, login_.NewPassword, sizeof login_.Password);
      gateway::wipe(login_.NewPassword);
    }
    {
      std::lock_guard<std::mutex> guard(login_lock_);
      copy_field(login_.BrokerNo, field_text(record->BrokerID));
      copy_field(login_.UserNo, field_text(record->UserID));
    }
    copy_field(login_.LoginTime, field_text(record->LoginTime));
    const std::string day = day_text(field_text(record->TradingDay));
    // Kept past the lock because the caches below have locks of their own, taken one at a time and
    // not nested. A second login on the same trading day leaves it false and keeps the rates.
    bool day_changed;
    {
      std::lock_guard<std::mutex> guard(state_lock_);
      // A new trading day empties the day's caches: the timer's count, the
      // rate cache and the rates already asked.
      day_changed = day != trading_day_;
      if (day_changed) tick_count_ = 0;
      trading_day_ = day;
    }
    if (day_changed) {
      // The day's rates are asked again.
      {
        std::lock_guard<std::mutex> guard(request_lock_);
        commission_in_flight_.clear();
        margin_in_flight_.clear();
      }
      std::lock_guard<std::mutex> guard(rates_lock_);
      rates_.clear();
      requested_rates_.clear();
    }
    {
      // Made-up transfer serials are unique within one login.
      std::lock_guard<std::mutex> guard(bank_lock_);
      transfer_ids_.clear();
      next_transfer_id_ = 1000000000;
    }
    {
      // Unlike the rates, both memories are emptied on a same-day login too.
      fill_map_.Clear();
      pos_map_.Clear();
    }
    copy_field(login_.TradeDate, day);
    // CancelOrder and ModifyOrder build their action requests with these two numbers.
    // AddOwnSession below records the same pair, so that later pushes can be matched to an own
    // session.
    front_id_ = record->FrontID;
    session_id_ = record->SessionID;
    const std::time_t now = std::time(nullptr);
    // The position here is the index in exchange_clock_offsets_: 0 SHFE, 1 FFEX, 2 DCE, 3 CZCE, 4
    // INE. A reader of the offsets depends on this order.
    const char* clocks[5] = {record->SHFETime, record->FFEXTime, record->DCETime, record->CZCETime, record->INETime};
    for (int i = 0; i < 5; ++i) {
      char text[9] = {};
      // Eight characters are copied and the ninth stays zero, so the text is closed even when the
      // field is full. An empty clock counts as now and gives offset 0; a clock of 09:00:05 when
      // the local time is 09:00:02 gives 3.
      std::memcpy(text, clocks[i], sizeof text - 1);
      const int64_t at = text[0] != 0 ? TimeToday(text, "%H:%M:%S") : static_cast<int64_t>(now);
      exchange_clock_offsets_[i] = at - static_cast<int64_t>(now);
    }
    AddOwnSession(record->FrontID, static_cast<unsigned>(record->SessionID));
  }
  const std::string message = info != nullptr ? ApiField(info->ErrorMsg) : std::string();
  SetLoginError(error, message);
  if (spi() != nullptr) spi()->OnLogin(this, &login_, error);
  if (error == 0) trade_init(0, 0);

  // The broker's login message, once in the adapter's life; the plain
  // success text never.
  const std::string raw = info != nullptr ? std::string(field_text(info->ErrorMsg)) : std::string();
  if (raw.empty() || raw == "XOne:\xE6\x88\x90\xE5\x8A\x9F") return;
  {
    std::lock_guard<std::mutex> guard(state_lock_);
    if (!login_messages_.insert(message).second) return;
  }
  LogText(message.c_str());
  SendNotice('U', "XOne Login", record != nullptr ? field_text(record->BrokerID) : std::string_view(),
             record != nullptr ? field_text(record->LoginTime) : std::string_view(), message);
}

void XOneTrade::OnRspUserLogout(XOneTradePlatform::CThostFtdcUserLogoutField*, CThostFtdcRspInfoField*, int, bool) {
  LogIf(true, "OnRspUserLogout\n at %s(%d): func %s", kSource, __LINE__, "XOneTrade::OnRspUserLogout");
}

// The new password becomes the current one only when the broker accepted it. The pending text is
// wiped in both cases, and the wipe has to come after the copy.
void XOneTrade::OnRspUserPasswordUpdate(XOneTradePlatform::CThostFtdcUserPasswordUpdateField*, CThostFtdcRspInfoField* info, int,
                                        bool) {
  ReportError(info, 41);
  login_.PswState = 'T';
  if (ErrorOf(info) == 0) std::memcpy(login_.Password, login_.NewPassword, sizeof login_.Password);
  gateway::wipe(login_.NewPassword);
  if (spi() != nullptr) spi()->OnChangePsw(this, &login_, ErrorOf(info));
}

// Shares the number 41 with the login password's reply; PswState 'M' instead of 'T' tells the hub
// in OnChangePsw which password was meant. No stored password changes here.
void XOneTrade::OnRspTradingAccountPasswordUpdate(XOneTradePlatform::CThostFtdcTradingAccountPasswordUpdateField*,
                                                  CThostFtdcRspInfoField* info, int, bool) {
  ReportError(info, 41);
  login_.PswState = 'M';
  if (spi() != nullptr) spi()->OnChangePsw(this, &login_, ErrorOf(info));
}

// The chain's replies.

void XOneTrade::OnRspQrySettlementInfoConfirm(XOneTradePlatform::CThostFtdcSettlementInfoConfirmField* record, CThostFtdcRspInfoField*,
                                              int, bool) {
  // Both sides are in the dashed form, as TradeDate went through day_text at login. A confirmation
  // for the current trading day goes on to step 5; a null record or another day goes to step 4.
  const bool confirmed =
      record != nullptr && day_text(field_text(record->ConfirmDate)) == field_text(login_.TradeDate);
  trade_init(confirmed ? 5 : 4, 0);
}

void XOneTrade::OnRspSettlementInfoConfirm(XOneTradePlatform::CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* info, int,
                                           bool last) {
  // An account that had to confirm joins the chain at the same step 5 as one already confirmed.
  if (last) trade_init(5, ErrorOf(info));
}

// The chain moves on a query's last reply only: the rows before it carry
// no step of their own (a step taken per row would send its next query once
// per row).
void XOneTrade::OnRspQryCancelAutoExecOption(XOneTradePlatform::CThostFtdcCancelAutoExecOptionField* record,
                                             CThostFtdcRspInfoField* info, int requestId, bool last) {
  // An empty result is normal for this query and is not reported as an error.
  if (!no_data(info)) ReportError(info, 28);
  if (record != nullptr) on_rsp_order(info, requestId, true, '1');
  if (!last) return;
  if (no_data(info))
    trade_init(14, 0);
  else if (!Ready())
    trade_init(11, info->ErrorID);
}

void XOneTrade::OnRspQryInvestorPositionDetail(XOneTradePlatform::CThostFtdcInvestorPositionDetailField* record,
                                               CThostFtdcRspInfoField* info, int, bool last) {
  ReportError(info, 31);
  if (record != nullptr && ErrorOf(info) == 0 && record->Margin <= 0) {
    // The broker gave no margin: its rate is asked for (the reply prices it).
    const std::string investor(field_text(record->InvestorID)), exchange(field_text(record->ExchangeID)),
        instrument(field_text(record->InstrumentID));
    QryMargin(investor.c_str(), exchange.c_str(), instrument.c_str(), record->HedgeFlag, 1);
  }
  // Good rows are loaded before the chain is told of the last one, so the position book is filled
  // when trade_init(8, ...) runs. A row that comes with an error is not loaded, and a result
  // marked as no data passes to the chain as 0.
  if (record != nullptr && ErrorOf(info) == 0) load_position(*record);
  if (last) trade_init(8, no_data(info) ? 0 : info->ErrorID);
}

void XOneTrade::OnRspQryTradingAccount(XOneTradePlatform::CThostFtdcTradingAccountField* record, CThostFtdcRspInfoField* info, int, bool last) {
  ReportError(info, 35);
  if (last) trade_init(9, ErrorOf(info));
  // Called for each row, not just the last; the last flag travels on to the hub with the money
  // record.
  report_funds(record, ErrorOf(info), last);
}

void XOneTrade::OnRspQryInstrument(XOneTradePlatform::CThostFtdcInstrumentField* record, CThostFtdcRspInfoField* info, int, bool last) {
  ReportError(info, 21);
  if (record != nullptr) log_debug(("333333333333" + std::string(field_text(record->InstrumentID)) + "\n").c_str());
  if (last) trade_init(7, ErrorOf(info));
}

void XOneTrade::OnRspQryExecOrder(XOneTradePlatform::CThostFtdcExecOrderField*, CThostFtdcRspInfoField*, int, bool) {
  log_debug("请求查询执行宣告响应\n");
}

// Order-type responses: the request number is the hub's order id.

void XOneTrade::OnRspOrderInsert(XOneTradePlatform::CThostFtdcInputOrderField*, CThostFtdcRspInfoField* info, int id, bool) {
  // InsertOrder sent this request with the order id as its request number, so id leads back to the
  // order. Here false marks the reply to a new order, where OnRspOrderAction passes true.
  on_rsp_order(info, id, false, '1');
}
void XOneTrade::OnRspOrderAction(XOneTradePlatform::CThostFtdcInputOrderActionField*, CThostFtdcRspInfoField* info, int id, bool) {
  // The id is again the order's own: CancelOrder and ModifyOrder call the library with the order
  // id, not with the number from NextRequestId.
  on_rsp_order(info, id, true, 0);
}
void XOneTrade::OnRspExecOrderInsert(XOneTradePlatform::CThostFtdcInputExecOrderField*, CThostFtdcRspInfoField* info, int id, bool) {
  on_rsp_order(info, id, false, '1');
}
void XOneTrade::OnRspExecOrderAction(XOneTradePlatform::CThostFtdcInputExecOrderActionField*, CThostFtdcRspInfoField* info, int id,
                                     bool) {
  on_rsp_order(info, id, true, 0);
}
void XOneTrade::OnRspForQuoteInsert(XOneTradePlatform::CThostFtdcInputForQuoteField*, CThostFtdcRspInfoField* info, int id, bool) {
  // InsertOrder passes the same '3' itself as soon as the library accepts a request for quote.
  on_rsp_order(info, id, false, '3');
}
void XOneTrade::OnRspOptionSelfCloseInsert(XOneTradePlatform::CThostFtdcInputOptionSelfCloseField*, CThostFtdcRspInfoField* info, int id,
                                           bool) {
  on_rsp_order(info, id, false, '1');
}
void XOneTrade::OnRspOptionSelfCloseAction(XOneTradePlatform::CThostFtdcInputOptionSelfCloseActionField*, CThostFtdcRspInfoField* info,
                                           int id, bool) {
  on_rsp_order(info, id, true, 0);
}
void XOneTrade::OnRspCombActionInsert(XOneTradePlatform::CThostFtdcInputCombActionField*, CThostFtdcRspInfoField* info, int id, bool) {
  on_rsp_order(info, id, false, '1');
}
void XOneTrade::OnRspCancelAutoExecOptionInsert(XOneTradePlatform::CThostFtdcInputCancelAutoExecOptionField*,
                                                CThostFtdcRspInfoField* info, int id, bool) {
  on_rsp_order(info, id, false, '1');
}
void XOneTrade::OnRspCancelAutoExecOptionAction(XOneTradePlatform::CThostFtdcInputCancelAutoExecOptionActionField*,
                                                CThostFtdcRspInfoField* info, int id, bool) {
  on_rsp_order(info, id, false, '1');
}
void XOneTrade::OnRspQuoteInsert(XOneTradePlatform::CThostFtdcInputQuoteField*, CThostFtdcRspInfoField* info, int id, bool) {
  on_rsp_order(info, id, false, '1');
}
void XOneTrade::OnRspQuoteAction(XOneTradePlatform::CThostFtdcInputQuoteActionField*, CThostFtdcRspInfoField* info, int id, bool) {
  on_rsp_order(info, id, true, 0);
}

// Once ready, the error is reported as it came. While the chain runs, the step is added, so
// "Timeout" at step 7 becomes "Timeout, Step:7". The record is the library's, so the longer text
// goes into a copy.
void XOneTrade::OnRspError(CThostFtdcRspInfoField* info, int, bool) {
  if (info == nullptr) return;
  if (Ready()) {
    ReportError(info, 52);
    return;
  }
  // Before ready the step it came at goes with the text.
  CThostFtdcRspInfoField copy = *info;
  std::string text = format_text("%s, Step:%d", ApiField(info->ErrorMsg).c_str(), login_status());
  std::memset(copy.ErrorMsg, 0, sizeof copy.ErrorMsg);
  copy_local(copy.ErrorMsg, text);
  ReportError(&copy, 52, true);
}

// Pushes: kept while the chain runs, else processed at once.

void XOneTrade::OnRtnOrder(XOneTradePlatform::CThostFtdcOrderField* record) {
  // A true result means the backlog has kept the push, so it must not be processed here as well.
  // The number 1 stands for the record's type once the pointer is untyped; each kind of push below
  // has its own number.
  if (record != nullptr && !buffer_push(1, record, sizeof *record, nullptr)) ProcessPush(1, record, nullptr);
}

void XOneTrade::OnRtnTrade(XOneTradePlatform::CThostFtdcTradeField* record) {
  if (record == nullptr) return;
  if (!buffer_push(2, record, sizeof *record, nullptr)) ProcessPush(2, record, nullptr);
  // The rates of the traded instrument are asked at once, backlog or not.
  const std::string investor(field_text(record->InvestorID)), exchange(field_text(record->ExchangeID)),
      instrument(field_text(record->InstrumentID));
  QryCommission(investor.c_str(), exchange.c_str(), instrument.c_str(), record->HedgeFlag, 1);
  QryMargin(investor.c_str(), exchange.c_str(), instrument.c_str(), record->HedgeFlag, 1);
}

// 3, 4, 6 and 7 are the case labels of process_other, which casts the record back by that number.
// Changing one here alone would make it read a record as another type.
void XOneTrade::OnRtnExecOrder(XOneTradePlatform::CThostFtdcExecOrderField* record) {
  if (record != nullptr && !buffer_push(3, record, sizeof *record, nullptr)) ProcessPush(3, record, nullptr);
}
void XOneTrade::OnRtnQuote(XOneTradePlatform::CThostFtdcQuoteField* record) {
  if (record != nullptr && !buffer_push(4, record, sizeof *record, nullptr)) ProcessPush(4, record, nullptr);
}
void XOneTrade::OnRtnForQuoteRsp(XOneTradePlatform::CThostFtdcForQuoteRspField* record) {
  if (record != nullptr && !buffer_push(5, record, sizeof *record, nullptr)) ProcessPush(5, record, nullptr);
}
void XOneTrade::OnRtnOptionSelfClose(XOneTradePlatform::CThostFtdcOptionSelfCloseField* record) {
  if (record != nullptr && !buffer_push(6, record, sizeof *record, nullptr)) ProcessPush(6, record, nullptr);
}
void XOneTrade::OnRtnCancelAutoExecOption(XOneTradePlatform::CThostFtdcCancelAutoExecOptionField* record) {
  if (record != nullptr && !buffer_push(7, record, sizeof *record, nullptr)) ProcessPush(7, record, nullptr);
}

// Emptiness is judged after the markup is removed, so a notice made of tags alone is dropped. The
// log gets the text with its markup, the hub the cleaned one.
void XOneTrade::OnRtnTradingNotice(XOneTradePlatform::CThostFtdcTradingNoticeInfoField* record) {
  if (record == nullptr) return;
  const std::string raw(field_text(record->FieldContent));
  const std::string clean = HtmlToText(raw);
  if (clean.empty()) return;
  LogText(ApiText(raw).c_str());
  SendNotice('I', "XOne Msg", field_text(record->BrokerID), field_text(record->SendTime), ApiText(clean));
}

// This push does not go through the backlog: it is mapped and reported even while the chain runs.
// Only task 19 is left out until Ready().
void XOneTrade::OnRtnCombAction(XOneTradePlatform::CThostFtdcCombActionField* record) {
  if (record == nullptr) return;
  const auto& r = *record;
  const std::string sign(field_text(login_.Sign));
  // Another session's request is found under the number it is stored with.
  report_order_like(
      r.FrontID, static_cast<unsigned>(r.SessionID), field_text(r.CombActionRef),
      CombinationNo(field_text(r.ActionLocalID)),
      [&](korvane::TOrder& o, bool made) {
        comb_to_local(o, r, sign, &exchanges_, [this](const std::string& line) { LogIf(true, "%s", line.c_str()); });
        // made is true when the hub held no such order. Only then is an unset or 'U' way of entry
        // replaced by 'E'; for an order the hub already holds this line changes nothing.
        if (made && (o.Insert.OrderWay == 'U' || o.Insert.OrderWay == 0)) o.Insert.OrderWay = 'E';
      });
  if (Ready()) AddQueryTask(19, "", std::string(field_text(r.InstrumentID)).c_str());
}

void XOneTrade::OnRtnInvestorPositionDetail(XOneTradePlatform::CThostFtdcInvestorPositionDetailNoticeField*) {
  log_debug("期权自对冲明细通知");
}

void XOneTrade::OnRtnInvestorPositionCombineDetail(XOneTradePlatform::CThostFtdcInvestorPositionCombineDetailNoticeField*) {
  log_debug("放弃到期日自动行权明细回报");
}

}  // namespace xone
