// The market-data side of the engine: contracts, quote snapshots, the bar
// series of the strategy with their history, real-time and script bars,
// the series the script defines during initialize (bar intervals, csv
// history, snapshot contracts) and the look-ups of the trading and
// scripting parts. Every table is guarded by the data lock; readers on
// other threads get copies.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>

#include "DebugPrint.h"
#include "Strategy.h"
#include "TimeText.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {

using quant::DebugPrint;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::u16string U16(const std::wstring& w) { return platform::WideToUtf16(w); }

std::wstring Wide(const std::string& utf8) { return platform::ToWide(utf8, platform::kCodePageUtf8); }

// The length is bounded by the field's width, so a field filled to its last byte without a NUL is
// not read past its end.
std::string TextOf(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

// A field carries its value as raw bytes, so they are copied rather than read through a cast
// pointer. Callers test Set first, as the bytes alone do not tell whether a value was sent.
double FieldDouble(const TQuoteField& f) {
  double v;
  std::memcpy(&v, f.Value, sizeof v);
  return v;
}

std::uint64_t FieldU64(const TQuoteField& f) {
  std::uint64_t v;
  std::memcpy(&v, f.Value, sizeof v);
  return v;
}

// One side's implied quote into its ten levels (bid: higher is better).
void MergeSide(TDepth& depth, const TQuoteField& priceField, const TQuoteField& qtyField, double tick, bool bid) {
  // An implied quote without a quantity leaves the depth unchanged.
  if (!qtyField.Set) return;
  const std::uint64_t qty = FieldU64(qtyField);
  if (qty == 0) return;
  const double price = FieldDouble(priceField);
  // Prices within a tenth of a tick count as the same level, which absorbs rounding in the
  // doubles. With a tick of 0.2 the band is 0.02, so 100.01 joins the level at 100.
  const double band = 0.1 * tick;
  for (int i = 0; i < 10; ++i) {
    TDepthLevel& level = depth.Levels[i];
    // A zero quantity marks the end of the used levels, so the quote goes here. This relies on the
    // levels being filled from the top without gaps.
    if (level.Qty == 0) {
      level = TDepthLevel{price, qty};
      return;
    }
    const double diff = level.Price - price;
    // Without a tick (an unknown contract) only an equal price is the same
    // level.
    if (diff == 0.0 || (diff > -band && diff < band)) {
      level.Qty += qty;
      return;
    }
    // Levels with a better price stay ahead: higher ones for a bid, lower ones for an ask.
    if (bid ? level.Price > price : level.Price < price) continue;
    // Makes room by moving the rest down one place, and the tenth level drops out. At i = 3 six
    // levels move, from 3 to 8 into 4 to 9; at i = 9 nothing moves and the last level is
    // overwritten.
    std::memmove(&depth.Levels[i + 1], &depth.Levels[i], sizeof(TDepthLevel) * static_cast<std::size_t>(9 - i));
    depth.Levels[i] = TDepthLevel{price, qty};
    return;
  }
  // All ten levels better: the implied quote is dropped.
}

// Splits a yyyymmdd number and lets mktime work out the day of the week, with 0 for Sunday and 6
// for Saturday. Noon keeps a clock change from moving the time into a neighbouring day.
int Weekday(std::uint32_t date) {
  std::tm t{};
  t.tm_year = static_cast<int>(date / 10000) - 1900;
  t.tm_mon = static_cast<int>(date / 100 % 100) - 1;
  t.tm_mday = static_cast<int>(date % 100);
  t.tm_hour = 12;
  std::mktime(&t);
  return t.tm_wday;
}

std::uint32_t AddDays(std::uint32_t date, int days) {
  std::tm t{};
  t.tm_year = static_cast<int>(date / 10000) - 1900;
  t.tm_mon = static_cast<int>(date / 100 % 100) - 1;
  // The day may run past the end of the month, because mktime carries it over: day 31 plus 2 is
  // given as 33 and comes back as a day of the next month.
  t.tm_mday = static_cast<int>(date % 100) + days;
  t.tm_hour = 12;
  std::mktime(&t);
  return static_cast<std::uint32_t>((t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday);
}

// A session point's time of day and day letter (14-byte points: time at 2,
// day letter at 11).
void ReadPoint(const ContractRecord& c, std::uint32_t i, std::uint32_t* time, char* day) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&c.Sessions[i]);
  // The time sits at an offset that need not be aligned for a 32-bit read, hence the copy.
  std::memcpy(time, p + 2, sizeof *time);
  *day = static_cast<char>(p[11]);
}

// Text without leading digits gives 0 and parsing stops at the first other character, so a bad
// number raises no error.
std::uint64_t ParseU64(const std::string& s) { return std::strtoull(s.c_str(), nullptr, 10); }

}  // namespace

// Builds the text that the series tables are keyed by, such as "X^M^5", or "X^" when the kind is
// 0. The overloads below go through this one so that a slot and a series description of the same
// bars meet under one key. GetLastBar cuts the key at its first '^', so the contract must stay in
// front.
std::string MakeKLineKey(const char* contract, char kind, std::int32_t period) {
  // "%s^%c^%d" put together by hand: every replayed bar asks for its key.
  std::string key(contract, strnlen(contract, 101));
  key += '^';
  if (kind == 0) return key;  // the text ends at the kind's NUL
  key += kind;
  key += '^';
  key += std::to_string(period);
  return key;
}

