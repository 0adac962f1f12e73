// TradeData: the hub's one store of everything the broker adapters report.
// It is the hub's ITradeData (queries) and the IRawTradeSpi every adapter
// reports into: each event is copied and merged under the data lock, and
// its notifications are queued for the subscribers after the lock is
// released. Replaced and removed records are released late (RecycleThread).
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "NotifyManage.h"
#include "PositionCalc.h"
#include "RawTradeSpi.h"
#include "TradeLog.h"

namespace korvane::hub {

class Trade;

bool IsFinishedOrder(const TOrder& order);
bool IsSpreadType(char commodityType);
// The leg entry i (0 or 1) of a spread commodity's record, the text
// "exchange|type|commodity"; empty when the record names none.
std::string_view LegCommodityText(const TCommodity* commodity, int i);
// Exchange, type and commodity of a leg from such a text.
void ParseLegCommodity(std::string_view text, TContractKey& leg);
// The two single-leg keys of a spread order from its commodity record.
void SplitLegs(const TContractKey& order, const TCommodity* commodity, TContractKey& leg1, TContractKey& leg2);

// Periods the tests shorten.
struct StoreTiming {
  std::uint32_t recycleMinAgeMs = 300000;
  std::uint32_t recyclePeriodMs = 5000;
  std::uint32_t cloudReopenMs = 10000;
};

// CloudReopen: every period, re-opens each cloud session that is logged in
// at its broker ('c', LoginOk 'Y') but not at the cloud service (Cloud 'N').
// Its thread is also the hub's worker for session requests the store decides
// inside an adapter's callback (closes and reopens): they must not call an
// adapter while that adapter's API has its callback on the stack.
class CloudReopen final : public TThread {
 public:
  CloudReopen(std::function<void()> pass, std::uint32_t periodMs) : pass_(std::move(pass)), periodMs_(periodMs) {}
  ~CloudReopen() override { Shutdown(); }
  // Joins the thread; work still queued is dropped.
  void Shutdown();
  // Runs the work on the thread, in post order, soon.
  void Post(std::function<void()> work);

 private:
  void Run() override;
  std::function<void()> pass_;
  const std::uint32_t periodMs_;
  std::mutex lock_;  // guards work_ and stopping_
  std::condition_variable wake_;
  std::deque<std::function<void()>> work_;
  bool stopping_ = false;
};

// A copy of a session record that a queued request carries; its secrets are
// overwritten when the last holder lets it go.
struct HeldLogin {
  TLogin login{};
  explicit HeldLogin(const TLogin& l) : login(l) {}
  ~HeldLogin();
  HeldLogin(const HeldLogin&) = delete;
  HeldLogin& operator=(const HeldLogin&) = delete;
};

class TradeData final : public ITradeData, public RawTradeSpi {
 public:
  TradeData(Trade* trade, const StoreTiming& timing);
  ~TradeData() override;

  // Sets the closing mark (events are dropped from then on), waits for
  // running intakes and stops the threads.
  void Shutdown();
  NotifyManage& Notify() { return notify_; }
  std::size_t RecyclePending() { return recycle_.Pending(); }

