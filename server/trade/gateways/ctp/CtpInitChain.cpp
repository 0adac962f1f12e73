// CtpctTrade's initial chain after a login (confirmation, investor,
// products, instruments, position details, funds), the answers that move
// it, the exchange-state pushes and the one-second timer once ready.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "CtpctTrade.h"
#include "GatewayText.h"
#include "ModuleLanguage.h"
#include "platform/Codepage.h"

namespace ctp {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;

namespace {

// Copies a GBK text into a hub field, cut at a whole character.
template <size_t N>
void copy_text(char (&field)[N], std::string_view text) {
  platform::CopyTextToField(field, N, text, platform::kCodePageGbk);
}

bool has_digit(std::string_view text) {
  for (char c : text)
    if (c >= '0' && c <= '9') return true;
  return false;
}

}  // namespace

// Sends the request of one step and stores the status that stands for waiting on its answer; the
// answer callbacks call this again with the next step. The path runs 0, then 4 if today's
// confirmation is missing, 5, then 1 and 6 if the hub has no contracts yet, 8, 9 and 13. Once the
// login is ready a call returns 0 and changes nothing.
int CtpctTrade::trade_init(int step, int error) {
  if (login_status() == kReady) return 0;
  static const int kPaused[] = {1, 4, 5, 6, 8, 9};
  int status = 0;
  switch (step) {
    // Steps outside this list return 1 before a request is sent or a status is written.
    case 0: case 1: case 4: case 5: case 6: case 8: case 9: case 13: break;
    case 10:
      // The position answer after readiness; CtpGateway takes its pause here too.
      if (!build_.v6 && error == 0) stopping_.Wait(gateway::adapter_pause_ms(1000));
      return 1;
    default: return 1;
  }
  if (error == 0) {
    log_text(format_text("trade_init:%d", step).c_str());
    bool pause = false;
    // Steps 0 and 13 are not in kPaused, so they go out without a wait.
    for (int paused : kPaused) pause = pause || paused == step;
    if (pause) {
      // The broker takes one query a second.
      auto since = std::chrono::steady_clock::now() - lastStepSent_;
      // Only the rest of the interval is waited for: with a pause of 1000 ms and a last step 400
      // ms ago, the wait is 600 ms. The wait is on stopping_, not a plain sleep, so a stop can end
      // it early.
      auto wanted = std::chrono::milliseconds(gateway::adapter_pause_ms(1000));
      if (since < wanted)
        stopping_.Wait(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(wanted - since).count()));
    }
    switch (step) {
      case 0: QrySettlementInfoConfirm(); status = 11; break;
      case 4: SettlementInfoConfirm(); status = 31; break;
      case 5: QryInvestor(); status = 7; break;
      case 1: QryProduct(); status = 14; break;
      case 6: QryInstrument(); status = 15; break;
      case 8:
        report_exchanges();
        QryInvestorPositionDetail("", "");
        status = 21;
        break;
      case 9: QryTradingAccount(""); status = 23; break;
      case 13:
        QryInvestorPositionCombineDetail("");
        status = kReady;
        break;
    }
  }
  // Taken after the request, so the next pause counts from the moment this one was sent.
  lastStepSent_ = std::chrono::steady_clock::now();
  korvane::ITradeData* data = trade_data();
  korvane::TLogin* hubLogin = nullptr;
  std::string user(field_text(login_.UserNo)), sign(field_text(login_.Sign));
  if (data != nullptr) hubLogin = data->GetLogin(user.c_str(), sign.c_str());
  if (hubLogin == nullptr) {
    if (build_.v6)
      log_if(true, "login info not exist, %s %s at %s(%d): func %s", user.c_str(), sign.c_str(), "ctpct_trade", 646,
             "CtpctTrade::trade_init");
    else
      log_if(true, "login info not exist, %s %s", user.c_str(), sign.c_str());
    return 1;
  }
  set_login_status(status);
  // The hub's record is written under its data lock and reported after.
  data->LockData();
  // With an error no request was sent and status is still 0, so the hub sees the login drop out of
  // the chain together with the error code and text.
  hubLogin->Status = status;
  if (error != 0) {
    hubLogin->ErrorCode = error;
    platform::CopyTextToField(hubLogin->ErrorText, sizeof hubLogin->ErrorText, error_text(error),
                              gateway::module_code_page());
  }
  data->UnlockData();
  if (IRawTradeSpi* hub = spi()) hub->OnInitProgress(this, hubLogin, error, status);
  if (status == kReady) {
    // What came before readiness follows its report, in arrival order.
    hooks_.Run(SessionPoint::kReadyReplay);
    initReplayed_ = true;
    QryInvestorPosition("", "");
    // These follow-up queries are posted to the queue instead of being sent here; drain_one hands
    // them out one per tick, which keeps them within the broker's query rate.
    for (int kind : {1, 2, 12, 20}) queries_.post_query_task(make_task(kind));
    timer_.Wake();
  }
  return 0;
}

