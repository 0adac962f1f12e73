// KstTrade's order and fill pushes, the answers to its order requests and
// the error returns. Pushes that come before the login is ready are held in
// arrival order and handled once it is (the initial queries first).
#include <cstdlib>
#include <cstring>

#include "GatewayText.h"
#include "KstTrade.h"
#include "ModuleLanguage.h"
#include "platform/Codepage.h"

namespace kingstar {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;
using korvane::TMatch;
using korvane::TOrder;
using namespace KingstarAPI;

namespace {

// These tags are stored beside the raw bytes of a held push, and ReplayHeld picks the record type
// by them. Each OnRtn method must pass the tag that belongs to its struct.
constexpr int kPushOrder = 1;
constexpr int kPushTrade = 2;
constexpr int kPushExecOrder = 3;
constexpr int kPushQuote = 4;
constexpr int kPushForQuote = 5;
constexpr int kPushSelfClose = 6;

template <class Record>
std::string session_key_of(const Record& r) {
  // The session is printed unsigned, so front 1 and session -1 give the broker followed by
  // "^1^4294967295".
  return format_text("%s^%d^%u", std::string(field_text(r.BrokerID)).c_str(), r.FrontID,
                     static_cast<unsigned>(r.SessionID));
}



}  // namespace

bool OrderWantsMoney(const TOrder& order) {
  // True for an order with nothing filled yet, for one in a listed state, or when StateFlag2 is
  // 'Y'. A partly filled order in another state gives false, but its fills ask for the funds
  // themselves in ProcessTradePush.
  return order.MatchQty == 0 || std::string_view("369ABFI").find(order.OrderState) != std::string_view::npos ||
         order.StateFlag2 == 'Y';
}

// ---- answers to our requests ------------------------------------------------

void KstTrade::OnRspOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField* info, int requestId, bool) {
  // The answer carries no order of its own that is used here. The request id leads to the order,
  // as OnErrRtnForQuoteInsert shows by passing the order's id in its place.
  on_rsp_order(info, requestId, false, '1');
}
void KstTrade::OnRspExecOrderInsert(CThostFtdcInputExecOrderField*, CThostFtdcRspInfoField* info, int requestId,
                                    bool) {
  on_rsp_order(info, requestId, false, '1');
}
void KstTrade::OnRspQuoteInsert(CThostFtdcInputQuoteField*, CThostFtdcRspInfoField* info, int requestId, bool) {
  on_rsp_order(info, requestId, false, '1');
}
void KstTrade::OnRspOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField*, CThostFtdcRspInfoField* info,
                                          int requestId, bool) {
  on_rsp_order(info, requestId, false, '1');
}
void KstTrade::OnRspForQuoteInsert(CThostFtdcInputForQuoteField*, CThostFtdcRspInfoField* info, int requestId, bool) {
  // The one insert answer that passes '3' rather than '1'.
  on_rsp_order(info, requestId, false, '3');
}
void KstTrade::OnRspOrderAction(CThostFtdcInputOrderActionField*, CThostFtdcRspInfoField* info, int requestId, bool) {
  on_rsp_order(info, requestId, true, '1');
}
void KstTrade::OnRspExecOrderAction(CThostFtdcInputExecOrderActionField*, CThostFtdcRspInfoField* info,
                                    int requestId, bool) {
  on_rsp_order(info, requestId, true, '1');
}
void KstTrade::OnRspQuoteAction(CThostFtdcInputQuoteActionField*, CThostFtdcRspInfoField* info, int requestId, bool) {
  on_rsp_order(info, requestId, true, '1');
}
void KstTrade::OnRspOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField*, CThostFtdcRspInfoField* info,
                                          int requestId, bool) {
  on_rsp_order(info, requestId, true, '1');
}
void KstTrade::OnRspCombActionInsert(CThostFtdcInputCombActionField*, CThostFtdcRspInfoField* info, int requestId,
                                     bool) {
  // Passes true like the answers to actions, although the request is an insert.
  on_rsp_order(info, requestId, true, '1');
}
void KstTrade::OnRspOptionCancel(CKSOptionCancelRspField* answer, CThostFtdcRspInfoField* info, int requestId, bool) {
  // Only an answer with Result 0 gives 'E'. A missing answer counts as any other result and gives
  // '9'.
  on_rsp_order(info, requestId, true, answer != nullptr && answer->Result == 0 ? 'E' : '9');
}

