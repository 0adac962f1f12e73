// simfront's side of a T2 stand-in session, on the UFX front's port and on
// the CTP front's port alike (greeting kind T2Quote).
//
// Quote functions: the access-router site query 338415 (the plain sites of
// [T2] Sites and the GM sites of [T2] GmSites), single (620001 "futu_code",
// issue 33100) and combination ("arbit_code", issue 33102) subscriptions and
// their cancels (620002), pushes 620003 of the subscribed contracts from the
// market's price states, and the front's own request 620000.
//
// Trade functions: a session becomes a session of the one Exchange at its
// first request that names an account (its counter is that account's
// UfxCounter). 331480 session, 331481 registration, 331482 terminal
// information and 331100 client login run the look-through login; every
// other trade function answers an error before the session's 331100.
// Answers echo the request's send handle; an error answer carries the error
// number and text in the message and as "error_no"/"error_info", a good one
// "error_no" 0.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "Exchange.h"
#include "UfxCodec.h"
#include "Wire.h"

namespace simfront {

class UfxSink;

// One page of answer rows after the row number sent ("position_str"), each
// row given its number ("%010zu").
using AnswerRow = std::vector<std::pair<std::string, std::string>>;
std::vector<AnswerRow> PageRows(std::vector<AnswerRow> all, const std::string& after, size_t size);
// A row's "position_str": its number, zero-padded to ten digits.
std::string PositionText(size_t n);

// The counter's "entrust_status" of a CTP order status, and hhmmss of a
// "HH:MM:SS" text (0 when it is none).
char UfxEntrustStatus(char ctpStatus);
int UfxTimeNumber(const std::string& text);
// The stock-option counter's entrust number of a lock or an exercise (the
// exchange numbers them apart from the orders; the counter's numbers are
// one space), and back (0 for a number of no such entrust).
int UfxOtherEntrustNo(int exchangeSeq);
int UfxOtherEntrustSeq(int entrustNo);

// One answer of the exchange to a request a T2 session handed it.
struct Captured {
  sim::Msg msg = sim::Msg::End;
  bool hasRsp = false;
  CThostFtdcRspInfoField rsp{};
  std::vector<uint8_t> record;
};

class T2Session : public PriceListener {
 public:
  T2Session(std::shared_ptr<sim::Connection> connection, Exchange& exchange, const SimSettings& settings,
            std::string peer);
  ~T2Session() override;
  T2Session(const T2Session&) = delete;
  T2Session& operator=(const T2Session&) = delete;
  void Handle(const sim::Frame& frame);
  void OnPrices(const PriceUpdate* updates, size_t count) override;
  // The answer to a control line, or empty when the line is not ours.
  static std::string Control(const std::string& line);

