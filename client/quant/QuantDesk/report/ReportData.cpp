/*
 * Turns backtest results into the JSON data files the report pages load, for one strategy or for a
 * combination of several. Reply blocks are first copied into vectors; the document functions turn
 * those into JSON, and Write wraps the text in a script call and puts it into the data folder. For
 * combinations the merge functions first reduce several inputs to one, then take the same path.
 * Texts, folder and price precision come from replaceable sources, shared under a lock and copied
 * out before use.
 */
#include "ReportData.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "CheckedFormat.h"
#include "Globals.h"
#include "Helpers.h"
#include "PageFolder.h"
#include "StrategyManager.h"
#include "Utf8Codec.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace quantdesk {

using nlohmann::json;
using korvane::BacktestReport;

namespace {

// ---- Sources ----

std::mutex g_sourcesLock;
// Guarded by g_sourcesLock; read it through Sources().
ReportSources g_sources;

// Answers a copy, so the callbacks run without the lock held and may themselves call ReportText or
// SetReportSources. A document that keeps one copy also uses the same texts from its first row to
// its last.
ReportSources Sources() {
  std::lock_guard<std::mutex> guard(g_sourcesLock);
  return g_sources;
}

std::wstring TextOf(const ReportSources& s, int id) { return s.text ? s.text(id) : QuantText(id); }

// Decimal places of the contract's commodity, or -1 when there is no client link, no contract
// text, no matching entry or no commodity. OrderDocument turns a negative answer into 2.
int ClientPrecision(const std::string& contract) {
  korvane::IClientLink* link = Globals().clientLink;
  if (!link || contract.empty()) return -1;
  const korvane::TContractEntry* found[1] = {};
  if (link->GetContracts(nullptr, contract.c_str(), found, 1, false) < 1 || !found[0]) return -1;
  // The entry found must carry the very number asked for; a different contract's precision is not
  // used.
  if (std::strncmp(found[0]->ContractNo, contract.c_str(), sizeof found[0]->ContractNo) != 0) return -1;
  if (!found[0]->Commodity) return -1;
  return found[0]->Commodity->Core.Precision;
}

std::string Utf8(const std::wstring& text) { return korvane::common::WideToUtf8String(text); }

// A fixed text field of a record, up to its terminator.
std::string RecordText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

std::string F2(double v) { return FormatFloatText(v, 2); }
std::string Pct(double v) { return FormatPercentText(v); }

// Common end of the Write...Json functions. With no folder to write to, nothing is written.
void Write(const std::string& name, const json& document) {
  const std::string folder = Sources().folder ? Sources().folder() : ShownPageFolder();
  if (folder.empty()) return;
  WriteDataFile(folder, name, DataFileText(document));
}

// ---- The 57 summary rows ----

enum class Field { kF64, kF32, kU32, kU64, kText, kPeriod };
// How a value appears in the document: kF2, kPct, kText and kPeriod give strings, kUint gives a
// JSON number.
enum class Form { kF2, kPct, kUint, kText, kPeriod };
// How MergeReports combines a row over several records. kWeighted scales each value by the
// record's share of the initial funds, kMean divides the sum by the number of records, and
// kRecomputed is derived from the merged totals after the loop. kDistinct joins differing texts;
// kEmpty and kZero leave the field as the zeroed record has it.
enum class Rule { kSum, kDistinct, kEmpty, kMin, kMax, kWeighted, kMean, kRecomputed, kZero };

// One summary row: the text id of its name, the byte offset of its field in BacktestReport, and
// how to read, show and merge it. Field must match the type stored at that offset, since Get and
// Put copy raw bytes without any check.
struct Row {
  int text;
  std::size_t offset;
  Field field;
  Form form;
  Rule rule;
  std::size_t size;  // text fields
};

// The order here is the order of the rows in the document, not that of the offsets. PeriodText
// takes the period row by its index 2, so a row inserted before it would break that function.
constexpr Row kRows[] = {
    {116, 0, Field::kF64, Form::kF2, Rule::kSum, 0},
    {171, 8, Field::kText, Form::kText, Rule::kDistinct, 501},
    {74, 509, Field::kPeriod, Form::kPeriod, Rule::kEmpty, 0},
    {172, 514, Field::kU32, Form::kUint, Rule::kMin, 0},
    {173, 518, Field::kU32, Form::kUint, Rule::kMax, 0},
    {174, 522, Field::kU32, Form::kUint, Rule::kSum, 0},
    {175, 526, Field::kF64, Form::kF2, Rule::kSum, 0},
    {176, 534, Field::kU32, Form::kUint, Rule::kSum, 0},
    {177, 538, Field::kU32, Form::kUint, Rule::kMax, 0},
    {178, 542, Field::kF32, Form::kF2, Rule::kWeighted, 0},
    {179, 546, Field::kF32, Form::kPct, Rule::kWeighted, 0},
    {180, 550, Field::kF32, Form::kF2, Rule::kWeighted, 0},
    {181, 554, Field::kF32, Form::kF2, Rule::kRecomputed, 0},
    {182, 558, Field::kF64, Form::kF2, Rule::kWeighted, 0},
    {184, 574, Field::kU64, Form::kUint, Rule::kZero, 0},
    {185, 582, Field::kF32, Form::kPct, Rule::kWeighted, 0},
    {187, 594, Field::kU64, Form::kUint, Rule::kZero, 0},
    {278, 998, Field::kF64, Form::kF2, Rule::kWeighted, 0},
    {282, 1006, Field::kU64, Form::kUint, Rule::kZero, 0},
    {279, 1014, Field::kF32, Form::kPct, Rule::kWeighted, 0},
    {283, 1018, Field::kU64, Form::kUint, Rule::kZero, 0},
    {188, 602, Field::kF32, Form::kPct, Rule::kWeighted, 0},
    {189, 606, Field::kF32, Form::kF2, Rule::kWeighted, 0},
    {190, 610, Field::kF32, Form::kPct, Rule::kWeighted, 0},
    {191, 614, Field::kF32, Form::kPct, Rule::kWeighted, 0},
    {192, 618, Field::kF32, Form::kPct, Rule::kWeighted, 0},
    {193, 622, Field::kF32, Form::kPct, Rule::kWeighted, 0},
    {194, 626, Field::kF32, Form::kPct, Rule::kWeighted, 0},
    {195, 630, Field::kF32, Form::kPct, Rule::kMean, 0},
    {196, 634, Field::kF32, Form::kF2, Rule::kMean, 0},
    {197, 638, Field::kF32, Form::kF2, Rule::kMean, 0},
    {198, 642, Field::kF64, Form::kF2, Rule::kSum, 0},
    {199, 650, Field::kF64, Form::kF2, Rule::kSum, 0},
    {200, 658, Field::kF64, Form::kF2, Rule::kSum, 0},
    {201, 666, Field::kF32, Form::kF2, Rule::kRecomputed, 0},
    {202, 670, Field::kF64, Form::kF2, Rule::kSum, 0},
    {203, 678, Field::kU32, Form::kUint, Rule::kSum, 0},
    {204, 682, Field::kF32, Form::kPct, Rule::kRecomputed, 0},
    {205, 686, Field::kU32, Form::kUint, Rule::kSum, 0},
    {206, 690, Field::kU32, Form::kUint, Rule::kSum, 0},
    {207, 694, Field::kU32, Form::kUint, Rule::kSum, 0},
    {208, 698, Field::kF64, Form::kF2, Rule::kRecomputed, 0},
    {209, 706, Field::kF64, Form::kF2, Rule::kRecomputed, 0},
    {210, 714, Field::kF64, Form::kF2, Rule::kRecomputed, 0},
    {211, 722, Field::kU32, Form::kUint, Rule::kMax, 0},
    {212, 726, Field::kText, Form::kText, Rule::kEmpty, 51},
    {213, 777, Field::kU32, Form::kUint, Rule::kMax, 0},
    {214, 781, Field::kText, Form::kText, Rule::kEmpty, 51},
    {215, 832, Field::kU32, Form::kUint, Rule::kMax, 0},
    {216, 836, Field::kText, Form::kText, Rule::kEmpty, 51},
    {217, 887, Field::kU32, Form::kUint, Rule::kMax, 0},
    {218, 891, Field::kText, Form::kText, Rule::kEmpty, 51},
    {219, 942, Field::kF64, Form::kF2, Rule::kMax, 0},
    {220, 950, Field::kF64, Form::kF2, Rule::kMin, 0},
    {221, 958, Field::kF64, Form::kF2, Rule::kSum, 0},
    {222, 966, Field::kF64, Form::kF2, Rule::kSum, 0},
    {223, 974, Field::kF64, Form::kF2, Rule::kSum, 0},
};
static_assert(sizeof kRows / sizeof kRows[0] == 57);

// The offsets follow one another without padding (a one-byte kind at 509, its length at 510), so a
// number may lie unaligned. memcpy reads it correctly where a cast pointer would not be allowed
// to.
template <typename T>
T Get(const BacktestReport& r, std::size_t offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const char*>(&r) + offset, sizeof v);
  return v;
}

