// A scriptable ClientLink for client plug-ins' tests: plates with their
// items, exchanges, commodities, contracts and spread definitions,
// registered callback objects per category, and pushes that arrive
// from a thread of the fake's own (as ClientLink's pipe readers call), each
// push waited for before the call returns. Every other operation answers as
// the generated do-nothing stub does.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/ExtendedPipeRecords.h"

namespace fakes {

class FakeClientLink {
 public:
  FakeClientLink();
  ~FakeClientLink();
  FakeClientLink(const FakeClientLink&) = delete;
  FakeClientLink& operator=(const FakeClientLink&) = delete;

  korvane::IClientLink* Api();

  // Plates as the access service lists them; name is UTF-8.
  void AddPlate(const std::string& key, const std::string& utf8Name, const std::string& parentKey);
  void AddPlateItem(const std::string& plateKey, char kind, const std::string& code);

  // A contract's display name and short code, GBK bytes as ClientLink
  // hands them out (GetContractDisplayName, GetContractShortCode).
  void SetContractTexts(const std::string& code, const std::string& gbkName, const std::string& shortCode);
  // A spread or option number's display code (GetContractCodeInfo, which
  // copies the number itself for others).
  void SetCodeInfo(const std::string& code, const std::string& shown);
  // A code-list entry (GetContractNames, GetContractNameCount): a stock's
  // name, GBK bytes.
  void SetCodeName(const std::string& code, const std::string& gbkName);

  // Reference data, listed in the order added (records keep their address
  // for the fake's life). A commodity key is EXCH|T|COMM (the type letter at
  // its second part); its exchange is added with it when missing. A
  // contract's commodity is the one its key begins with (added when
  // missing). Names are bytes as ClientLink hands them out.
  void AddExchange(const std::string& code, const std::string& utf8Name);
  // `firstLeg`: a spread commodity's first leg commodity, added before it.
  void AddCommodity(const std::string& code, char type, const std::string& utf8Name,
                    const std::string& firstLeg = "");
  // related: the commodity key its tabs group with, or empty.
  const korvane::TCommodityEntry* AddCommodity(const std::string& key, const std::string& gbkName,
                                               std::uint8_t precision = 0, const std::string& related = "");
  const korvane::TContractEntry* AddContract(const std::string& code);
  // The contract leaves the list (as an expired one does when ClientLink
  // reloads it); its record stays valid for holders of its pointer.
  void DropContract(const std::string& code);
  // A virtual key (EXCH|Z|COMM|MAIN ...) and the contract it stands for;
  // SetMainContract names the commodity's MAIN key.
  void SetVirtual(const std::string& virtualKey, const std::string& realCode);
  void SetMainContract(const std::string& commodity, const std::string& contract);
  void SetCommodityFlags(const std::string& commodity, int flags);  // GetCommodityTypeMask
  // A commodity's cover mode ('C', 'T', 'U', 'N'; zero until set).
  void SetCoverMode(const std::string& commodity, char mode);
  // Commodities the login's real-time quote rights do not cover
  // (IsOutsideQuoteRights); SetSimulated is the same.
  void SetOutsideQuoteRights(const std::string& commodityKey);
  void SetSimulated(const std::string& commodity);
  // An option series of a commodity (the commodity is added when missing).
  const korvane::TSeriesEntry* AddSeries(const std::string& seriesKey, const std::string& commodityKey);
  // A strike row of a series added before, by value, with its text and the
  // codes of its call and put (each added when given; an empty code leaves
  // that side as it was). GetOptionStrikes and GetOptionContractsByIndex
  // list the rows by value.
  void AddStrike(const std::string& seriesKey, double value, const std::string& text, const std::string& call = "",
                 const std::string& put = "");
  void AddSpreadDef(const std::string& code);  // listed for every kind
  // A definition gone (deleted elsewhere); its name block and precision.
  void RemoveSpreadDef(const std::string& code);
  void SetSpreadName(const std::string& code, const std::string& gbkName, std::uint8_t precision);
  // A definition's leg directions ('B'/'S' per leg), each leg's ratio and
  // its price denominator, fraction step and tick.
  void SetSpreadTerms(const std::string& code, const std::string& legDirects, std::uint64_t legQty,
                      std::uint16_t denominator, double numerator, double tick);
  void SetAllExchange(bool all);
  // A login site's group (GetTrade3151*/3153*): the exchange joins the group,
  // with the commodity key when one is given.
  void AddGroupMember(const std::string& sign, const std::string& exchange, const std::string& commodityKey);
  // The page and subscription requests, in order. op is one of
  // "CreatePage", "FreePage", "SetPageFields", "SetPageContracts",
  // "SortPage", "Subscribe", "Unsubscribe", "Unregister2", "SyncWatchList"
  // (key: the account's user, sortKey: the mode), the option page's
  // "SetOptionPage" (items: strike text, call and put of each row; tags:
  // the rows' tags), "SetOptionPageContracts" (items: underlying, series),
  // "SubscribeKLine" / "UnsubscribeKLine" (bytes: the 145- or 122-byte
  // record; key: its page key; items: its contract), likewise
  // "SubscribeTimeLine" (135), "UnsubscribeTimeLine" (122),
  // "SubscribeDealTicks" (134), "UnsubscribeDealTicks" (122),
  // "HubSubscribeHisQuoteFrom" (key: the page; item: the time),
  // "SendQuoteHub5600" (key: the page; items: contract, series id, first
  // and last time) and
  // "SpreadConfigDel" (key: the tag; item: the spread), "SpreadConfigAdd"
  // (key: the tag; bytes: the records) and "AddLocalSpreadConfig" (bytes).
  struct PageCall {
    std::string op;
    std::string key;                  // page key (empty for subscriptions)
    std::vector<std::string> items;   // contract texts, in order
    std::vector<std::uint32_t> tags;  // SetPageContracts' row tags
    std::vector<std::uint8_t> fields; // SetPageFields' field ids
    char sortKey = 0;
    std::string bytes;                // a record as sent
  };
  std::vector<PageCall> PageCalls() const;
  // A commodity's trading-session points (GetTimeSegmentCount and
  // GetTimeSegment, the extra minutes 0) and its trading minutes a day
  // (GetTradingMinuteCount), the same for every date.
  void SetSessions(const std::string& commodity, const std::vector<korvane::TTimeSegment>& points,
                   int tradingMinutes);
  // CountBars answers through the script (0 without one).
  void SetCountBars(
      std::function<int(const std::string&, char, std::uint32_t, std::uint64_t, std::uint64_t, bool)> script);
  // OffsetBars answers through the script (the time unchanged without one;
  // the script writes how many periods it stepped).
  void SetOffsetBars(
      std::function<std::uint64_t(const std::string&, char, std::uint32_t, std::uint64_t, std::uint32_t*, bool)> script);
  // GetTradingDay answers through the script (0 without one).
  void SetTradingDay(std::function<std::uint64_t(const std::string&, std::uint64_t)> script);
  void ClearPageCalls();

