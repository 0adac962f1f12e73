// UfxTrade's queries: the requests the pool's worker and the hub's slots
// send, and the answers that turn their rows into the hub's records (client
// information, contracts, rates, position details, combination positions,
// funds, exchange states, remarks, notices, the CFMMC token and the bill).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "UfxCodes.h"
#include "UfxHelpers.h"
#include "UfxRows.h"
#include "UfxTrade.h"
#include "korvane/VornApi.h"

namespace ufx {

using namespace rows;

namespace {

// The adapter's display code of a key, the settle-price table's key.
std::string DisplayCode(const korvane::TContractKey& k) {
  const bool two = k.ContractNo2[0] != 0;
  const char* templ = k.CallOrPutFlag1 != 'N' && k.CallOrPutFlag1 != 0 ? "%e%|%c%%m1%%ot1%%p1%" : "%e%|%c%%m1%";
  if (two) templ = "%e%|%c%%m1%%ot1%%p1%/%m2%%ot2%%p2%";
  return expand_template(k, templ, two);
}

}  // namespace

// ---- building and sending ----------------------------------------------------

Fields UfxTrade::Build(std::initializer_list<FieldSpec> specs) {
  korvane::TLogin l = Snapshot();
  std::string token, clientId, station;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    token = userToken_;
    clientId = clientId_;
    station = stationText_;
  }
  Fields out;
  for (const FieldSpec& s : specs) {
    const std::string n = s.name;
    Field f{n, 'S', 255, s.value};
    auto def = [&](char type, int width, std::string value) {
      f.type = type;
      f.width = width;
      if (!s.given) f.value = std::move(value);
    };
    if (n == "user_token") def('S', 512, token);
    else if (n == "op_branch_no") def('I', 5, "0");
    else if (n == "branch_no") def('I', 5, std::to_string(std::atoi(l.BrokerNo)));
    else if (n == "op_entrust_way") def('C', 1, std::string(1, entrustWay_.load()));
    else if (n == "op_station") def('S', 255, build_.stationInRequests ? station : std::string());
    else if (n == "client_id") def('S', 18, clientId);
    else if (n == "fund_account") def('S', 18, FieldText(l.UserNo));
    else if (n == "password") def('S', build_.passwordWidth, s.given ? std::string() : gateway::unscramble(l.Password));
    else if (n == "password_type") def('C', 1, "2");
    else if (n == "position_str") def('S', 100, "");
    else if (n == "request_num") def('I', 10, "0");
    else if (n == "issue_type") def('I', 10, "0");
    else if (n == "exchange_type") def('S', 4, "");
    else if (n == "option_account") def('S', 13, "");
    else if (n == "option_code") def('S', 8, "");
    else if (n == "fund_account_opt") def('S', 18, FieldText(l.UserNo));
    else if (n == "stock_code") def('S', 6, "");
    else if (n == "opt_entrust_price") def('F', 12, "0");
    else if (n == "entrust_oc" || n == "covered_flag" || n == "buy_entrust_oc" || n == "sell_entrust_oc" ||
             n == "lock_direction")
      def('C', 1, std::string(1, '\0'));
    else if (n == "futu_exch_type" || n == "futucode_type") def('S', 4, "");
    else if (n == "futu_code") def('S', 30, "");
    else if (n == "futu_product_type") def('C', 1, "1");
    else if (n == "sort_direction") def('C', 1, "0");
    else if (n == "entrust_no" || n == "valid_date" || n == "begin_date" || n == "end_date") def('I', 8, "0");
    else if (n == "action_in") def('I', 5, "0");
    else if (n == "start_date") def('I', 8, "0");
    else if (n == "combine_no") def('I', 6, "0");
    else if (n == "login_check_type") def('C', 6, "0");
    else if (n == "money_type") def('S', 3, "0");
    else if (n == "total_type" || n == "language_type") def('S', 8, "");
    else if (n == "futures_account") def('S', 12, "");
    else if (n == "entrust_prop") def('S', 3, "");
    else if (n == "second_code") def('S', 30, "");
    else if (n == "arbit_code") def('S', 128, "");
    else if (n == "forquote_confirm_id") def('S', 20, "");
    else if (n == "entrust_reference" || n == "exercise_reference" || n == "forquote_reference" ||
             n == "quote_reference")
      def('S', 32, "");
    else if (n == "futu_entrust_price" || n == "spring_price" || n == "buy_quote_price" || n == "sell_quote_price")
      def('F', 12, "0");
    else if (n == "entrust_amount" || n == "apply_amount" || n == "buy_quote_amount" || n == "sell_quote_amount")
      def('I', 10, "0");
    else if (n == "exercise_no" || n == "quote_no") def('I', 8, "0");
    else if (n == "entrust_bs" || n == "hedge_type" || n == "futures_direction" || n == "weave_type" ||
             n == "time_condition" || n == "volume_condition" || n == "second_hedge_type" || n == "combdirection" ||
             n == "apply_flag" || n == "auto_drop_flag" || n == "offset_type" || n == "buy_futures_direction" ||
             n == "buy_hedge_type" || n == "sell_futures_direction" || n == "sell_hedge_type")
      def('C', 1, std::string(1, '\0'));
    out.push_back(std::move(f));
  }
  token.assign(token.size(), '\0');
  gateway::wipe(l);  // the login's passwords
  return out;
}

int UfxTrade::SendQuery(int function, Fields fields) {
  const int rc = SendBizRequest(function, fields);
  for (Field& f : fields)
    if (f.name.find("password") != std::string::npos) gateway::wipe(f.value);
  return rc;
}

std::string UfxTrade::Paging(int text) const {
  std::lock_guard<std::mutex> g(pagingLock_);
  return paging_[text];
}

void UfxTrade::SetPaging(int text, const std::string& value) {
  std::lock_guard<std::mutex> g(pagingLock_);
  paging_[text] = value;
}

bool UfxTrade::MayPost() const {
  std::lock_guard<std::mutex> g(connLock_);
  return mainConn_ && login_ok() != 'N' && connected_.load();
}

void UfxTrade::ResetTradeCaches() {
  ResetOrderCaches();
  book_.Clear();
  {
    std::lock_guard<std::mutex> g(pagingLock_);
    for (int i = kPPositions; i <= kPCombPositions; ++i) paging_[i].clear();
  }
  std::lock_guard<std::mutex> g(exchangeStateLock_);
  exchangeStates_.clear();
}