// T comes from the argument, so its type decides how many bytes are written: a double passed for a
// kF32 row would overwrite the four bytes after the field. Sums must therefore keep the field's
// own type.
template <typename T>
void Put(BacktestReport& r, std::size_t offset, T v) {
  std::memcpy(reinterpret_cast<char*>(&r) + offset, &v, sizeof v);
}

// A numeric field as double (for the forms); texts and the period give 0.
double Number(const BacktestReport& r, const Row& row) {
  switch (row.field) {
    case Field::kF64: return Get<double>(r, row.offset);
    case Field::kF32: return double(Get<float>(r, row.offset));
    case Field::kU32: return double(Get<std::uint32_t>(r, row.offset));
    case Field::kU64: return double(Get<std::uint64_t>(r, row.offset));
    default: return 0;
  }
}

json RowValue(const BacktestReport& r, const Row& row, const ReportSources& s) {
  switch (row.form) {
    case Form::kF2: return F2(Number(r, row));
    case Form::kPct: return Pct(Number(r, row));
    case Form::kUint:
      // Read as integers rather than through Number, because a double cannot hold every 64-bit
      // value exactly.
      return row.field == Field::kU64 ? json(Get<std::uint64_t>(r, row.offset))
                                      : json(Get<std::uint32_t>(r, row.offset));
    case Form::kText: return RecordText(reinterpret_cast<const char*>(&r) + row.offset, row.size);
    case Form::kPeriod: {
      // Kind and length lie side by side at 509 and 510. 'M' with 5 gives "5" followed by text 77;
      // 'T' with 0 has a text of its own, 75. 'M' or 'D' with 0, and any other kind, give an empty
      // text, which is also what a merged report shows.
      const char kind = Get<char>(r, 509);
      const std::uint32_t length = Get<std::uint32_t>(r, 510);
      std::wstring text;
      if (kind == 'T' && length == 0) text = TextOf(s, 75);
      else if (kind == 'T') text = std::to_wstring(length) + TextOf(s, 76);
      else if (kind == 'M' && length != 0) text = std::to_wstring(length) + TextOf(s, 77);
      else if (kind == 'D' && length != 0) text = std::to_wstring(length) + TextOf(s, 78);
      if (text.size() > 20) text.resize(20);
      return Utf8(text);
    }
  }
  return nullptr;
}