  // IQuoteDataCenterSpi::OnGridCells / OnGridRows to every category-2
  // object, from the push thread.
  void PushGridCells(const std::string& key, const void* cells, std::uint32_t count, bool redraw);
  void PushGridRows(const std::string& key, const void* rows, std::uint32_t count);

  // The commodity information records QryCommodityF10 copies (4307 bytes
  // each, by commodity key); without one it answers 0. The page calls
  // record "QryCommodityF10", "GetDealStat" (key: the page, item: the
  // contract), "View" (items: view, flag), "PanelTicks" (item: code) and the
  // replay's "StartReview", "StopReview", "PrepareReview", "ReviewParams",
  // "StartReplay", "PauseReview", "GetReviewBarCount", "ReviewSeek",
  // "GetReviewStat", "ReviewOrder" with their arguments as items.
  void SetCommodityF10(const std::string& key, const void* record4307);
  // fn on every category-2 (quote) or category-0 (event) object, from the
  // push thread, waited for.
  void PushQuote(const std::function<void(korvane::IQuoteDataCenterSpi*)>& fn);
  void PushEvent(const std::function<void(korvane::IClientEventSpi*)>& fn);

  // The main-commodity list ClientLink holds (entries cut to 20 bytes when
  // handed out), and every SetMainCommodities in order: the entries and
  // whether no array came with them.
  void SetMainCommodityList(const std::vector<std::string>& codes);
  struct MainCommoditySet {
    std::vector<std::string> codes;
    bool nullArray;
  };
  std::vector<MainCommoditySet> MainCommoditySets() const;

  // Callback objects registered under a category, in registration order.
  std::vector<void*> Registered(int category) const;
  // Called on the registering thread after each successful RegisterSpi,
  // outside the fake's lock (it may push from the fake's thread).
  void OnRegistered(std::function<void(int category)> hook);