void UfxTrade::ResetBaseCaches() {
  {
    std::lock_guard<std::mutex> g(pagingLock_);
    for (int i = kPContracts; i <= kP338331; ++i) paging_[i].clear();
  }
  contractPass_.store(false);
  rates_.clear();
  settlePrices_.clear();
  std::lock_guard<std::mutex> g(bankLock_);
  bankAccounts_.clear();
}

// ---- the pool's requests ---------------------------------------------------

int UfxTrade::ReqSettlementConfirm() {
  SendQuery(331851, Build({"user_token", "op_entrust_way", {"op_station", "1"}, "client_id", "fund_account",
                           "password"}));
  return 0;
}

int UfxTrade::ReqClientInfo() {
  SendQuery(331150, Build({"user_token", "op_branch_no", "branch_no", "op_entrust_way", "op_station", "client_id",
                           "fund_account", "password"}));
  return 0;
}

int UfxTrade::Req338331() {
  SendQuery(338331, Build({"user_token", "op_branch_no", "branch_no", "op_entrust_way", "op_station", "client_id",
                           "fund_account", "password", {"position_str", Paging(kP338331)}}));
  return 0;
}

int UfxTrade::QryContracts() {
  SendQuery(330851, Build({"user_token", "op_entrust_way", "op_station", "client_id", "fund_account", "password",
                           build_.exchangeField, {"futu_product_type", contractPass_.load() ? "2" : "1"}, "branch_no",
                           {"request_num", "500"}, {"position_str", Paging(kPContracts)}}));
  return 0;
}

int UfxTrade::QryComboContracts() {
  SendQuery(330853, Build({"user_token", "op_entrust_way", "op_station", "client_id", "fund_account", "password",
                           build_.exchangeField, {"futu_product_type", "3"}, "branch_no", {"request_num", "500"},
                           {"position_str", Paging(kPSpreads)}}));
  return 0;
}

int UfxTrade::QryBankAccounts() {
  SendQuery(331157, Build({"user_token", "op_branch_no", "branch_no", "op_entrust_way", {"op_station", "1"},
                           "client_id", "fund_account", "password", "password_type"}));
  return 0;
}

int UfxTrade::QryFeeRates(const char*) {
  SendQuery(338304, Build({"op_branch_no", "op_entrust_way", "op_station", "client_id", "fund_account", "password",
                           "futucode_type", "futu_code", {"futu_product_type", "1"}, {"request_num", "500"},
                           {"position_str", Paging(kPFees)}}));
  return 0;
}

int UfxTrade::QryMarginRates(const char*, char) {
  SendQuery(338305, Build({"op_branch_no", "op_entrust_way", "op_station", "client_id", "fund_account", "password",
                           "futu_code", {"futu_product_type", "1"}, {"position_str", Paging(kPMargins)}}));
  return 0;
}

int UfxTrade::QryFunds() {
  SendQuery(338300, Build({"op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id", "fund_account",
                           "password", "user_token"}));
  return 0;
}

int UfxTrade::QryPositions(const char*) {
  SendQuery(338326, Build({"user_token", "op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",
                           "fund_account", "password", {"position_str", Paging(kPPositions)},
                           {"request_num", "500"}}));
  return 0;
}

int UfxTrade::QryPreSettlePrices(const char*) {
  SendQuery(330850, Build({"user_token", "op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",
                           "fund_account", "password", {"position_str", Paging(kPSettlePrices)}, "futu_exch_type",
                           "futu_code", {"futu_product_type", "1"}, {"request_num", "50"}}));
  return 0;
}

namespace {
int OrderLikeFunction(int text) {
  switch (text) {
    case kPOrders: return 338301;
    case kPFills: return 338302;
    case kPExercises: return 338328;
    default: return 338310;
  }
}
}  // namespace

#define UFX_ORDER_LIKE(Name, TextNo)                                                                              \
  int UfxTrade::Name() {                                                                                          \
    SendQuery(OrderLikeFunction(TextNo),                                                                          \
              Build({"user_token", "op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",        \
                     "fund_account", "password", {"position_str", Paging(TextNo)}, "sort_direction"}));            \
    return 0;                                                                                                     \
  }
UFX_ORDER_LIKE(QryOrders, kPOrders)
UFX_ORDER_LIKE(QryFills, kPFills)
UFX_ORDER_LIKE(QryExercises, kPExercises)
UFX_ORDER_LIKE(QryQuotes, kPQuotes)
#undef UFX_ORDER_LIKE

int UfxTrade::QryOffsetApplies() {
  std::string station;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    station = stationText_;
  }
  SendQuery(338339, Build({"op_entrust_way", {"op_station", station}, "branch_no", "client_id", "fund_account",
                           "password", "user_token", {"position_str", Paging(kPOffsets)}}));
  return 0;
}

int UfxTrade::QryCombPositions() {
  const std::string text = Paging(kPCombPositions);
  if (text.empty()) {
    // A first page: every stored combination goes to 0 first; the answer
    // reports the ones that still exist.
    std::vector<korvane::TCombPosition> stored;
    {
      std::lock_guard<std::mutex> g(combLock_);
      for (auto& [no, c] : combPositions_) {
        c.CombQty = 0;
        stored.push_back(c);
      }
    }
    for (const korvane::TCombPosition& c : stored)
      if (spi() != nullptr) spi()->OnCombPosition(this, &c, 0, 'N');
  }
  SendQuery(338323, Build({"user_token", "op_branch_no", "op_entrust_way", "branch_no", "op_station",
                           "futu_exch_type", "client_id", "fund_account", "password", {"request_num", "500"},
                           {"position_str", text}}));
  return 0;
}

int UfxTrade::QryCombOrders() {
  SendQuery(338324, Build({"user_token", "op_branch_no", "op_entrust_way", "branch_no", "op_station",
                           "futu_exch_type", "client_id", "fund_account", "password", {"request_num", "500"},
                           {"position_str", Paging(kPCombOrders)}}));
  return 0;
}

// ---- the adapter's own query operations --------------------------------------

int UfxTrade::QryTransferRecords(int entrustNo, const char* text) {
  SendQuery(332250, Build({"user_token", "op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",
                           "fund_account", "password", {"position_str", text != nullptr ? text : ""},
                           {"request_num", "50"}, {"entrust_no", std::to_string(entrustNo)},
                           {"action_in", entrustNo != 0 ? "1" : "0"}, "sort_direction"}));
  return 0;
}

