// PositionCalcEx: watches the quotes of every contract in which a session
// holds a position detail or a contract summary and reports their new prices
// back into the store as raw events 38 (per detail) and 71 (per summary),
// the way an adapter would. Quote callbacks only queue; the worker copies a
// contract's registrations under the calculator lock and reports outside it.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "HubSupport.h"
#include "korvane/RawTradeApi.h"
#include "korvane/Thread.h"

namespace korvane::hub {

class PositionCalc final : public TThread, public IVQuoteDataSpi {
 public:
  // `sink` takes the price events (the store's raw intake); `isReady` tells
  // whether a summary's session is ready (its IsLast letter).
  PositionCalc(IRawTradeSpi* sink, std::function<bool(const TLogin*)> isReady);
  ~PositionCalc() override;
  void StartThread();
  void Shutdown();

  void RegisterPosition(const TPosition& detail, std::uint8_t kind);
  void RegisterSummary(const TPositionSummary& summary);
  // Drops the registrations of a session's accounts ("^a^b^").
  void RemoveAccounts(const std::string& sign, const std::string& accounts);

  void OnQuote(const TContract* contract, const TQuoteChange* change) override;

 private:
  struct PositionReg {
    std::string sign, positionNo, userNo;
    std::uint8_t kind;
  };
  struct SummaryReg {
    TLegSignKey key;
    std::string userNo;
    const TLogin* login;
  };
  struct Item {
    std::string contract;
    double last, preSettle;
  };
  void Run() override;
  void Deal(const Item& item);
  void SendPosition(const PositionReg& r, double preSettle, double calc, char isLast);
  void SendSummary(const SummaryReg& r, double preSettle, double calc, char isLast);
  void Subscribe(const std::string& contract, bool on);

  IRawTradeSpi* sink_;
  std::function<bool(const TLogin*)> isReady_;
  std::mutex lock_;  // the registrations
  std::map<std::string, std::map<std::string, PositionReg>> positions_;
  std::map<std::string, std::map<std::string, SummaryReg>> summaries_;
  std::mutex queueLock_;
  std::condition_variable queueWake_;
  std::deque<Item> queue_;
  bool running_ = false;
};

// Last and previous settlement prices of a contract from its snapshot; false
// when the quote source has none. Both become PreSettle when there is no
// last price.
bool CurrentPrices(const std::string& contract, double* last, double* preSettle);

}  // namespace korvane::hub