  // Runs fn on the fake's push thread and waits for it.
  void PushFromThread(const std::function<void()>& fn);
  // IClientEventSpi::OnStateChange to every category-0 object, from the
  // push thread; the same for IConfigSpi::OnConfigBlock.
  void PushState(std::uint8_t state);
  // IClientEventSpi::OnNotify(kind, null) to every category-0 object.
  void PushNotify(std::uint8_t kind);
  void PushConfigBlock(std::uint8_t type, const void* block);
  // IConfigSpi::OnSpreadConfigResult to every category-4 object, from the
  // push thread ('a' with a TSpreadConfig, 'd' with the 101-byte key).
  void PushSpreadConfig(const void* data, std::uint8_t kind, std::uint32_t error);

  // ---- Accounts, settings and orders of the trading panels ----
  // Publishes the account's user and login records as new copies (as
  // ClientLink does when one changes); earlier copies stay readable.
  // GetUsers walks accounts in user-number-and-sign order.
  void SetUser(const std::string& user, const std::string& sign, bool loggedIn);
  // The same with the whole login record given (its user and sign replaced).
  void SetUserLogin(const std::string& user, const std::string& sign, const korvane::TLoginInfo& login);
  void SetFunctionRights(std::uint32_t rights);
  // GetMode's answer: 0 (the full client) until set.
  void SetMode(int mode);
  // The package code GetPackageInfo hands out (GBK, at most 10 bytes).
  void SetPackageNo(const std::string& gbk);
  // The web-site text (offset 62) and installed version (offset 563) of the
  // package record; the record is handed out once a code or one of these is
  // set.
  void SetPackageSite(const std::string& site);
  void SetPackageVersion(const std::string& version);
  // GetQuoteServerAddress's answer for the real-time (false) or history
  // (true) link: the whole record (logon user and password included, as
  // ClientLink hands them); 0 and nothing written while unset.
  void SetQuoteServerAddress(bool history, const korvane::TQuoteAddr& address);
  // GetConfigBlock answers the bytes given (zeros for a type never set).
  void SetConfigBlock(std::uint8_t type, const void* block, std::size_t size);
  // SetConfigBlock, SaveConfigList and DeleteConfigRows as ClientLink would
  // send them (op "block", "save", "delete"; blocks and rows whole, deletions
  // as their keys), in order; each answers the scripted result (0 at first).
  struct ConfigCall {
    std::string op;
    int type;
    std::string bytes;
  };
  std::vector<ConfigCall> ConfigCalls() const;
  void ClearConfigCalls();
  void SetConfigResult(int result);
  // A configuration list: records of one size, in the order given.
  void SetConfigList(std::uint8_t type, std::size_t recordSize, const std::vector<std::string>& records);
  // ---- Funds and settings pages ----
  // IConfigSpi::OnConfigList(type) to every category-4 object, from the
  // push thread.
  void PushConfigList(std::uint8_t type);
  // The currencies of a login sign (GetTradeCurrencyCount and
  // GetTradeCurrencies list them in the order given).
  void SetTradeCurrencies(const std::string& sign, const std::vector<std::string>& currencies);
  // A contract "EXCH|T|COMMODITY|MONTH" of a commodity of that type letter;
  // GetContracts resolves it and GetCommodities its commodity key.
  void AddContract(const std::string& code, char commodityType);
  // A spread definition resolved by its code: two known leg contracts and a formula.
  void AddSpreadDef(const std::string& code, const std::string& leg1, const std::string& leg2,
                    const std::string& formula);
  // A spread definition of two to four legs (known contracts): each leg's
  // direction ('B'/'S') and ratio, the spread's cover mode, tick,
  // denominator and formula; replaces one of the same code. False, nothing
  // added, for fewer than two or more than four legs or an unknown leg.
  struct SpreadLeg {
    std::string contract;
    char direct = 'B';
    std::uint64_t ratio = 1;
  };
  bool AddSpreadDef(const std::string& code, const std::vector<SpreadLeg>& legs, char coverMode, double tick,
                    std::uint16_t denominator, const std::string& formula = "");
  // GetSpreadDefs lists the definition for kind 'E' or 'S' only (other
  // kinds always).
  void SetSpreadKind(const std::string& code, char kind);
  // InsertOrderEx: every 437-byte request kept with the id it was given
  // (ids count from 1).
  struct SentOrder {
    std::string bytes;
    std::uint32_t requestId;
  };
  std::vector<SentOrder> SentOrders() const;
  // BroadcastCommonUI's blocks (1,024 bytes each), in order. GetUserRecord
  // gives the first account of a user whose login is logged in (SetUser).
  std::vector<std::string> CommonUIBlocks() const;
  // Called inside BroadcastCommonUI with the block, without the fake's lock.
  void OnCommonUI(std::function<void(const std::string& block)> hook);
  // The next `count` InsertOrderEx writes fail (-1, no id, nothing kept).
  void FailOrderWrites(int count);
  // Called inside InsertOrderEx, before it returns the id (an answer may
  // beat the id to its sender); without the fake's lock.
  void OnOrderSent(std::function<void(std::uint32_t id, const std::string& bytes)> hook);
  // Called inside ActionExt2, SendTrade304C, Req6260 and QryOrder once the request id
  // is given, before the call returns it (an answer may beat the id to its
  // sender); without the fake's lock.
  void OnQuerySent(std::function<void(const std::string& op, std::uint32_t id)> hook);
  // The click panels' requests in order: "Req6530 tag|user|sign|contract|
  // hedge|flags", "Req6533 tag", "Req6570", "Req6572", "QryOptionMargin
  // user|sign|contract|hedge|price"; the price pushes' "Req6500 user|sign|
  // contract|hedge", "Req6503", "Req6510 contract", "Req6513", "Req6520
  // user|sign|contract|direct|hedge", "Req6523".
  std::vector<std::string> PanelCalls() const;
  // fn on every category-7 object, from the push thread, waited for; an
  // UnregisterSpi of category 7 waits for a push under way, as ClientLink.
  void PushCommonUI(const std::function<void(korvane::ICommonUISpi*)>& fn);
  // ---- Trade tables of the trade views ----
  // OpenTable, QryTable and ModifyTable (their 32- and 30-byte records),
  // SetTableConfig (the table name's 21 bytes, then the 105-byte filters),
  // DeleteConditionOrders (user, count, ids) and ExportTable (the name's 21
  // bytes, the path with its terminator, the form byte), in order.
  struct TableCall {
    std::string op;
    std::string bytes;
  };
  std::vector<TableCall> TableCalls() const;
  void ClearTableCalls();
  // Order lists: the order actions are table calls too (ModifyConditionOrder,
  // Req6120, SendTable4200, SuspendOrder, ResumeOrder, CancelOrder,
  // CancelExt1, InsertExt1; ActionExt2, SendTrade304C and Req6260 of the
  // strategy views, answered with request ids; the chart's
  // CancelSpreadOrder, SpreadOrderOp6258/625A/625C and Req6800: the record
  // or the id as sent); the next `count` writes of one of them (or of
  // OpenTable) fail (-1, nothing kept).
  void FailOrderActions(const std::string& op, int count);
  // The order windows' requests InsertOrder (357 bytes, answered with the
  // next request id), InsertConditionOrder (429) and InsertSpreadOrder (887)
  // are table calls of those names, and so are the fast order's
  // InsertOrderCheck (447) and QuickOperation (126: operation, user,
  // contract); FailOrderActions fails them too. Their records, in order:
  std::vector<std::string> OrderRequests(const std::string& op) const;
  // GetConfigValue's record of a type and key (copied whole into the
  // caller's record): the key itself, its commodity form or "Default".
  void SetConfigValue(int type, const std::string& key, const std::string& record);
  // The local spread list (GetLocalSpreadConfigCount, GetLocalSpreadConfigs).
  void AddLocalSpreadConfig(const korvane::TSpreadConfig& config);
  // fn on every category-3 object, from the push thread, waited for.
  void PushTradeViews(const std::function<void(korvane::ITradeViewsSpi*)>& fn);
  // ---- Option series and the option model ----
  // A series' underlying contract (added when missing) and days to expiry.
  void SetSeriesTerms(const std::string& seriesKey, const std::string& underlyingCode, int days);
  // A commodity's numbers (added when missing).
  void SetCommodityTerms(const std::string& key, std::uint8_t precision, double tickSize, float strikeScale,
                         double multiplier, std::uint16_t denominator = 1);
  // CalcOptionPrice and CalcOptionImplied answer through these scripts
  // (called without the fake's lock); without one they answer 0 and -1
  // and leave the result untouched. Every call is kept.
  struct OptionCall {
    std::string series, strike;
    double underlying = 0, volatility = 0, optionPrice = 0;
    int days = 0;
    double rate = 0;
    bool isCall = false, implied = false;
  };
  void SetOptionPrice(std::function<int(const OptionCall&, korvane::OptionPriceResult*)> script);
  void SetOptionImplied(std::function<int(const OptionCall&, double*)> script);
  std::vector<OptionCall> OptionCalls() const;
  void ClearOptionCalls();