// Reports a fixed list of exchanges under the hub's names, such as ZCE where CTP writes CZCE. It
// runs in step 8, so the hub has them before the position details are asked for.
void CtpctTrade::report_exchanges() {
  IRawTradeSpi* hub = spi();
  if (hub == nullptr) return;
  for (const char* exchange : {"ZCE", "DCE", "SHFE", "INE", "CFFEX", "GFEX"}) {
    korvane::TTradeExchange record{};
    copy_field(record.Sign, field_text(login_.Sign));
    copy_field(record.ExchangeNo, exchange);
    hub->OnExchange(this, &record, 0, 'Y');
  }
}

void CtpctTrade::OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* confirm,
                                               CThostFtdcRspInfoField* info, int, bool last) {
  // An answer can come in several parts; the chain moves on the last one, so that a step is not
  // sent twice.
  if (!last) return;
  // CTP's 20230504 becomes 2023-05-04 to match the form of TradeDate. A missing record or another
  // day's date leads to step 4, which confirms first; a match skips to step 5.
  bool confirmed = confirm != nullptr && ctp_date_text(field_text(confirm->ConfirmDate)) == field_text(login_.TradeDate);
  trade_init(confirmed ? 5 : 4, info != nullptr ? info->ErrorID : 0);
}

void CtpctTrade::OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* info, int,
                                            bool last) {
  if (last) trade_init(5, info != nullptr ? info->ErrorID : 0);
}

void CtpctTrade::OnRspQryInvestor(CThostFtdcInvestorField* investor, CThostFtdcRspInfoField* info, int, bool last) {
  report_error(info, 11);
  int error = info != nullptr ? info->ErrorID : 0;
  if (last) {
    // The count goes up further down, so at this point it does not yet include the record that
    // came with this answer.
    if (userType_ == 'c' && investorCount_.load() > 1) {
      Close(1);
      return;
    }
    korvane::ITradeData* data = trade_data();
    // When the hub already holds the contracts, the product and instrument queries are skipped and
    // the chain goes straight to step 8.
    trade_init(data != nullptr && data->ContractsReady() ? 8 : 1, error);
  }
  if (investor == nullptr) return;
  korvane::TUserInfo user = user_info_of(*investor, field_text(login_.Sign), field_text(login_.UserNo));
  ++investorCount_;
  if (IRawTradeSpi* hub = spi()) hub->OnUserInfo(this, &user, error, last ? 'Y' : 'N');
}

void CtpctTrade::OnRspQryProduct(CThostFtdcProductField* product, CThostFtdcRspInfoField* info, int, bool last) {
  report_error(info, 20);
  int error = info != nullptr ? info->ErrorID : 0;
  if (last) trade_init(6, error);
  if (product == nullptr) return;
  std::string id(field_text(product->ProductID)), exchange(field_text(product->ExchangeID));
  if (exchange == "CFFEX" && id.find('&') != std::string::npos) return;
  // The map is keyed by the id as CTP writes it, so this must come before the upper-casing and
  // shortening below.
  instrumentExchanges_.Set(id, exchange);
  std::string code = id;
  gateway::upper_ascii(code);
  // Option products outside CFFEX are filed under their underlying's code by cutting the option
  // suffix: cu_o becomes CU_O and then CU, while on CZCE SRC becomes SR.
  if (product->ProductClass == '2' && exchange != "CFFEX") {
    size_t cut = exchange == "CZCE" ? 1 : 2;
    // The size is unsigned, so an id no longer than the suffix gives an empty code instead of
    // wrapping to a huge length.
    code.resize(code.size() > cut ? code.size() - cut : 0);
  }
  korvane::TTradeCommodity record = commodity_record(*product, code);
  if (IRawTradeSpi* hub = spi()) hub->OnCommodity(this, &record, error, last ? 'Y' : 'N');
}

