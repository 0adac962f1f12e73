// The golden runner of the Python host: for each <name>.scenario of this
// folder and of c_base_api's test folder with its <name>.py (or the script
// its "script" line names), the real StrategyHost of an installation copy
// runs the strategy against QuantLink's end as the scenario says; the
// strategy's lines (written to the file g_params['golden_out'] names, one
// "label=repr(value)" a line) must equal <name>.out, and the frames after
// the configuration's answer (message 3; all of them without a
// configuration; StrategyStarted left out), one decoded line each, must equal
// <name>.frames when that file exists (times shown as [time], the
// installation's folder as <root>), and the bar series and snapshot
// contracts of the configuration's answer, one line each, must equal
// <name>.config when that file exists, and the answered configuration's
// settings, one line, must equal <name>.answer when that file exists, and
// the user log lines of the strategy log file ("[INFO][<id>]: ..." and the
// other levels, read as GBK, without their time) must equal <name>.log
// when that file exists (check it after "close", when the file is complete).
//
// Scenario commands, one a line ('#' starts a comment):
//   script <file>                             the strategy file of the folder (read first)
//   language <index>                          StrategyHost's language (read first; default 2)
//   id <n>                                    the strategy id (read first; default from the name)
//   set runmode|direct <n>, set hedge <letter>, set deposit <f>, set user <i> <text>,
//   set worker <letter>                       a field of the configuration sent next
//                                             (worker: BacktestWorker, 'Y' an optimisation run)
//                                             a field of the configuration sent next
//   record <no> [<key>=<value> ...]           one contract record with its fields: real,
//                                             underlying, exchange, commodity, type, name,
//                                             tick, prec, unit, strike, cover, style, expiry,
//                                             count (the stored point count) and points, a
//                                             list <time>:<state>:<day>,...; a time
//                                             now+<s>/now-<s> is the local time of day that
//                                             far from now (over midnight modulo the day)
//   state <exchange> <commodity>|- <letter> [<seconds ahead>]
//                                             an exchange or commodity state (865)
//   server Q|T <account>|- <event>            a connection state (48)
//   order <id> <state> <order no>|- last|<session> <account> <contract> [<direct><offset> <price> <qty>]
//                                             an OrderPush (821); "last" carries the
//                                             request number of the newest 818 and its fields
//                                             and after the sides, in any order: hedge=<letter>,
//                                             match=<qty>@<price>, time=<yyyy-mm-dd>T<hh:mm:ss>
//                                             (the InsertTime)
//   funds <account> <currency> <12 figures>   a funds record (801): the figures from offset 63 on,
//                                             in record order
//   position <account> <contract> <direct> <hedge> <qty> <previous qty> <price>
//                                             a position push (850)
//   fill <match no> <account> <contract> <direct><offset> <hedge> <order no> <price> <qty> <close profit>
//                                             a fill push (834)
//   calcparam <account> <contract> <14 figures>
//                                             a calculation-parameter record (881)
//   frameids <id> ...                         only these frames go into <name>.frames
//   waitframes <id> <n>                       n frames of that id have arrived
//   sound <file> | nosound <file>             the installation's SharedServices sound
//                                             copied from dist, or removed
//   series <contract> <type letter> <slice> [<trigger>]
//                                             a bar series of the configuration
//   maxlen <n>                                the last series' DataMaxLen (default 2000)
//   replace                                   the configuration's ReplaceCont 'Y'
//   param <key> int|float|text|bool <value>   a parameter (golden_out is added); a key
//                                             #<n> is the int n (key kind 0)
//   trigger <TriggerWay bits>                 the configuration's TriggerWay
//   config                                    sends it; waits for message 3
//   contracts                                 the series' contract records
//   contract <no> <second>|- [<begin> <begin day> <end> <end day>] ...
//                                             one contract record with its sessions
//   bars <n> [<stamp> <trade date> [<series>]]
//                                             n history bars of the first (or the
//                                             numbered) series, from the stamp (MinuteBars)
//   push <n> <index> <stamp> <trade date> [<series>]
//                                             n live bars (BarPush), one a frame
//   quote [<changed field id> ...]           a quote of the first series' contract:
//                                             LastPrice 100.5, TotalQty 250, three bid
//                                             and three ask levels
//   snapshot answer|push <contract> [<item> ...]
//                                             a quote (no changed field ids) whose items
//                                             are: all (the 30 quote-function slots), a
//                                             slot k, -k (slot k unset), stamp=<n>,
//                                             bid<level>=<price>:<qty>, ask<level>=...;
//                                             a set slot k holds 1000.5 + k (float
//                                             fields) or 2000 + k (integer fields)
//   wait <text>                               a frame whose line holds the text
//   notice <level letter> <text>              a log record of that level holding the text
//   waitcount <n> <text>                      n such frames
//   csvbars <file> [<series>]                 the bars of a csv file of the folder (Index,TradeDate,
//                                             DateTimeStamp,TotalQty,PositionQty,Close,Qty,Open,High,
//                                             Low,Average a line) as the series' history
//   range <d>                                 the following bars' High and Low d above and
//                                             below their close (default 0: both 0)
//   waitout <n>                               the strategy has written n lines
//   control <letter>                          ControlCommand (16)
//   close                                     QuantLink closes its end; exit code 0
//   ended                                     the strategy ends by itself; exit code 0
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "../python/PyHostRig.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {
namespace {

using testing::PyInstallation;
using testing::QuantLinkEnd;
using testing::ReadFile;

const std::string kTestsDir = std::string(KORVANE_SOURCE_DIR) + "/quant/StrategyHost/tests";

// The scenarios' paths without ".scenario".
std::vector<std::string> GoldenNames() {
  std::vector<std::string> names;
  for (const char* folder : {"golden", "c_base_api"}) {
    for (const auto& e : std::filesystem::directory_iterator(kTestsDir + "/" + folder)) {
      if (e.path().extension() == ".scenario") names.push_back((e.path().parent_path() / e.path().stem()).string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The 30 slots the quote functions read.
constexpr int kQuoteSlots[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,
                               15, 16, 25, 26, 27, 30, 31, 32, 33, 34, 35, 36, 112, 113, 114};
bool IntegerSlot(int k) { return k == 2 || k == 11 || k == 12 || k == 16 || k == 25 || k == 26 || k == 114; }

// The configuration's bar series and snapshot contracts, one line each.
std::string ConfigLines(const StrategyConfig& c) {
  std::ostringstream o;
  for (std::uint32_t i = 0; i < c.ContCount && i < 50; ++i) {
    const BarSeriesSlot& s = c.ContValue[i];
    o << "series " << MakeKLineKey(s) << " start=" << (s.KLineStartType ? s.KLineStartType : '0')
      << " date=" << s.KLineDate << " end=" << s.KLineEndDate << " count=" << s.KLineCount
      << " maxlen=" << s.DataMaxLen << " trigger=" << int(s.IsTrigger) << "\n";
  }
  for (std::uint32_t i = 0; i < c.SubContCount && i < 10; ++i)
    o << "sub " << std::string(c.SubContNo[i], strnlen(c.SubContNo[i], sizeof c.SubContNo[i])) << "\n";
  return o.str();
}

// The settings of a configuration the strategy can change, one line.
std::string AnswerLine(const StrategyConfig& c) {
  std::ostringstream o;
  o.precision(12);
  o << "balance=" << c.Balance << " minqty=" << c.MinQty << " hedge=" << (c.Hedge ? c.Hedge : '-')
    << " runmode=" << int(c.RunMode) << " orderway=" << int(c.OrderWay) << " direct=" << int(c.Direct)
    << " movetick=" << c.MoveTick << " triggerway=0x" << std::hex << c.TriggerWay << std::dec
    << " interval=" << c.TimeInterVal << " times=";
  for (std::uint32_t i = 0; i < c.TimeCount && i < 10; ++i) o << (i ? "," : "") << c.TimeValue[i];
  o << " users=";
  for (const auto& u : c.UserNo) o << std::string(u, strnlen(u, sizeof u)) << ",";
  return o.str() + "\n";
}

std::string Masked(std::string line, const std::string& root) {
  static const std::regex time(R"(\[\d\d-\d\d \d\d:\d\d:\d\d\])");
  static const std::regex stamp(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\])");
  line = std::regex_replace(line, time, "[time]");
  line = std::regex_replace(line, stamp, "[time]");
  for (std::size_t p; (p = line.find(root)) != std::string::npos;) line.replace(p, root.size(), "<root>");
  return line;
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, MatchesItsOutAndFrames) {
  const std::string base = GetParam();
  const std::string name = std::filesystem::path(base).stem().string();
  const std::string scenarioText = ReadFile(base + ".scenario");
  std::string script = name + ".py";
  int language = 2;
  std::uint32_t strategyId = 4000 + static_cast<std::uint32_t>(std::hash<std::string>()(name) % 1000);
  {
    std::istringstream first(scenarioText);
    for (std::string line; std::getline(first, line);) {
      std::istringstream words(line);
      std::string cmd;
      words >> cmd;
      if (cmd == "script") words >> script;
      if (cmd == "language") words >> language;
      if (cmd == "id") words >> strategyId;
    }
  }
  const std::string folder = std::filesystem::path(base).parent_path().string();
  PyInstallation inst;
  const std::string strategy =
      inst.Put("Strategy/" + std::filesystem::path(script).stem().string() + ".py", ReadFile(folder + "/" + script));
  const std::string out = inst.root + "/golden.out";
  QuantLinkEnd ql(strategyId);
  ASSERT_TRUE(ql.Spawn(inst.program, strategy, language));
  // "InitModule Complete!" or its failure, in the run's language.
  const wchar_t* const kInitModule[] = {L"模块初始化", L"模塊初始化", L"InitModule"};
  ASSERT_TRUE(language >= 0 && language <= 2);
  ASSERT_TRUE(ql.WaitForLine(testing::U8(kInitModule[language]), testing::kPyWait));

  std::vector<BarSeriesSlot> slots;
  StrategyConfig settings = testing::ConfigOf({});
  std::set<std::uint16_t> frameIds;
  bool userSet = false;
  std::vector<StrategyParam> params;
  std::uint32_t triggerWay = kTriggerBars;
  bool replace = false;
  std::size_t firstFrame = 0;
  std::string configLines;
  std::string answerLine;
  double barRange = 0;
  auto addParam = [&](const std::string& key, const std::string& type, const std::string& value) {
    StrategyParam p{};
    if (!key.empty() && key[0] == '#') {
      // "#<n>": a key of kind 0, the int n.
      p.KeyType = 0;
      p.Key.Int = std::stoi(key.substr(1));
    } else {
      p.KeyType = 1;
      std::snprintf(p.Key.Text, sizeof p.Key.Text, "%s", key.c_str());
    }
    if (type == "int") {
      p.ValueType = 0;
      p.Value.Int = std::stoi(value);
    } else if (type == "float") {
      p.ValueType = 1;
      p.Value.Double = std::stod(value);
    } else if (type == "bool") {
      p.ValueType = 3;
      p.Value.Bool = value == "1" || value == "True";
    } else {
      p.ValueType = 2;
      std::snprintf(p.Value.Text, sizeof p.Value.Text, "%s", value.c_str());
    }
    params.push_back(p);
  };
  ASSERT_LT(out.size(), sizeof(StrategyParamValue::Text));
  addParam("golden_out", "text", out);

  std::istringstream scenario(scenarioText);
  std::string line;
  int lineNo = 0;
  while (std::getline(scenario, line)) {
    ++lineNo;
    SCOPED_TRACE(name + ".scenario:" + std::to_string(lineNo) + ": " + line);
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string cmd;
    words >> cmd;
    if (cmd == "script" || cmd == "language" || cmd == "id") {
      continue;
    } else if (cmd == "set") {
      std::string field;
      words >> field;
      if (field == "runmode") {
        int v = 0;
        words >> v;
        settings.RunMode = static_cast<std::uint8_t>(v);
      } else if (field == "direct") {
        int v = 0;
        words >> v;
        settings.Direct = static_cast<std::int8_t>(v);
      } else if (field == "hedge") {
        words >> settings.Hedge;
      } else if (field == "deposit") {
        words >> settings.DepositRate;
      } else if (field == "worker") {
        words >> settings.BacktestWorker;
      } else if (field == "user") {
        std::size_t i = 0;
        std::string text;
        words >> i >> text;
        ASSERT_LT(i, 10u);
        std::snprintf(settings.UserNo[i], sizeof settings.UserNo[i], "%s", text.c_str());
        userSet = true;
      } else {
        FAIL() << "unknown setting " << field;
      }
    } else if (cmd == "record") {
      std::string no;
      words >> no;
      ContractRecord c = testing::Contract(no.c_str(), 1);
      for (std::string item; words >> item;) {
        const std::size_t eq = item.find('=');
        ASSERT_NE(eq, std::string::npos) << item;
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        auto text = [&](char* field, std::size_t width) { std::snprintf(field, width, "%s", value.c_str()); };
        if (key == "real") text(c.RealContractNo, sizeof c.RealContractNo);
        else if (key == "underlying") text(c.UnderlyingNo, sizeof c.UnderlyingNo);
        else if (key == "exchange") text(c.ExchangeNo, sizeof c.ExchangeNo);
        else if (key == "commodity") text(c.CommodityNo, sizeof c.CommodityNo);
        else if (key == "name") text(c.CommodityName, sizeof c.CommodityName);
        else if (key == "type") c.CommodityType = value[0];
        else if (key == "cover") c.CoverMode = value[0];
        else if (key == "style") c.OptionStyle = value[0];
        else if (key == "tick") c.PriceTick = std::stod(value);
        else if (key == "prec") c.PricePrec = static_cast<std::uint8_t>(std::stoi(value));
        else if (key == "unit") c.ContractSize = std::stod(value);
        else if (key == "strike") c.StrikeMultiplier = std::stod(value);
        else if (key == "expiry") c.ExpiryDate = static_cast<std::uint32_t>(std::stoul(value));
        else if (key == "count" || key == "points") {
          auto* bytes = reinterpret_cast<std::uint8_t*>(&c);
          std::uint32_t n = 0;
          if (key == "count") {
            n = static_cast<std::uint32_t>(std::stoul(value));
          } else {
            std::istringstream list(value);
            for (std::string point; std::getline(list, point, ',');) {
              ASSERT_LT(n, 16u) << item;
              const std::size_t a = point.find(':'), b = point.rfind(':');
              ASSERT_TRUE(a != std::string::npos && b > a) << point;
              const std::string t = point.substr(0, a);
              std::uint32_t time = 0;
              if (t.rfind("now", 0) == 0) {
                const std::time_t now = std::time(nullptr) + std::stol(t.substr(3));
                std::tm tm{};
                localtime_r(&now, &tm);
                time = static_cast<std::uint32_t>(tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec) * 1000;
              } else {
                time = static_cast<std::uint32_t>(std::stoul(t));
              }
              std::uint8_t* p = bytes + 483 + 14 * n;
              std::memcpy(p + 2, &time, 4);
              p[10] = static_cast<std::uint8_t>(point[a + 1]);
              p[11] = static_cast<std::uint8_t>(point[b + 1]);
              ++n;
            }
          }
          std::memcpy(bytes + 479, &n, 4);
        } else {
          FAIL() << "unknown contract field " << key;
        }
      }
      ASSERT_TRUE(ql.SendContracts({c}));
    } else if (cmd == "state") {
      std::string exchange, commodity, letter;
      long ahead = 0;
      words >> exchange >> commodity >> letter;
      words >> ahead;
      ExchangeStateRecord r;
      std::memset(&r, 0, sizeof r);
      std::snprintf(r.ExchangeNo, sizeof r.ExchangeNo, "%s", exchange.c_str());
      if (commodity != "-") std::snprintf(r.CommodityNo, sizeof r.CommodityNo, "%s", commodity.c_str());
      r.TradeState = letter[0];
      const std::time_t now = std::time(nullptr);
      auto format = [](std::time_t t, char* field, std::size_t width) {
        std::tm tm{};
        localtime_r(&t, &tm);
        std::strftime(field, width, "%Y-%m-%d %H:%M:%S", &tm);
      };
      format(now + ahead, r.ExchangeDateTime, sizeof r.ExchangeDateTime);
      format(now, r.LocalDateTime, sizeof r.LocalDateTime);
      ASSERT_TRUE(ql.SendMessage(StrategyMsg::ExchangeStatePush, &r, sizeof r, sizeof r, 1));
    } else if (cmd == "server") {
      std::string type, account;
      int event = 0;
      words >> type >> account >> event;
      ServerStateRecord r;
      std::memset(&r, 0, sizeof r);
      r.ServerType = type[0];
      r.EventType = static_cast<std::uint8_t>(event);
      if (account != "-") std::snprintf(r.UserNo, sizeof r.UserNo, "%s", account.c_str());
      ASSERT_TRUE(ql.SendMessage(StrategyMsg::ServerState, &r, sizeof r, sizeof r, 1));
    } else if (cmd == "order") {
      std::uint32_t id = 0;
      std::string state, orderNo, session, account, contract, sides;
      words >> id >> state >> orderNo >> session >> account >> contract;
      LiveOrderRecord r;
      std::memset(&r, 0, sizeof r);
      if (session == "last") {
        auto requests = ql.FramesOf(StrategyMsg::OrderRequest);
        ASSERT_FALSE(requests.empty());
        QuantOrderReq q;
        ASSERT_GE(requests.back().Bytes.size(), sizeof(FrameHead) + sizeof q);
        std::memcpy(&q, requests.back().Body(), sizeof q);
        r.SessionId = requests.back().Head.RequestId;
        std::memcpy(r.UserNo, q.UserNo, sizeof q.UserNo);
        std::memcpy(r.Cont, q.Cont, sizeof q.Cont);
        r.OrderType = q.OrderType;
        r.Direct = q.Direct;
        r.Offset = q.Offset;
        r.Hedge = q.Hedge;
        r.OrderPrice = q.OrderPrice;
        r.OrderQty = q.OrderQty;
      } else {
        r.SessionId = static_cast<std::uint32_t>(std::stoul(session));
      }
      if (account != "-") std::snprintf(r.UserNo, sizeof r.UserNo, "%s", account.c_str());
      if (contract != "-") std::snprintf(r.Cont, sizeof r.Cont, "%s", contract.c_str());
      if (words >> sides) {
        r.Direct = sides[0];
        r.Offset = sides.size() > 1 ? sides[1] : 'O';
        double price = 0;
        std::uint32_t qty = 0;
        words >> price >> qty;
        r.OrderPrice = price;
        r.OrderQty = qty;
        for (std::string item; words >> item;) {
          const std::size_t eq = item.find('=');
          ASSERT_NE(eq, std::string::npos) << item;
          const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
          if (key == "hedge") {
            r.Hedge = value[0];
          } else if (key == "match") {
            const std::size_t at = value.find('@');
            ASSERT_NE(at, std::string::npos) << item;
            r.MatchQty = static_cast<std::uint32_t>(std::stoul(value.substr(0, at)));
            r.MatchPrice = std::stod(value.substr(at + 1));
          } else if (key == "time") {
            std::string t = value;
            std::replace(t.begin(), t.end(), 'T', ' ');
            std::snprintf(r.InsertTime, sizeof r.InsertTime, "%s", t.c_str());
          } else {
            FAIL() << "unknown order field " << item;
          }
        }
      }
      r.OrderState = state[0];
      r.OrderId = id;
      if (orderNo != "-") std::snprintf(r.OrderNo, sizeof r.OrderNo, "%s", orderNo.c_str());
      ASSERT_TRUE(ql.SendMessage(StrategyMsg::OrderPush, &r, sizeof r, sizeof r, 1));
    } else if (cmd == "funds") {
      std::string account, currency;
      words >> account >> currency;
      StrategyMoneyRecord r;
      std::memset(&r, 0, sizeof r);
      std::snprintf(r.UserNo, sizeof r.UserNo, "%s", account.c_str());
      std::snprintf(r.CurrencyNo, sizeof r.CurrencyNo, "%s", currency.c_str());
      double figures[12] = {};
      for (double& f : figures) ASSERT_TRUE(static_cast<bool>(words >> f)) << line;
      static_assert(offsetof(StrategyMoneyRecord, Text159) - offsetof(StrategyMoneyRecord, Value63) == sizeof figures);
      std::memcpy(reinterpret_cast<char*>(&r) + offsetof(StrategyMoneyRecord, Value63), figures, sizeof figures);
      ASSERT_TRUE(ql.SendMessage(StrategyMsg::FundData, &r, sizeof r, sizeof r, 1));
    } else if (cmd == "position") {
      std::string account, contract, direct, hedge;
      std::int32_t qty = 0, previous = 0;
      double price = 0;
      words >> account >> contract >> direct >> hedge >> qty >> previous >> price;
      StrategyPositionRecord r;
      std::memset(&r, 0, sizeof r);
      std::snprintf(r.UserNo, sizeof r.UserNo, "%s", account.c_str());
      std::snprintf(r.Cont, sizeof r.Cont, "%s", contract.c_str());
      r.Direct = direct[0];
      r.Hedge = hedge[0];
      r.PositionQty = qty;
      r.PrePositionQty = previous;
      r.PositionPrice = price;
      ASSERT_TRUE(ql.SendMessage(StrategyMsg::PositionPush, &r, sizeof r, sizeof r, 1));
    } else if (cmd == "fill") {
      std::string matchNo, account, contract, sides, hedge, orderNo;
      double price = 0, coverProfit = 0;
      std::uint32_t qty = 0;
      words >> matchNo >> account >> contract >> sides >> hedge >> orderNo >> price >> qty >> coverProfit;
      StrategyFillRecord r;
      std::memset(&r, 0, sizeof r);
      std::snprintf(r.MatchNo, sizeof r.MatchNo, "%s", matchNo.c_str());
      std::snprintf(r.UserNo, sizeof r.UserNo, "%s", account.c_str());
      std::snprintf(r.Cont, sizeof r.Cont, "%s", contract.c_str());
      std::snprintf(r.OrderNo, sizeof r.OrderNo, "%s", orderNo.c_str());
      std::snprintf(r.FeeCurrency, sizeof r.FeeCurrency, "CNY");
      r.Direct = sides[0];
      r.Offset = sides.size() > 1 ? sides[1] : 'O';
      r.Hedge = hedge[0];
      r.MatchPrice = price;
      r.MatchQty = qty;
      r.CoverProfit = coverProfit;
      r.AddOne = 'N';
      r.Deleted = 'N';
      ASSERT_TRUE(ql.SendMessage(StrategyMsg::FillPush, &r, sizeof r, sizeof r, 1));
    } else if (cmd == "calcparam") {
      std::string account, contract;
      words >> account >> contract;
      StrategyCalcParamRecord r;
      std::memset(&r, 0, sizeof r);
      std::snprintf(r.UserNo, sizeof r.UserNo, "%s", account.c_str());
      std::snprintf(r.ContractNo, sizeof r.ContractNo, "%s", contract.c_str());
      double figures[14] = {};
      static_assert(sizeof figures == sizeof r.Numbers);
      for (double& f : figures) ASSERT_TRUE(static_cast<bool>(words >> f)) << line;
      std::memcpy(r.Numbers, figures, sizeof figures);
      ASSERT_TRUE(ql.SendMessage(StrategyMsg::AccountRate, &r, sizeof r, sizeof r, 1));
    } else if (cmd == "waitframes") {
      std::uint16_t id = 0;
      std::size_t n = 0;
      words >> id >> n;
      ASSERT_TRUE(ql.WaitFor(id, testing::kPyWait, n)) << testing::Joined(testing::LogTexts(ql));
    } else if (cmd == "frameids") {
      for (std::uint16_t id; words >> id;) frameIds.insert(id);
    } else if (cmd == "sound" || cmd == "nosound") {
      std::string file;
      words >> file;
      const std::string folder = inst.root + "/server/config/SharedServices";
      std::filesystem::create_directories(folder);
      std::error_code ec;
      if (cmd == "sound") {
        std::filesystem::copy_file(std::string(KORVANE_DIST) + "/server/config/SharedServices/" + file,
                                   folder + "/" + file, std::filesystem::copy_options::overwrite_existing, ec);
        ASSERT_FALSE(ec) << ec.message();
      } else {
        std::filesystem::remove(folder + "/" + file, ec);
      }
    } else if (cmd == "series") {
      std::string contract, kind;
      int slice = 0, trigger = 1;
      words >> contract >> kind >> slice;
      words >> trigger;
      slots.push_back(testing::Slot(contract.c_str(), kind[0], slice, 'A', static_cast<std::uint8_t>(trigger)));
    } else if (cmd == "maxlen") {
      ASSERT_FALSE(slots.empty());
      words >> slots.back().DataMaxLen;
    } else if (cmd == "replace") {
      replace = true;
    } else if (cmd == "param") {
      std::string key, type, value;
      words >> key >> type;
      std::getline(words >> std::ws, value);
      addParam(key, type, value);
    } else if (cmd == "trigger") {
      words >> triggerWay;
    } else if (cmd == "config") {
      ASSERT_TRUE(ql.WaitConnected(testing::kPyWait));
      StrategyConfig c = testing::ConfigOf(slots, triggerWay);
      c.RunMode = settings.RunMode;
      c.Direct = settings.Direct;
      if (settings.Hedge) c.Hedge = settings.Hedge;
      c.DepositRate = settings.DepositRate;
      if (settings.BacktestWorker) c.BacktestWorker = settings.BacktestWorker;
      if (userSet) std::memcpy(c.UserNo, settings.UserNo, sizeof c.UserNo);
      if (replace) c.ReplaceCont = 'Y';
      ASSERT_LE(params.size(), 30u);
      c.ParamCount = static_cast<std::uint32_t>(params.size());
      std::copy(params.begin(), params.end(), c.Param);
      ASSERT_TRUE(ql.SendConfig(c));
      ASSERT_TRUE(ql.WaitFor(StrategyMsg::ConfigAnswer, testing::kPyWait)) << ReadFile(out) << testing::Joined(testing::LogTexts(ql));
      auto frames = ql.Frames();
      for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].Head.ProtocolId != StrategyMsg::ConfigAnswer) continue;
        firstFrame = i + 1;
        StrategyConfig answer;
        ASSERT_GE(frames[i].Bytes.size(), sizeof(FrameHead) + sizeof answer);
        std::memcpy(&answer, frames[i].Body(), sizeof answer);
        configLines = ConfigLines(answer);
        answerLine = AnswerLine(answer);
      }
    } else if (cmd == "contracts") {
      std::vector<ContractRecord> contracts;
      for (const auto& s : slots) contracts.push_back(testing::Contract(s.ContractNo, 1));
      ASSERT_TRUE(ql.SendContracts(contracts));
    } else if (cmd == "contract") {
      ASSERT_TRUE(ql.WaitConnected(testing::kPyWait));
      std::string no, second;
      words >> no >> second;
      std::vector<testing::SessionSpec> sessions;
      testing::SessionSpec spec;
      while (words >> spec.Begin >> spec.BeginDay >> spec.End >> spec.EndDay) sessions.push_back(spec);
      ASSERT_TRUE(ql.SendContracts({testing::Contract(no.c_str(), 1, sessions, second == "-" ? "" : second.c_str())}));
    } else if (cmd == "csvbars") {
      std::string file;
      std::size_t series = 0;
      words >> file >> series;
      ASSERT_LT(series, slots.size());
      const BarSeriesSlot& s = slots[series];
      ASSERT_GT(ql.SendCsvBars(folder + "/" + file, testing::Series(s.ContractNo, s.KLineType, s.KLineSlice)), 0);
    } else if (cmd == "range") {
      words >> barRange;
    } else if (cmd == "bars" || cmd == "push") {
      std::size_t n = 0, series = 0;
      std::uint32_t index = 1, date = 20230901;
      std::uint64_t stamp = 20230901090000000ULL;
      words >> n;
      if (cmd == "push") words >> index;
      if (words >> stamp >> date) words >> series;
      ASSERT_LT(series, slots.size());
      const BarSeriesSlot& s = slots[series];
      const SeriesDesc desc = testing::Series(s.ContractNo, s.KLineType, s.KLineSlice);
      std::vector<CltHisQuoteData> bars = testing::MinuteBars(n, stamp, date);
      if (barRange > 0) {
        for (auto& b : bars) {
          b.High = b.Close + barRange;
          b.Low = b.Close - barRange;
        }
      }
      if (cmd == "bars") {
        ASSERT_TRUE(ql.SendBars(StrategyMsg::BarHistory, desc, bars));
      } else {
        for (std::size_t i = 0; i < bars.size(); ++i) {
          bars[i].Index = index + static_cast<std::uint32_t>(i);
          ASSERT_TRUE(ql.SendBars(StrategyMsg::BarPush, desc, {bars[i]}));
        }
      }
    } else if (cmd == "snapshot") {
      std::string kind, contract;
      words >> kind >> contract;
      TContractQuoteHead q;
      std::memset(&q, 0, sizeof q);
      std::snprintf(q.ContractNo, sizeof q.ContractNo, "%s", contract.c_str());
      auto set = [&](int k) {
        q.Snapshot.Fields[k].Set = 1;
        if (IntegerSlot(k)) {
          const std::uint64_t v = 2000 + static_cast<std::uint64_t>(k);
          std::memcpy(q.Snapshot.Fields[k].Value, &v, 8);
        } else {
          const double v = 1000.5 + k;
          std::memcpy(q.Snapshot.Fields[k].Value, &v, 8);
        }
      };
      for (std::string item; words >> item;) {
        if (item == "all") {
          for (int k : kQuoteSlots) set(k);
        } else if (item.rfind("stamp=", 0) == 0) {
          const std::uint64_t v = std::stoull(item.substr(6));
          q.Snapshot.Fields[kFieldUpdateTime].Set = 1;
          std::memcpy(q.Snapshot.Fields[kFieldUpdateTime].Value, &v, 8);
        } else if (item.rfind("bid", 0) == 0 || item.rfind("ask", 0) == 0) {
          const std::size_t eq = item.find('='), colon = item.find(':');
          ASSERT_TRUE(eq != std::string::npos && colon != std::string::npos) << item;
          const int level = std::stoi(item.substr(3, eq - 3));
          ASSERT_TRUE(level >= 1 && level <= 10) << item;
          TDepth& side = item[0] == 'b' ? q.BidDepth : q.AskDepth;
          side.Levels[level - 1] = {std::stod(item.substr(eq + 1, colon - eq - 1)), std::stoull(item.substr(colon + 1))};
        } else if (item[0] == '-') {
          q.Snapshot.Fields[std::stoi(item.substr(1))].Set = 0;
        } else {
          set(std::stoi(item));
        }
      }
      ASSERT_TRUE(ql.SendSnapshot(q, {}, kind == "answer" ? StrategyMsg::SnapshotAnswer : StrategyMsg::SnapshotPush));
    } else if (cmd == "notice") {
      std::string level, text;
      words >> level;
      std::getline(words >> std::ws, text);
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing::kPyWait);
      auto seen = [&] {
        for (const std::string& l : testing::LogTexts(ql)) {
          if (l[0] == level[0] && l.find(text) != std::string::npos) return true;
        }
        return false;
      };
      while (!seen() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_TRUE(seen()) << testing::Joined(testing::LogTexts(ql));
    } else if (cmd == "quote") {
      ASSERT_FALSE(slots.empty());
      TContractQuoteHead q;
      std::memset(&q, 0, sizeof q);
      std::memcpy(q.ContractNo, slots[0].ContractNo, sizeof q.ContractNo);
      auto set = [&](int field, auto value) {
        q.Snapshot.Fields[field].Set = 1;
        std::memcpy(q.Snapshot.Fields[field].Value, &value, 8);
      };
      set(4, 100.5);
      set(11, std::uint64_t{250});
      set(124, std::uint64_t{1});  // Name: never in "Lv1Data"
      set(kFieldUpdateTime, std::uint64_t{20230901093000500ULL});
      for (int i = 0; i < 3; ++i) {
        q.BidDepth.Levels[i] = {100.0 - i, static_cast<std::uint64_t>(i + 1)};
        q.AskDepth.Levels[i] = {101.0 + i, static_cast<std::uint64_t>(10 + i)};
      }
      std::vector<std::uint8_t> changed;
      for (int id; words >> id;) changed.push_back(static_cast<std::uint8_t>(id));
      q.ChangeCount = static_cast<std::uint32_t>(changed.size());
      ASSERT_TRUE(ql.SendSnapshot(q, changed));
    } else if (cmd == "wait") {
      std::string text;
      std::getline(words >> std::ws, text);
      ASSERT_TRUE(ql.WaitForLine(text, testing::kPyWait)) << testing::Joined(testing::LogTexts(ql));
    } else if (cmd == "waitcount") {
      std::size_t n = 0;
      std::string text;
      words >> n;
      std::getline(words >> std::ws, text);
      ASSERT_TRUE(ql.WaitForLine(text, testing::kPyWait, n)) << testing::Joined(testing::LogTexts(ql));
    } else if (cmd == "waitout") {
      std::size_t n = 0;
      words >> n;
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing::kPyWait);
      auto lines = [&] {
        const std::string text = ReadFile(out);
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
      };
      while (lines() < n && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_GE(lines(), n) << ReadFile(out) << testing::Joined(testing::LogTexts(ql));
    } else if (cmd == "control") {
      char letter = 0;
      words >> letter;
      ASSERT_TRUE(ql.SendControl(letter));
    } else if (cmd == "close") {
      ql.CloseStrategyEnd();
      ASSERT_EQ(ql.WaitExit(testing::kPyWait), 0);
      ASSERT_TRUE(ql.WaitEngineEndClosed(testing::kPyWait));
    } else if (cmd == "ended") {
      ASSERT_EQ(ql.WaitExit(testing::kPyWait), 0);
      ASSERT_TRUE(ql.WaitEngineEndClosed(testing::kPyWait));
    } else {
      FAIL() << "unknown scenario command " << cmd;
    }
  }
  EXPECT_EQ(ReadFile(out), ReadFile(base + ".out"));
  if (std::filesystem::exists(base + ".frames")) {
    std::string frames;
    auto all = ql.Frames();
    for (std::size_t i = firstFrame; i < all.size(); ++i) {
      // The hello of the writing end goes out whenever its connect ends.
      if (all[i].Head.ProtocolId == StrategyMsg::StrategyStarted) continue;
      if (!frameIds.empty() && !frameIds.count(all[i].Head.ProtocolId)) continue;
      std::string decoded = all[i].Line;
      if (all[i].Head.ProtocolId == StrategyMsg::OrderRequest &&
          all[i].Bytes.size() >= sizeof(FrameHead) + sizeof(QuantOrderReq)) {
        // The request's further fields: validity, trigger and strategy
        // letters, trigger price and the remark with its byte count.
        QuantOrderReq q;
        std::memcpy(&q, all[i].Body(), sizeof q);
        const std::string remark(q.Remark, strnlen(q.Remark, sizeof q.Remark));
        auto letter = [](char c) { return c ? c : '-'; };
        decoded += std::string(" valid=") + letter(q.ValidType) + " trigger=" + letter(q.TriggerMode) +
                   letter(q.TriggerCondition) + letter(q.StrategyType) + "@" + std::to_string(q.TriggerPrice) +
                   " remark(" + std::to_string(remark.size()) + ")=" + remark;
      }
      if (all[i].Head.ProtocolId == StrategyMsg::PlotSeriesNotice &&
          all[i].Bytes.size() >= sizeof(FrameHead) + sizeof(PlotDefinition)) {
        // The definition's further fields.
        PlotDefinition d;
        std::memcpy(&d, all[i].Body(), sizeof d);
        char more[160];
        std::snprintf(more, sizeof more, " colour=%d width=%d axis=%c sub=%u group=%s loc=%c", d.Color, d.Width,
                      d.Axis ? d.Axis : '-', static_cast<unsigned>(d.SubChart),
                      std::string(d.Group, strnlen(d.Group, sizeof d.Group)).c_str(), d.Location ? d.Location : '-');
        decoded += more;
      }
      if (all[i].Head.ProtocolId == StrategyMsg::PlotPointNotice &&
          all[i].Bytes.size() >= sizeof(FrameHead) + sizeof(PlotPointNoticeBody)) {
        // The item's value bits and its bytes from 12 on, in hex.
        PlotPointNoticeBody p;
        std::memcpy(&p, all[i].Body(), sizeof p);
        std::uint64_t bits;
        std::memcpy(&bits, &p.Point.Value, sizeof bits);
        char hex[80];
        std::snprintf(hex, sizeof hex, " bits=%016llx extra=", static_cast<unsigned long long>(bits));
        decoded += hex;
        for (std::uint8_t byte : p.Point.Extra) {
          std::snprintf(hex, sizeof hex, "%02x", byte);
          decoded += hex;
        }
      }
      frames += Masked(decoded, inst.root) + "\n";
    }
    EXPECT_EQ(frames, ReadFile(base + ".frames"));
  }
  if (std::filesystem::exists(base + ".log")) {
    std::string userLines;
    const std::string tag = "][" + std::to_string(strategyId) + "]:";
    const std::filesystem::path logs = std::filesystem::path(inst.root) / "log" / "StrategyLog";
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(logs))
      for (const auto& e : std::filesystem::directory_iterator(logs)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      std::istringstream text(ReadFile(f.string()));
      for (std::string l; std::getline(text, l);) {
        // "[y\\m\\d h.m.s] " first.
        const std::size_t start = l.find("] ");
        if (start == std::string::npos || l.find(tag) == std::string::npos) continue;
        userLines += platform::GbkToUtf8(l.substr(start + 2)) + "\n";
      }
    }
    EXPECT_EQ(userLines, ReadFile(base + ".log"));
  }
  if (std::filesystem::exists(base + ".config")) EXPECT_EQ(configLines, ReadFile(base + ".config"));
  if (std::filesystem::exists(base + ".answer")) EXPECT_EQ(answerLine, ReadFile(base + ".answer"));
}

INSTANTIATE_TEST_SUITE_P(Strategies, GoldenRun, ::testing::ValuesIn(GoldenNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return std::filesystem::path(info.param).stem().string();
                         });

}  // namespace
}  // namespace korvane::strategyhost
