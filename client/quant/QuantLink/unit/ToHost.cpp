// What the unit sends StrategyHost of its own accord: the start sequence
// (the quote link's state, the contract records, the bar subscriptions and
// the account queries), the answers to the quote-link steps and login
// changes, the account switch and the report requests; and the request
// table that maps ClientLink's request numbers to StrategyHost's.
#include <algorithm>
#include <cstring>

#include "DebugPrint.h"
#include "FrameBuild.h"
#include "Lifecycle.h"
#include "TimeText.h"
#include "engine/QuantEngine.h"
#include "unit/Fields.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Codepage.h"

namespace korvane::quantlink {
namespace {

using namespace fields;

// SendContracts sends a frame as soon as 30 records are waiting. A text therefore starts with at
// most 29 and adds at most 5, so a frame never holds more than 34, well under the 46 that fit.
constexpr std::size_t kContractsPerFrame = 30;
// A 32 frame holds at most 46 records of 707 bytes.
constexpr std::size_t kContractsFit = (kMaxStrategyFrameLength - sizeof(FrameHead)) / sizeof(ContractRecord);
// One text adds at most its own record and four legs.
constexpr std::size_t kRecordsPerText = 5;
// A change to the record size, the frame head or the frame limit that alters this number stops the
// build, so the two constants beside it get checked again.
static_assert(kContractsFit == 46);

// ClientLink's texts (contracts, accounts) are GBK; the log takes them so.
std::wstring GbkWide(const std::string& text) { return platform::ToWide(text, platform::kCodePageGbk); }

// The key of the commodity's trading-time template.
std::string TimeTemplateKey(const std::string& commodity, char type) {
  // Types other than these two use the commodity key itself as the template key.
  if (type != 'S' && type != 'M') return commodity;
  std::size_t bar = commodity.find('|');
  // Without a '|' followed by at least one character there is no type letter to replace, and
  // key[bar + 1] below would lie outside the text. Such a key is returned unchanged.
  if (bar == std::string::npos || bar + 1 >= commodity.size()) return commodity;
  std::string key = commodity;
  // The letter after the first '|' becomes 'F': with type 'S', "X|S|AB" gives "X|F|AB".
  key[bar + 1] = 'F';
  if (type == 'M') {
    std::size_t amp = key.find('&', bar + 3);
    if (amp != std::string::npos) key.resize(amp + 1);
  }
  return key;
}

// The option series of an option contract: the text up to the first 'C'
// after the commodity key, else the first 'P'; at most 50 characters.
std::string OptionSeries(const std::string& contract, std::size_t commodityLength) {
  // The search starts behind the commodity key so that a 'C' or 'P' inside the key is not taken
  // for the option side. With key "X|O|AB" (length 6), the contract "X|O|AB|2401C100" has its 'C'
  // at 11 and gives "X|O|AB|2401". A text with neither letter gives an empty series.
  std::size_t at = contract.find('C', commodityLength);
  if (at == std::string::npos) at = contract.find('P', commodityLength);
  if (at == std::string::npos) return "";
  return contract.substr(0, std::min<std::size_t>(at, 50));
}

// Returns null for a missing user, a user without a login and a login that is not ready, so a
// caller needs just one test.
const TLoginInfo* LoggedInLogin(const TUserRecord* user) {
  if (user == nullptr || user->Login == nullptr) return nullptr;
  return user->Login->IsReady != 0 ? user->Login : nullptr;
}

}  // namespace

// ---- The request table ----

bool CStrategyUnit::HoldsRequest(std::uint32_t clientLink) {
  std::lock_guard<std::mutex> lock(requestLock_);
  return requests_.count(clientLink) != 0;
}

// Returns 0 both for a number that is not in the table and for one mapped to 0, as this unit's own
// queries are. HoldsRequest tells the two cases apart.
std::uint32_t CStrategyUnit::FindRequest(std::uint32_t clientLink) {
  std::lock_guard<std::mutex> lock(requestLock_);
  auto found = requests_.find(clientLink);
  return found == requests_.end() ? 0 : found->second;
}

void CStrategyUnit::MapRequest(std::uint32_t clientLink, std::uint32_t host) {
  // 0 is every push's number: a request ClientLink did not number maps nothing.
  if (clientLink == 0) return;
  std::lock_guard<std::mutex> lock(requestLock_);
  // A number that is already in the table takes the newer StrategyHost number.
  requests_[clientLink] = host;
}

// ---- Frames of one record ----

bool CStrategyUnit::SendOne(std::uint16_t id, const void* record, std::uint16_t size, std::uint32_t requestId) {
  // Builds a frame with a single record. The builder owns the bytes and must live until SendFrame
  // returns, so the frame is sent from here and not handed to the caller.
  auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
  b->Begin(id, requestId, size, 1);
  b->Append(record, size);
  return SendFrame(b->Finish(), b->Length());
}

// Server 'Q' stands for the quote link and goes with an empty user; server 'T' goes with the
// account whose login is not ready.
void CStrategyUnit::SendServerState(char server, std::uint8_t state, const std::string& user) {
  ServerStateRecord r{};
  r.ServerType = server;
  r.EventType = state;
  SetField(r.UserNo, sizeof r.UserNo, user);
  SendOne(StrategyMsg::ServerState, &r, sizeof r);
}

// Copies the users out under the lock so that callers can loop without holding it. The list ends
// at the first empty slot, which keeps a user's index in the list equal to its slot; StartStrategy
// and RefreshLogins pass that index on to QueryAccount.
std::vector<std::string> CStrategyUnit::ConfiguredUsers() {
  std::lock_guard<std::mutex> lock(dataLock_);
  std::vector<std::string> users;
  for (int i = 0; i < 10 && config_.UserNo[i][0] != 0; ++i)
    users.push_back(Field(config_.UserNo[i], sizeof config_.UserNo[i]));
  return users;
}

// ---- The start sequence (after the configuration's answer) ----

bool CStrategyUnit::StartStrategy() {
  // The quote link's state goes out first: 2 if the last step was 11, otherwise 1, the same
  // mapping OnClientEvent uses for later changes.
  SendServerState('Q', engine_.LastQuoteStep() == 11 ? 2 : 1, "");
  // A contract that cannot be resolved ends the start here, before bars are subscribed or accounts
  // queried.
  if (!SendContracts()) return false;
  SubscribeBars();
  const std::vector<std::string> users = ConfiguredUsers();
  for (std::size_t i = 0; i < users.size(); ++i) {
    {
      std::lock_guard<std::mutex> lock(dataLock_);
      // emplace leaves an existing entry as it is. A new user starts as not logged in, so the
      // first RefreshLogins that finds the login ready sees a change. The lock is released before
      // QueryAccount, which takes the same non-recursive mutex itself.
      logins_.emplace(users[i], false);
    }
    QueryAccount(static_cast<int>(i));
  }
  return true;
}

// Collects the contract texts of the configuration, turns them into records and sends them in
// chained frames, subscribing to quotes on the way. A text that cannot be resolved is logged and
// gives false.
bool CStrategyUnit::SendContracts() {
  IClientLink* link = engine_.Link();
  // A set, so a contract named by several bar series or by both lists is looked up, subscribed and
  // sent once.
  std::set<std::string> texts;
  {
    std::lock_guard<std::mutex> lock(dataLock_);
    for (std::uint32_t i = 0; i < Cap(config_.ContCount, 50); ++i) {
      std::string t = Field(config_.ContValue[i].ContractNo, sizeof config_.ContValue[i].ContractNo);
      if (!t.empty()) texts.insert(t);
    }
    for (std::uint32_t i = 0; i < Cap(config_.SubContCount, 10); ++i) {
      std::string t = Field(config_.SubContNo[i], sizeof config_.SubContNo[i]);
      if (!t.empty()) texts.insert(t);
    }
  }
  std::vector<ContractRecord> records;
  // Chain 1 means that further frames follow, chain 0 marks the last. The records are cleared
  // after sending, so the next frame starts empty.
  auto send = [&](std::uint8_t chain) {
    auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
    b->Begin(StrategyMsg::ContractData, 0, sizeof(ContractRecord), static_cast<std::uint16_t>(records.size()), chain);
    for (const ContractRecord& r : records) b->Append(&r, sizeof r);
    SendFrame(b->Finish(), b->Length());
    records.clear();
  };
  auto subscribe = [&](const std::string& contract) {
    // A number is mapped to 0, the number of a push, because StrategyHost made no request of its
    // own here. A result of 0 gives nothing to map.
    if (std::uint32_t n = engine_.AddQuoteInterest(contract, id_); n != 0) MapRequest(n, 0);
  };
  auto remember = [&](const std::string& contract, const ContractRecord& r) {
    std::lock_guard<std::mutex> lock(dataLock_);
    contracts_.insert(contract);
    exchanges_.insert(Field(r.ExchangeNo, sizeof r.ExchangeNo));
    commodities_.insert(Field(r.CommodityNo, sizeof r.CommodityNo));
  };
  for (const std::string& text : texts) {
    if (records.size() + kRecordsPerText > kContractsFit) send(1);
    if (text.rfind("SPD", 0) == 0) {
      // Without a link the spread stays null and the start fails just below, so the later use of
      // link in this branch needs no test of its own.
      const TContractEntry* spread = link != nullptr ? link->FindSpreadContract(text.c_str()) : nullptr;
      if (spread == nullptr) {
        Log('E', FormatWide(engine_.Text(0), id_, GbkWide(text).c_str()));
        return false;
      }
      const std::string code = Field(spread->ContractNo, sizeof spread->ContractNo);
      {
        std::lock_guard<std::mutex> lock(dataLock_);
        // Both directions are kept: StrategyHost knows the spread by its "SPD" text, ClientLink by
        // its own code.
        spreadToLink_[text] = code;
        spreadToHost_[code] = text;
      }
      ContractRecord r{};
      if (!FillContractRecord(code, r)) {
        Log('E', FormatWide(engine_.Text(0), id_, GbkWide(code).c_str()));
        return false;
      }
      // Subscription and bookkeeping need ClientLink's code, so they come before the record's
      // ContractNo is overwritten with the "SPD" text. In the opposite order the code would be
      // lost from the record and contracts_ would hold the wrong name.
      subscribe(Field(r.ContractNo, sizeof r.ContractNo));
      remember(Field(r.ContractNo, sizeof r.ContractNo), r);
      SetField(r.ContractNo, sizeof r.ContractNo, text);
      records.push_back(r);
      TSpreadDefEntry def{};
      if (link->GetSpreadDefs(code.c_str(), &def, 1, false, 'E') == 1) {
        // The cap of four legs is what kRecordsPerText relies on: the spread's own record and four
        // legs make five.
        for (std::uint64_t i = 0; i < Cap(def.LegCount, 4); ++i) {
          if (def.Legs[i] == nullptr) continue;
          const std::string leg = Field(def.Legs[i]->ContractNo, sizeof def.Legs[i]->ContractNo);
          ContractRecord l{};
          FillContractRecord(leg, l);
          records.push_back(l);
          std::lock_guard<std::mutex> lock(dataLock_);
          contracts_.insert(leg);
          exchanges_.insert(Field(r.ExchangeNo, sizeof r.ExchangeNo));
          commodities_.insert(Field(r.CommodityNo, sizeof r.CommodityNo));
        }
      }
    } else {
      ContractRecord r{};
      if (!FillContractRecord(text, r)) {
        Log('E', FormatWide(engine_.Text(0), id_, GbkWide(text).c_str()));
        return false;
      }
      remember(text, r);
      subscribe(text);
      records.push_back(r);
      // BuildContractRecord fills RealContractNo for commodity type 'Z' alone. For the other types
      // it stays empty and no second record is added.
      const std::string real = Field(r.RealContractNo, sizeof r.RealContractNo);
      if (!real.empty()) {
        ContractRecord v{};
        FillContractRecord(real, v);
        records.push_back(v);
        std::lock_guard<std::mutex> lock(dataLock_);
        contracts_.insert(real);
        exchanges_.insert(Field(r.ExchangeNo, sizeof r.ExchangeNo));
        commodities_.insert(Field(r.CommodityNo, sizeof r.CommodityNo));
        // Keeps the real contract that StrategyHost was told about; CheckUnderlying compares the
        // current one with it.
        underlying_[text] = real;
      }
    }
    if (records.size() >= kContractsPerFrame) send(1);
  }
  // The closing frame goes out even with no records left, since its chain value of 0 tells the
  // receiver that the list is complete.
  send(0);
  return true;
}

bool CStrategyUnit::FillContractRecord(const std::string& text, ContractRecord& record) {
  return BuildContractRecord(engine_, text, record);
}

// Fills a record from ClientLink's tables. False means that there is no link or that the lookup
// did not give exactly one contract. A contract found without its commodity returns true with just
// ContractNo filled.
bool CStrategyUnit::BuildContractRecord(CQuantEngine& engine, const std::string& text, ContractRecord& record) {
  std::memset(&record, 0, sizeof record);
  SetField(record.ContractNo, sizeof record.ContractNo, text);
  IClientLink* link = engine.Link();
  if (link == nullptr) return false;
  const TContractEntry* entry = nullptr;
  if (link->GetContracts("", text.c_str(), &entry, 1, false) != 1) return false;
  if (entry == nullptr || entry->Commodity == nullptr) return true;
  const TCommodityEntry& commodity = *entry->Commodity;
  const TCommodityCore& core = commodity.Core;
  const std::string key = Field(core.CommodityNo, sizeof core.CommodityNo);
  SetField(record.CommodityNo, sizeof record.CommodityNo, key);
  record.CommodityType = core.CommodityType;
  SetField(record.CommodityName, sizeof record.CommodityName, Field(core.Name, sizeof core.Name));
  // Copied bit for bit, without conversion, starting at the price tick's numerator.
  std::memcpy(&record.CommodityValue64, &core.PriceTickNumerator, sizeof record.CommodityValue64);
  record.CommodityValue16 = core.Denominator;
  record.PriceTick = core.TickSize;
  record.PricePrec = core.Precision;
  record.ContractSize = core.ContractSize;
  record.StrikeMultiplier = core.StrikeMultiplier;
  record.CoverMode = core.CoverMode;
  record.OptionStyle = core.OptionStyle;
  // Expiry and underlying are looked up separately by the series. If one lookup fails, its field
  // stays zero and the other is still filled.
  if (core.CommodityType == 'O') {
    const std::string series = OptionSeries(text, key.size());
    if (!series.empty()) {
      const TSeriesEntry* s = nullptr;
      if (link->GetOptionSeries(key.c_str(), series.c_str(), &s, 1, false) != 0 && s != nullptr)
        record.ExpiryDate = s->ExpiryDate;
      const TContractEntry* u = nullptr;
      if (link->GetOptionUnderlying(series.c_str(), "", &u, 1, false) != 0 && u != nullptr)
        SetField(record.UnderlyingNo, sizeof record.UnderlyingNo, Field(u->ContractNo, sizeof u->ContractNo));
    }
  } else if (core.CommodityType == 'Z') {
    // Here the pair's value is the real contract behind the virtual one; it fills both the real
    // and the underlying field.
    TCodePair pair{};
    if (link->GetVirtualContracts(text.c_str(), &pair, 1, false) == 1) {
      SetField(record.RealContractNo, sizeof record.RealContractNo, Field(pair.Value, sizeof pair.Value));
      SetField(record.UnderlyingNo, sizeof record.UnderlyingNo, Field(pair.Value, sizeof pair.Value));
    }
  }
  if (commodity.Exchange != nullptr) {
    SetField(record.ExchangeNo, sizeof record.ExchangeNo,
             Field(commodity.Exchange->Info.ExchangeNo, sizeof commodity.Exchange->Info.ExchangeNo));
    SetField(record.ExchangeName, sizeof record.ExchangeName,
             Field(commodity.Exchange->Info.ExchangeName, sizeof commodity.Exchange->Info.ExchangeName));
  }
  const std::string timeKey = TimeTemplateKey(key, core.CommodityType);
  const int points = link->GetTimeSegmentCount(timeKey.c_str(), 0);
  // A negative count becomes 0 and a larger one is cut: 18 points give 16 in the record and a log
  // line, 5 give 5.
  const int kept = std::clamp(points, 0, 16);
  if (points > 16)
    engine.Log(Wide(quant::FormatString("QuantLink: %d session points of %s, the first 16 are sent", points,
                                         timeKey.c_str())));
  for (int i = 0; i < kept; ++i) {
    int flag = 0;
    const TTimeSegment* point = link->GetTimeSegment(timeKey.c_str(), static_cast<std::int16_t>(i), 0, &flag);
    if (point == nullptr) break;
    // SessionCount starts at 0 from the memset and grows with each copied point, so it stays right
    // if a missing point ends the loop early.
    std::memcpy(&record.Sessions[record.SessionCount++], point, sizeof(SessionPoint));
  }
  return true;
}

bool CStrategyUnit::SubscribeBars() {
  std::vector<BarSeriesSlot> slots;
  {
    // The slots are copied and dataLock_ is released before the table lock is taken. Below,
    // dataLock_ is taken while the table lock is held, and QueryAccount does the same. Taking them
    // the other way round could deadlock.
    std::lock_guard<std::mutex> lock(dataLock_);
    for (std::uint32_t i = 0; i < Cap(config_.ContCount, 50); ++i)
      slots.push_back(config_.ContValue[i]);
  }
  // ClientLink's thread routes every answer by its number under the strategy
  // table's lock: held while the requests go out and their numbers are
  // entered, an answer that beats its number waits for it.
  std::lock_guard<std::recursive_mutex> table(engine_.TableLock());
  for (const BarSeriesSlot& slot : slots) {
    const std::string contract = Field(slot.ContractNo, sizeof slot.ContractNo);
    // Layout of the request: text in bytes 0 to 99 with byte 100 left zero, bar type at 101, slice
    // at 102 to 105, count at 106 to 109, flag at 110, date at 111 to 118. The numbers are copied
    // with memcpy because their offsets need not be aligned.
    std::uint8_t request[119] = {};
    const std::string linkText = TranslateSpread(contract, true);
    std::memcpy(request, linkText.data(), std::min<std::size_t>(linkText.size(), 100));
    request[101] = static_cast<std::uint8_t>(slot.KLineType);
    std::memcpy(request + 102, &slot.KLineSlice, 4);
    std::uint32_t count = 0;
    std::uint8_t flag = 1;
    // The start type chooses how far back the bars go: 'A' asks for 1000000, 'N' for 1, 'Q' for
    // the slot's own count. 'D' leaves the count at 0 and gives a start date instead. Other types
    // send count 0 and flag 0.
    switch (slot.KLineStartType) {
      case 'A':
        count = 1000000;
        break;
      case 'N':
        count = 1;
        break;
      case 'Q':
        count = slot.KLineCount;
        break;
      case 'D':
        std::memcpy(request + 111, &slot.KLineDate, 8);
        break;
      default:
        flag = 0;
        break;
    }
    std::memcpy(request + 106, &count, 4);
    request[110] = flag;
    if (std::uint32_t n = engine_.AddBarInterest(request, id_); n != 0) MapRequest(n, 0);
    std::lock_guard<std::mutex> lock(dataLock_);
    // The key uses the contract as StrategyHost names it, not the translated text: contract "AB",
    // type 'x' and slice 5 give "AB^x^5".
    barSeries_.insert(quant::FormatString("%s^%c^%d", contract.c_str(), slot.KLineType, slot.KLineSlice));
  }
  return true;
}

bool CStrategyUnit::QueryAccount(int slot) {
  // The result is true on every path: a slot out of range or empty has nothing to query, and a
  // missing login is reported to StrategyHost instead of failing the start.
  if (slot < 0 || slot >= 10) return true;
  std::string user;
  {
    std::lock_guard<std::mutex> lock(dataLock_);
    user = Field(config_.UserNo[slot], sizeof config_.UserNo[slot]);
  }
  if (user.empty()) return true;
  // As for the bars: the answers wait until their numbers are entered.
  std::lock_guard<std::recursive_mutex> table(engine_.TableLock());
  IClientLink* link = engine_.Link();
  const auto* record = link != nullptr ? static_cast<const TUserRecord*>(link->GetUserRecord(user.c_str())) : nullptr;
  const TLoginInfo* login = LoggedInLogin(record);
  if (login == nullptr) {
    SendServerState('T', 2, user);
    Log('E', FormatWide(L"关联资金账号%ls未登录", GbkWide(user).c_str()));
    return true;
  }
  // A login is found only through the link and the user record, so both are known to be non-null
  // from here on.
  const std::string sign = Field(record->Sign, sizeof record->Sign);
  std::vector<std::string> futures;
  {
    std::lock_guard<std::mutex> lock(dataLock_);
    SetField(config_.Sign[slot], sizeof config_.Sign[slot], sign);
    for (std::uint32_t i = 0; i < Cap(config_.ContCount, 50); ++i)
      futures.push_back(Field(config_.ContValue[i].ContractNo, sizeof config_.ContValue[i].ContractNo));
  }
  engine_.AddStrategyAccount(user, sign, id_);
  auto keep = [&](std::uint32_t n) {
    if (n != 0) MapRequest(n, 0);
  };
  for (const std::string& contract : futures) {
    const TContractEntry* entry = nullptr;
    // Calculation parameters are asked for contracts of type 'F' alone; the others, and contracts
    // that are not found, are skipped.
    if (link->GetContracts("", contract.c_str(), &entry, 1, false) != 1 || entry == nullptr ||
        entry->Commodity == nullptr || entry->Commodity->Core.CommodityType != 'F')
      continue;
    std::uint32_t n = 0;
    link->QryCalcParam(user.c_str(), sign.c_str(), contract.c_str(), &n);
    keep(n);
  }
  std::uint32_t n = 0;
  link->QryOrder(user.c_str(), sign.c_str(), "", &n);
  keep(n);
  engine_.Log(L"会话号：" + std::to_wstring(n) + L"，请求查询资金账号" + GbkWide(user) + L"委托数据");
  // Reset before the next query, so a call that sets no number cannot map the previous one again;
  // keep drops the 0.
  n = 0;
  link->QryMatch(user.c_str(), sign.c_str(), "", &n);
  keep(n);
  engine_.Log(L"会话号：" + std::to_wstring(n) + L"，请求查询资金账号" + GbkWide(user) + L"成交数据");
  n = 0;
  {
    // The answer can come before this call returns: the number is entered
    // in the account query table before the request table.
    link->QryPosition(user.c_str(), sign.c_str(), "", &n);
    if (n != 0) {
      std::lock_guard<std::mutex> lock(dataLock_);
      accountQueries_[n] = user;
    }
    keep(n);
  }
  engine_.Log(L"会话号：" + std::to_wstring(n) + L"，请求查询资金账号" + GbkWide(user) + L"持仓数据");
  const std::string api = Field(login->TradeApi, sizeof login->TradeApi);
  // This query returns no request number, so nothing is entered in the table for it. The currency
  // argument depends on the name of the login's trade API.
  link->QryMoney(user.c_str(), sign.c_str(), api.find("Cindral") != std::string::npos ? "Base" : "CNY");
  n = 0;
  link->QryExchangeState(sign.c_str(), &n);
  keep(n);
  engine_.Log(L"会话号：" + std::to_wstring(n) + L"，请求查询资金账号" + GbkWide(user) + L"交易所状态数据");
  return true;
}

// ---- Events of the quote link and the logins ----

void CStrategyUnit::OnClientEvent(std::uint8_t step) {
  // Steps 10 and 11 are passed on as the quote link's state. Step 5 leads to a new check of the
  // virtual contracts' mapping. Other steps are ignored.
  if (closing_.load()) return;
  if (step == 10 || step == 11) {
    SendServerState('Q', step == 11 ? 2 : 1, "");
    return;
  }
  if (step != 5) return;
  std::vector<std::string> texts;
  {
    // The texts are copied so that CheckUnderlying runs without dataLock_, which it takes itself.
    std::lock_guard<std::mutex> lock(dataLock_);
    for (std::uint32_t i = 0; i < Cap(config_.ContCount, 50); ++i)
      texts.push_back(Field(config_.ContValue[i].ContractNo, sizeof config_.ContValue[i].ContractNo));
    for (std::uint32_t i = 0; i < Cap(config_.SubContCount, 10); ++i)
      texts.push_back(Field(config_.SubContNo[i], sizeof config_.SubContNo[i]));
  }
  for (const std::string& text : texts) CheckUnderlying(text);
}

void CStrategyUnit::CheckUnderlying(const std::string& text) {
  IClientLink* link = engine_.Link();
  // closing_ is read again for each text, so a close that begins during the loop stops the
  // remaining checks.
  if (link == nullptr || text.empty() || closing_.load()) return;
  TCodePair pair{};
  if (link->GetVirtualContracts(text.c_str(), &pair, 1, false) != 1) return;
  const std::string contract = Field(pair.Code, sizeof pair.Code);
  const std::string now = Field(pair.Value, sizeof pair.Value);
  std::string before;
  std::uint32_t trigger;
  {
    std::lock_guard<std::mutex> lock(dataLock_);
    auto found = underlying_.find(contract);
    // Contracts that were not sent with a real contract have no entry, and an unchanged mapping
    // needs no action.
    if (found == underlying_.end() || found->second == now) return;
    before = found->second;
    trigger = config_.TriggerWay;
  }
  // With this bit set in the configuration StrategyHost is told of the old and new contract and
  // the strategy keeps running. Without it the change is logged as an error and the strategy is
  // unloaded, after dataLock_ has been released.
  if ((trigger & kTriggerUnderlying) != 0) {
    UnderlyingChangeRecord r{};
    SetField(r.ContractNo, sizeof r.ContractNo, contract);
    SetField(r.OriginCont, sizeof r.OriginCont, before);
    SetField(r.NewCont, sizeof r.NewCont, now);
    SendOne(StrategyMsg::UnderlyingChange, &r, sizeof r);
    return;
  }
  Log('E', FormatWide(L"[%u]: The Underlying mapping relationship of %ls has changed from %ls to %ls!", id_,
                      GbkWide(contract).c_str(), GbkWide(before).c_str(), GbkWide(now).c_str()));
  OnUnload();
}

// Compares the current login of the configured users with the state kept in logins_ and acts on
// changes alone, so repeated calls with the same state send nothing.
void CStrategyUnit::RefreshLogins() {
  if (closing_.load()) return;
  IClientLink* link = engine_.Link();
  if (link == nullptr) return;
  const std::vector<std::string> users = ConfiguredUsers();
  for (std::size_t i = 0; i < users.size(); ++i) {
    const std::string& user = users[i];
    const auto* record = static_cast<const TUserRecord*>(link->GetUserRecord(user.c_str()));
    bool query = false, lost = false;
    {
      std::lock_guard<std::mutex> lock(dataLock_);
      auto entry = logins_.find(user);
      if (record == nullptr) {
        if (entry == logins_.end()) return;
        if (entry->second) {
          entry->second = false;
          lost = true;
        }
      } else if (record->Login != nullptr) {
        if (entry == logins_.end()) return;
        const bool in = record->Login->IsReady != 0;
        // Example: with the entry false and IsReady 1, the entry becomes true and the account is
        // queried; the next call finds them equal. When IsReady drops to 0, the loss is reported
        // once.
        if (entry->second != in) {
          entry->second = in;
          query = in;
          lost = !in;
        }
      }
    }
    // Done after the lock's scope ends, because QueryAccount locks dataLock_ again.
    if (lost) SendServerState('T', 2, user);
    if (query) QueryAccount(static_cast<int>(i));
  }
}

// Replaces the account in slot 0; the other slots keep theirs. Returns -1 when the unit is closing
// or its state is not '0', and 0 otherwise, also when nothing had to change.
std::int32_t CStrategyUnit::SwitchAccount(const char* userNo, const char* sign) {
  if (closing_.load() || State() != '0') return -1;
  const std::string user = Field(userNo, 20), s = Field(sign, 20);
  std::string first;
  {
    std::lock_guard<std::mutex> lock(dataLock_);
    first = Field(config_.UserNo[0], sizeof config_.UserNo[0]);
    // Both user and sign must match: the same user with another sign counts as a switch.
    if (first == user && Field(config_.Sign[0], sizeof config_.Sign[0]) == s) return 0;
  }
  // The engine's accounts and positions of this strategy are dropped before the new account is
  // entered. With an empty slot there is no former account to remove.
  if (!first.empty()) {
    engine_.RemoveStrategyAccounts(id_);
    engine_.DropStrategyPositions(id_);
  }
  {
    std::lock_guard<std::mutex> lock(dataLock_);
    SetField(config_.UserNo[0], sizeof config_.UserNo[0], user);
    SetField(config_.Sign[0], sizeof config_.Sign[0], s);
  }
  {
    // info_ is guarded by stateLock_ and config_ by dataLock_. The two are taken one after the
    // other, not nested, so no lock order arises here.
    std::lock_guard<std::mutex> lock(stateLock_);
    SetField(info_.UserNo, sizeof info_.UserNo, user);
    SetField(info_.Sign, sizeof info_.Sign, s);
  }
  if (IClientLink* link = engine_.Link()) {
    const auto* record = static_cast<const TUserRecord*>(link->GetUserRecord(user.c_str()));
    if (record != nullptr && record->Login != nullptr) {
      std::lock_guard<std::mutex> lock(dataLock_);
      // Entered as logged in at once, so that RefreshLogins does not take a ready login for a
      // change and repeat the queries that QueryAccount sends below.
      logins_[user] = true;
    }
  }
  SwitchUserRecord r{};
  SetField(r.UserNo, sizeof r.UserNo, user);
  SetField(r.Sign, sizeof r.Sign, s);
  // Sent before the queries, so that StrategyHost has the new user before it gets that account's
  // state or answers.
  SendOne(StrategyMsg::SwitchUser, &r, sizeof r);
  QueryAccount(0);
  return 0;
}

// Maps the letter to a request and to the list that collects its answers; 'R' has no list. An
// unknown letter gives -1, while a closing unit returns 0 without sending.
std::int32_t CStrategyUnit::QueryReport(char letter) {
  std::uint16_t id;
  AnswerList* list = nullptr;
  switch (letter) {
    case 'C':
      id = StrategyMsg::TradeListRequest;
      list = &tradeList_;
      break;
    case 'F':
      id = StrategyMsg::EquityRequest;
      list = &equity_;
      break;
    case 'P':
      id = StrategyMsg::StageRequest;
      list = &stages_;
      break;
    case 'R':
      id = StrategyMsg::ReportRequest;
      break;
    default:
      return -1;
  }
  if (closing_.load()) return 0;
  if (list != nullptr) {
    std::lock_guard<std::mutex> lock(answerLock_);
    // The old answers are dropped before the request goes out; clearing afterwards could wipe an
    // answer that came back quickly. Count and Records are reset under the same lock so the block
    // does not refer to records that are gone.
    list->records.clear();
    list->block.Count = 0;
    list->block.Records = nullptr;
  }
  const std::uint32_t request = ++reportCounter_;
  if (id == StrategyMsg::EquityRequest) {
    // The body is a zero placeholder whose size depends on the request: four bytes for equity, one
    // byte for the others.
    const std::uint32_t zero = 0;
    SendOne(id, &zero, sizeof zero, request);
  } else {
    const std::uint8_t zero = 0;
    SendOne(id, &zero, 1, request);
  }
  return 0;
}

}  // namespace korvane::quantlink