// ---- Blocks ----

template <typename Record>
std::vector<Record> CopyRecords(const korvane::ReplyBlock& block, std::uint32_t limit) {
  // The copy belongs to the caller and no longer depends on the reply's memory. A null or empty
  // block gives an empty vector. Records beyond the limit are dropped from the end and logged.
  // Record must be trivially copyable, as the bytes are taken over unchanged.
  std::vector<Record> out;
  if (!block.Records || block.Count == 0) return out;
  const std::uint32_t n = std::min(block.Count, limit);
  if (n < block.Count) LogLine("report data: %u records of an answer kept, %u left out", n, block.Count - n);
  out.resize(n);
  std::memcpy(out.data(), block.Records, std::size_t(n) * sizeof(Record));
  return out;
}

// An answer's records are bounded by what one pipe message carries; the
// limit here only keeps a broken count from asking for the whole memory.
constexpr std::uint32_t kMaxRecords = 10000000;

// Kind 0 passes the whole value to text 244. Kinds 1 to 3 use texts 245 to 247 and split off the
// last two digits: kind 2 with 202403 formats text 246 with 2024 and 3. Kind 4 is the bare number;
// any other kind gives an empty text.
std::wstring FormatStageDateWith(int kind, std::uint32_t value, const ReportSources& s) {
  std::wstring out;
  switch (kind) {
    case 0: {
      const std::wstring format = TextOf(s, 244);
      out = korvane::common::FormatChecked(format.c_str(), {(long long)value});
      break;
    }
    case 1:
    case 2:
    case 3: {
      const std::wstring format = TextOf(s, 244 + kind);
      out = korvane::common::FormatChecked(format.c_str(), {(long long)(value / 100), (long long)(value % 100)});
      break;
    }
    case 4: out = std::to_wstring(value); break;
    default: break;
  }
  if (out.size() > 50) out.resize(50);
  return out;
}