int UfxTrade::QryRemarks() {
  SendQuery(338400, Build({"op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id", "fund_account",
                           "password", "password_type", "user_token", "combine_no", "login_check_type",
                           {"valid_date", "20171205"}}));
  return 0;
}

int UfxTrade::QryExchangeStatus() {
  SendQuery(338313, Build({"op_branch_no", "op_entrust_way", "op_station", build_.exchangeField}));
  return 0;
}

int UfxTrade::QryExchangeTime() {
  SendQuery(330852, Build({"user_token", "op_branch_no", "op_entrust_way", "branch_no", "op_station",
                           build_.exchangeField, "client_id", "fund_account", "password"}));
  return 0;
}

// ---- the hub's query slots ---------------------------------------------------

int UfxTrade::QryBill(const korvane::TBillQry* query) {
  if (query == nullptr) return -1;
  const std::string date(gateway::field_text(query->BillDate));
  const int end = date_text_to_int(date);
  // A monthly bill runs from the month's first day; any other type is the
  // daily bill of the date.
  int begin = end;
  if (query->BillType == 'M') begin = date_text_to_int(date.size() >= 10 ? date.substr(0, 8) + "01" : date);
  // The answer comes on the link thread and may come before the send has
  // returned: the bills stay locked from the send until the entry is in, so
  // the answer's lookup waits for it (it was dropped, and the bill lost).
  std::lock_guard<std::mutex> g(billLock_);
  const int handle = SendQuery(339851, Build({"user_token", "op_entrust_way", "op_station", "client_id",
                                              {"fund_account", std::string(gateway::field_text(query->UserNo))},
                                              "password", {"begin_date", std::to_string(begin)},
                                              {"end_date", std::to_string(end)}, {"money_type", "0"},
                                              {"total_type", "0"}, {"language_type", "2052"}}));
  pendingBills_.emplace(handle > 0 ? handle : 0, *query);
  return 0;
}

int UfxTrade::QryBankTransfer(const korvane::THisQry* query) {
  if (query != nullptr) QryTransferRecords(0, "");
  return 0;
}

int64_t UfxTrade::ClockOffset(const std::string& code) const {
  if (code != "F1" && code != "F2" && code != "F3" && code != "F4" && code != "F5") return 0;
  auto it = clockOffsets_.find(code);
  return it != clockOffsets_.end() ? it->second : 0;
}

int UfxTrade::QryExchangeState() {
  std::vector<korvane::TExchangeState> states;
  {
    std::lock_guard<std::mutex> g(exchangeStateLock_);
    for (auto& [code, state] : exchangeStates_) {
      Copy(state.StateTime, local_clock_text("%Y-%m-%d %H:%M:%S", ClockOffset(code)));
      states.push_back(state);
    }
  }
  for (size_t i = 0; i < states.size(); ++i)
    if (spi() != nullptr) spi()->OnExchangeState(this, &states[i], 0, i + 1 == states.size() ? 'Y' : 'N');
  return 0;
}

int UfxTrade::QryCfmmcToken(const korvane::TUserRequest* request) {
  if (request == nullptr) return -1;
  SendQuery(330855, Build({"user_token", "op_branch_no", "op_entrust_way", "branch_no", "op_station", "client_id",
                           {"fund_account", std::string(gateway::field_text(request->InvestorNo))}, "password"}));
  return 0;
}

int UfxTrade::QryCalcParam(const korvane::TCalcParamKey* key) {
  // The rates come with the login's fee and margin queries.
  return key == nullptr ? -1 : 0;
}

int UfxTrade::Request45() {
  if (MayPost()) PostTask(27);
  return 0;
}

// ---- answers -----------------------------------------------------------------

bool UfxTrade::DispatchQuery(int function, int handle, CWrapperUnPackerInterface* u, int error,
                             const std::string& text) {
  switch (function) {
    case 331150: OnClientInfoRsp(u, error, text); return true;
    case 330851: OnContractRsp(u, error, text, false); return true;
    case 330853: OnContractRsp(u, error, text, true); return true;
    case 338304: OnRateRsp(u, error, text, true); return true;
    case 338305: OnRateRsp(u, error, text, false); return true;
    case 338326: OnPositionDetailRsp(u, error, text); return true;
    case 330850: OnPreSettlePriceRsp(u, error, text); return true;
    case 338323: OnCombPositionRsp(u, error, text); return true;
    case 338300: OnFundRsp(u, error, text); return true;
    case 338313: OnExchangeStatusRsp(u, error); return true;
    case 330852: OnExchangeTimeRsp(error == 0 ? u : nullptr); return true;
    case 338400: OnRemarkRsp(u, handle, error, text); return true;
    case 330855: OnCfmmcTokenRsp(u, error, text); return true;
    case 339851: OnBillRsp(u, handle, error, text); return true;
    default: return DispatchBank(function, u, error, text) || DispatchOrder(function, handle, u, error, text);
  }
}

void UfxTrade::OnClientInfoRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 11);
    return;
  }
  ReportClientInfo(u, {"ZCE", "DCE", "SHFE", "INE", "CFFEX", "GFEX"});
  korvane::ITradeData* data = trade_data();
  LoginStep(data != nullptr && data->ContractsReady() ? 6 : 1, 0);
}

void UfxTrade::ReportClientInfo(CWrapperUnPackerInterface* u, std::initializer_list<const char*> exchanges) {
  const korvane::TLogin l = Snapshot();
  korvane::TUserInfo info{};
  Copy(info.Sign, gateway::field_text(l.Sign));
  Copy(info.UserNo, gateway::field_text(l.UserNo));
  Copy(info.BrokerUserNo, Has(u, "fund_account") ? Text(u, "fund_account") : FieldText(l.UserNo));
  Copy(info.ShortName, Text(u, "client_name"));
  info.UserKind = 'P';
  Copy(info.FullName, Text(u, "full_name"));
  const std::string mobile = Text(u, "mobiletelephone");
  Copy(info.Phone, !mobile.empty() ? mobile : Text(u, "phonecode"));
  Copy(info.IdCardNo, Text(u, "id_no"));
  Copy(info.PostAddress, Text(u, "address"));
  if (spi() != nullptr) spi()->OnUserInfo(this, &info, 0, 'Y');
  for (const char* exchange : exchanges) {
    korvane::TTradeExchange e{};
    Copy(e.Sign, gateway::field_text(l.Sign));
    Copy(e.ExchangeNo, exchange);
    if (spi() != nullptr) spi()->OnExchange(this, &e, 0, 'Y');
  }
}

