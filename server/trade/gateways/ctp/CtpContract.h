// Contract names between the CTP pair (ExchangeID, InstrumentID) and the
// hub's contract key, plus the small code conventions of CTP fields: hedge
// flags, date and time texts and the order of times within a trading day.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "GatewayText.h"
#include "platform/Codepage.h"
#include "ctp/CtpFields.h"
#include "korvane/TradeApi.h"

namespace ctp {

using gateway::SingleLeg;
using gateway::TwoLeg;

// The CTP exchange id of every commodity code seen (keyed as CTP writes the
// code: a, cu, SR, IO). One per adapter; emptied when the login closes.
class InstrumentExchangeMap {
 public:
  void Set(const std::string& commodity, const std::string& exchange);
  // "NONE" when the code is unknown.
  std::string Get(const std::string& commodity) const;
  bool Known(const std::string& commodity) const;
  void Clear();

 private:
  mutable std::mutex lock_;
  std::map<std::string, std::string> map_;
};

std::string exchange_to_local(std::string_view ctpExchange);
std::string exchange_to_ctp(std::string_view exchangeNo);
// The leading run of ASCII letters.
std::string commodity_prefix(std::string_view text);
// The commodity letter of a product: 'O' option, 'M' combination ('&' in the
// id), 'S' spot, 'F' futures, else 'N'.
char commodity_letter(char productClass, const std::string& productId);
// The hub's commodity record of a product answer, keyed by code (the product
// id as the adapter names the commodity).
korvane::TTradeCommodity commodity_record(const CThostFtdcProductField& product, std::string_view code);
// 'T' -> '1', 'S' -> '2', 'B' -> '3', else 0; and back ('N' for anything else).
char hedge_to_ctp(char hedge);
char hedge_to_local(char ctpHedge);
// 20230504 -> 2023-05-04; with a time: "2023-05-04 21:03:07".
std::string ctp_date_text(std::string_view yyyymmdd);

// The hub's user record of an investor answer (both CTP builds): the broker's
// investor number, names, phone, identity card, address and opening date,
// GBK texts cut at a whole character.
template <class Investor>
korvane::TUserInfo user_info_of(const Investor& investor, std::string_view sign, std::string_view userNo) {
  auto text = [](auto& field, std::string_view value) {
    platform::CopyTextToField(field, sizeof field, value, platform::kCodePageGbk);
  };
  korvane::TUserInfo user{};
  gateway::copy_field(user.Sign, sign);
  gateway::copy_field(user.UserNo, userNo);
  text(user.BrokerUserNo, gateway::field_text(investor.InvestorID));
  text(user.ShortName, gateway::field_text(investor.InvestorName));
  user.UserKind = 'P';
  text(user.FullName, gateway::field_text(investor.InvestorName));
  text(user.Phone,
       investor.Mobile[0] != 0 ? gateway::field_text(investor.Mobile) : gateway::field_text(investor.Telephone));
  text(user.IdCardNo, gateway::field_text(investor.IdentifiedCardNo));
  text(user.PostAddress, gateway::field_text(investor.Address));
  text(user.Remark,
       gateway::format_text("%s->%s", "OpenDate", ctp_date_text(gateway::field_text(investor.OpenDate)).c_str()));
  return user;
}
std::string ctp_datetime_text(std::string_view date, std::string_view time);
// The order of two "2023-05-04 21:03:07" texts within a trading day: the
// night hours 22 and 23 come before the day session, 21 after it.
bool session_time_less(std::string_view a, std::string_view b);
// The exchanges' clocks from a login answer as offsets from the local clock
// in seconds (exchange minus local; 0 where a time is '-' or unreadable), in
// the order SHFE, CFFEX, DCE, ZCE, INE.
void keep_clock_offsets(const CThostFtdcRspUserLoginField& answer, std::atomic<std::int64_t> (&offsets)[5]);
// The kept offset of an exchange's clock (SHFE, CFFEX, DCE, ZCE, INE, in the
// order above); 0 for any other exchange, whose states carry the local time.
std::int64_t clock_offset_of(std::string_view exchange, const std::atomic<std::int64_t> (&offsets)[5]);

using LogLine = std::function<void(const std::string&)>;

// Fills the single-leg part of a record from a CTP instrument; records the
// commodity's exchange in map (when given and the exchange is not empty).
void leg_to_local(InstrumentExchangeMap* map, std::string_view sign, std::string_view ctpExchange,
                  std::string_view instrument, SingleLeg& record);
// Fills the whole contract key; a combination ("SP a2305&a2309") gets its
// combination letter. False (record untouched, a log line) when a
// combination does not split into two legs.
bool contract_to_local(InstrumentExchangeMap* map, std::string_view sign, std::string_view ctpExchange,
                       std::string_view instrument, TwoLeg& record, const LogLine& log = {});
// The CTP InstrumentID of a contract key (at most 99 characters).
std::string contract_to_ctp(const TwoLeg& record);
std::string leg_to_ctp(const SingleLeg& record);

}  // namespace ctp