// Maps the letter to a text id by range: '1' gives 229, '9' gives 237, 'A' gives 238 and 'D' gives
// 241. A letter without an id, such as 'E', gives an empty text.
std::wstring OrderKindTextWith(char letter, const ReportSources& s) {
  int id = 0;
  if (letter >= '1' && letter <= '9') id = 229 + (letter - '1');
  else if (letter >= 'A' && letter <= 'D') id = 238 + (letter - 'A');
  else if (letter == 'F') id = 242;
  else if (letter == 'G') id = 243;
  else if (letter == 'U') id = 228;
  return id ? TextOf(s, id) : std::wstring();
}

// One stage row, used for single strategies and for combinations alike, so both files have the
// same keys. Money and ratios become formatted texts, while the trip counts and TotalWin and
// TotalLose stay numbers.
json StageObject(const korvane::StageRecord& r, const ReportSources& s) {
  const auto& p = r.Period;
  json o;
  // The cast to signed char makes the number the same on platforms where plain char is unsigned.
  o["type"] = int(static_cast<signed char>(r.List));
  o["Date"] = Utf8(FormatStageDateWith(int(static_cast<signed char>(r.List)), p.Key, s));
  o["Equity"] = F2(p.Equity);
  o["NetProfit"] = F2(p.Profit);
  o["YieldRate"] = Pct(p.Return);
  o["WinRate"] = Pct(p.WinRatio);
  o["AvgWinLose"] = Pct(p.WinLossRatio);
  o["IncSpeed"] = Pct(p.ReturnChange);
  o["TradeTimes"] = std::uint32_t(p.Trips);
  o["WinTimes"] = std::uint32_t(p.WinTrips);
  o["LoseTimes"] = std::uint32_t(p.LossTrips);
  o["EventTimes"] = std::uint32_t(p.EvenTrips);
  o["TotalWin"] = double(p.GrossProfit);
  o["TotalLose"] = double(p.GrossLoss);
  return o;
}

}  // namespace

// ---- Sources ----

void SetReportSources(ReportSources sources) {
  std::lock_guard<std::mutex> guard(g_sourcesLock);
  g_sources = std::move(sources);
}

std::wstring ReportText(int id) { return TextOf(Sources(), id); }

std::string ReportDataFolder() {
  const ReportSources s = Sources();
  return s.folder ? s.folder() : ShownPageFolder();
}

// ---- Copies ----

EquityBlock CopyEquityBlock(const korvane::ReplyBlock& block, std::uint32_t strategyId) {
  // The record's strategy id is kept beside the points because MergeEquity uses it to tell the
  // curves apart.
  EquityBlock out;
  out.strategyId = strategyId;
  out.records = CopyRecords<korvane::EquityRecord>(block, kMaxEquityPoints);
  return out;
}

StageBlock CopyStageBlock(const korvane::ReplyBlock& block) {
  return CopyRecords<korvane::StageRecord>(block, kMaxRecords);
}

OrderBlock CopyOrderBlock(const korvane::ReplyBlock& block) {
  return CopyRecords<korvane::TradeListRecord>(block, kMaxRecords);
}

// ---- Texts ----

std::wstring FormatStageDate(int kind, std::uint32_t value) { return FormatStageDateWith(kind, value, Sources()); }

std::wstring OrderKindText(char letter) { return OrderKindTextWith(letter, Sources()); }

// Builds a blank record holding just kind and length and sends it through RowValue, so this text
// cannot differ from the one in the report's period row.
std::wstring PeriodText(char kind, std::uint32_t length) {
  BacktestReport r{};
  r.KLineType = kind;
  Put<std::uint32_t>(r, 510, length);
  return korvane::common::Utf8ToWideString(RowValue(r, kRows[2], Sources()).get<std::string>());
}

// ---- Documents ----

