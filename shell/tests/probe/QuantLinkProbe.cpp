#include "QuantLinkProbe.h"

#include <iconv.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/PluginApi.h>
#include <korvane/QuantLinkApi.h>
#include <korvane/QuoteBoardApi.h>
#include <korvane/VornLib.h>

#include "FormPicture.h"
#include "PluginEntryPoint.h"

namespace {

TModuleLoaderApi* g_loader = nullptr;
void (*g_say)(const std::string&) = nullptr;
korvane::IClientLink* g_link = nullptr;

void Say(const std::string& line) {
  if (g_say != nullptr) g_say(line);
}

korvane::IQuantApi* Quant() {
  return g_loader != nullptr
             ? static_cast<korvane::IQuantApi*>(g_loader->CreatePluginApi(L"QuantLink", L"9.5.0.1"))
             : nullptr;
}

std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// GBK (the client's texts) as UTF-8 for the test's lines; bytes that do not
// convert become '?'.
std::string GbkToUtf8(const std::string& gbk) {
  iconv_t cd = ::iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
  std::string out;
  char* in = const_cast<char*>(gbk.data());
  std::size_t left = gbk.size();
  char buffer[4096];
  while (left > 0) {
    char* to = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t rc = ::iconv(cd, &in, &left, &to, &room);
    out.append(buffer, sizeof buffer - room);
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += '?';
      ++in;
      --left;
    }
  }
  ::iconv_close(cd);
  return out;
}