  // ---- ITradeData ----
  void RegisterSpi(ITradeSpi* spi) override;
  void UnregisterSpi(ITradeSpi* spi) override;
  void GetLogins(IDataContainer* out, const char* sign) override;
  TLogin* GetLogin(const char* userNo, const char* sign) override;
  std::uint32_t NextOrderId() override;
  void GetOrders(IDataContainer* out, int flags, const char* sign) override;
  TOrder* FindOrderByNo(const char* orderNo, const char* sign) override;
  TOrder* GetOrder(std::uint32_t orderId) override;
  void GetMatches(IDataContainer* out, int mode, const char* sign) override;
  void GetWorkingOrders(IDataContainer* out, int flags, const char* sign) override;
  int FormatContractCode(const void* contractKeyRecord, char* out, int outSize, const char* pattern) override;
  const TMatch* FindMatch(const char* matchNo, const char* sign) override;
  void GetOrderMatches(IDataContainer* out, std::uint32_t orderId) override;
  void GetPositions(IDataContainer* out, const char* sign) override;
  const TPosition* FindPosition(const char* positionNo, const char* sign) override;
  void GetMoneys(IDataContainer* out, const char* sign) override;
  const TMoney* FindMoney(const char* userNo, const char* currencyNo, const char* sign) override;
  void GetUserInfos(IDataContainer* out, const char* sign) override;
  const TUserInfo* FindUserInfo(const char* userNo, const char* sign) override;
  void GetPrevPositions(IDataContainer* out, const char* sign) override;
  const char* GetBill(const char* sign, const char* date, const char* userNo, char kind, int* length) override;
  const TCommodity* GetCommodity(const void* recordWithKeyAt21) override;
  bool ToUnderlying(void* recordWithKeyAt21) override;
  int CalcOrderFrozen(const TOrderInsert* order, double* frozen) override;
  int CalcMaxOpenQty(const TOrderInsert* order, int* qty) override;
  const TUserCurrency* FindCurrency(const char* currencyNo, const char* sign) override;
  void GetMatchSubTotals(IDataContainer* out, const char* sign) override;
  void GetMatchTotals(IDataContainer* out, const char* sign) override;
  void GetSubPositions(IDataContainer* out, const char* sign) override;
  const TPosition* FindSubPosition(const char* userNo, const TContractSignKey* contract, char direct, char hedge,
                                   double price) override;
  void GetPositionTotals(IDataContainer* out, const char* sign) override;
  TPosition* FindPositionTotal(const char* userNo, const TContractSignKey* contract, char direct, char hedge) override;
  const void* FindWorkingQty(const char* userNo, const TContractSignKey* contract, char hedge) override;
  void GetPositionQty(const char* userNo, const TContractSignKey* contract, char hedge, int* longQty, int* shortQty,
                      int* longTodayQty, int* shortTodayQty) override;
  void GetContractSummaries(IDataContainer* out, const char* sign) override;
  void GetCommoditySummaries(IDataContainer* out, const char* sign) override;
  const void* FindContractSummary(const void* record, const char* text) override;
  const void* FindCommoditySummary(const void* record, const char* text) override;
  const void* FindMargin(const char* account, const void* contractKeyRecord) override;
  void GetCombTotals(IDataContainer* out, const char* filter) override;
  void GetCombPositions(IDataContainer* out, const char* filter) override;
  const TCombPosition* FindCombPosition(const char* text1, const char* text2) override;
  const void* FindMatchTotal(const char* userNo, const TContractSignKey* contract, char l1, char l2, char l3) override;
  void GetCurrencies(IDataContainer* out, const char* sign) override;
  void GetNotices(IDataContainer* out, const char* sign) override;
  int CalcOrderMargin(const TOrderInsert* order, double* margin) override;
  int CalcFees(const void* request, double* openFee, double* closeFee) override;
  int CalcOrderFee(const TOrderInsert* order, double* fee) override;
  const TCalcParam* FindCalcParam(const TCalcParamKey* key, bool ask) override;
  const TCalcParam* FindOrderCalcParam(const TOrder* order) override;
  bool ContractsReady() override;
  bool CommoditiesReady() override;
  bool IsOrderShowCapped() override { return orderShowCount_ != 0; }
  const TExt1Record* GetExt1Record(std::uint32_t id) override;
  void GetExt1Children(IDataContainer* out, std::uint32_t id) override;
  int CountTradable(const char* pattern) override;
  int GetTradableRows(const char* pattern, void* out53ByteRows, int room) override;
  void GetTradableKeys(IDataContainer* out, const char* pattern) override;
  int CallTrade66(const char* userNo, const char* sign, const void* request) override;
  std::uint32_t NextExt1Id() override;
  const TExt2Record* GetExt2Record(std::uint32_t id) override;
  std::uint32_t NextExt2Id() override;
  int MakeLocalRef(const char* a, const char* b, char letter, const char* c, char* out21) override;
  std::int32_t GetSwitch(int kind) override;
  std::uint32_t GetLastOrderId() override;
  void LockData() override;
  void UnlockData() override;
  // Lists and finds of the other reported records, the forwards and the
  // reserved slots (StoreQueries.cpp).
  const TOrder* GetRefOrder(std::uint32_t orderId) override;
  void GetRecords34(IDataContainer* out, const char* sign) override;
  const void* FindRecord34(const char* text1, const char* text2) override;
  void GetTradableCommodities(IDataContainer* out, const void* signAndExchange) override;
  const char* GetThreeMonthDate(const char* text) override;
  const void* FindRecord17(const char* text1, const char* text2) override;
  void GetRecords17(IDataContainer* out, const char* sign) override;
  const TNotice* GetNotice(std::int32_t seq) override;
  const char* GetConfirmText() override;
  void GetBankAccounts(IDataContainer* out, const char* sign) override;
  void GetBankTransfers(IDataContainer* out, const char* sign) override;
  const TBankTransfer* FindBankTransfer(std::int32_t serialNo, const char* sign) override;
  const void* FindRecord60(const void* keyRecord) override;
  void GetRecords64(IDataContainer* out, const char* text1, const char* text2) override;
  void GetRecords66(IDataContainer* out, const char* text1, const char* text2) override;
  void GetRecords67(IDataContainer* out) override;
  void GetRecords68(IDataContainer* out, const char* text1, const char* text2) override;
  void GetRecords69(IDataContainer* out) override;
  void GetRecords70(IDataContainer* out) override;
  bool IsAccessReady() override;
  bool CheckAccess(const void* a, const void* b, const void* c, const void* d) override;
  const void* FindCombTotal(const char* text1, const char* text2) override;
  int CheckQuote(const void* a, const void* b) override;
  void GetExt1Records(IDataContainer* out, const char* sign) override;
  const TExt1Record* FindExt1Record(const char* text1, const char* text2) override;
  void GetRecords88(IDataContainer* out, const char* sign) override;
  const TEvent88Record* FindRecord88(const char* text, const void* contractKeyRecord) override;
  int WriteAccess(const void* a, const void* b, const void* c) override;
  void GetExt2Records(IDataContainer* out, const char* sign) override;
  const TExt2Record* FindExt2Record(const char* text1, const char* text2) override;
  void GetExt2Children(IDataContainer* out, std::uint32_t id) override;
  void GetRecords96(IDataContainer* out, const char* text1, const char* text2) override;
  void GetLoginUserInfos(IDataContainer* out, const TLogin* login) override;
  int GetUserInfoCount() override;
  void Reserved26() override;
  int Reserved27() override;
  void Reserved31() override;
  int Reserved32() override;
  void Reserved33() override;
  void Reserved34() override;
  void Reserved35() override;
  void Reserved37() override;
  void Reserved38() override;
  int Reserved104() override;
  int Reserved105() override;
  int Reserved111() override;