// ---- held pushes -----------------------------------------------------------

bool KstTrade::Hold(int kind, const void* record, std::size_t size) {
  bool firstDrop = false;
  // A true result tells the caller to leave the record alone, since it will come back through
  // ReplayHeld. False means that the caller processes it at once.
  const bool held = held_.hold(kind, record, size, &firstDrop);
  LogIf(firstDrop, "pushes held until the login is ready passed %zu bytes: later ones are dropped",
        held_.limit_bytes());
  return held;
}

void KstTrade::ReplayHeld() {
  using Held = ctp::HeldReturns<int>;
  // Pushes of all kinds share one queue, so a fill is replayed after the order push that came
  // before it. Records go straight to the Process methods, not back through OnRtn, so they are not
  // held again and OnRtnOrder's queries are not posted twice.
  held_.replay([this](int kind, const std::vector<char>& bytes) {
    // Typed targets for the stored bytes. Only the one whose kind matches is filled and read.
    CThostFtdcOrderField order;
    CThostFtdcTradeField trade;
    CThostFtdcExecOrderField exec;
    CThostFtdcQuoteField quote;
    CThostFtdcForQuoteRspField enquiry;
    CThostFtdcOptionSelfCloseField close;
    // If the bytes do not convert, the later tests fail on the kind as well and the record is
    // passed over without stopping the rest.
    if (kind == kPushOrder && Held::as(bytes, order)) ProcessOrderPush(order);
    else if (kind == kPushTrade && Held::as(bytes, trade)) ProcessTradePush(trade);
    else if (kind == kPushExecOrder && Held::as(bytes, exec)) ProcessExecOrderPush(exec);
    else if (kind == kPushQuote && Held::as(bytes, quote)) ProcessQuotePush(quote);
    else if (kind == kPushForQuote && Held::as(bytes, enquiry)) ProcessForQuotePush(enquiry);
    else if (kind == kPushSelfClose && Held::as(bytes, close)) ProcessSelfClosePush(close);
  });
}

void KstTrade::OnRtnOrder(CThostFtdcOrderField* order) {
  if (order == nullptr) return;
  const std::string code(field_text(order->InstrumentID));
  // Both queries are posted for every order push, also one that is then held. PostQuery takes a C
  // string, hence the std::string copy of the field.
  PostQuery(11, code.c_str());
  PostQuery(10, code.c_str());
  if (!Hold(kPushOrder, order, sizeof *order)) ProcessOrderPush(*order);
}
void KstTrade::OnRtnTrade(CThostFtdcTradeField* trade) {
  // The kit's pointer is checked first, since a null one must reach neither Hold nor the
  // dereference. The push methods below follow the same pattern.
  if (trade != nullptr && !Hold(kPushTrade, trade, sizeof *trade)) ProcessTradePush(*trade);
}
void KstTrade::OnRtnExecOrder(CThostFtdcExecOrderField* order) {
  if (order != nullptr && !Hold(kPushExecOrder, order, sizeof *order)) ProcessExecOrderPush(*order);
}
void KstTrade::OnRtnQuote(CThostFtdcQuoteField* quote) {
  if (quote != nullptr && !Hold(kPushQuote, quote, sizeof *quote)) ProcessQuotePush(*quote);
}
void KstTrade::OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* answer) {
  if (answer != nullptr && !Hold(kPushForQuote, answer, sizeof *answer)) ProcessForQuotePush(*answer);
}
void KstTrade::OnRtnOptionSelfClose(CThostFtdcOptionSelfCloseField* order) {
  if (order != nullptr && !Hold(kPushSelfClose, order, sizeof *order)) ProcessSelfClosePush(*order);
}