  // IClientTradeSpi::OnUserInfoUpdate / OnLoginStateNotice(null) to every
  // category-1 object, from the push thread.
  void PushUserInfoUpdate();
  void PushLoginState();

  // ---- Logins of the login plug-in ----
  // Publishes a login record as a new copy (earlier copies stay readable);
  // GetLogins walks the current copies in user-and-sign order.
  void PublishLogin(const korvane::TLoginInfo& login);
  // IClientTradeSpi::OnLoginStateNotice with a copy of the record, and
  // IClientEventSpi::OnQuoteLogin, from the push thread.
  void PushLoginNotice(const korvane::TLoginInfo& login);
  void PushQuoteLogin(std::uint8_t kind, std::int32_t error);
  // IClientTradeSpi::OnTradeEvent with a copy of the record.
  void PushTradeEvent(std::uint8_t kind, const std::string& record);
  // Companies (63-byte records) and trade addresses (747-byte records) in
  // the order added; the address walk goes by company code and site key.
  void AddCompany(const std::string& code, const std::string& utf8Name, std::uint8_t flags);
  void AddTradeAddress(const korvane::TSiteInfo& site);
  // A configuration switch (53-byte record) that GetConfigSwitches finds by
  // its key.
  void SetConfigSwitch(const std::string& key, std::int32_t value, std::uint8_t flag);
  // The login requests in order: op "TradeLogin" (the 118-byte record),
  // "TradeLogout" (user|sign), "QryTrade30D0" (42 bytes), "QryTrade31A0"
  // (64 bytes), "ChangePassword" (85 bytes), "SendTrade3066" (user|user);
  // the quote authentication and QR requests (see the .cpp).
  struct TradeCall {
    std::string op;
    std::string bytes;
  };
  std::vector<TradeCall> TradeCalls() const;
  void ClearTradeCalls();
  // ---- Bank accounts and transfers ----
  // A bank account GetBankAccounts lists in key order (user, sign, bank,
  // account); the bank requests are trade calls ("QryBankBalance",
  // "BankTransfer", "QryBankTransfer", "QryMoney"); the statement request
  // is one too ("QryBill").
  void AddBankAccount(const korvane::TBankAccountData& account);
  // fn on every category-1 object, from the push thread, waited for; an
  // UnregisterSpi of category 1 waits for a push under way, as ClientLink.
  void PushTrade(const std::function<void(korvane::IClientTradeSpi*)>& fn);