std::string MakeKLineKey(const SeriesDesc& s) { return MakeKLineKey(s.ContractNo, s.KLineType, s.KLineSlice); }

std::string MakeKLineKey(const BarSeriesSlot& s) { return MakeKLineKey(s.ContractNo, s.KLineType, s.KLineSlice); }

// Puts bars in replay order: by trade date first, then day bars ahead of the other kinds, then by
// time stamp.
bool CompareReplayBars(const BarEntry& a, const BarEntry& b) {
  if (a.Bar.TradeDate != b.Bar.TradeDate) return a.Bar.TradeDate < b.Bar.TradeDate;
  // A bar without a series description counts as kind 0, so it can still be compared.
  const char ka = a.Series ? a.Series->KLineType : 0;
  const char kb = b.Series ? b.Series->KLineType : 0;
  if (ka == kb) {
    if (a.Bar.DateTimeStamp != b.Bar.DateTimeStamp) return a.Bar.DateTimeStamp < b.Bar.DateTimeStamp;
    // At the same moment the default series comes last, after the bars of the other series.
    if (a.IsDefaultSeries != b.IsDefaultSeries) return a.IsDefaultSeries == 0;
    // Within one time stamp the higher index sorts first, so 6 comes before 5.
    return a.Bar.Index > b.Bar.Index;
  }
  if (ka == 'D') return true;
  if (kb == 'D') return false;
  if (a.Bar.DateTimeStamp != b.Bar.DateTimeStamp) return a.Bar.DateTimeStamp < b.Bar.DateTimeStamp;
  return a.IsDefaultSeries == 0 && b.IsDefaultSeries != 0;
}

std::uint32_t TradeDateOf(const ContractRecord* c, std::uint64_t stamp) {
  // A stamp reads yyyymmddhhmmssmmm. Dividing by 1000000000 leaves the date, and the remainder is
  // the time of day, so 093000000 is half past nine.
  const auto date = static_cast<std::uint32_t>(stamp / 1000000000ULL);
  if (!c) return date;
  const auto t = static_cast<std::uint32_t>(stamp % 1000000000ULL);
  std::uint32_t points = c->SessionCount;
  // Points are read in pairs of begin and end, at most eight pairs. The loop's condition leaves
  // out an odd point at the end.
  if (points > 16) points = 16;
  for (std::uint32_t s = 0; 2 * s + 1 < points; ++s) {
    std::uint32_t begin, end;
    char beginDay, endDay;
    ReadPoint(*c, 2 * s, &begin, &beginDay);
    ReadPoint(*c, 2 * s + 1, &end, &endDay);
    char day = 0;
    bool holds = false;
    // A session inside one day includes both its ends. One that crosses midnight is tested in two
    // parts: from 210000000 to 023000000, the time 223000000 falls in the first part and takes the
    // begin point's day letter, while 010000000 falls in the second and takes the end point's.
    if (begin < end) {
      holds = begin <= t && t <= end;
      day = beginDay;
    } else if (begin <= t && t < 240000000U) {
      holds = true;
      day = beginDay;
    } else if (t < end) {
      holds = true;
      day = endDay;
    }
    if (!holds) continue;
    // The letters '0' and '2' move the date by one trading day, with opposite signs. With another
    // letter the calendar date stands, except that a weekend goes on to Monday.
    if (day == '0') return static_cast<std::uint32_t>(quant::ShiftTradingDay(stamp, 1) / 1000000000ULL);
    if (day == '2') return static_cast<std::uint32_t>(quant::ShiftTradingDay(stamp, -1) / 1000000000ULL);
    int wd = Weekday(date);
    // Saturday is 6 and needs two days to reach Monday; Sunday is 0 and needs one. Holidays play
    // no part in this step.
    if (wd == 6) return AddDays(date, 2);
    if (wd == 0) return AddDays(date, 1);
    return date;
  }
  // A time outside the sessions keeps its calendar date, even at a weekend.
  return date;
}

// Adds the implied bid (price in field 21, quantity in 22) and the implied ask (23 and 24) to the
// depth. It must run once per snapshot, as a second run would add the quantities again; OnSnapshot
// calls it on its own copy before storing that.
void MergeImpliedQuotes(QuoteRecord& q, double tick) {
  const TQuoteField* f = q.Head.Snapshot.Fields;
  MergeSide(q.Head.BidDepth, f[21], f[22], tick, true);
  MergeSide(q.Head.AskDepth, f[23], f[24], tick, false);
}

// ---- Series definitions during initialize ----