json ReportDocument(const BacktestReport& record) {
  const ReportSources s = Sources();
  json rows = json::array();
  for (const Row& row : kRows) {
    json o;
    o["name"] = Utf8(TextOf(s, row.text));
    o["value"] = RowValue(record, row, s);
    rows.push_back(std::move(o));
  }
  return rows;
}

// Writes the points as parallel arrays: index i of every key belongs to the same record. Without
// records each key is null instead of an empty array.
json CurveDocument(const EquityBlock& block) {
  static const char* const kKeys[] = {"Time", "TDate", "TCost", "LMargin", "SMargin", "Avail", "Statric", "Dynamic", "Yield"};
  json doc = json::object();
  if (block.records.empty()) {
    for (const char* key : kKeys) doc[key] = nullptr;
    return doc;
  }
  for (const char* key : kKeys) doc[key] = json::array();
  for (const auto& r : block.records) {
    // Drops the last three digits of the bar time. MergeEquity divides in the same way, so both
    // curve files use the same time keys.
    doc["Time"].push_back(std::uint64_t(r.BarTime / 1000));
    doc["TDate"].push_back(std::uint32_t(r.TradeDate));
    doc["TCost"].push_back(double(r.Fee));
    doc["LMargin"].push_back(double(r.LongMargin));
    doc["SMargin"].push_back(double(r.ShortMargin));
    doc["Avail"].push_back(double(r.Available));
    doc["Statric"].push_back(double(r.ClosedEquity));
    doc["Dynamic"].push_back(double(r.Equity));
    doc["Yield"].push_back(double(r.Return));
  }
  return doc;
}

// An empty block gives JSON null, not an empty array; OrderDocument does the same.
json StageDocument(const StageBlock& block) {
  if (block.empty()) return nullptr;
  const ReportSources s = Sources();
  json doc = json::array();
  for (const auto& r : block) doc.push_back(StageObject(r, s));
  return doc;
}

json OrderDocument(const OrderBlock& block) {
  if (block.empty()) return nullptr;
  const ReportSources s = Sources();
  json doc = json::array();
  for (const auto& r : block) {
    const auto& o = r.Order;
    json item;
    const std::uint64_t at = o.BarTime;
    char when[64];
    // The time is one decimal number, with the date above nine digits of clock time.
    // 20240305093015000 splits into 20240305, 09 and 30 and shows as "20240305 09:30"; what lies
    // below the minutes is left out.
    std::snprintf(when, sizeof when, "%8d %02d:%02d", int(at / 1000000000ULL), int((at % 1000000000ULL) / 10000000ULL),
                  int((at % 10000000ULL) / 100000ULL));
    item["DateTime"] = when;
    const std::string contract = RecordText(o.Cont, sizeof o.Cont);
    item["Cont"] = contract;
    int trade = 0;
    // Offset 'O' gives text 224 for 'B' and 225 for 'S'. 'C' and 'T' share 226 and 227. Any other
    // pair leaves 0 and so an empty text.
    if (o.Offset == 'O') trade = o.Direct == 'B' ? 224 : o.Direct == 'S' ? 225 : 0;
    else if (o.Offset == 'C' || o.Offset == 'T') trade = o.Direct == 'B' ? 226 : o.Direct == 'S' ? 227 : 0;
    std::wstring tradeText = trade ? TextOf(s, trade) : std::wstring();
    if (tradeText.size() > 20) tradeText.resize(20);
    item["TradeType"] = Utf8(tradeText);
    item["OrderType"] = Utf8(OrderKindTextWith(o.OrderType, s));
    item["MarketQty"] = std::uint64_t(o.Qty);
    item["OrderQty"] = std::uint64_t(o.Qty);
    // A precision source that is set replaces the client lookup entirely; a negative answer from
    // either means two decimals.
    int precision = s.precision ? s.precision(contract) : ClientPrecision(contract);
    if (precision < 0) precision = 2;
    item["OrderPrice"] = FormatFloatText(o.Price, precision);
    item["Turnover"] = F2(r.Turnover);
    item["LiquidateProfit"] = F2(r.CoverProfit);
    item["Cost"] = F2(r.Fee);
    item["SlippageLoss"] = F2(r.SlippageCost);
    doc.push_back(std::move(item));
  }
  return doc;
}

// ---- Writers ----