void UfxTrade::OnContractRsp(CWrapperUnPackerInterface* u, int error, const std::string& text, bool spreads) {
  if (error != 0) {
    SendErrorEvent(error, text, 21);
    return;
  }
  const std::string sign = FieldText(Snapshot().Sign);
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    const std::string ufxExchange = Text(u, "futu_exch_type");
    const std::string code = Text(u, spreads ? "arbit_code" : "futu_code");
    if (code.empty() || (!spreads && !is_tradable_code(code, ufxExchange))) return;
    const std::string exchange = exchange_of_ufx(ufxExchange);
    korvane::TContractSignKey key{};
    std::string reason;
    if (!spread_code_to_key(sign, exchange, code, key, &reason)) {
      log_if(true, "%s", reason.c_str());
      if (key.Key.CommodityType == 0) return;  // split error: nothing filled
    }
    korvane::TTradeContract c{};
    Copy(c.ContractNo, contract_text(key));
    Copy(c.CommodityKey, commodity_key_text(key.Key));
    Copy(c.ExchangeNo, exchange);
    Copy(c.BrokerContractNo, code);
    if (seenCommodities_.insert(FieldText(c.CommodityKey)).second) {
      korvane::TTradeCommodity m{};
      Copy(m.CommodityKey, FieldText(c.CommodityKey));
      Copy(m.ExchangeNo, exchange);
      Copy(m.CurrencyNo, "CNY");
      m.ContractSize = spreads ? 1.0 : u->GetDouble("amount_per_hand");
      m.CoverMode = exchange == "SHFE" || exchange == "INE" ? 'T' : 'C';
      m.PriceTick = u->GetDouble("futu_price_step");
      m.Denominator = 1;
      m.PriceFactor = 1.0f;
      if (spi() != nullptr) spi()->OnCommodity(this, &m, 0, 'N');
    }
    if (spi() != nullptr) spi()->OnContract(this, &c, 0, 'N');
  });
  const int paging = spreads ? kPSpreads : kPContracts;
  if (!position.empty() && rows >= 500) {
    SetPaging(paging, position);
    PostTask(spreads ? 11 : 10);
    return;
  }
  if (!spreads && !contractPass_.load()) {
    // The futures pass is done: the options follow from the first page.
    contractPass_.store(true);
    SetPaging(paging, "");
    PostTask(10);
    return;
  }
  if (!position.empty()) SetPaging(paging, position);
  if (spreads) {
    if (spi() != nullptr) {
      spi()->OnCommodity(this, nullptr, 0, 'Y');
      spi()->OnContract(this, nullptr, 0, 'Y');
    }
    LoginStep(6, 0);
  } else {
    LoginStep(5, 0);
  }
}

void UfxTrade::OnRateRsp(CWrapperUnPackerInterface* u, int error, const std::string& text, bool fees) {
  if (error != 0) {
    SendErrorEvent(error, text, 0);
    return;
  }
  const korvane::TLogin l = Snapshot();
  const std::string user = FieldText(l.UserNo);
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    const std::string code = Text(u, fees ? "contract_code" : "futu_code");
    if (code.empty()) return;
    RateEntry& e = rates_[underlying_key(user, code)];
    const std::string exchange = Has(u, "futu_exch_type") ? exchange_of_ufx(Text(u, "futu_exch_type")) : "NONE";
    korvane::TContractSignKey key{};
    code_to_key(FieldText(l.Sign), exchange, code, key);
    korvane::TCalcParam& p = e.param;
    std::memcpy(p.Sign, key.Sign, sizeof p.Sign);
    std::memcpy(&p.Contract, &key.Key, sizeof p.Contract);
    Copy(p.UserNo, user);
    Copy(p.CurrencyNo, "CNY");
    if (fees) {
      e.fee = true;
      set_fee_rates(p, Char(u, "futufare_type"), u->GetDouble("open_drop_ratio"), u->GetDouble("drop_today_ratio"),
                    u->GetDouble("open_drop_fare"), u->GetDouble("drop_today_fare"));
    } else {
      const double ratio = u->GetDouble("open_ratio"), fixed = u->GetDouble("open_margin");
      switch (Char(u, "hedge_type")) {
        case '0':
          e.spec = true;
          set_margin_pair(p, MarginPair::Speculation, ratio, fixed);
          break;
        case '1':
          e.hedge = true;
          set_margin_pair(p, MarginPair::Hedge, ratio, fixed);
          break;
        case '2':
          e.arb = true;
          set_margin_pair(p, MarginPair::Arbitrage, ratio, fixed);
          break;
        default: break;
      }
    }
    // Complete with the fee and the speculation and hedge margins.
    if (e.fee && e.spec && e.hedge && exchange != "NONE") {
      korvane::TCalcParam copy = p;
      copy.Complete = 1;
      if (spi() != nullptr) spi()->OnCalcParam(this, &copy, 0, 'Y');
    }
  });
  if (!position.empty() && rows >= (fees ? 500 : 50)) {
    SetPaging(fees ? kPFees : kPMargins, position);
    if (MayPost()) PostTask(fees ? 15 : 14);
    return;
  }
  LoginStep(fees ? 10 : 9, 0);
}

double position_margin(std::string_view exchange, bool option, char direct, char callPut, double price, double size,
                       uint32_t qty, double ratio, double fixed, double underlying, double strike) {
  if (option && direct == 'B') return 0;
  const double q = qty;
  if (!option) return (size * price * ratio + fixed) * q;
  const double premium = size * price * q;
  const double f = (size * underlying * ratio + fixed) * q;
  const double out = (callPut == 'C' ? std::max(0.0, strike - underlying) : std::max(0.0, underlying - strike)) * q * size;
  if (exchange == "ZCE" || exchange == "DCE" || exchange == "GFEX") return premium + f - 0.5 * std::min(out, f);
  if (exchange == "CFFEX") {
    if (callPut == 'C') return premium + std::max(f - out, 0.5 * f);
    return premium + std::max(f - out, 0.5 * (size * strike * ratio + fixed) * q);
  }
  if (exchange == "SHFE" || exchange == "INE") return premium + std::max(f - 0.5 * out, 0.5 * f);
  return premium;
}