bool CStrategy::SetBarInterval(const BarSeriesSlot& given) {
  // Series can be defined only in phase 'P'. A call in another phase raises an error in the script
  // and changes nothing.
  if (RunPhase() != 'P') {
    api_.RaiseError(U16(quant::WFormat(Text(L"请在初始化函数initialize中调用%ls,此处调用将无法生效！",
                                            L"請在初始化函數initialize中調用%ls,此處調用將無法生效！",
                                            L"Please call %ls in the initialization function initialize,The call "
                                            L"here will not take effect!"),
                                       L"SetBarInterval")));
    return false;
  }
  BarSeriesSlot slot = given;
  // The terminator is forced on the copy before the key is built, because the name is later read
  // as a plain C string.
  slot.ContractNo[sizeof slot.ContractNo - 1] = 0;
  const std::string key = MakeKLineKey(slot);
  bool limit = false, repeated = false;
  {
    Lock lock(dataLock_);
    // The first call throws away the series configured so far, and setting the flag to 'N' makes
    // the later calls add to the list. With three series configured, two calls with different keys
    // leave two.
    if (config_.ReplaceCont == 'Y') {
      config_.ReplaceCont = 'N';
      defaultContract_ = slot.ContractNo;
      config_.ContCount = 0;
      std::memset(config_.ContValue, 0, sizeof config_.ContValue);
      seriesSlots_.clear();
    }
    // The limit is tested before the repeat, so on a full list a repeated series is reported as
    // over the limit.
    if (config_.ContCount >= kMaxBarSeries) {
      limit = true;
    } else {
      for (std::uint32_t i = 0; i < config_.ContCount; ++i) repeated |= MakeKLineKey(config_.ContValue[i]) == key;
      if (!repeated) {
        // The first series becomes a trigger whatever the caller asked for; later ones keep the
        // flag they were given.
        if (config_.ContCount == 0) slot.IsTrigger = 1;
        seriesSlots_.emplace(key, slot);
        config_.ContValue[config_.ContCount++] = slot;
      }
    }
  }
  // The outcome is logged after the data lock has been released, which is why the block above only
  // sets flags.
  if (limit) {
    WriteLog(quant::WFormat(Text(L"%ls已达到合约上限:%d个！", L"%ls已達到合約上限：%d個！",
                                 L"%ls has reached the contract limit: %d!"),
                            L"SetBarInterval", static_cast<int>(kMaxBarSeries)),
             'Y');
  } else if (repeated) {
    WriteLog(quant::WFormat(Text(L"%ls合约重复订阅，以第一个订阅为准！", L"%ls合約重複訂閲，以第一個訂閲爲準！",
                                 L"Contract %ls is subscribed repeatedly. We will Take the first one as the "
                                 L"subscribed-to contract."),
                            Wide(key).c_str()),
             'E');
  }
  // True says only that the call came in the right phase; a series refused as repeated or over the
  // limit is logged and still returns true. SetHisData returns false in those cases.
  return true;
}

bool CStrategy::SubQuote(const std::vector<std::string>& contracts) {
  if (RunPhase() != 'P') {
    api_.RaiseError(U16(quant::WFormat(Text(L"请在初始化函数initialize中调用%ls,此处调用将无法生效！",
                                            L"請在初始化函數initialize中調用%ls,此處調用將無法生效！",
                                            L"Please call %ls in the initialization function initialize,The call "
                                            L"here will not take effect!"),
                                       L"SubQuote")));
    return false;
  }
  bool limit = false;
  {
    Lock lock(dataLock_);
    for (const std::string& c : contracts) {
      // Contracts ahead of the limit stay subscribed, and the rest of the list is dropped with one
      // log line.
      if (config_.SubContCount >= kMaxSubContracts) {
        limit = true;
        break;
      }
      char* field = config_.SubContNo[config_.SubContCount++];
      // The place may still hold a longer text from before, so it is cleared before the copy.
      std::memset(field, 0, sizeof config_.SubContNo[0]);
      quant::CopyText(field, sizeof config_.SubContNo[0], c);
    }
  }
  if (limit)
    WriteLog(quant::WFormat(Text(L"%ls已达到合约上限:%d个！", L"%ls已達到合約上限：%d個！",
                                 L"%ls has reached the contract limit: %d!"),
                            L"SubQuote", static_cast<int>(kMaxSubContracts)),
             'Y');
  return true;
}