  // Order-action limit of a contract: true when the order must be refused.
  bool CheckOrderLimit(const TOrderInsert& order, unsigned* count, unsigned* limit);
  // Work that calls out of the store (close and reopen requests to Trade):
  // run after the outermost hold of the data lock is released, in order.
  void Defer(std::function<void()> work);
  // Work for the hub's worker thread (never the calling adapter's thread).
  void PostWork(std::function<void()> work);
  // Stored order events so far, and a wait (without the data lock) for the
  // next one; false when the deadline passed first.
  std::uint64_t OrderEvents() const { return orderEvents_.load(); }
  bool WaitOrderEvent(std::uint64_t seen, std::chrono::steady_clock::time_point deadline);
  std::vector<TCalcParam> CalcParams();
  // The stored record of an adapter-defined event (17, 24, 60, 64-70, 85,
  // 88, 96, 97) under its key text; null when none.
  const void* FindStoredRecord(std::uint8_t code, const std::string& key);
  const TOrderLinkInfo* FindOrderLink(std::uint32_t id);
  std::size_t StoredOrderCount();

  // ---- IRawTradeSpi ----
  void OnRawEvent(const TRawEvent* event) override;

 private:
  struct Output {
    TRawEvent main{};
    TRawEvent extra[4]{};
    int extras = 0;
    bool notify = false;
    bool loading = false;  // see QueueEvent
    std::vector<char> scratch;  // a short pass-through record at its full size
    void Add(std::uint8_t code, const void* record, char isLast = 'Y') {
      if (extras >= 4) return;
      TRawEvent& e = extra[extras++];
      e = TRawEvent{};
      e.Code = code;
      e.IsLast = isLast;
      e.Record = record;
    }
  };
  struct Estimate;  // Estimates.cpp
  // Session purge and login merge (SessionPurge.cpp).
  struct AccountFilter {
    bool all = true;        // no filter: every record
    std::string sign;       // empty: any sign
    std::string users;      // "^a^b^"
    std::string loginUser;  // the login's own UserNo
    bool Matches(std::string_view recordSign, std::string_view account) const;
    bool MatchesLogin(const TLogin& login) const;
  };
  AccountFilter FilterOf(const TLogin& login);
  template <class Map, class Pred>
  void DiscardMatching(Map& map, Pred match);
  template <class Pred>
  void DiscardLogins(Pred match);
  void DiscardAccounts(const AccountFilter& filter);
  void ParkOrders(const AccountFilter& filter, bool restore);
  void QueueReset();
  void PurgeSession(TLogin& login);
  bool ReconcileLogin(TLogin& login);
  void IndexCalcParam(const TCalcParam* param);
  class Hold {  // scoped data lock
   public:
    explicit Hold(TradeData& data) : data_(data) { data_.LockData(); }
    ~Hold() { data_.UnlockData(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    TradeData& data_;
  };

  void Handle(Output& out);
  bool OnSessionEvent(Output& out);
  void MergeLogin(TLogin& stored, const TLogin& in, int code);
  void SetSessionText(TLogin& login, int reason);
  void OnOrderEvent(Output& out);
  void OnMatchEvent(Output& out);
  // Position tables, summaries, combinations and funds (PositionTables.cpp).
  struct OptionValue {
    std::string sign;
    double positionValue = 0;  // signed market values of the option details
    double premiumTotal = 0;   // signed premiums of the option fills
    std::map<std::string, double> counted;  // per detail PositionNo^Sign
  };
  bool MergePosition(Output& out);
  // Option measures of a detail: sensitivities from the option's snapshot,
  // the underlying's price (0 without one), margins and values at a price update.
  bool QuoteOf(const TLegKey& contract, TQuoteSnapshot* out);
  void OptionSensitivities(TPosition& p);
  bool UnderlyingQuote(const TPosition& p, TLegKey* underlying, double* last, double* preSettle);
  void ApplyOptionPrice(TPosition& detail, const TPositionPrice& r, double open, double calc);
  TPosition* UpdateLevel(const TPosition& p, const TPosition* o, bool total);
  void TakeTotalMargin(const std::string& key, TPosition& total, double shown, double change, bool lotsMoved);
  void Closable(TPosition& total);
  const TWorkingQty* WorkingOf(std::string_view user, std::string_view sign, const TLegKey& contract, char hedge) const;
  // Step 6 of the order follow-up: the working quantities of the order's
  // one or two legs.
  void FollowWorkingQty(Output& out, const TOrder& order);
  // One leg (leg 0 or 1) of an order; the change is counted against what the
  // store counted for that leg before, never against the adapter's WorkingQty.
  void UpdateWorkingQty(Output& out, const TOrder& leg, int legIndex);
  TPositionSummary* ContractSummary(std::string_view user, std::string_view sign, const TLegKey& contract, bool* created);
  TPositionSummary* CommoditySummary(std::string_view user, std::string_view sign, const TLegKey& contract,
                                     bool* created);
  void MergeIntoCommodity(TPositionSummary& s, const TPositionSummary& c, const TPositionSummary* c0, bool totalFed,
                          bool fromTotals);
  void SummaryByMatch(Output& out, const TMatch& fill, IRawTradeApi* adapter);
  void SummaryByTotal(Output& out, const TPosition& total, IRawTradeApi* adapter);
  bool MergePrevPosition(Output& out);
  bool ApplySummaryPrice(Output& out);
  bool MergeCombPosition(Output& out);
  void CompleteMoney(TMoney& money);
  int RiskMode();
  void RegisterSummary(const TPositionSummary& summary);
  bool ApplyPositionPrice(Output& out);
  bool ApplyPositionValue(Output& out);
  void ReplayCalcParam(const TCalcParam& param);
  const TPositionPrice* KeepPrice(std::unique_ptr<TPositionPrice> record);
  // loading: the reporting session is logged in but not ready yet (its
  // records are still loading and are not handed to subscribers one by one).
  void QueueEvent(const TRawEvent& event, bool loading = false);
  // The stored session of an adapter, from its latest session event; null
  // before it has reported one. The hub never reads an adapter's own record,
  // which the adapter's threads keep writing.
  const TLogin* SessionOf(const IRawTradeApi* adapter) const;
  void FinishRequest(IRawTradeApi* adapter, std::uint8_t code, const void* record);
  void PrepareTexts(const TRawEvent& event, void* record);
  template <class T>
  T* StoreCopy(std::map<std::string, std::unique_ptr<T>>& table, const std::string& key, const TRawEvent& e);
  void Retire(std::shared_ptr<void> record) { recycle_.Put(std::move(record)); }
  void ReadParamFile();
  void ReadCalcParamFile();
  bool IsStoredOrder(const void* p) const;
  bool IsStoredLogin(const void* p) const;
  void CountOrderAction(const std::string& account, const TContractKey& contract, std::uint32_t id, bool cancel);
  void CountOrder(const TOrder& order);
  TOrder* StoreOrder(const TOrder& in);
  TOrder* StoreOrderCapped(TOrder& in, bool* changed);
  void RemoveOrder(std::map<std::uint32_t, std::unique_ptr<TOrder>>::iterator it);
  // An order an adapter reports under an id the store holds for another
  // order: the store's own number moves to a free one, or, when both ids
  // are adapters', the arriving order is kept under a number of the
  // store's. The record to update when the order is already stored so;
  // none otherwise (the order is then stored as it stands).
  TOrder* SettleIdClash(TOrder& in);
  // The stored order under `from` takes the free id `to`, in every table
  // keyed by order id.
  void Renumber(std::uint32_t from, std::uint32_t to);
  void LinkUnmatchedChild(Output& out, TOrder& order);
  bool IsStoredLink(const void* p) const { return p != nullptr && linkSet_.count(static_cast<const TOrderLinkInfo*>(p)) != 0; }
  void StoreSized(Output& out, const std::string& key, int size);
  void StoreTradableCommodity(const TRawEvent& e);
  void OnOrderLinkEvent(Output& out);
  void OnExt2ChildEvent(Output& out);
  // The adapter-defined records of one code, and lists of them (StoreQueries.cpp).
  const std::map<std::string, std::unique_ptr<std::vector<char>>>* RecordsOf(std::uint8_t code) const;
  void ListRecords(IDataContainer* out, std::uint8_t code, const std::function<bool(const void*)>& pass);
  void ListSigned(IDataContainer* out, std::uint8_t code, const char* sign);
  void ListTwoTexts(IDataContainer* out, std::uint8_t code, const char* text1, const char* text2);

  Trade* trade_;
  TradeLog tradeLog_;  // fed while the diagnostic switch is on
  NotifyManage notify_;
  RecycleThread recycle_;
  std::int32_t orderShowCount_ = 0;
  bool positionFloatForbid_ = false;
  std::atomic<int> intakes_{0};
  std::atomic<std::uint64_t> orderEvents_{0};
  std::mutex orderEventLock_;
  std::condition_variable orderEventWake_;  // intakes running (shut-down waits for them)

  std::recursive_mutex dataLock_;  // guards everything below
  std::map<std::string, int> localRefs_;
  std::map<std::string, std::unique_ptr<TLogin>> logins_;
  std::map<std::string, std::unique_ptr<TUserInfo>> users_;
  std::map<std::string, std::unique_ptr<TExchangeState>> exchangeStates_;
  std::map<std::uint32_t, std::unique_ptr<TOrder>> orders_;
  std::set<std::uint32_t> numberedHere_;  // ids the store gave orders that came without one
  // A disconnected session's orders and extension records, until its next login.
  std::map<std::uint32_t, std::unique_ptr<TOrder>> parkedOrders_;
  std::map<std::uint32_t, std::unique_ptr<TExt1Record>> parkedExt1_;
  std::map<std::uint32_t, std::unique_ptr<TExt2Record>> parkedExt2_;
  std::map<std::string, TOrder*> orderIndex_;
  std::set<const TOrder*> orderSet_;
  std::map<std::uint32_t, std::unique_ptr<TExt1Record>> ext1_;
  std::map<std::string, TExt1Record*> ext1Index_;                       // KeyText^Sign
  std::map<std::uint32_t, std::map<std::uint32_t, const TOrder*>> ext1Children_;  // by parent id
  std::map<std::string, TExt1Record*> ext1Unmatched_;                   // OrderNo^Sign of a child not yet known
  std::map<std::uint32_t, std::unique_ptr<TExt2Record>> ext2_;
  std::map<std::string, TExt2Record*> ext2Index_;                       // KeyText^Sign
  std::map<std::uint32_t, std::map<std::uint32_t, const TOrder*>> ext2Children_;  // by parent id
  std::map<std::string, TExt2Record*> ext2Unmatched_;                   // OrderNo^Sign of a child not yet known
  std::set<std::string> removedOrders_;      // OrderNo^Sign of orders the cap trimmed
  std::set<std::uint32_t> removalQueue_;     // finished orders the next trim removes
  std::uint32_t trimCursor_ = 1;
  std::map<std::uint32_t, std::unique_ptr<TOrderLinkInfo>> orderLinks_;
  std::set<const TOrderLinkInfo*> linkSet_;
  // Records of the adapter-defined events, by code and key text; each a
  // zeroed buffer of the code's record size.
  std::map<std::uint8_t, std::map<std::string, std::unique_ptr<std::vector<char>>>> records_;
  std::map<std::string, std::set<std::string>> tradable_;  // Sign^ExchangeNo -> commodity texts
  std::map<std::string, std::unique_ptr<TMatch>> matches_;
  std::vector<const TMatch*> matchOrder_;  // arrival order
  std::map<std::uint32_t, std::vector<const TMatch*>> orderMatches_;
  std::map<std::string, std::unique_ptr<TPosition>> positions_;
  std::map<std::string, std::unique_ptr<TPosition>> prevPositions_;
  std::map<std::string, std::unique_ptr<TCombPosition>> combPositions_;
  std::map<std::string, std::unique_ptr<TCombPosition>> combTotals_;
  std::map<std::string, std::unique_ptr<TMatch>> matchSubTotals_;
  std::map<std::string, std::unique_ptr<TMatch>> matchTotals_;
  std::map<std::string, std::unique_ptr<TPosition>> subPositions_;
  std::map<std::string, std::unique_ptr<TPosition>> positionTotals_;
  // The margin of each total as summed from its details. A total whose
  // Deposit differs from it carries the broker's figure, which its adapter
  // writes in place from the broker's position answer.
  std::map<std::string, double> summedTotalMargins_;
  std::map<std::string, std::unique_ptr<TWorkingQty>> workingQty_;
  // The working quantity last counted into workingQty_ per order leg
  // (OrderId * 2 + leg); an entry leaves when the leg stops working.
  std::map<std::uint64_t, std::int32_t> countedWorking_;
  std::map<std::string, OptionValue> optionValues_;  // by account
  std::map<std::string, std::unique_ptr<TAccountMargin>> margins_;
  std::map<std::string, std::unique_ptr<TPositionCount>> positionCounts_;
  std::map<std::string, std::unique_ptr<TPositionSummary>> contractSummaries_;
  std::map<std::string, std::unique_ptr<TPositionSummary>> commoditySummaries_;
  std::unique_ptr<TPositionPrice> lastPrice_;
  std::unique_ptr<TLogin> refusedLogin_;
  // Per adapter (adapters live as long as the hub): the key of its session in
  // logins_ and its own LoginOk and Status as its latest session event gave them.
  struct AdapterSession {
    std::string key;
    char loginOk = 0;
    std::int32_t status = 0;
  };
  std::map<const IRawTradeApi*, AdapterSession> adapterSessions_;
  bool positionNoticeSent_ = false;
  std::chrono::steady_clock::time_point lastPositionNotice_;
  std::uint8_t riskMode_[53] = {};  // Global.RiskMode as the access service returned it
  std::map<std::string, std::unique_ptr<TClose>> closes_;
  std::map<std::string, std::unique_ptr<TMoney>> moneys_;
  std::map<std::string, std::unique_ptr<TUserCurrency>> currencies_;
  std::map<std::string, TUserCurrency*> currencyIndex_;  // CurrencyNo^Sign
  std::map<std::int32_t, std::unique_ptr<std::vector<char>>> notices_;
  std::map<std::string, std::unique_ptr<TErrorInfo>> errors_;
  std::map<std::string, std::unique_ptr<TBankAccount>> bankAccounts_;
  std::map<std::string, std::unique_ptr<TBankTransfer>> bankTransfers_;
  std::map<std::string, std::unique_ptr<TCalcParam>> calcParams_;  // by the exact key
  // Commodity-level records under the commodity key, contract-level futures
  // records under the underlying form.
  std::map<std::string, const TCalcParam*> calcParamIndex_;
  std::map<std::string, std::unique_ptr<TCfmmcToken>> tokens_;
  std::map<std::string, std::unique_ptr<std::vector<char>>> bills_;
  std::vector<std::unique_ptr<TTradeCommodity>> commodityList_;
  std::vector<std::unique_ptr<TTradeContract>> contractList_;
  bool contractsHanded_ = false;
  bool commoditiesHanded_ = false;
  std::map<std::string, std::map<std::string, std::set<std::uint32_t>>> orderCounts_;
  std::map<std::string, std::map<std::string, std::set<std::uint32_t>>> cancelCounts_;
  std::uint32_t orderIdCounter_ = 0;
  std::uint32_t ext1Counter_ = 0;
  std::uint32_t ext2Counter_ = 0;
  TOptionMargin optionMargin_{};
  // The subscriber named when the store subscribes a contract whose snapshot
  // it needs (its callbacks do nothing; the snapshot is read when needed).
  struct QuoteDataSpi final : IVQuoteDataSpi {};
  QuoteDataSpi quoteSpi_;
  // Last: its worker reports into the store, so it goes first.
  std::unique_ptr<PositionCalc> calc_;
  std::unique_ptr<CloudReopen> cloudReopen_;
  void ReopenCloudSessions();
  std::unique_ptr<TBankBalance> bankBalance_;
};

}  // namespace korvane::hub