// ---- order-like pushes -----------------------------------------------------

void KstTrade::MoneyRefresh(bool wanted) {
  // Before the login is ready nothing is posted, so replayed or early pushes cannot ask for funds
  // ahead of that state.
  if (wanted && login_status() == korvane::kTipReady) PostQuery(9, nullptr);
}

template <class Record, class Convert>
void KstTrade::ReportOrderLike(TOrder* found, const Record& r, Convert convert) {
  korvane::ITradeData* data = trade_data();
  TOrder local{};
  // A known order is updated in place. An unknown one is built in a local record that lives only
  // until this method returns, so the listener must not keep the pointer.
  TOrder* order = found != nullptr ? found : &local;
  const RecordContext context = Context();
  bool money = false;
  {
    // The local record is seen by no other thread, so the lock is given no data for it.
    HubLock write(found != nullptr ? data : nullptr);
    convert(*order, r, context);
    copy_field(order->Insert.Sign, context.sign);
    // Decided while the lock is held, because another thread may change a hub order as soon as it
    // is released.
    money = OrderWantsMoney(*order);
  }
  // Called after the lock's block has ended, so the listener can take the hub's lock itself.
  if (spi() != nullptr) spi()->OnOrder(this, order, 0, 'Y');
  MoneyRefresh(money);
}

void KstTrade::ProcessOrderPush(const CThostFtdcOrderField& r) {
  // The lookup gets the session and its order reference as well as the local number. Exec orders
  // and quotes below do the same with their own fields and differ only in the converter.
  TOrder* found = FindHubOrder(session_key_of(r), field_text(r.OrderRef), field_text(r.OrderLocalID));
  ReportOrderLike(found, r, [](TOrder& o, const CThostFtdcOrderField& k, const RecordContext& c) {
    ConvertOrder(o, k, c);
  });
}

void KstTrade::ProcessExecOrderPush(const CThostFtdcExecOrderField& r) {
  TOrder* found = FindHubOrder(session_key_of(r), field_text(r.ExecOrderRef), field_text(r.ExecOrderLocalID));
  ReportOrderLike(found, r, [](TOrder& o, const CThostFtdcExecOrderField& k, const RecordContext& c) {
    ConvertExecOrder(o, k, c);
  });
}

void KstTrade::ProcessQuotePush(const CThostFtdcQuoteField& r) {
  TOrder* found = FindHubOrder(session_key_of(r), field_text(r.QuoteRef), field_text(r.QuoteLocalID));
  ReportOrderLike(found, r, [](TOrder& o, const CThostFtdcQuoteField& k, const RecordContext& c) {
    ConvertQuote(o, k, c);
  });
}

void KstTrade::ProcessSelfClosePush(const CThostFtdcOptionSelfCloseField& r) {
  korvane::ITradeData* data = trade_data();
  std::string number;
  TOrder* found = nullptr;
  if (data != nullptr) {
    char out[21] = {};
    const std::string user = User(), sign(field_text(login_.Sign)), instrument(field_text(r.InstrumentID));
    // This push is not matched by session and reference. Its order is found by a number made from
    // user, sign, close flag and instrument, with 0 meaning success.
    if (data->MakeLocalRef(user.c_str(), sign.c_str(), r.OptSelfCloseFlag, instrument.c_str(), out) == 0) {
      // Ends the text even if all 21 bytes were written.
      out[sizeof out - 1] = 0;
      number = out;
      found = data->FindOrderByNo(number.c_str(), sign.c_str());
    }
  }
  // The converter gets the same number the search used. It is empty when none could be made, and
  // the order is then reported from a local record.
  ReportOrderLike(found, r, [&number](TOrder& o, const CThostFtdcOptionSelfCloseField& k, const RecordContext& c) {
    ConvertSelfClose(o, k, c, number);
  });
}