bool CStrategy::SetHisData(const std::string& contract, char kind, std::int32_t period, const std::string& path,
                           std::uint32_t dataMaxLen, bool trigger) {
  const wchar_t* initOnly = Text(L"请在初始化函数initialize中调用%ls,此处调用将无法生效！",
                                 L"請在初始化函數initialize中調用%ls,此處調用將無法生效！",
                                 L"Please call %ls in the initialization function initialize,The call here will "
                                 L"not take effect!");
  if (RunPhase() != 'P') {
    api_.RaiseError(U16(quant::WFormat(initOnly, L"SetHisData")));
    return false;
  }
  // The phase, the suffix and the opening of the file are checked before anything is changed, so a
  // wrong path leaves the configuration as it was. The suffix is compared exactly, and "CSV" in
  // capitals is refused.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.substr(dot + 1) != "csv") {
    api_.RaiseError(U16(Text(L"请输入CSV格式的历史数据文件路径！", L"請輸入歷史數據的CSV格式檔案路徑!",
                             L"Please input the file path of the historical data in CSV format.")));
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    api_.RaiseError(U16(quant::WFormat(Text(L"%ls：数据文件打开失败, 请检查文件路径是否正确！",
                                            L"%ls：資料檔案開啟失敗，請檢查檔案路徑是否正確！",
                                            L"%ls: Failed to Open data, make sure that the file path is correct."),
                                       L"SetHisData")));
    return false;
  }
  BarSeriesSlot slot{};
  quant::CopyText(slot.ContractNo, sizeof slot.ContractNo, contract);
  slot.KLineType = kind;
  slot.KLineSlice = period;
  slot.DataMaxLen = dataMaxLen;
  const std::string key = MakeKLineKey(slot);
  bool repeated = false, limit = false;
  const SeriesDesc* desc = nullptr;
  std::string defaultKey;
  {
    Lock lock(dataLock_);
    // The first csv series replaces the series and the quote subscriptions set up so far. The flag
    // set here also keeps OnBarHistory from sorting and renumbering its bars.
    if (!csvHistory_.load()) {
      config_.ReplaceCont = 'N';
      config_.ContCount = 0;
      defaultContract_ = slot.ContractNo;
      std::memset(config_.ContValue, 0, sizeof config_.ContValue);
      seriesSlots_.clear();
      config_.SubContCount = 0;
      std::memset(config_.SubContNo, 0, sizeof config_.SubContNo);
      csvHistory_.store(true);
    }
    if (seriesDescs_.count(key)) {
      repeated = true;
    } else if (config_.ContCount >= kMaxBarSeries) {
      // ContValue holds 50: nothing is written past it.
      limit = true;
    } else {
      SeriesDesc d{};
      std::memcpy(d.ContractNo, slot.ContractNo, sizeof d.ContractNo);
      d.KLineType = kind;
      d.KLineSlice = period;
      // The bars read below keep this pointer, so the entry has to stay in the table as long as
      // they do.
      desc = &seriesDescs_.emplace(key, d).first->second;
      slot.IsTrigger = trigger || config_.ContCount == 0 ? 1 : 0;
      seriesSlots_.emplace(key, slot);
      config_.ContValue[config_.ContCount++] = slot;
      // The default series is the first one in the list. Its key is also copied to a local,
      // because the rows are compared with it after the lock is released.
      defaultKey_ = MakeKLineKey(config_.ContValue[0]);
      defaultKey = defaultKey_;
    }
  }
  if (repeated) {
    WriteLog(quant::WFormat(Text(L"%ls合约重复订阅，以第一个订阅为准！", L"%ls合約重複訂閲，以第一個訂閲爲準！",
                                 L"Contract %ls is subscribed repeatedly. We will Take the first one as the "
                                 L"subscribed-to contract."),
                            Wide(key).c_str()),
             'E');
    return false;
  }
  if (limit) {
    WriteLog(quant::WFormat(Text(L"%ls已达到合约上限:%d个！", L"%ls已達到合約上限：%d個！",
                                 L"%ls has reached the contract limit: %d!"),
                            L"SetHisData", static_cast<int>(kMaxBarSeries)),
             'Y');
    return false;
  }
  const bool tick = kind == 'T' && period == 0;
  std::vector<BarEntry> rows;
  std::string line;
  bool header = true;
  std::uint64_t previous = 0;
  std::uint32_t index = 0;
  while (std::getline(in, line)) {
    // The first line is skipped as a header whatever it holds, so a file without a header loses
    // its first bar.
    if (header) {
      header = false;
      continue;
    }
    // The file is opened in binary mode, so the carriage return of a Windows line ending is still
    // there and would otherwise end up in the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f;
    std::size_t at = 0;
    // Splits at every comma and keeps empty fields, so "1,,3" gives three. Quotes have no special
    // meaning.
    for (;;) {
      std::size_t comma = line.find(',', at);
      f.push_back(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    // Rows of 10 fields are accepted for every kind and rows of 13 for ticks only. Others, blank
    // lines among them, are skipped without a message.
    if (!((f.size() == 13 && tick) || f.size() == 10)) continue;
    BarEntry e{};
    CltHisQuoteData& b = e.Bar;
    b.TradeDate = static_cast<std::uint32_t>(ParseU64(f[0]));
    b.DateTimeStamp = ParseU64(f[1]);
    b.TotalQty = ParseU64(f[2]);
    b.PositionQty = ParseU64(f[3]);
    b.Close = std::strtod(f[4].c_str(), nullptr);
    if (tick) {
      const auto lastQty = static_cast<std::uint32_t>(ParseU64(f[5]));
      const auto change = static_cast<std::int32_t>(std::strtol(f[6].c_str(), nullptr, 10));
      // The tick values are written at fixed byte offsets of the bar record, over the place of its
      // named fields. A change to the layout of CltHisQuoteData has to be followed here.
      std::memcpy(reinterpret_cast<std::uint8_t*>(&b) + 40, &lastQty, 4);
      std::memcpy(reinterpret_cast<std::uint8_t*>(&b) + 44, &change, 4);
      b.Open = std::strtod(f[7].c_str(), nullptr);
      b.High = std::strtod(f[8].c_str(), nullptr);
      const std::uint64_t buyQty = ParseU64(f[9]);
      std::memcpy(reinterpret_cast<std::uint8_t*>(&b) + 64, &buyQty, 8);
      // A 10-field row ends with BuyQty.
      if (f.size() == 13) {
        const std::uint64_t sellQty = ParseU64(f[10]);
        std::memcpy(reinterpret_cast<std::uint8_t*>(&b) + 72, &sellQty, 8);
        const std::uint64_t inner = ParseU64(f[11]), outer = ParseU64(f[12]);
        std::memcpy(reinterpret_cast<std::uint8_t*>(&b) + 80, &inner, 8);
        std::memcpy(reinterpret_cast<std::uint8_t*>(&b) + 88, &outer, 8);
      }
    } else {
      b.Qty = ParseU64(f[5]);
      b.Open = std::strtod(f[6].c_str(), nullptr);
      b.High = std::strtod(f[7].c_str(), nullptr);
      b.Low = std::strtod(f[8].c_str(), nullptr);
      b.Average = std::strtod(f[9].c_str(), nullptr);
    }
    // The index rises only when the time stamp does, so rows of the same moment share one: stamps
    // 100, 100 and 200 get 1, 1 and 2.
    if (b.DateTimeStamp > previous) {
      ++index;
      previous = b.DateTimeStamp;
    }
    b.Index = index;
    e.IsDefaultSeries = key == defaultKey ? 1 : 0;
    e.Series = desc;
    e.SourceIndex = 0;
    rows.push_back(e);
  }
  {
    // The file is parsed without the lock, which is taken only to add the finished rows, so a long
    // file does not hold up the other threads.
    Lock lock(dataLock_);
    auto& list = hisBars_[key];
    list.insert(list.end(), rows.begin(), rows.end());
  }
  return true;
}

// ---- QuantLink's records ----

void CStrategy::OnContractData(const ContractRecord& record) {
  Lock lock(dataLock_);
  const std::string no = TextOf(record.ContractNo, sizeof record.ContractNo);
  // emplace keeps what is already there, so a contract sent again does not change the stored
  // record. The record is filed under its own number and, if it has one, under its real number
  // too.
  contracts_.emplace(no, record);
  const std::string second = TextOf(record.RealContractNo, sizeof record.RealContractNo);
  if (!second.empty()) {
    contracts_.emplace(second, record);
    // Leads from the real number back to the number the record came under. The look-ups of quotes,
    // prices and script bars use it when their data is kept under that other name.
    mainByUnderlying_.emplace(second, no);
  }
}

void CStrategy::OnSnapshot(const std::uint8_t* body, std::uint32_t bodyLength) {
  if (bodyLength < sizeof(TContractQuoteHead)) {
    DebugPrint("StrategyHost: snapshot of %u bytes, dropped", bodyLength);
    return;
  }
  QuoteRecord q;
  std::memset(&q, 0, sizeof q);
  std::memcpy(&q.Head, body, sizeof q.Head);
  const std::uint32_t announced = q.Head.ChangeCount;
  // The check above has made sure that the body holds the head, so this subtraction cannot wrap.
  // The announced count comes from the message and is tested before it sizes a copy.
  if (announced > bodyLength - sizeof(TContractQuoteHead)) {
    DebugPrint("StrategyHost: snapshot announces %u changed fields past its %u bytes, dropped", announced,
               bodyLength);
    return;
  }
  // More than the record holds: the first 128 are kept.
  const std::uint32_t n = std::min(announced, kMaxChangedFields);
  // The stored count is lowered to what is kept, so that readers do not run past the array.
  q.Head.ChangeCount = n;
  std::memcpy(q.ChangedFields, body + sizeof(TContractQuoteHead), n);
  q.Head.ContractNo[sizeof q.Head.ContractNo - 1] = 0;
  const std::string contract = q.Head.ContractNo;
  double tick = 0;
  if (const ContractRecord* c = FindContract(contract)) tick = c->PriceTick;
  MergeImpliedQuotes(q, tick);
  {
    Lock lock(dataLock_);
    auto it = snapshots_.find(contract);
    if (it == snapshots_.end()) {
      // The first snapshot of a contract is stored only.
      snapshots_.emplace(contract, q);
      return;
    }
    it->second = q;
  }
  // The order matters: UpdateLastPrice reads the snapshot back from the table, so it has to be
  // stored first, and the event goes out last so that its handler finds the new price.
  UpdateLastPrice(contract, nullptr);
  PostSnapshotEvent(q);
}

void CStrategy::OnBarHistory(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength) {
  // History that arrives while phase 'H' is running is refused with a notice, so the bar lists do
  // not change during the replay.
  if (RunPhase() == 'H') {
    Notice(L"异常：处理历史数据期间收到新的历史数据应答！", L"異常：處理歷史數據期間收到新的歷史數據應答！",
           L"Exception: During processing historical data, new historical data response was received!");
    return;
  }
  // The body has to hold the series description and every bar the head announces. The product is
  // worked out in 64 bits so that a large count cannot wrap and pass the test.
  if (bodyLength < sizeof(SeriesDesc) ||
      (head.FieldCount > 0 && (head.FieldSize < sizeof(CltHisQuoteData) ||
                               sizeof(SeriesDesc) + static_cast<std::uint64_t>(head.FieldSize) * head.FieldCount >
                                   bodyLength))) {
    DebugPrint("StrategyHost: BarHistory of %u bytes does not hold its bars, dropped", bodyLength);
    return;
  }
  SeriesDesc series;
  std::memcpy(&series, body, sizeof series);
  series.ContractNo[sizeof series.ContractNo - 1] = 0;
  const std::string key = MakeKLineKey(series);
  {
    Lock lock(dataLock_);
    const std::string first = config_.ContCount > 0 ? MakeKLineKey(config_.ContValue[0]) : std::string();
    auto d = seriesDescs_.find(key);
    const SeriesDesc* desc = d == seriesDescs_.end() ? nullptr : &d->second;
    auto& list = hisBars_[key];
    for (std::uint16_t i = 0; i < head.FieldCount; ++i) {
      BarEntry e{};
      // Steps by the sender's record size but copies only the part known here, so longer records
      // from the sender still line up.
      std::memcpy(&e.Bar, body + sizeof series + static_cast<std::size_t>(i) * head.FieldSize, sizeof e.Bar);
      e.IsDefaultSeries = key == first ? 1 : 0;
      e.Series = desc;
      // The sender's number is kept apart, because the index is renumbered below and OnBarPush
      // still compares day bars by it.
      e.SourceIndex = static_cast<std::int32_t>(e.Bar.Index);
      list.push_back(e);
    }
    hisCounts_[key] = static_cast<std::int32_t>(list.size());
    // With Chain at 1 the answer goes on in another frame. The bars are only collected, and
    // sorting and the ready mark wait for the last frame.
    if (head.Chain == 1) return;
    // The sorted bars are numbered from 1 without gaps in place of the sender's numbers. With csv
    // history loaded, order and numbers stay as they are.
    if (!csvHistory_.load()) {
      std::stable_sort(list.begin(), list.end(), CompareReplayBars);
      std::uint32_t n = 0;
      for (BarEntry& e : list) e.Bar.Index = ++n;
    }
    if (!list.empty()) {
      auto& live = liveBars_[key];
      // Gives OnBarPush a bar to compare the first push with. It goes in at the front, so a live
      // bar that is already there remains the latest.
      live.insert(live.begin(), list.back());
    }
  }
  // Said before the series counts as ready: the strategy thread starts the
  // history (and says so) as soon as every series is, and the log reads in
  // the order things happened.
  WriteLog(Text(L"历史数据已就绪！", L"歷史數據已就緒！", L"Historical data is ready!") + Wide(key), 'Y');
  Lock lock(dataLock_);
  hisReady_.insert(key);
}

void CStrategy::OnBarPush(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength) {
  if (bodyLength < sizeof(SeriesDesc) ||
      (head.FieldCount > 0 && (head.FieldSize < sizeof(CltHisQuoteData) ||
                               sizeof(SeriesDesc) + static_cast<std::uint64_t>(head.FieldSize) * head.FieldCount >
                                   bodyLength)))
    return;
  SeriesDesc series;
  std::memcpy(&series, body, sizeof series);
  series.ContractNo[sizeof series.ContractNo - 1] = 0;
  const std::string key = MakeKLineKey(series);
  // A push is dropped until the history of its series is complete, as its number continues from
  // the last history bar.
  if (!IsHisReady(key)) return;
  const bool hkex = std::strncmp(series.ContractNo, "HKEX", 4) == 0;
  const bool csv = csvHistory_.load();
  const bool orderWay2 = config_.OrderWay == 2;
  for (std::uint16_t i = 0; i < head.FieldCount; ++i) {
    CltHisQuoteData b;
    std::memcpy(&b, body + sizeof series + static_cast<std::size_t>(i) * head.FieldSize, sizeof b);
    const auto ownIndex = static_cast<std::int32_t>(b.Index);
    BarEntry entry{};
    entry.Bar = b;
    bool isNew = false;
    bool completedValid = false;
    BarEntry completed{};
    std::string dayLine;
    {
      Lock lock(dataLock_);
      auto d = seriesDescs_.find(key);
      entry.Series = d == seriesDescs_.end() ? nullptr : &d->second;
      auto& live = liveBars_[key];
      BarEntry* latest = !live.empty() ? &live.back() : nullptr;
      // Without a live bar the last history bar serves as the one to continue from.
      if (!latest) {
        auto h = hisBars_.find(key);
        if (h != hisBars_.end() && !h->second.empty()) latest = &h->second.back();
      }
      if (latest) {
        const CltHisQuoteData& l = latest->Bar;
        // A push older than the latest bar is dropped. The next line also drops one of the same
        // trade date whose total quantity has not grown, except for contracts that begin with
        // HKEX.
        if (l.TradeDate > b.TradeDate || l.DateTimeStamp > b.DateTimeStamp) continue;
        if (!hkex && l.TradeDate == b.TradeDate && l.TotalQty >= b.TotalQty) continue;
        std::uint32_t v;
        // Chooses the push's index. The same time stamp updates the current bar, so 240 stays 240,
        // while a new stamp gives 241. A day bar moves on only when the sender's own number has
        // changed, since its stamp can change within one day.
        if (l.DateTimeStamp == b.DateTimeStamp) {
          v = l.Index;
        } else if (series.KLineType == 'D') {
          v = latest->SourceIndex != ownIndex ? l.Index + 1 : l.Index;
          dayLine = quant::FormatString("SrcKLineIndex: %d, KLineIndex: %d", latest->SourceIndex, ownIndex);
        } else {
          v = l.Index + 1;
        }
        const std::uint32_t latestIndex = l.Index;
        // The pointer leads into one of the bar lists, so it is written before the live list
        // changes; after clear() it could point to a destroyed bar.
        latest->SourceIndex = ownIndex;
        entry.SourceIndex = ownIndex;
        entry.Bar.Index = v;
        if (live.empty()) {
          live.push_back(entry);
          isNew = v != latestIndex;
        } else if (live.back().Bar.Index == v) {
          live.back() = entry;
          isNew = true;
        } else {
          // In this order mode a bar is complete once its successor arrives. It is copied before
          // the list is cleared and posted after the lock is released.
          if (orderWay2) {
            completed = live.back();
            completedValid = true;
          }
          live.clear();
          live.push_back(entry);
          isNew = true;
        }
      } else {
        auto c = hisCounts_.find(key);
        entry.SourceIndex = ownIndex;
        entry.Bar.Index = c == hisCounts_.end() ? 1 : static_cast<std::uint32_t>(c->second);
        live.push_back(entry);
        isNew = true;
      }
    }
    if (!dayLine.empty() && !BatchMode()) QueueLogLine(dayLine);
    // The completed bar is posted ahead of the one that follows it, so the two stay in time order.
    if (completedValid) PostBarEvent(completed);
    // In order mode 2 each accepted push goes out as a stored bar, if bars are among the triggers,
    // and the bar event above is left to completed bars. In the other modes the new bar itself is
    // posted. With csv history neither branch posts the push.
    if (orderWay2 && !csv) {
      if (TriggerWay() & kTriggerBars) strategyQueue_->Push(kEventStoredBar, &entry, sizeof entry);
    } else if (isNew && !csv) {
      PostBarEvent(entry);
    }
  }
}

// ---- Look-ups ----

const ContractRecord* CStrategy::FindContract(const std::string& contract) {
  Lock lock(dataLock_);
  // An empty name stands for the default contract. The result points into the table and is no
  // copy, so callers that need it to stay steady hold the data lock while they read it.
  auto it = contracts_.find(contract.empty() ? defaultContract_ : contract);
  return it == contracts_.end() ? nullptr : &it->second;
}

std::string CStrategy::GetUnderlyingContract(const std::string& contract) {
  std::string text = contract.empty() ? DefaultContract() : contract;
  const ContractRecord* c = FindContract(text);
  // An unknown contract is logged and its text returned unchanged, so a key built from it simply
  // finds nothing.
  if (!c) {
    WriteLog(quant::WFormat(Text(L"请先在设置界面或使用SetBarInterval方法订阅 %ls 合约！",
                                 L"請先在設置界面或使用SetBarInterval方法訂閲 %ls 合約！",
                                 L"Please subscribe to the %ls contract in the settings interface or use the "
                                 L"SetBarInterval method!"),
                            Wide(text).c_str()),
             'E');
    return text;
  }
  std::string second = TextOf(c->RealContractNo, sizeof c->RealContractNo);
  // A contract without a real number stands for itself.
  return second.empty() ? text : second;
}

bool CStrategy::GetQuoteSnapshot(const std::string& contract, QuoteRecord* out) {
  Lock lock(dataLock_);
  const std::string text = contract.empty() ? defaultContract_ : contract;
  auto it = snapshots_.find(text);
  if (it == snapshots_.end()) {
    // The name as given is tried first, then the contract that maps to it. The caller may pass a
    // null pointer to ask only whether a snapshot exists.
    auto m = mainByUnderlying_.find(text);
    if (m != mainByUnderlying_.end()) it = snapshots_.find(m->second);
  }
  if (it == snapshots_.end()) return false;
  if (out) *out = it->second;
  return true;
}

double CStrategy::GetLastPrice(const std::string& contract) {
  Lock lock(dataLock_);
  auto m = mainByUnderlying_.find(contract);
  // Here the mapped contract's price is preferred and the name's own price comes second, the
  // reverse of GetQuoteSnapshot. A NaN under the mapped contract also falls through to the second.
  if (m != mainByUnderlying_.end()) {
    auto p = lastPrices_.find(m->second);
    if (p != lastPrices_.end() && !std::isnan(p->second)) return p->second;
  }
  auto p = lastPrices_.find(contract);
  // An unknown price is NaN, which is unequal even to itself, so callers have to test it with
  // isnan.
  return p == lastPrices_.end() ? std::numeric_limits<double>::quiet_NaN() : p->second;
}

void CStrategy::UpdateLastPrice(const std::string& contract, const BarEntry* bar) {
  Lock lock(dataLock_);
  // With a bar the price is its close; without one it comes from the stored snapshot. A snapshot
  // whose last price is not set leaves the earlier price in place.
  if (bar) {
    lastPrices_[contract] = bar->Bar.Close;
    return;
  }
  QuoteRecord q;
  if (!GetQuoteSnapshot(contract, &q)) return;
  const TQuoteField& last = q.Head.Snapshot.Fields[kFieldLast];
  if (last.Set) lastPrices_[contract] = FieldDouble(last);
}

bool CStrategy::GetLastBar(const std::string& key, BarEntry* out) {
  Lock lock(dataLock_);
  auto it = scriptBars_.find(key);
  if (it == scriptBars_.end()) {
    // The same kind and period of the contract the key's contract stands for.
    std::size_t a = key.find('^');
    // Swaps only the contract part of the key: if "X" maps to "Y", then "X^M^5" is looked up again
    // as "Y^M^5". A key without '^' cannot be split and finds nothing.
    if (a == std::string::npos) return false;
    auto m = mainByUnderlying_.find(key.substr(0, a));
    if (m == mainByUnderlying_.end()) return false;
    it = scriptBars_.find(m->second + key.substr(a));
    if (it == scriptBars_.end()) return false;
  }
  if (it->second.empty()) return false;
  if (out) *out = it->second.back();
  return true;
}

std::uint32_t CStrategy::CalcTradeDate(const std::string& contract, std::uint64_t stamp) {
  Lock lock(dataLock_);
  // The lock covers both calls, because TradeDateOf reads the record through the pointer that
  // FindContract returns.
  return TradeDateOf(FindContract(contract), stamp);
}

bool CStrategy::IsHisReady(const std::string& key) {
  Lock lock(dataLock_);
  return hisReady_.count(key) != 0;
}

std::int32_t CStrategy::CurrentBarNumber(std::int32_t offset, const std::string& key) {
  Lock lock(dataLock_);
  auto it = scriptBars_.find(key.empty() ? defaultKey_ : key);
  if (it == scriptBars_.end() || it->second.empty()) return 1;
  // Worked out in 64 bits so that a large or negative offset cannot overflow, then held between 1
  // and the largest 32-bit value. With the last bar at 100, an offset of 3 gives 97 and one of 200
  // gives 1.
  const std::int64_t n = static_cast<std::int64_t>(it->second.back().Bar.Index) - offset;
  return n < 1 ? 1 : static_cast<std::int32_t>(std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t CStrategy::GetHisCount(const std::string& key) {
  Lock lock(dataLock_);
  auto it = hisCounts_.find(key);
  return it == hisCounts_.end() ? 0 : it->second;
}

std::size_t CStrategy::CopyScriptBars(const std::string& key, std::vector<BarEntry>* out) {
  Lock lock(dataLock_);
  out->clear();
  auto it = scriptBars_.find(key);
  if (it != scriptBars_.end()) *out = it->second;
  return out->size();
}

std::size_t CStrategy::CopyScriptBarsFrom(const std::string& key, std::size_t first, std::vector<BarEntry>* out) {
  Lock lock(dataLock_);
  out->clear();
  auto it = scriptBars_.find(key);
  if (it == scriptBars_.end()) return 0;
  if (first < it->second.size()) out->assign(it->second.begin() + static_cast<std::ptrdiff_t>(first), it->second.end());
  // Returns the size of the whole series, not the number copied: from 10 bars with first at 7,
  // three are copied and 10 is returned. As AppendScriptBar can replace the last bar in place, a
  // reader that starts at 10 next time does not see such a change.
  return it->second.size();
}

std::size_t CStrategy::CopyHisBars(const std::string& key, std::vector<BarEntry>* out) {
  Lock lock(dataLock_);
  out->clear();
  auto it = hisBars_.find(key);
  if (it != hisBars_.end()) *out = it->second;
  return out->size();
}

BarEntry CStrategy::AppendScriptBar(const BarEntry& bar) {
  // Runs before the data lock is taken, and also for a bar without a series, which is then
  // returned without being stored.
  support_.UpdatePyBarLists(*this, bar);
  if (!bar.Series) return bar;
  const std::string key = MakeKLineKey(*bar.Series);
  Lock lock(dataLock_);
  auto& list = scriptBars_[key];
  // A bar with the last one's index replaces it, and a higher index is appended. A lower one is
  // left out: with the last bar at 8, a bar of 7 changes nothing and the bar at 8 is returned.
  if (!list.empty() && list.back().Bar.Index == bar.Bar.Index) {
    list.back() = bar;
  } else if (list.empty() || list.back().Bar.Index < bar.Bar.Index) {
    list.push_back(bar);
  }
  return list.back();
}

std::string CStrategy::DefaultContract() {
  Lock lock(dataLock_);
  // Returned by value, so the text stays valid after the lock is released even if a later
  // definition changes the default.
  return defaultContract_;
}

std::string CStrategy::DefaultBarKey() {
  Lock lock(dataLock_);
  return defaultKey_;
}

char CStrategy::DefaultKind() {
  Lock lock(dataLock_);
  return defaultKind_;
}

std::int32_t CStrategy::DefaultPeriod() {
  Lock lock(dataLock_);
  return defaultPeriod_;
}

}  // namespace korvane::strategyhost