 private:
  void Send(const ufx::Message& m, int32_t handle);
  void Answer(int32_t handle, int function, int error, const std::string& text,
              std::vector<std::vector<std::pair<std::string, std::string>>> rows = {});
  void Push(const std::string& instrumentId, const PriceState& state);
  void Forward(sim::Msg msg, const void* record, uint32_t size);
  void FrontRequest();
  void SiteQuery(int32_t handle);
  void Subscription(int32_t handle, const ufx::Message& in);
  // Joins the exchange as the given account's session (once).
  bool Join(const std::string& user);
  void TradeFunction(int32_t handle, const ufx::Message& in, const ufx::Dataset& fields);
  void SessionRequest(int32_t handle, const ufx::Dataset& fields);
  void Registration(int32_t handle, const ufx::Dataset& fields);
  void TerminalInformation(int32_t handle, const ufx::Dataset& fields);
  void ClientLogin(int32_t handle, const ufx::Dataset& fields);
  // The day's settlement confirmed; the answer of that function (331851 of
  // the futures counter, 339808 of the stock-option counter).
  void ConfirmSettlement(int32_t handle, int function);
  // The counter's query functions (T2Queries.cpp); false for another function.
  bool Query(int32_t handle, int function, const ufx::Dataset& fields);
  // The bank and password functions (T2Bank.cpp); false for another function.
  bool Bank(int32_t handle, int function, const ufx::Dataset& fields);
  // The stock-option counter's own answers (T2OptionQueries.cpp); false
  // for another function.
  bool OptionQuery(int32_t handle, int function, const ufx::Dataset& fields);
  // The stock-option counter's own order functions (T2OptionOrders.cpp);
  // false for another function (or a plain 338011 order).
  bool OptionOrder(int32_t handle, int function, const ufx::Dataset& fields);
  // The stock-option counter's trade returns of the account (T2OptionOrders.cpp):
  // orders as 33012, trades, withdrawals, refusals and locks as 33011,
  // exercises as 33110; false for another record or counter.
  bool OptionPush(sim::Msg msg, const void* record, uint32_t size);
  // One push of named text fields, when the session subscribed the issue.
  void SendFieldPush(int issue, int subscribed, const AnswerRow& row);
  // While an order function of the stock-option counter runs, its pushes
  // wait: the counter answers a request before the returns it caused.
  struct PushHold {
    PushHold(T2Session& s, bool on) : session(s), active(on) {
      if (active) session.HoldPushes();
    }
    ~PushHold() {
      if (active) session.ReleasePushes();
    }
    T2Session& session;
    bool active;
  };
  void HoldPushes();
  void ReleasePushes();
  // The reference of the session's next offset setting ("%012d" of its count).
  std::string NextOffsetReference();
  // The exchange's id of an option named by its id or its key's code text.
  std::string OptionIdOf(const std::string& text);
  bool SettlementConfirmed();
  // The order functions (T2Orders.cpp): 338204 orders, 338217 cancels and
  // the day's orders 338301 and trades 338302 (of the stock-option counter
  // 338011 orders and 338012 cancels); false for another function.
  bool OrderFunction(int32_t handle, int function, const ufx::Dataset& fields);
  bool PlaceOrder(int32_t handle, int function, CThostFtdcInputOrderField& in, const std::string& reference);
  // The order and trade returns of the account as 33101 pushes (the values
  // by their positions); empty for another record.
  std::string OrderPushText(sim::Msg msg, const void* record, uint32_t size, char* ly);
  // Hands an exercise or quote request to the exchange and answers it with
  // the reference and the number the exchange gave it.
  bool PlaceOther(int32_t handle, int function, sim::Msg msg, sim::Msg answer, const void* record, uint32_t size,
                  const std::string& reference, const char* referenceName, const char* numberName);
  // Hands one CTP request to the exchange and takes back what it answers.
  template <class T>
  std::vector<Captured> Ask(sim::Msg msg, T& record) {
    return AskBytes(msg, &record, sizeof record);
  }
  std::vector<Captured> AskBytes(sim::Msg msg, const void* record, uint32_t size);

  std::shared_ptr<sim::Connection> connection_;
  Exchange& exchange_;
  const SimSettings& settings_;
  std::string peer_;
  std::shared_ptr<UfxSink> sink_;
  std::shared_ptr<Session> session_;  // the exchange's, from the first account named
  std::string user_;                  // that account
  char counter_ = 'F';
  std::string sessionIdText_;  // the look-through session id given by 331480
  bool loggedIn_ = false;      // 331100 accepted
  std::mutex mutex_;           // guards subscribed_, tradeIssues_, tradingDay_
  std::string tradingDay_;     // the exchange's, at the login
  std::set<std::string> subscribed_;
  std::set<int> tradeIssues_;
  // Guarded by mutex_: each order's last UFX status and traded volume (by
  // its sequence), and the sequence of the order this session is placing.
  std::map<int, std::pair<char, int>> orderStates_;
  std::string placingRef_;
  int placedSeq_ = 0;
  // Guarded by mutex_: the offset settings this session placed, their
  // reference by "option|type", and how many it placed.
  std::map<std::string, std::string> offsetSettings_;
  int offsetCount_ = 0;
  // Guarded by mutex_: the exchange's listing as the session's last order
  // function saw it, for the pushes (which may not ask the exchange).
  std::shared_ptr<const InstrumentCatalog> pushCatalog_;
  // Guarded by mutex_: the pushes held while an order function runs.
  bool holdingPushes_ = false;
  std::vector<ufx::Message> heldPushes_;
  int listener_ = -1;
};

}  // namespace simfront