void WriteReportJson(const BacktestReport* record, bool combined) {
  if (!record) return;
  Write(combined ? "CombReportInfo.json" : "ReportInfo.json", ReportDocument(*record));
}

void WriteCurveJson(const EquityBlock* block) {
  if (block) Write("EquityCurve.json", CurveDocument(*block));
}

void WriteStageJson(const StageBlock* block) {
  if (block) Write("StageStatis.json", StageDocument(*block));
}

void WriteOrderJson(const OrderBlock* block) {
  if (block) Write("OrderInfo.json", OrderDocument(*block));
}

// ---- Merges ----

BacktestReport MergeReports(const std::vector<BacktestReport>& records) {
  BacktestReport out{};
  const std::size_t n = records.size();
  if (n == 0) return out;
  double C = 0, GP = 0, GL = 0;
  std::uint64_t W = 0, L = 0, T = 0;
  for (const auto& r : records) {
    C += r.InitialFunds;
    GP += r.GrossProfit;
    GL += r.GrossLoss;
    W += r.WinTrips;
    L += r.LossTrips;
    T += r.Trips;
  }
  std::string contracts;
  std::set<std::string> taken;
  bool full = false;
  for (std::size_t i = 0; i < n; ++i) {
    const BacktestReport& r = records[i];
    // The record's share of the funds. With funds of 100 and 300 the weights are 0.25 and 0.75, so
    // weighted values of 0.2 and 0.4 merge to 0.05 + 0.3 = 0.35. Funds that sum to 0 make each
    // weight 0.
    const float h = C != 0 ? float(r.InitialFunds / C) : 0.0f;
    const std::string text = RecordText(r.Contracts, sizeof r.Contracts);
    // Whole texts are compared, not the contracts inside them: "A", "B", "A" give "A,B", but "A,B"
    // and "A" are both kept.
    if (!full && !taken.count(text)) {
      const std::string piece = (taken.empty() ? "" : ",") + text;
      // The list stops at the first text that does not fit.
      if (contracts.size() + piece.size() <= 500) {
        contracts += piece;
        taken.insert(text);
      } else {
        full = true;
      }
    }
    for (const Row& row : kRows) {
      // The field at offset 0 is left out of the rules; InitialFunds is set from C after the loop.
      if (row.offset == 0) continue;
      switch (row.rule) {
        case Rule::kSum:
        // Only the sum is built here; the division by the record count must wait until every
        // record is in.
        case Rule::kMean:
          switch (row.field) {
            case Field::kF64: Put(out, row.offset, Get<double>(out, row.offset) + Get<double>(r, row.offset)); break;
            case Field::kF32: Put(out, row.offset, Get<float>(out, row.offset) + Get<float>(r, row.offset)); break;
            case Field::kU32:
              Put(out, row.offset, std::uint32_t(Get<std::uint32_t>(out, row.offset) + Get<std::uint32_t>(r, row.offset)));
              break;
            default: break;
          }
          break;
        case Rule::kMin:
        case Rule::kMax: {
          // The result starts at zero, which would win over any positive minimum, so the first
          // record's value is taken unconditionally for kMin. kMax starts from that zero.
          const bool min = row.rule == Rule::kMin;
          if (row.field == Field::kF64) {
            const double v = Get<double>(r, row.offset), now = Get<double>(out, row.offset);
            if ((min && (i == 0 || v < now)) || (!min && v > now)) Put(out, row.offset, v);
          } else if (row.field == Field::kU32) {
            const std::uint32_t v = Get<std::uint32_t>(r, row.offset), now = Get<std::uint32_t>(out, row.offset);
            if ((min && (i == 0 || v < now)) || (!min && v > now)) Put(out, row.offset, v);
          }
          break;
        }
        case Rule::kWeighted:
          if (row.field == Field::kF64)
            Put(out, row.offset, Get<double>(out, row.offset) + double(h) * Get<double>(r, row.offset));
          else if (row.field == Field::kF32)
            Put(out, row.offset, Get<float>(out, row.offset) + h * Get<float>(r, row.offset));
          break;
        default: break;  // distinct list, empty, zero and recomputed fields
      }
    }
  }
  for (const Row& row : kRows)
    if (row.rule == Rule::kMean && row.field == Field::kF32)
      Put(out, row.offset, Get<float>(out, row.offset) / float(n));
  out.InitialFunds = C;
  // At most 500 bytes were collected and out was zeroed, so the text in the 501-byte field stays
  // terminated.
  std::memcpy(out.Contracts, contracts.data(), contracts.size());
  out.GrossProfit = GP;
  out.GrossLoss = GL;
  // Derived from totals, since ratios of single records cannot be added. With GP 900, GL 300, T
  // 10, W 6 and L 3 the mean trip is 60, the average win 150, the average loss 100, the
  // profit/loss factor 0.6 and the profit factor 3. A zero divisor leaves the field at 0.
  if (T != 0 && L != 0 && GL / double(L) != 0)
    out.ProfitLossFactor = float(((GP - GL) / double(T)) / (GL / double(L)));
  if (GL != 0) out.ProfitFactor = float(GP / GL);
  if (T != 0) out.WinTripRatio = float(double(W) / double(T));
  if (T != 0) out.MeanTrip = (GP - GL) / double(T);
  if (W != 0) out.AverageWin = GP / double(W);
  if (L != 0) out.AverageLoss = GL / double(L);
  return out;
}