void UfxTrade::OnPositionDetailRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 31);
    return;
  }
  const korvane::TLogin l = Snapshot();
  const std::string user = FieldText(l.UserNo);
  korvane::ITradeData* data = trade_data();
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    const std::string code = Text(u, "futu_code");
    if (code.empty() || Char(u, "deliver_flag") == '1') return;
    const std::string ufxExchange = Text(u, "futu_exch_type");
    const std::string exchange = exchange_of_ufx(ufxExchange);
    korvane::TContractSignKey key{};
    code_to_key(FieldText(l.Sign), exchange, code, key);
    korvane::TPosition p{};
    std::memcpy(p.Sign, key.Sign, sizeof p.Sign);
    std::memcpy(&p.Contract, &key.Key, sizeof p.Contract);
    Copy(p.PositionNo, gateway::format_text("%c%s%08d", key.Key.CommodityType ? key.Key.CommodityType : 'F',
                                            user.c_str(), ++positionSeq_));
    Copy(p.UserNo, user);
    p.Direct = SideOf(Char(u, "entrust_bs"));
    p.Hedge = HedgeOf(Char(u, "hedge_type"));
    const char weave = Char(u, "weave_type");
    p.IsCombDerived = weave == '7' || weave == '8' ? 'Y' : 'N';
    Copy(p.MatchNo, ufx_match_no(ufxExchange, Text(u, "business_id"), p.Direct));
    Copy(p.OpenDate, date_int_to_text(u->GetInt("open_date")));
    p.OpenPrice = u->GetDouble("futu_open_price");
    p.PositionQty = u->GetInt("begin_amount");
    p.PrePositionQty = p.PositionQty;
    Copy(p.CurrencyNo, "CNY");
    const double square = u->GetDouble("square_price");
    p.ProfitCalcPrice = square;
    p.PreSettlePrice = square;
    korvane::TContractSignKey spread{};
    spread_code_to_key(FieldText(l.Sign), exchange, code, spread, nullptr);
    settlePrices_.emplace(DisplayCode(spread.Key), square);
    const korvane::TCommodity* commodity = data != nullptr ? data->GetCommodity(&p) : nullptr;
    const double size = commodity != nullptr && commodity->Core.ContractSize > 0 ? commodity->Core.ContractSize : 1.0;
    const double sign = p.Direct == 'B' ? 1.0 : -1.0;
    const uint32_t qty = static_cast<uint32_t>(p.PositionQty);
    const double reference = p.PrePositionQty > 0 ? square : p.OpenPrice;
    p.FloatProfit = (square - reference) * qty * size * sign;
    p.FloatProfitTrade = (square - p.OpenPrice) * qty * size * sign;
    p.Deposit = p.Deposit2 = CalcPositionMargin(p);
    Copy(p.UpdateTime, local_clock_text("%H:%M:%S"));
    p.PositionType = 'D';
    book_.AddLoaded(p);
    if (spi() != nullptr) {
      spi()->OnPosition(this, &p, 0, 'Y');
      spi()->OnHisPosition(this, &p, 0, 'Y');
    }
    SendPositionCalc(p);
  });
  if (!position.empty() && rows >= 500) {
    SetPaging(kPPositions, position);
    if (MayPost()) PostTask(12);
    return;
  }
  LoginStep(7, 0);
}

void UfxTrade::OnPreSettlePriceRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    log_if(true, "settle prices: %s", text.c_str());
    return;
  }
  const std::string sign = FieldText(Snapshot().Sign);
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    const std::string code = Text(u, "futu_code");
    if (code.empty()) return;
    korvane::TContractSignKey key{};
    spread_code_to_key(sign, exchange_of_ufx(Text(u, "futu_exch_type")), code, key, nullptr);
    settlePrices_.emplace(DisplayCode(key.Key), u->GetDouble("pre_square_price"));
  });
  if (!position.empty() && rows >= 50) {
    SetPaging(kPSettlePrices, position);
    if (MayPost()) PostTask(18);
  }
}

void UfxTrade::OnCombPositionRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    log_text(text.c_str());
    return;
  }
  const korvane::TLogin l = Snapshot();
  const std::string user = FieldText(l.UserNo);
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    const std::string code = Text(u, "arbit_code");
    if (code.empty()) return;
    korvane::TContractSignKey key{};
    std::string reason;
    if (!spread_code_to_key(FieldText(l.Sign), exchange_of_ufx(Text(u, "futu_exch_type")), code, key, &reason))
      log_if(true, "%s", reason.c_str());
    korvane::TCombPosition c{};
    std::memcpy(c.Sign, key.Sign, sizeof c.Sign);
    c.Contract = key.Key;
    Copy(c.UserNo, user);
    c.Direct = SideOf(Char(u, "entrust_bs"));
    c.Hedge = HedgeOf(Char(u, "hedge_type"));
    c.Hedge2 = HedgeOf(Char(u, "second_hedge_type"));
    c.CombQty = u->GetInt("current_amount");
    c.CombAmount = u->GetDouble("hold_margin");
    if (c.Contract.CommodityType == 'P' && c.Contract.CallOrPutFlag2 != 'N') {
      std::swap(c.Contract.ContractNo1, c.Contract.ContractNo2);
      std::swap(c.Contract.StrikePrice1, c.Contract.StrikePrice2);
      std::swap(c.Contract.CallOrPutFlag1, c.Contract.CallOrPutFlag2);
      c.Direct = c.Direct == 'B' ? 'S' : 'B';
    }
    const std::string no = user.size() + code.size() > 47 ? (user + c.Direct + code).substr(0, 50)
                                                           : user + "^" + code + "^" + c.Direct;
    Copy(c.CombNo, no);
    {
      std::lock_guard<std::mutex> g(combLock_);
      combPositions_[FieldText(c.CombNo)] = c;
    }
    if (spi() != nullptr) spi()->OnCombPosition(this, &c, 0, 'Y');
  });
  if (!position.empty() && rows >= 500) {
    SetPaging(kPCombPositions, position);
    if (MayPost() && (trade_data() == nullptr || trade_data()->GetSwitch(0) != 0)) PostTask(26);
    return;
  }
  if (spi() != nullptr) spi()->OnCombPosition(this, nullptr, 0, 'Y');
  SetPaging(kPCombPositions, "");
}