  // ---- Ladder and combination quotes ----
  // A server spread configuration GetSpreadConfigs finds by its key.
  void AddSpreadConfig(const korvane::TSpreadConfig& config);
  // QryOrder ("QryOrder user|sign|contract", answered with the next
  // request id, counting from 100) and CancelOrder ("CancelOrder <order id>"),
  // in order.
  std::vector<std::string> OrderCalls() const;
  void ClearOrderCalls();
  // fn on every category-8 object, from the push thread, waited for.
  // The price-alert requests in order: "PriceAlertAdd" (the 351-byte
  // record), "PriceAlertDel" (the key), "PriceAlertQry", "QryAlertMessages",
  // "DeleteAlertMessages" (the key in UTF-8), "SendPriceAlert5A20" (the key),
  // the radar's "SendPriceAlert5A15" (the 5,092-byte batch), "SendPriceAlert5A17"
  // (the 195-byte conditions) and "SendPriceAlert5A19" (the 42-byte stop).
  struct AlertCall {
    std::string name;
    std::string bytes;
  };
  std::vector<AlertCall> AlertCalls() const;
  void ClearAlertCalls();
  // fn on every category-6 (price alert) object, from the push thread.
  void PushPriceAlert(const std::function<void(korvane::IClientPriceAlertSpi*)>& fn);
  void PushSwtTrade(const std::function<void(korvane::ISwtTradeSpi*)>& fn);

 private:
  // Reference data; the caller holds the fake's lock.
  korvane::TExchangeEntry* ExchangeLocked(const std::string& code);
  korvane::TCommodityEntry* CommodityLocked(const std::string& key);
  korvane::TCommodityEntry* PutCommodityLocked(const std::string& key, char type, const std::string& name,
                                               std::uint8_t precision, const std::string& related);
  class Api_;
  std::unique_ptr<Api_> api_;
};

}  // namespace fakes
