// What simfront's quote server serves from the market: the contract pages
// (306 records, 313 page ends with the next start key) listing every listed
// contract and a main contract EXCH|Z|COMM|MAIN per futures commodity, the
// underlying pages (338: each main contract to its commodity's first listed
// month; 339 to the sessions that read them when a new trading day moves a
// main contract on), 2978 strike records of the SSE/SZSE options, the user texts in 2994, and
// quotes: 2560 subscribes (answered by a full 2562 per code), 2561
// unsubscribes, and at every market step 2563 changes and 2564 five-level
// depth for the subscribed codes. The history server's templates (2818) and
// commodity relations (2824) follow the market's trading periods: one
// 00:00-24:00 session in clock mode, each product's hours in exchange mode;
// a main contract's commodity EXCH|Z|COMM trades in its month's hours.
// The fund-flow index TVFI|F|FUNDS (FundFlows.h) is listed and quoted
// beside the contracts. Values come from the market's own state,
// so a contract shows what the CTP market-data front reports at that step.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "../front/MarketSource.h"
#include "FundFlows.h"

namespace simquote {

class QuoteFeed : public simfront::PriceListener {
 public:
  // Sends one packet to a quote session: command, record count, body, more
  // pages flag, and whether it may go encrypted (kind '5').
  using Sender = std::function<bool(int session, std::uint16_t command, std::uint16_t count,
                                    const std::vector<std::uint8_t>& body, char lastFlag, bool encrypted)>;
  QuoteFeed(simfront::MarketSource& market, Sender send);
  ~QuoteFeed() override;
  // Called after the contract list was renewed for a new trading day (set
  // before Start).
  void SetDayHook(std::function<void()> hook) { dayHook_ = std::move(hook); }
  void Start();
  void Stop();
  // The user's text list answered to 2992 (2994, 21-byte records), empty
  // until set.
  void SetUserTexts(std::vector<std::string> texts);
  // A request of a history session: the template lists (2816, 2822, 2896)
  // from the market's trading periods; false when not served here.
  bool HandleHistory(int session, std::uint16_t command);
  // A request of a quote session; false when the command is not served here.
  bool Handle(int session, std::uint16_t command, const std::uint8_t* body, std::size_t n, std::uint16_t count);
  void Close(int session);

  void OnPrices(const simfront::PriceUpdate* updates, size_t count) override;
  void OnTradingDay(int tradingDay) override;

  // The 2562/2563 entry of one contract's state (kept public for tests).
  static void AppendQuote(std::vector<std::uint8_t>* body, const std::string& code,
                          const simfront::PriceState& s, bool option, char callPut);
  // The entry of a fund-flow code: field 27, and 29 and 38 when set (at
  // most 7 bytes each, NUL-padded in the 8 value bytes).
  static void AppendFundFlow(std::vector<std::uint8_t>* body, const std::string& code, const FundFlowValue& v,
                             const simfront::LocalTime& stamp);
  // The fund-flow index listed beside the contracts (the sort answers read it).
  const FundFlows& Flows() const { return flows_; }

 private:
  struct Listed {
    std::string instrumentId;
    bool option = false;
    char callPut = 0;
  };
  void Refresh();
  bool SendContracts(int session, const std::uint8_t* body, std::size_t n);
  void SendQuotes(int session, std::uint16_t command, const std::vector<std::string>& codes);

  simfront::MarketSource& market_;
  Sender send_;
  int listener_ = -1;
  std::mutex mutex_;
  std::map<std::string, Listed> byCode_;          // quote code -> contract
  std::map<std::string, std::string, std::less<>> codeById_;   // InstrumentID -> quote code
  std::map<std::string, std::string> mains_;      // EXCH|Z|COMM|MAIN -> first listed month
  std::map<std::string, std::string> mainOfMonth_;  // first listed month -> its main code
  std::map<std::string, std::string> vendorSpreads_;  // SPD|s|COMM|M1|M2 -> its listed calendar spread
  std::map<std::string, std::string> vendorOfListed_;  // listed calendar spread -> its SPD code
  std::vector<std::string> rights_;               // every commodity served (the default rights)
  std::vector<std::pair<std::string, double>> strikes_;  // stock options: code, strike
  std::vector<std::string> userTexts_;
  std::map<int, std::set<std::string>> subscribed_;     // session -> quote codes
  std::set<int> underlyingSessions_;                    // sessions that read the 338 pages
  std::function<void()> dayHook_;
  FundFlows flows_;
};

}  // namespace simquote