void KstTrade::ProcessForQuotePush(const CThostFtdcForQuoteRspField& r) {
  korvane::TEnquiryNotice notice{};
  const std::string sign(field_text(login_.Sign));
  static_assert(sizeof(gateway::TwoLeg) == sizeof notice.Sign + sizeof notice.Contract);
  // Writes sign and contract straight into the start of the notice, which the assert above ties to
  // the size of a TwoLeg. The result is not checked, so the notice goes out even when the code
  // could not be split.
  ContractToLocal(&exchanges_, sign, field_text(r.ExchangeID), field_text(r.InstrumentID),
                  *reinterpret_cast<gateway::TwoLeg*>(&notice));
  // Comes after the conversion on purpose, as it replaces the exchange written there with the
  // hub's name for the push's exchange.
  copy_field(notice.Contract.ExchangeNo, ToHubExchange(field_text(r.ExchangeID)));
  copy_field(notice.EnquiryNo, field_text(r.ForQuoteSysID));
  copy_field(notice.EnquiryTime,
             format_text("%s %s", std::string(field_text(r.TradingDay)).c_str(),
                         std::string(field_text(r.ForQuoteTime)).c_str()));
  notice.Flag1 = 'A';
  notice.Flag2 = 'P';
  if (spi() != nullptr) spi()->OnEnquiry(this, &notice, 0, 'Y');
}

void KstTrade::OnRtnCombAction(CThostFtdcCombActionField* action) {
  // Unlike the pushes above this one is never held and is handled at once, whatever the login
  // state.
  if (action == nullptr) return;
  const CThostFtdcCombActionField& r = *action;
  korvane::ITradeData* data = trade_data();
  TOrder* found = nullptr;
  if (data != nullptr) {
    // For our own session the reference is the hub order's id in decimal. A reference from another
    // session could equal one of our ids by chance, so those go by number instead.
    if (OwnSession(session_key_of(r))) {
      const std::string ref(field_text(r.CombActionRef));
      char* end = nullptr;
      const unsigned long id = std::strtoul(ref.c_str(), &end, 10);
      // Text without digits leaves end at the start and is refused. The upper bound matters where
      // unsigned long has 64 bits: 4294967296 would otherwise be cut to id 0.
      if (end != ref.c_str() && id <= 0xFFFFFFFFul) found = data->GetOrder(static_cast<std::uint32_t>(id));
    } else {
      // By the number its first push gave the order, so that its later
      // pushes update that order.
      const std::string sign(field_text(login_.Sign));
      found = data->FindOrderByNo(CombActionNo(field_text(r.ActionLocalID)).c_str(), sign.c_str());
    }
  }
  TOrder local{};
  TOrder* order = found != nullptr ? found : &local;
  const RecordContext context = Context();
  {
    HubLock write(found != nullptr ? data : nullptr);
    ConvertCombAction(*order, r, context);
    copy_field(order->Insert.Sign, context.sign);
    // Only an unset or 'U' way is replaced, so an order that already has another keeps it.
    if (order->Insert.OrderWay == 'U' || order->Insert.OrderWay == 0) order->Insert.OrderWay = 'E';
  }
  if (spi() != nullptr) spi()->OnOrder(this, order, 0, 'Y');
  // The refresh is only marked here, not posted as a query.
  if (login_status() == korvane::kTipReady) refreshPending_ = true;
}

// ---- fills -----------------------------------------------------------------

void KstTrade::ProcessTradePush(const CThostFtdcTradeField& r) {
  if (login_status() == korvane::kTipReady) PostQuery(9, nullptr);
  TMatch fill{};
  TOrder* order = nullptr;
  // The result is ignored on purpose. A fill the hub already knows must still be reported and
  // still reach the book, which starts empty after a login.
  ConvertTrade(r, fill, &order);
  if (spi() != nullptr) spi()->OnMatch(this, &fill, 0, 'Y');
  // The book is rebuilt from the day's fills the kit delivers after each
  // login (the hub knows them already), and takes each fill number once.
  if (book_.FirstBooking(std::string(field_text(fill.MatchNo)))) {
    // The last settlement price of the contract's start-of-day details (0 without).
    double settle = 0;
    // SettlePrice leaves the value alone when it finds nothing, which is what keeps the 0 set
    // above.
    SettlePrice(gateway::leg_code(*reinterpret_cast<const gateway::SingleLeg*>(&fill)), &settle);
    // Both calls are made for each first booking, and the fill's offset decides which one acts.
    OpenPositionFromFill(settle, fill);
    ClosePositionsFromFill(settle, fill);
  }
  if (r.TradeType == '#' || r.TradeType == '4') refreshPending_ = true;
  // A close is reported a second time after the book has consumed its positions.
  // ClosePositionsFromFill takes the fill by non-const reference, so what the book writes into it
  // reaches the listener only now.
  if ((fill.Offset == 'C' || fill.Offset == 'T') && spi() != nullptr) spi()->OnMatch(this, &fill, 0, 'Y');
}