void UfxTrade::OnFundRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 0);
    fundHoldOff_.store(60);
    return;
  }
  fundHoldOff_.store(0);
  const korvane::TLogin l = Snapshot();
  std::string position;
  EachRow(u, &position, [&] {
    if (!Has(u, "fund_account") && !Has(u, "equity_balance")) return;  // an answer without rows
    korvane::TMoney m{};
    Copy(m.Sign, gateway::field_text(l.Sign));
    Copy(m.UserNo, Text(u, "fund_account"));
    Copy(m.CurrencyGroupNo, "UFX");
    Copy(m.CurrencyNo, currency_of(Text(u, "money_type")));
    m.ExchangeRate = 1.0;
    m.MoneyFlags[0] = '1';
    m.MoneyFlags[1] = '2';
    const double in = u->GetDouble("in_balance"), out = u->GetDouble("out_balance");
    const double inPremium = u->GetDouble("in_premium"), outPremium = u->GetDouble("out_premium");
    const double net = in - out, netPremium = inPremium - outPremium;
    m.PreBalance = u->GetDouble("begin_equity_balance") - net;
    m.CashIn = in;
    m.CashOut = out;
    m.FrozenFee = u->GetDouble("entrust_fare");
    m.FrozenDeposit = u->GetDouble("pre_entrust_balance") - m.FrozenFee - std::max(0.0, netPremium);
    m.Fee = u->GetDouble("business_fare");
    m.PremiumIn = inPremium;
    m.PremiumOut = outPremium;
    m.CoverProfit = u->GetDouble("drop_income");
    m.CoverProfitTBT = u->GetDouble("drop_income_float");
    m.FloatProfit = u->GetDouble("hold_income");
    m.FloatProfitTBT = u->GetDouble("hold_income_float");
    m.OptionMarketValue = u->GetDouble("dyna_market_value");
    m.OptionPremium = netPremium;
    m.Deposit = u->GetDouble("hold_margin");
    m.Deposit2 = u->GetDouble("exch_hold_margin");
    m.StaticEquity = u->GetDouble("equity_balance") - m.FloatProfit;
    m.Equity = u->GetDouble("equity_balance");
    m.Available = u->GetDouble("enable_balance");
    m.CanCashOut = u->GetDouble("fetch_balance");
    m.OptionEquity = u->GetDouble("market_balance");
    m.NetCashInOut = net;
    m.MortgageValues[0] = u->GetDouble("in_impawn_balance");
    m.MortgageValues[1] = u->GetDouble("futu_impawn_balance");
    m.RiskRate = u->GetDouble("client_risk_rate") / 100.0;
    Copy(m.UpdateTime, local_clock_text("%H:%M:%S"));
    ReportFunds(m);
  });
  LoginStep(8, 0);
}

void UfxTrade::ReportFunds(const korvane::TMoney& m) {
  korvane::TUserCurrency c{};
  Copy(c.Sign, gateway::field_text(m.Sign));
  Copy(c.UserNo, gateway::field_text(m.UserNo));
  Copy(c.CurrencyNo, gateway::field_text(m.CurrencyNo));
  c.IsBase = 'N';
  c.ExchangeRate = 1.0;
  if (spi() != nullptr) {
    spi()->OnCurrency(this, &c, 0, 'Y');
    spi()->OnMoney(this, &m, 0, 'N');
  }
}

void UfxTrade::OnExchangeStatusRsp(CWrapperUnPackerInterface* u, int error) {
  if (error != 0 || u == nullptr) return;
  const std::string sign = FieldText(Snapshot().Sign);
  std::string position;
  EachRow(u, &position, [&] {
    const std::string code = Text(u, build_.exchangeField);
    if (code.empty()) return;
    korvane::TExchangeState s{};
    Copy(s.Sign, sign);
    Copy(s.ExchangeNo, build_.exchangeName != nullptr ? build_.exchangeName(code) : exchange_of_ufx(code));
    s.State = trade_state_of(Char(u, "exch_status"));
    std::lock_guard<std::mutex> g(exchangeStateLock_);
    exchangeStates_[code] = s;
  });
  QryExchangeTime();
}

void UfxTrade::OnExchangeTimeRsp(CWrapperUnPackerInterface* u) {
  std::string position;
  std::vector<korvane::TExchangeState> changed;
  EachRow(u, &position, [&] {
    const std::string code = Text(u, build_.exchangeField);
    if (code.empty()) return;
    const int64_t offset =
        seconds_until_time_of_day(static_cast<int64_t>(u->GetInt("curr_time")) + u->GetInt("diff_time"));
    std::lock_guard<std::mutex> g(exchangeStateLock_);
    clockOffsets_[code] = offset;
    auto it = exchangeStates_.find(code);
    if (it != exchangeStates_.end()) {
      Copy(it->second.StateTime, local_clock_text("%Y-%m-%d %H:%M:%S", ClockOffset(code)));
      changed.push_back(it->second);
    }
  });
  for (const korvane::TExchangeState& s : changed)
    if (spi() != nullptr) spi()->OnExchangeState(this, &s, 0, 'Y');
  Subscribe(33105, "");
}

void UfxTrade::OnExchangeStatePush(CWrapperUnPackerInterface* u) {
  int length = 0;
  const void* raw = u != nullptr ? u->GetRaw("QH", &length) : nullptr;
  if (raw == nullptr || length <= 0) return;
  std::vector<std::string> parts(1);
  for (int i = 0; i < length; ++i) {
    const char c = static_cast<const char*>(raw)[i];
    if (c == '\x01') parts.emplace_back();
    else parts.back().push_back(c);
  }
  if (parts.size() < 5 || parts[0].empty()) return;
  korvane::TExchangeState s{};
  Copy(s.Sign, gateway::field_text(Snapshot().Sign));
  Copy(s.ExchangeNo, exchange_of_ufx(parts[0]));
  Copy(s.CommodityNo, commodity_letters(parts[4]));
  korvane::TContractSignKey key{};
  code_to_key("", FieldText(s.ExchangeNo), parts[4], key);
  s.CommodityType = key.Key.CommodityType;
  // The push's state codes are 338313's.
  s.State = trade_state_of(parts[1].empty() ? '\0' : parts[1][0]);
  {
    std::lock_guard<std::mutex> g(exchangeStateLock_);
    Copy(s.StateTime, local_clock_text("%Y-%m-%d %H:%M:%S", ClockOffset(parts[0])));
    exchangeStates_[parts[0]] = s;
  }
  if (spi() != nullptr) spi()->OnExchangeState(this, &s, 0, 'Y');
}

namespace {
// A notice record with its text behind it.
std::vector<uint8_t> NoticeBuffer(const std::string& text) {
  return std::vector<uint8_t>(sizeof(korvane::TNotice) + text.size() + 1, 0);
}
}  // namespace

