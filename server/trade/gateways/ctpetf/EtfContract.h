// Contract names of the stock-option front: SSE and SZSE InstrumentIDs (plain
// numbers for options, six-digit codes for securities) and the hub's contract
// key. Options are read from the exchange's code text of the instrument list
// ("510050C2306M02700"), securities by the board of their leading digits.
#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "CtpContract.h"
#include "GatewayText.h"
#include "ctp/CtpFields.h"

namespace ctpetf {

using gateway::SingleLeg;
using gateway::TwoLeg;

// 'T' <-> '1', 'S' <-> '2', 'B' <-> '3', 'R' <-> '4'; others 'N' / NUL.
char hedge_to_local(char ctpHedge);
char hedge_to_ctp(char hedge);

// The board of a security code (at most six characters) on "SSE" or "SZSE";
// empty when the code is no security there.
std::string board_of(std::string_view exchangeNo, std::string_view code);
// Classifies a security into record (ExchangeNo already written): board,
// code, type 'T'. False (record untouched) when it is none.
bool stock_to_local(std::string_view code, SingleLeg& record);

// The instruments the front listed, by InstrumentID and by their code text
// (blanks removed), and the exchange of every underlying seen. Filled by the
// instrument answers on the library's thread, read by any thread.
class EtfContracts {
 public:
  void AddInstrument(const CThostFtdcInstrumentField& instrument);
  bool FindInstrument(std::string_view instrumentId, CThostFtdcInstrumentField* out) const;
  // The InstrumentID of a code text; empty when not listed.
  std::string IdOfCode(std::string_view code) const;
  // Every listed instrument in ascending byte order of InstrumentID.
  std::vector<CThostFtdcInstrumentField> Instruments() const;
  size_t InstrumentCount() const;
  ctp::InstrumentExchangeMap& exchanges() { return exchanges_; }

  void leg_to_local(std::string_view sign, std::string_view ctpExchange, std::string_view instrumentId,
                    SingleLeg& record);
  bool contract_to_local(std::string_view sign, std::string_view ctpExchange, std::string_view instrumentId,
                         TwoLeg& record, const ctp::LogLine& log = {});
  // The InstrumentID of a key (at most 200 characters); empty for a type
  // that is neither an option nor a security.
  std::string contract_to_ctp(const TwoLeg& record) const;
  std::string leg_to_ctp(const SingleLeg& record) const;

 private:
  mutable std::shared_mutex lock_;
  std::map<std::string, CThostFtdcInstrumentField> instruments_;
  std::map<std::string, std::string> codes_;
  ctp::InstrumentExchangeMap exchanges_;
};

// The list MacroKeys reads: the trading day on the first line, then
// "<code>,<InstrumentID>" per listed instrument. Written anew (temporary file
// and rename) unless its first line already holds tradingDay. False when it
// could not be written.
bool write_instrument_list(const std::string& path, const std::string& tradingDay, EtfContracts& contracts,
                           std::string_view sign);

// The number of a position opened by a fill: "%c%8s%8s %s %s %c %c" (type,
// date, trade id, user, contract code, direction, hedge) for a trade id of
// fewer than 9 characters, else "%c%16s %s %s %c %c"; at most 50 characters.
std::string option_position_no(char commodityType, std::string_view date, std::string_view tradeId,
                               std::string_view userNo, std::string_view code, char direct, char hedge);

}  // namespace ctpetf