void MergeCombReport(const std::vector<BacktestReport>& records) {
  const BacktestReport merged = MergeReports(records);
  WriteReportJson(&merged, true);
}

// Puts curves with different bar times on one time axis. The map sorts the times of all blocks; at
// each time every strategy gets one entry, in block order, followed by the total under id -1.
CombSeries MergeEquity(const std::vector<EquityBlock>& blocks) {
  std::map<std::uint64_t, std::vector<std::pair<std::int64_t, double>>> points;
  for (const auto& block : blocks)
    for (const auto& r : block.records) {
      const double equity = r.Equity;  // packed: read by value
      points[r.BarTime / 1000].emplace_back(std::int64_t(block.strategyId), equity);
    }
  CombSeries series;
  // The last known entry of each strategy, carried forward over times at which it has no point.
  std::vector<std::pair<std::int64_t, double>> previous(blocks.size());
  bool first = true;
  for (const auto& [key, list] : points) {
    auto& out = series[key];
    double total = 0;
    for (std::size_t j = 0; j < blocks.size(); ++j) {
      const std::int64_t id = blocks[j].strategyId;
      auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == id; });
      if (it != list.end()) previous[j] = *it;
      else if (first) previous[j] = {id, blocks[j].records.empty() ? 0.0 : blocks[j].records.front().Equity};
      out.push_back(previous[j]);
      total += previous[j].second;
    }
    out.emplace_back(-1, total);
    first = false;
  }
  return series;
}

json CombEquityDocument(const CombSeries& series) {
  json doc = json::object();
  if (series.empty()) {
    doc["Time"] = nullptr;
    doc["DataList"] = nullptr;
    doc["NameList"] = nullptr;
    doc["length"] = 0;
    return doc;
  }
  // Names and the number of curves come from the latest time's list. The length includes the
  // total: two strategies give 3.
  const auto& last = series.rbegin()->second;
  const std::size_t length = last.size();
  doc["Time"] = json::array();
  doc["DataList"] = json::array();
  doc["NameList"] = json::array();
  doc["length"] = length;
  for (const auto& [key, list] : series) doc["Time"].push_back(key);
  // Turns the lists per time into one array per curve: two strategies over four times give three
  // arrays of four values. A list shorter than the last one is filled up with 0.
  for (std::size_t i = 0; i < length; ++i) {
    json values = json::array();
    for (const auto& [key, list] : series) values.push_back(i < list.size() ? list[i].second : 0.0);
    doc["DataList"].push_back(std::move(values));
    if (last[i].first == -1)
      doc["NameList"].push_back(Utf8(L"组合"));
    else
      doc["NameList"].push_back(Utf8(L"策略:") + std::to_string(last[i].first));
  }
  return doc;
}

void WriteCombEquityJson(const CombSeries& series) { Write("CombEquityCurve.json", CombEquityDocument(series)); }

void MergeCombEquity(const std::vector<EquityBlock>& blocks) { WriteCombEquityJson(MergeEquity(blocks)); }