void UfxTrade::OnRemarkRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 5);
    return;
  }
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
    std::vector<uint8_t> buffer = NoticeBuffer(remark);
    auto* n = reinterpret_cast<korvane::TNotice*>(buffer.data());
    Copy(n->Sign, gateway::field_text(l.Sign));
    n->Seq = static_cast<int32_t>(remarks_.size());
    Copy(n->UserNo, gateway::field_text(l.UserNo));
    n->Kind[0] = 'T';
    n->Kind[1] = 'U';
    Copy(n->BrokerNo, std::to_string(handle));
    Copy(n->SendTime, date_int_to_text(date));
    Copy(n->Title, "Remark");
    n->TextLength = static_cast<int32_t>(remark.size());
    std::memcpy(buffer.data() + sizeof(korvane::TNotice), remark.data(), remark.size());
    if (spi() != nullptr) spi()->OnNotice(this, n, 0, 'Y');
  });
}

void UfxTrade::OnNoticePush(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 36);
    return;
  }
  int length = 0;
  const void* raw = u != nullptr ? u->GetRaw("QH", &length) : nullptr;
  if (raw == nullptr || length <= 0) return;
  std::vector<std::string> parts(1);
  for (int i = 0; i < length; ++i) {
    const char c = static_cast<const char*>(raw)[i];
    if (c == '\x01' || c == '\0') {
      if (parts.size() == 6) break;  // the text runs to the next separator
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  if (parts.size() < 6 || parts[5].empty()) return;
  const std::string& body = parts[5];
  std::vector<uint8_t> buffer = NoticeBuffer(body);
  auto* n = reinterpret_cast<korvane::TNotice*>(buffer.data());
  const korvane::TLogin l = Snapshot();
  Copy(n->Sign, gateway::field_text(l.Sign));
  n->Seq = ++noticeSeq_;
  Copy(n->UserNo, parts[2]);
  n->Kind[0] = 'T';
  n->Kind[1] = 'I';
  Copy(n->BrokerNo, "Hundsun");
  Copy(n->SendTime, date_int_to_text(std::atoi(parts[0].c_str())) + " " + time_int_to_text(std::atoi(parts[1].c_str())));
  Copy(n->Title, parts[4]);
  n->TextLength = static_cast<int32_t>(body.size());
  std::memcpy(buffer.data() + sizeof(korvane::TNotice), body.data(), body.size());
  if (spi() != nullptr) spi()->OnNotice(this, n, 0, 'Y');
}

void UfxTrade::OnCfmmcTokenRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 0);
    return;
  }
  if (!Has(u, "company_id") || !Has(u, "cfmmc_key_no") || !Has(u, "cfmmc_key") || u->GetInt("cfmmc_key_no") == 0)
    return;
  korvane::TCfmmcToken t{};
  Copy(t.ParticipantNo, Text(u, "company_id"));
  Copy(t.AccountNo, gateway::field_text(Snapshot().UserNo));
  t.KeyId = u->GetInt("cfmmc_key_no");
  Copy(t.Token, Text(u, "cfmmc_key"));
  if (spi() != nullptr) spi()->OnCfmmcToken(this, &t, 0, 'Y');
}

bool UfxTrade::TakePendingBill(int handle, int error, const std::string& text, korvane::TBillQry* query) {
  if (error != 0) {
    SendErrorEvent(error, text, 5);
    return false;
  }
  std::lock_guard<std::mutex> g(billLock_);
  auto it = pendingBills_.find(handle);
  if (it == pendingBills_.end()) return false;
  *query = it->second;
  return true;
}

void UfxTrade::ReportBill(const korvane::TBillQry& query, const std::string& body) {
  std::vector<char> buffer(sizeof(korvane::TBillHead) + body.size() + 1, 0);
  auto* bill = reinterpret_cast<korvane::TBillHead*>(buffer.data());
  static_assert(offsetof(korvane::TBillHead, BillFlag2) == 33);
  std::memcpy(bill, &query, 33);  // user, kind and date as the hub asked
  Copy(bill->BillText, gateway::field_text(Snapshot().Sign));
  bill->TextLength = static_cast<int32_t>(body.size());
  std::memcpy(buffer.data() + sizeof(korvane::TBillHead), body.data(), body.size());
  if (spi() != nullptr) spi()->OnBill(this, bill, 0);
}

void UfxTrade::OnBillRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text) {
  korvane::TBillQry query{};
  if (!TakePendingBill(handle, error, text, &query)) return;
  std::string body, position;
  EachRow(u, &position, [&] { body += Text(u, "check_tab_data"); });
  ReportBill(query, body);
}

void UfxTrade::OnPush(CWrapperBizMessageInterface* m) {
  int length = 0;
  const void* key = m->GetKeyInfo(&length);
  if (key == nullptr || length <= 0) key = m->GetContent(&length);
  CWrapperUnPackerInterface* u = key != nullptr && length > 0 ? t2().unpacker(key, length) : nullptr;
  if (u == nullptr) return;
  u->SetCurrentDatasetByIndex(0);
  u->First();
  switch (m->GetIssueType()) {
    case 33113: OnNoticePush(u, m->GetErrorNo(), answer_error_text(m->GetErrorInfo() ? m->GetErrorInfo() : "")); break;
    case 33105: OnExchangeStatePush(u); break;
    default:
      DispatchOrderPush(m->GetIssueType(), u, m->GetErrorNo(),
                        answer_error_text(m->GetErrorInfo() ? m->GetErrorInfo() : ""));
      break;
  }
  u->Release();
}

// ---- the position book ---------------------------------------------------------

