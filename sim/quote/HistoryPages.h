// simfront's history pages for quote source 0: bar requests (2836) answered
// with pages of 96-byte bars (2834) and a page end (2833), option time-line
// requests (2848) answered with pages of 72-byte points (2850) and a page end
// (2849), and the quote link's sort requests (2880) answered with sorted rows
// (2881).
//
// Bars before simfront's start are made from the price seed and the
// contract, walking back from the day's reference price, so every start
// gives the same history; the day's minute bars and ticks come from the
// price walk as it happens, so a chart's last bar joins the live quotes.
// Day bars reach five years back; ticks carry the inner and outer side
// totals of the day at bytes 80 and 88. An option's time-line points are
// the day's trades so far ('M' one per traded minute, 'T' and 'D' one for the
// trading day) valued with the quote feed's fixed option model.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../front/MarketSource.h"
#include "FundFlows.h"

namespace simquote {

// One answer packet: its header fields and body.
struct HisPacket {
  std::uint16_t command = 0;
  std::uint32_t requestId = 0;
  int requestIdAt = 18;  // 2881 carries its id at 22
  std::uint16_t recordSize = 0;
  std::uint16_t recordCount = 0;
  char lastFlag = '0';
  std::vector<std::uint8_t> body;
};

// The bar record of the history link (96 bytes, little-endian).
struct HisBar {
  std::uint32_t index = 0;
  std::uint32_t tradeDate = 0;
  std::uint64_t stamp = 0;  // YYYYMMDDhhmmssmmm
  std::uint64_t totalQty = 0;
  std::uint64_t position = 0;
  double close = 0;
  std::uint64_t qty = 0;  // ticks: u32 last volume, i32 position change
  double open = 0, high = 0, low = 0, average = 0;  // ticks: bid, ask, bid volume, ask volume
  std::uint64_t inner = 0, outer = 0;               // ticks only
  void Write(std::uint8_t* out96) const;
};

// The time-line point of the history link (72 bytes, little-endian).
struct HisPoint {
  std::uint32_t index = 0;
  std::uint32_t tradeDate = 0;
  std::uint64_t stamp = 0;  // YYYYMMDDhhmmssmmm
  double value = 0, volatility = 0, delta = 0, gamma = 0, vega = 0, theta = 0, rho = 0;
  void Write(std::uint8_t* out72) const;
};

class HistoryPages : public simfront::PriceListener {
 public:
  static constexpr int kBarsPerPage = 300;
  static constexpr int kMaxAnswer = 20000;  // records of one request at most
  static constexpr int kPreviousDays = 3;   // minute bars kept for the days before the trading day
  static constexpr int kDayYears = 5;

  HistoryPages(simfront::MarketSource& market, std::uint64_t seed);
  ~HistoryPages() override;
  void Start();
  void Stop();

  // A history session's request; false when not served here.
  bool Answer(std::uint16_t command, std::uint32_t requestId, const std::uint8_t* body, std::size_t n,
              std::vector<HisPacket>* out);
  // The fund-flow index the sorts by amount read (QuoteFeed's); none: such
  // codes sort with a value of 0.
  void SetFundFlows(const FundFlows* flows) { flows_ = flows; }
  // A quote session's sort request (2880); false for other commands. Kind
  // '1' (and field number 27) sorts by the amount of field 27: a contract's
  // turnover, a fund-flow code's flow; any other kind by the change against
  // the reference price, in percent.
  bool AnswerSort(std::uint16_t command, std::uint32_t requestId, const std::uint8_t* body, std::size_t n,
                  std::vector<HisPacket>* out);

  // Newest first: the bars of a contract ('T', 'M', 'D') dated before end
  // (0: any) and from start on (0: any), at most wanted (0: kMaxAnswer).
  std::vector<HisBar> Bars(const std::string& code, char kind, std::uint64_t start, std::uint64_t end,
                           std::uint32_t wanted);

  // Newest first: an option's time-line points of a kind ('T', 'D', any
  // other 'M') dated before end (0: any), at most wanted (0: kMaxAnswer).
  // None for a contract that is not an option.
  std::vector<HisPoint> Points(const std::string& code, char kind, std::uint64_t end, std::uint32_t wanted);

  void OnPrices(const simfront::PriceUpdate* updates, std::size_t count) override;
  void OnTradingDay(int tradingDay) override;

 private:
  const FundFlows* flows_ = nullptr;
  struct Tick {
    std::uint64_t stamp;
    int tradeDate;
    double last, bid, ask;
    std::int64_t volume;
    double openInterest;
    std::uint64_t inner, outer;
    std::uint32_t lastQty;
  };
  // Minute positions of a contract's trading day (night periods first).
  std::vector<int> MinuteOrder(const std::string& instrumentId, std::size_t* nightCount = nullptr) const;
  bool Find(const std::string& code, simfront::ListedContract* out) const;
  std::vector<HisBar> SeededMinutes(const simfront::ListedContract& c, const std::vector<int>& order) const;
  std::vector<HisBar> SeededDays(const simfront::ListedContract& c) const;
  std::vector<HisBar> TodayMinutes(const simfront::ListedContract& c, const std::vector<int>& order);

  simfront::MarketSource& market_;
  std::uint64_t seed_;
  int listener_ = -1;
  std::mutex mutex_;
  std::map<std::string, std::vector<Tick>, std::less<>> ticks_;  // InstrumentID -> the day's ticks
};

}  // namespace simquote