// Rows with the same List and Key become one, over all blocks; equal keys of different lists stay
// apart. Everything is summed first, and count remembers how many rows went in, so that the ratios
// can be averaged afterwards.
std::vector<CombStageRow> MergeStages(const std::vector<StageBlock>& blocks) {
  std::vector<CombStageRow> rows;
  for (const auto& block : blocks) {
    for (const auto& r : block) {
      const auto& p = r.Period;
      auto it = std::find_if(rows.begin(), rows.end(),
                             [&](const CombStageRow& row) { return row.stage.List == r.List && row.stage.Period.Key == p.Key; });
      if (it == rows.end()) {
        // The equity before the period's profit, added up over the merged rows as the base for the
        // combined return.
        rows.push_back(CombStageRow{r, p.Equity - p.Profit, 1});
        continue;
      }
      auto& q = it->stage.Period;
      q.Equity += p.Equity;
      q.Profit += p.Profit;
      q.Return += p.Return;
      q.WinRatio += p.WinRatio;
      q.WinLossRatio += p.WinLossRatio;
      q.ReturnChange += p.ReturnChange;
      q.Trips += p.Trips;
      q.WinTrips += p.WinTrips;
      q.LossTrips += p.LossTrips;
      q.EvenTrips += p.EvenTrips;
      q.GrossProfit += p.GrossProfit;
      q.GrossLoss += p.GrossLoss;
      it->startEquity += p.Equity - p.Profit;
      ++it->count;
    }
  }
  for (auto& row : rows) {
    auto& q = row.stage.Period;
    // Averaged over the rows that had this period, not over all blocks: win ratios of 0.4 and 0.6
    // give 0.5 even when a third strategy has no such period.
    const float n = float(row.count);
    q.WinRatio /= n;
    q.WinLossRatio /= n;
    q.ReturnChange /= n;
    q.Return = row.startEquity != 0 ? float(double(q.Return) * ((q.Equity - q.Profit) / row.startEquity)) : 0.0f;
  }
  // Equal dates keep their arrival order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const CombStageRow& a, const CombStageRow& b) { return a.stage.Period.Key < b.stage.Period.Key; });
  return rows;
}

void WriteCombStageJson(const std::vector<CombStageRow>& rows) {
  // Unlike WriteStageJson, no rows means no write, so an existing file stays as it is.
  if (rows.empty()) return;
  const ReportSources s = Sources();
  json doc = json::array();
  for (const auto& row : rows) doc.push_back(StageObject(row.stage, s));
  Write("CombStageStatis.json", doc);
}

void MergeCombStage(const std::vector<StageBlock>& blocks) { WriteCombStageJson(MergeStages(blocks)); }

// ---- Files ----

std::string DataFileText(const json& document) {
  // Bytes that are not valid UTF-8, as a record's text field may hold, are replaced; with the
  // default handler dump would throw. Other non-ASCII characters are written unescaped.
  const std::string body = document.dump(-1, ' ', false, json::error_handler_t::replace);
  // The file is a script that calls getJson with the document as its argument.
  std::string out = "getJson(";
  out.reserve(body.size() + 10);
  for (std::size_t i = 0; i < body.size(); ++i) {
    // U+2028 and U+2029 (E2 80 A8 / A9) end a line in a script before
    // ES2019: they only occur inside JSON strings, where an escape keeps them.
    if (static_cast<unsigned char>(body[i]) == 0xE2 && i + 2 < body.size() &&
        static_cast<unsigned char>(body[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(body[i + 2]) == 0xA8 || static_cast<unsigned char>(body[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(body[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // Skips the remaining two bytes of the three-byte character; the loop's own step passes the
      // first.
      i += 2;
      continue;
    }
    out += body[i];
  }
  out += ')';
  return out;
}

// Writes to a temporary file in the same folder and renames it over the target, so a page loading
// the file meets either the old text or the complete new one. On failure the target keeps its old
// content, the temporary file is removed and the answer is false.
bool WriteDataFile(const std::string& folder, const std::string& name, const std::string& text) {
  static std::atomic<unsigned> counter{0};
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string path = dir + name;
  // Process id and counter keep two processes, or two threads of one, from sharing a temporary
  // file; O_EXCL makes an existing name an error instead of reusing it.
  const std::string temp = dir + "." + name + "." + std::to_string(::getpid()) + "." +
                           std::to_string(counter.fetch_add(1)) + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    // write may take only part of the text, so the loop goes on from done; an interrupted call is
    // repeated.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += std::size_t(n);
  }
  // Some write errors are only reported on close, so this must succeed before the rename.
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace quantdesk