std::string Number(double value) {
  if (std::isnan(value)) return "nan";
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

class QuantSpy final : public korvane::IQuantSpi {
 public:
  void OnQuantNotify(const korvane::QuantEventHead* head, const void* data) override {
    if (head == nullptr) return;
    std::string line = "qt event " + std::to_string(head->EventType) + " id " +
                       std::to_string(head->Status.StrategyId) + " state " +
                       (head->Status.State != 0 ? std::string(1, head->Status.State) : std::string("-"));
    if (head->EventType == korvane::kQuantLog && data != nullptr) {
      korvane::QuantLogRecord r;
      std::memcpy(&r, data, sizeof r);
      line += " log " + std::string(1, r.Level ? r.Level : '-') + " " + Text(r.Text, sizeof r.Text);
    } else if (head->EventType == korvane::kQuantInfo && data != nullptr) {
      korvane::StrategyInfo info;
      std::memcpy(&info, data, sizeof info);
      line += " phase " + std::string(1, info.RunPhase ? info.RunPhase : '-') + " long " +
              std::to_string(info.LongQty) + " slong " + std::to_string(info.StrategyLong);
    }
    Say(line);
  }
} g_spy;

class CommonUi final : public korvane::ICommonUISpi {
 public:
  // The notice's block: u32 kind, the time text, u32 level at 25 and the
  // GBK text from 33, within 1,024 bytes.
  void OnCommonUI(std::uint64_t value) override {
    const auto* block = reinterpret_cast<const std::uint8_t*>(value);
    if (block == nullptr) return;
    std::uint32_t kind = 0, level = 0;
    std::memcpy(&kind, block, 4);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", kind);
    std::string line = std::string("qt commonui ") + hex;
    if (kind == 0x10000) {
      std::memcpy(&level, block + 25, 4);
      line += " level " + std::to_string(level) + " text " +
              GbkToUtf8(Text(reinterpret_cast<const char*>(block + 33), 1024 - 33));
    }
    Say(line);
  }
} g_commonUi;

bool g_spyAdded = false;

// ---- Back-test read-outs: the costs of a configuration file, the
// strategy's bars as a history file, and the report answers' raw records ----

// The configuration file's cost keys (OpenFeeMode, OpenFeeValue,
// CoverFeeMode, CoverFeeValue, DepositRate, MoveTick, Balance is read
// above); unnamed keys keep the defaults.
void ReadCosts(const std::map<std::string, std::string>& s, korvane::StrategyConfig* config) {
  auto has = [&](const char* key) { return s.count(key) > 0 && !s.at(key).empty(); };
  auto real = [&](const char* key) { return std::strtod(s.at(key).c_str(), nullptr); };
  auto whole = [&](const char* key) { return std::strtol(s.at(key).c_str(), nullptr, 10); };
  if (has("OpenFeeMode")) config->OpenFeeMode = static_cast<std::int8_t>(whole("OpenFeeMode"));
  if (has("OpenFeeValue")) config->OpenFeeValue = real("OpenFeeValue");
  if (has("CoverFeeMode")) config->CoverFeeMode = static_cast<std::int8_t>(whole("CoverFeeMode"));
  if (has("CoverFeeValue")) config->CoverFeeValue = real("CoverFeeValue");
  if (has("DepositRate")) config->DepositRate = real("DepositRate");
  if (has("MoveTick")) config->MoveTick = static_cast<std::int32_t>(whole("MoveTick"));
}

// "qt barsfile <id> <file>": the strategy's bars, oldest first, in the
// 10-field history form with its header line.
std::size_t WriteBarsFile(korvane::IQuantApi* quant, std::uint32_t id, const std::string& path) {
  std::vector<korvane::CltHisQuoteData> bars(quant->GetBarCount(id) + 1);
  bars.resize(quant->GetStrategyBars(id, 0, bars.data(), static_cast<std::uint32_t>(bars.size())));
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return 0;
  std::fputs("TradeDate,DateTimeStamp,TotalQty,PositionQty,LastPrice,KLineQty,OpeningPrice,HighPrice,LowPrice,"
             "SettlePrice\n",
             out);
  for (auto b = bars.rbegin(); b != bars.rend(); ++b)
    std::fprintf(out, "%u,%llu,%llu,%llu,%.17g,%llu,%.17g,%.17g,%.17g,%.17g\n", b->TradeDate,
                 static_cast<unsigned long long>(b->DateTimeStamp), static_cast<unsigned long long>(b->TotalQty),
                 static_cast<unsigned long long>(b->PositionQty), b->Close, static_cast<unsigned long long>(b->Qty),
                 b->Open, b->High, b->Low, b->Average);
  std::fclose(out);
  return bars.size();
}

// "qt answers <id> <file>": from then on the strategy's report answers as
// QuantLink's receivers get them go to the file, one record a line in hex
// under its kind ("T" trade list, "E" equity points, "S" stage records,
// "R" the report), each answer closed by "<kind> end <count>".
class AnswerFiles final : public korvane::IQuantSpi {
 public:
  void Watch(std::uint32_t id, const std::string& path) {
    std::lock_guard<std::mutex> lock(lock_);
    files_[id] = path;
  }
  void OnQuantNotify(const korvane::QuantEventHead* head, const void* data) override {
    if (head == nullptr || data == nullptr) return;
    char kind;
    std::size_t size;
    switch (head->EventType) {
      case korvane::kQuantTradeList:
        kind = 'T', size = sizeof(korvane::TradeListRecord);
        break;
      case korvane::kQuantEquity:
        kind = 'E', size = sizeof(korvane::EquityRecord);
        break;
      case korvane::kQuantStages:
        kind = 'S', size = sizeof(korvane::StageRecord);
        break;
      case korvane::kQuantReport:
        kind = 'R', size = sizeof(korvane::BacktestReport);
        break;
      default:
        return;
    }
    std::lock_guard<std::mutex> lock(lock_);
    auto file = files_.find(head->Status.StrategyId);
    if (file == files_.end()) return;
    const std::uint8_t* records = static_cast<const std::uint8_t*>(data);
    std::uint32_t count = 1;
    if (kind != 'R') {
      const auto* block = static_cast<const korvane::ReplyBlock*>(data);
      records = static_cast<const std::uint8_t*>(block->Records);
      count = records != nullptr ? block->Count : 0;
    }
    std::string text;
    static const char kHex[] = "0123456789abcdef";
    for (std::uint32_t i = 0; i < count; ++i) {
      text += kind;
      text += ' ';
      for (std::size_t b = 0; b < size; ++b) {
        const std::uint8_t byte = records[i * size + b];
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
      }
      text += '\n';
    }
    text += std::string(1, kind) + " end " + std::to_string(count) + "\n";
    std::ofstream(file->second, std::ios::app) << text;
  }

 private:
  std::mutex lock_;
  std::map<std::uint32_t, std::string> files_;
} g_answerFiles;

bool g_answerFilesAdded = false;

// The back-test read-out commands; false for other commands.
bool RunBacktestReadOut(korvane::IQuantApi* quant, const std::string& cmd, const std::vector<std::string>& args) {
  if (args.size() < 2) return false;
  const std::uint32_t id = static_cast<std::uint32_t>(std::strtoul(args[0].c_str(), nullptr, 10));
  if (cmd == "barsfile") {
    Say("qt barsfile " + std::to_string(WriteBarsFile(quant, id, args[1])));
  } else if (cmd == "answers") {
    std::ofstream(args[1], std::ios::trunc);
    g_answerFiles.Watch(id, args[1]);
    if (!g_answerFilesAdded) g_answerFilesAdded = quant->AddSpi(&g_answerFiles) == 1;
    Say(std::string("qt answers ") + (g_answerFilesAdded ? "1" : "0"));
  } else {
    return false;
  }
  return true;
}

// The configuration file's "key=value" lines.
std::map<std::string, std::string> ReadSettings(const std::string& path) {
  std::map<std::string, std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

void Copy(char* to, std::size_t size, const std::string& text) {
  std::memset(to, 0, size);
  std::memcpy(to, text.data(), std::min(text.size(), size - 1));
}

void Create(const std::string& path) {
  korvane::IQuantApi* quant = Quant();
  if (quant == nullptr) return Say("qt create error no QuantLink");
  std::map<std::string, std::string> s = ReadSettings(path);
  if (s["Module"].empty() || s["Contract"].empty()) return Say("qt create error no Module or Contract in " + path);
  korvane::StrategyConfig config = korvane::DefaultStrategyConfig();
  auto number = [&](const char* key, unsigned long fallback) {
    return s.count(key) ? std::strtoul(s[key].c_str(), nullptr, 0) : fallback;
  };
  config.ContCount = 1;
  korvane::BarSeriesSlot& slot = config.ContValue[0];
  Copy(slot.ContractNo, sizeof slot.ContractNo, s["Contract"]);
  slot.KLineType = s.count("KLineType") ? s["KLineType"][0] : 'M';
  slot.KLineSlice = static_cast<std::int32_t>(number("KLineSlice", 1));
  slot.KLineStartType = s.count("StartType") ? s["StartType"][0] : 'Q';
  slot.KLineCount = static_cast<std::uint32_t>(number("Count", 50));
  slot.KLineDate = std::strtoull(s["StartDate"].c_str(), nullptr, 10);
  slot.IsTrigger = 1;
  config.RunMode = static_cast<std::uint8_t>(number("RunMode", 1));
  config.TriggerWay = static_cast<std::uint32_t>(number("TriggerWay", config.TriggerWay));
  config.OrderWay = static_cast<std::int8_t>(number("OrderWay", 1));
  Copy(config.UserNo[0], sizeof config.UserNo[0], s["User"]);
  Copy(config.Sign[0], sizeof config.Sign[0], s["Sign"]);
  config.Hedge = s.count("Hedge") ? s["Hedge"][0] : 'T';
  if (s.count("Balance")) config.Balance = std::atof(s["Balance"].c_str());
  config.BacktestWorker = 'N';
  ReadCosts(s, &config);
  const std::string module = s["Module"];
  const std::wstring wide(module.begin(), module.end());  // the test's paths are ASCII
  Say("qt create " + std::to_string(quant->CreateStrategy(wide.c_str(), &config)));
}

// ---- A QuoteBoard quant chart bound to a running strategy ----
// "qt chart <id>": QuoteBoard's factory makes a quant chart on a form of its
// own (800 x 480), bound to the strategy (SetStrategy) and repainted ("qt
// chart <GetStrategyId>", "qt chart none" without QuoteBoard). "qt
// chartstate <price>": the chart repainted, then what QuoteBoard's chain
// build reads of it: its bars as QuoteBoardChartState gives them and its
// marks, the strategy and the row of `price` as QuoteBoardQuantChart does
// ("qt chartstate <state> | <marks>", "none" for what it cannot read).
// "qt chartpng <path>": the form as presented ("qt chartpng 1" or "0").

VLForm* g_quantChartForm = nullptr;
korvane::QChartCtrlApi* g_quantChart = nullptr;

bool RunQuantChart(const std::string& cmd, const std::vector<std::string>& args) {
  if (cmd == "chart") {
    const int id = args.empty() ? 0 : std::atoi(args[0].c_str());
    if (g_quantChart == nullptr) {
      auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
          g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion));
      g_quantChart = board != nullptr ? board->CreateChartCtrl(1) : nullptr;
      if (g_quantChart == nullptr) return Say("qt chart none"), true;
      g_quantChartForm = new VLForm(nullptr);
      g_quantChartForm->SetSize(800u, 480u);
      g_quantChartForm->AddInline(g_quantChart->GetCtrl());
      g_quantChart->SetRect(0, 0, 800, 480);
      g_quantChartForm->Show();
    }
    g_quantChart->SetStrategy(id);
    g_quantChart->GetCtrl()->Redraw();
    Say("qt chart " + std::to_string(g_quantChart->GetStrategyId()));
  } else if (cmd == "chartstate") {
    if (g_quantChart == nullptr) return Say("qt chartstate none"), true;
    const double price = args.empty() ? 0 : std::atof(args[0].c_str());
    g_quantChart->GetCtrl()->Redraw();
    std::vector<char> text(1 << 16);
    using StateFn = int (*)(korvane::QChartCtrlApi*, char*, int);
    using MarksFn = int (*)(korvane::QChartCtrlApi*, double, char*, int);
    auto state = reinterpret_cast<StateFn>(PluginEntryPoint(g_quantChart, "QuoteBoardChartState"));
    auto marks = reinterpret_cast<MarksFn>(PluginEntryPoint(g_quantChart, "QuoteBoardQuantChart"));
    std::string line = "qt chartstate ";
    line += state && state(g_quantChart, text.data(), int(text.size())) >= 0 ? std::string(text.data()) : "none";
    line += " | ";
    line += marks && marks(g_quantChart, price, text.data(), int(text.size())) >= 0 ? std::string(text.data()) : "none";
    Say(line);
  } else if (cmd == "chartpng") {
    if (g_quantChartForm != nullptr) g_quantChartForm->GetInline()->Redraw();
    Say(std::string("qt chartpng ") + (!args.empty() && SaveFormPng(g_quantChartForm, args[0]) ? "1" : "0"));
  } else {
    return false;
  }
  return true;
}

}  // namespace

void QuantLinkProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_loader = loader;
  g_say = say;
  if (korvane::IQuantApi* quant = Quant()) g_spyAdded = quant->AddSpi(&g_spy) == 1;
  g_link = loader != nullptr ? static_cast<korvane::IClientLink*>(loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"))
                             : nullptr;
  if (g_link != nullptr) g_link->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(&g_commonUi));
}

void QuantLinkProbeDetach() {
  if (g_spyAdded)
    if (korvane::IQuantApi* quant = Quant()) quant->RemoveSpi(&g_spy);
  g_spyAdded = false;
  if (g_answerFilesAdded)
    if (korvane::IQuantApi* quant = Quant()) quant->RemoveSpi(&g_answerFiles);
  g_answerFilesAdded = false;
  if (g_link != nullptr) g_link->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(&g_commonUi));
  g_link = nullptr;
}

bool QuantLinkProbeRun(const std::string& line) {
  if (line.rfind("qt ", 0) != 0) return false;
  const std::string rest = line.substr(3);
  const std::string cmd = rest.substr(0, rest.find(' '));
  const std::string arg = rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
  std::vector<std::string> args;
  for (std::size_t at = 0; at < arg.size();) {
    const std::size_t end = arg.find(' ', at);
    args.push_back(arg.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? arg.size() : end + 1;
  }
  auto id = [&]() { return args.empty() ? 0u : static_cast<std::uint32_t>(std::strtoul(args[0].c_str(), nullptr, 10)); };
  korvane::IQuantApi* quant = Quant();
  if (quant == nullptr) {
    Say("qt " + cmd + " none");
    return true;
  }
  if (cmd == "create") {
    Create(arg);
  } else if (cmd == "operate") {
    const char letter = args.size() > 1 && !args[1].empty() ? args[1][0] : 0;
    Say("qt operate " + std::to_string(quant->OperateStrategy(id(), letter)));
  } else if (cmd == "info") {
    korvane::StrategyInfo info{};
    if (!quant->GetStrategyInfo(id(), &info)) return Say("qt info none"), true;
    Say("qt info " + std::to_string(info.Status.StrategyId) + " state " +
        std::string(1, info.Status.State ? info.Status.State : '-') + " phase " +
        std::string(1, info.RunPhase ? info.RunPhase : '-') + " bars " + std::to_string(quant->GetBarCount(id())) +
        " last " + std::to_string(info.LastBarIndex) + " user " + Text(info.UserNo, sizeof info.UserNo) + " long " +
        std::to_string(info.LongQty) + " short " + std::to_string(info.ShortQty) + " slong " +
        std::to_string(info.StrategyLong) + " sshort " + std::to_string(info.StrategyShort) + " equity " +
        Number(info.Equity));
  } else if (cmd == "logs") {
    const char list = args.size() > 1 && !args[1].empty() ? args[1][0] : 'M';
    std::vector<korvane::QuantLogRecord> records(quant->GetLogCount(id(), list) + 16);
    records.resize(
        quant->GetLogs(id(), 0, records.data(), static_cast<std::int32_t>(records.size()), list));
    Say("qt logs " + std::to_string(records.size()));
    for (const korvane::QuantLogRecord& r : records)
      Say("qt log " + std::string(1, r.Level ? r.Level : '-') + " " + Text(r.Text, sizeof r.Text));
    Say("qt logs end");
  } else if (cmd == "bars") {
    std::vector<korvane::CltHisQuoteData> bars(quant->GetBarCount(id()) + 1);
    bars.resize(quant->GetStrategyBars(id(), 0, bars.data(), static_cast<std::uint32_t>(bars.size())));
    std::string text = "qt bars " + std::to_string(bars.size());
    if (!bars.empty())  // newest first
      text += " first " + std::to_string(bars.back().DateTimeStamp) + " " + Number(bars.back().Close) + " last " +
              std::to_string(bars.front().DateTimeStamp) + " " + Number(bars.front().Close);
    Say(text);
  } else if (cmd == "plots") {
    std::vector<korvane::SeriesItem> points(100000);
    const std::string name = args.size() > 1 ? args[1] : "";
    points.resize(quant->GetPlotPoints(id(), 0, name.c_str(), 0, points.data(), static_cast<std::int32_t>(points.size())));
    Say("qt plots " + std::to_string(points.size()) + " last " + (points.empty() ? "-" : Number(points[0].Value)));
  } else if (cmd == "marks") {
    std::vector<korvane::QuaSignalItem> marks(1000);
    marks.resize(quant->GetTradeMarks(id(), 0, "", 0xFFFFFFFFu, marks.data(), static_cast<std::int32_t>(marks.size())));
    Say("qt marks " + std::to_string(marks.size()));
    for (const korvane::QuaSignalItem& m : marks)
      Say("qt mark " + std::to_string(m.BarIndex) + " " + std::string(1, m.Direction ? m.Direction : '-') +
          std::string(1, m.Offset ? m.Offset : '-') + " " + Number(m.Price) + " " + std::to_string(m.Qty));
  } else if (cmd == "reports") {
    const char letter = args.size() > 1 && !args[1].empty() ? args[1][0] : 0;
    Say("qt reports " + std::to_string(quant->QueryReport(id(), letter)));
  } else if (cmd == "summaries") {
    std::vector<korvane::PositionSummary> rows(quant->GetPositionSummaryCount() + 1);
    rows.resize(quant->GetPositionSummaries(0, rows.data(), static_cast<std::int32_t>(rows.size())));
    Say("qt summaries " + std::to_string(rows.size()));
    for (const korvane::PositionSummary& r : rows)
      Say("qt summary " + Text(r.UserNo, sizeof r.UserNo) + " " + Text(r.ContractNo, sizeof r.ContractNo) + " " +
          std::string(1, r.Hedge ? r.Hedge : '-') + " account " + std::to_string(r.AccountQty) + " strategy " +
          std::to_string(r.StrategyQty) + " diff " + std::to_string(r.Difference) + " accountlong " +
          std::to_string(r.AccountLong) + " strategylong " + std::to_string(r.StrategyLong));
  } else if (cmd == "sync") {
    // "qt sync <enabled> [<price kind>]"
    korvane::PositionSyncSettings settings{};
    settings.MonitorState = 1;
    if (args.size() > 1) settings.PriceKind = static_cast<std::int32_t>(std::strtol(args[1].c_str(), nullptr, 10));
    Say("qt sync " + std::to_string(quant->SyncPositions(&settings, id() != 0)));
  } else if (cmd == "statuses") {
    std::vector<korvane::StrategyStatus> rows(quant->GetStrategyStatusCount() + 1);
    rows.resize(static_cast<std::size_t>(
        std::max(0, quant->GetStrategyStatuses(0, rows.data(), static_cast<std::int32_t>(rows.size()), false))));
    Say("qt statuses " + std::to_string(rows.size()));
    for (const korvane::StrategyStatus& r : rows)
      Say("qt status " + std::to_string(r.StrategyId) + " " + std::string(1, r.State ? r.State : '-') + " " +
          Text(r.ContractNo, sizeof r.ContractNo));
  } else if (RunBacktestReadOut(quant, cmd, args)) {
  } else if (RunQuantChart(cmd, args)) {
  } else {
    Say("qt unknown " + rest);
  }
  return true;
}