// ---- error returns ---------------------------------------------------------

void KstTrade::OnErrRtnForQuoteInsert(CThostFtdcInputForQuoteField* input, CThostFtdcRspInfoField* info) {
  // Error returns that come before the login is ready are ignored, not held.
  if (input == nullptr || login_status() != korvane::kTipReady) return;
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return;
  const std::string ref(field_text(input->ForQuoteRef));
  char* end = nullptr;
  const unsigned long id = std::strtoul(ref.c_str(), &end, 10);
  // The bound is that of a signed int, because the id is passed on as a request id below.
  if (end == ref.c_str() || id > 0x7FFFFFFFul) return;
  TOrder* order = data->GetOrder(static_cast<std::uint32_t>(id));
  if (order == nullptr) return;
  bool same = false;
  {
    HubLock read(data);
    // The number alone does not prove that the refusal concerns this order. Type, instrument and
    // investor must agree as well.
    same = order->Insert.OrderType == '7' && KitCode(order->Insert) == field_text(input->InstrumentID) &&
           field_text(order->Insert.UserNo) == field_text(input->InvestorID);
  }
  // Called after the lock has been released; the comparison result was carried out of the block
  // for that.
  if (same) on_rsp_order(info, static_cast<int>(id), false, '1');
}

namespace {

template <class Input>
void self_close_refused(KstTrade& trade, bool ready, korvane::ITradeData* data, korvane::IRawTradeSpi* spi, const Input* input,
                        const CThostFtdcRspInfoField* info) {
  // Nothing is touched unless the refusal, its input and the trade data are all there.
  if (info == nullptr || input == nullptr || data == nullptr) return;
  // The general error report waits for a ready login, but the order below is marked refused in
  // either case.
  if (ready) trade.ReportError(info, 52);
  // The request id sent with the input is the hub order's id.
  TOrder* order = data->GetOrder(static_cast<std::uint32_t>(input->RequestID));
  if (order == nullptr) return;
  {
    HubLock write(data);
    order->OrderState = 'B';
    order->ErrorCode = info->ErrorID;
    // The buffer has room for 200 bytes and a terminator, and the text is cut to match because it
    // is converted in place.
    char text[201] = {};
    copy_field(text, field_text(info->ErrorMsg).substr(0, 200));
    gateway::to_traditional(text);
    // The kit's own message wins. If it is empty, the text is looked up by the error number.
    if (text[0] != 0) copy_field(order->ErrorText, field_text(text));
    else copy_field(order->ErrorText, std::string_view(trade.MapErrorText(info->ErrorID, "")).substr(0, 200));
  }
  if (spi != nullptr) spi->OnOrder(&trade, order, info->ErrorID, 'Y');
}

}  // namespace

void KstTrade::OnErrRtnOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField* input,
                                             CThostFtdcRspInfoField* info) {
  // Insert and action refusals end the same way. The helper is a template only because the two
  // input structs differ.
  self_close_refused(*this, login_status() == korvane::kTipReady, trade_data(), spi(), input, info);
}

void KstTrade::OnErrRtnOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField* input,
                                             CThostFtdcRspInfoField* info) {
  self_close_refused(*this, login_status() == korvane::kTipReady, trade_data(), spi(), input, info);
}

}  // namespace kingstar