void CtpctTrade::OnRspQryInstrument(CThostFtdcInstrumentField* instrument, CThostFtdcRspInfoField* info, int,
                                    bool last) {
  report_error(info, 21);
  int error = info != nullptr ? info->ErrorID : 0;
  IRawTradeSpi* hub = spi();
  bool reported = false;
  if (instrument != nullptr) {
    std::string id(field_text(instrument->InstrumentID)), exchange(field_text(instrument->ExchangeID));
    TwoLeg key{};
    // Ids without a digit and CFFEX combinations are passed over, and so is a combination that
    // does not split into two legs. The conversion also records the commodity's exchange in
    // instrumentExchanges_.
    if (has_digit(id) && !(exchange == "CFFEX" && id.find('&') != std::string::npos) &&
        contract_to_local(&instrumentExchanges_, field_text(login_.Sign), exchange, id, key,
                          [this](const std::string& line) { log_if(true, "%s", line.c_str()); })) {
      korvane::TTradeContract record{};
      std::string text = gateway::contract_text(key);
      copy_field(record.ContractNo, text);
      log_debug(("ContractNo: " + text).c_str());
      std::string local(field_text(key.ExchangeNo));
      copy_field(record.CommodityKey, format_text("%s|%c|%s", local.c_str(), gateway::type_letter(key.CommodityType),
                                                  std::string(field_text(key.CommodityNo)).c_str()));
      copy_field(record.ExchangeNo, local);
      copy_field(record.BrokerContractNo, id);
      ++instrumentCount_;
      reported = true;
      if (hub != nullptr) hub->OnContract(this, &record, error, last ? 'Y' : 'N');
    }
  }
  if (last) {
    // If the last answer carried no usable contract, a null record with 'Y' still tells the hub
    // that the list has ended.
    if (!reported && hub != nullptr) hub->OnContract(this, nullptr, error, 'Y');
    trade_init(8, error);
  }
}

void CtpctTrade::OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* status) {
  if (status == nullptr) return;
  gateway::SingleLeg leg{};
  // The null map means a status push does not add to the known commodity exchanges.
  leg_to_local(nullptr, field_text(login_.Sign), field_text(status->ExchangeID), field_text(status->InstrumentID), leg);
  korvane::TExchangeState record =
      exchange_state_of(field_text(login_.Sign), field_text(leg.ExchangeNo), leg.CommodityType,
                        field_text(leg.CommodityNo), status->InstrumentStatus,
                        clock_offset_of(field_text(leg.ExchangeNo), clockOffsets_));
  {
    // The lock covers the list alone; the hub is called after it is released, so a hub callback
    // cannot block on it.
    std::lock_guard<std::mutex> guard(exchangeStateLock_);
    exchangeStates_.push_back(record);
  }
  if (IRawTradeSpi* hub = spi()) hub->OnExchangeState(this, &record, 0, 'Y');
}

bool CtpctTrade::rates_ready(const std::string& userNo, const std::string& instrument, char hedge) {
  return rates_.rates_ready(userNo, instrument, hedge, instrumentExchanges_, [this](const korvane::TCalcParam& param) {
    if (IRawTradeSpi* hub = spi()) hub->OnCalcParam(this, &param, 0, 'Y');
  });
}

// Queues at most one task per call: keyed entries first, then pending ones, and a funds query
// (kind 9) when idle long enough. With fundsPeriod 3 and empty lists, calls 1 and 2 do nothing and
// call 3 asks for funds. With full lists, calls 1 to 9 serve entries and call 10 asks for funds,
// so a busy queue cannot starve it.
void drain_one(CtpQueryList& list, std::atomic<int>& counter, int fundsPeriod,
               const std::function<void(const CtpQryTask&)>& queue) {
  int count = ++counter;
  if (count < 10) {
    if (auto bill = list.take_keyed()) {
      bill->flag = 'N';
      queue(*bill);
    } else if (auto entry = list.take_pending()) {
      CtpQryTask task = make_task(entry->kind);
      // Only the arguments a kind uses are carried over: one text for 9, two texts and the flag
      // for 10 and 11. Other kinds go out with what make_task gives them.
      if (entry->kind == 9) {
        std::memcpy(task.text1, entry->text1, sizeof task.text1);
      } else if (entry->kind == 10 || entry->kind == 11) {
        std::memcpy(task.text1, entry->text1, sizeof task.text1);
        std::memcpy(task.text2, entry->text2, sizeof task.text2);
        task.flag = entry->flag;
      }
      task.value = -1;
      queue(task);
    } else if (count >= fundsPeriod) {
      counter = 0;
      queue(make_task(9));
    }
  }
  if (count >= 10) {
    counter = 0;
    queue(make_task(9));
  }
}

void CtpctTrade::ready_tick() {
  korvane::ITradeData* data = trade_data();
  // Without hub data the period is 0, so a tick that finds both lists empty asks for funds at
  // once.
  drain_one(queries_, refreshCounter_, data != nullptr ? data->GetSwitch(2) : 0,
            [this](const CtpQryTask& task) { queue_task(task); });
}

}  // namespace ctp