namespace {

korvane::TContractKey LegKey(const korvane::TLegKey& leg) {
  korvane::TContractKey k{};
  std::memcpy(&k, &leg, sizeof leg);
  return k;
}
std::string LegDisplayCode(const korvane::TLegKey& leg) { return DisplayCode(LegKey(leg)); }
bool SeparateToday(std::string_view exchange) { return exchange == "SHFE" || exchange == "INE"; }

std::string PositionGroupKey(const korvane::TPosition& p) {
  const std::string exchange = FieldText(p.Contract.ExchangeNo);
  std::string key = SeparateToday(exchange) ? "C" : "";
  if (exchange != "ZCE") key += p.Hedge;
  key += p.Direct;
  return key + LegDisplayCode(p.Contract);
}

std::string FillGroupKey(const korvane::TMatch& f) {
  const std::string exchange = FieldText(f.Contract.ExchangeNo);
  std::string key;
  if (SeparateToday(exchange)) key += f.Offset == 'O' ? 'T' : f.Offset;
  if (exchange != "ZCE") key += f.Hedge;
  key += f.Offset == 'O' ? f.Direct : (f.Direct == 'B' ? 'S' : 'B');
  korvane::TLegKey leg = f.Contract;
  if (leg.CommodityType == 'B') leg.CommodityType = 'F';
  return key + LegDisplayCode(leg);
}

std::string PositionOrderKey(const korvane::TPosition& p) {
  std::string key(1, p.Contract.CommodityType);
  if (FieldText(p.Contract.ExchangeNo) == "ZCE") key += p.Hedge == 'B' ? '2' : p.IsCombDerived == 'Y' ? '1' : '0';
  else key += '0';
  return key + FieldText(p.PositionNo);
}

// Fill-opened positions ("1...") sort before the queried ones (their type
// letter) and close first.
std::string FillOrderKey(const korvane::TMatch& f, bool) {
  std::string key = "1";
  if (FieldText(f.Contract.ExchangeNo) == "ZCE") {
    const bool twoLegs = f.Order != nullptr && f.Order->Insert.Contract.ContractNo2[0] != 0;
    key += f.Hedge == 'B' ? '2' : twoLegs ? '1' : '0';
  }
  return key + FieldText(f.MatchNo);
}

// The w characters that end two before the end: 8 when the number has 10 or
// more, else 5.
std::string CloseTail(const std::string& no) {
  if (no.size() <= 2) return std::string();
  const size_t end = no.size() - 2;
  const size_t w = end >= 8 ? 8 : 5;
  const size_t begin = end > w ? end - w : 0;
  return no.substr(begin, end - begin);
}

}  // namespace

gateway::PositionBook::Rules UfxTrade::BookRules() {
  return gateway::PositionBook::Rules{PositionGroupKey, FillGroupKey, PositionOrderKey, FillOrderKey, CloseTail,
                                      [this](const korvane::TPosition& p) { return CalcPositionMargin(p); }};
}

double UfxTrade::CalcPositionMargin(const korvane::TPosition& p) {
  const bool option = p.Contract.CommodityType == 'O';
  if (option && p.Direct == 'B') return 0;
  korvane::ITradeData* data = trade_data();
  const korvane::TCommodity* commodity = data != nullptr ? data->GetCommodity(&p) : nullptr;
  const korvane::TContractKey leg = LegKey(p.Contract);
  if (commodity == nullptr) {
    log_if(true, "%s commodity not exist", DisplayCode(leg).c_str());
    return 0;
  }
  const double size = commodity->Core.ContractSize > 0 ? commodity->Core.ContractSize : 1.0;
  const std::string rateKey = underlying_key(FieldText(p.UserNo), key_to_code(leg));
  auto rate = rates_.find(rateKey);
  if (rate == rates_.end()) {
    log_if(true, "%s calcparam not exist", rateKey.c_str());
    return 0;
  }
  const korvane::TCalcParam& c = rate->second.param;
  double ratio, fixed;
  margin_rate_of(c, p.Hedge, p.Direct == 'B', &ratio, &fixed);
  const double price = p.PrePositionQty > 0 ? p.PreSettlePrice : p.OpenPrice;
  const uint32_t qty = p.PositionQty > 0 ? static_cast<uint32_t>(p.PositionQty) : 0u;
  double underlying = 0;
  if (option) {
    korvane::TContractKey under = leg;
    under.CommodityType = 'F';
    std::memset(under.StrikePrice1, 0, sizeof under.StrikePrice1);
    under.CallOrPutFlag1 = 'N';
    auto s = settlePrices_.find(DisplayCode(under));
    if (s == settlePrices_.end()) {
      log_if(true, "%s quote not exist", DisplayCode(under).c_str());
      return 0;
    }
    underlying = s->second;
  }
  return position_margin(FieldText(p.Contract.ExchangeNo), option, p.Direct, p.Contract.CallOrPutFlag1, price, size,
                         qty, ratio, fixed, underlying, std::atof(p.Contract.StrikePrice1));
}

void UfxTrade::SendPositionCalc(const korvane::TPosition& p) {
  korvane::TPositionPrice calc{};
  calc.Kind = 1;
  std::memcpy(calc.Sign, p.Sign, sizeof calc.Sign);
  std::memcpy(calc.PositionNo, p.PositionNo, sizeof calc.PositionNo);
  if (spi() != nullptr) spi()->OnPositionNotice(this, &calc, 0, 'Y');
}

double UfxTrade::SettlePriceOf(const korvane::TMatch& f) const {
  auto it = settlePrices_.find(LegDisplayCode(f.Contract));
  return it != settlePrices_.end() ? it->second : 0.0;
}

void UfxTrade::OpenPositionFromFill(const korvane::TMatch& f, double settle) {
  if (f.Offset != 'O') return;
  korvane::TLegKey leg = f.Contract;
  if (leg.CommodityType == 'B') leg.CommodityType = 'F';
  const std::string number =
      position_key_text(f.Contract.CommodityType, FieldText(f.MatchDateTime).substr(0, 10), FieldText(f.SystemNo),
                        FieldText(f.UserNo), LegDisplayCode(leg), f.Direct, f.Hedge);
  // A combination leg unless the fill's order is known as a one-leg order.
  const bool combined = !(f.Order != nullptr && f.Order->Insert.Contract.ContractNo2[0] == 0);
  korvane::TPosition p{};
  if (!book_.OpenFromFill(f, combined, number, settle,
                          [this](const korvane::TPosition& q) { return CalcPositionMargin(q); }, &p))
    return;
  if (spi() != nullptr) spi()->OnPosition(this, &p, 0, 'Y');
  SendPositionCalc(p);
}

void UfxTrade::ClosePositionsByFill(korvane::TMatch& f, double settle) {
  if (f.Offset == 'O') return;
  const korvane::TCommodity* commodity = f.Commodity;
  korvane::ITradeData* data = trade_data();
  if (commodity == nullptr && data != nullptr) commodity = data->GetCommodity(&f);
  const double size = commodity != nullptr && commodity->Core.ContractSize > 0 ? commodity->Core.ContractSize : 1.0;
  f.MatchValue3 = 0;
  for (const gateway::PositionBook::Change& c : book_.CloseByFill(f, settle, size)) {
    if (spi() != nullptr) spi()->OnPosition(this, &c.position, 0, 'Y');
    SendPositionCalc(c.position);
    if (spi() != nullptr) spi()->OnCloseDetail(this, &c.close, 0, 'Y');
  }
}

}  // namespace ufx
