// The Python host's parts in this process, over an interpreter of its own
// (Debian's, isolated): the event dictionaries, the bar series store and
// the strategy log file.
#include <Python.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BarSeriesStore.h"
#include "PythonPaths.h"
#include "InProcessPython.h"
#include "StrategyHostRig.h"
#include "StrategyLog.h"
#include "TriggerDicts.h"
#include "platform/Codepage.h"
#include "platform/FileName.h"

// The interpreter of these tests is never finalised.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libpython3.11.so\n";
}

namespace korvane::strategyhost {
namespace {

using Python = InProcessPython;

// repr() of a new reference, the reference dropped.
std::string Repr(PyObject* o) {
  if (!o) {
    PyErr_Print();
    return "<null>";
  }
  PyObject* r = PyObject_Repr(o);
  std::string s = r ? PyUnicode_AsUTF8(r) : "<repr failed>";
  Py_XDECREF(r);
  Py_DECREF(o);
  return s;
}

// ---- Event dictionaries ----

TEST(TriggerDicts, TheRecordsOfTheCallbacksHoldNulsAndZeros) {
  Python py;
  ASSERT_TRUE(py.ok());
  TriggerRecord zero{};
  EXPECT_EQ(Repr(BuildTriggerDict(zero)),
            "{'StrategyState': '\\x00', 'TriggerWay': '\\x00', 'sContractNo': '', 'cKlineType': '\\x00', "
            "'uKlineSlice': 0, 'TradeDate': 0, 'DateTimeStamp': 0}");
}

TEST(TriggerDicts, ATickBarAndAMinuteBarEachHaveTheirOwnLayout) {
  Python py;
  ASSERT_TRUE(py.ok());
  SeriesDesc tick = testing::Series("SHFE|F|CU|2309", 'T', 0);
  SeriesDesc minute = testing::Series("SHFE|F|CU|2309", 'M', 1);
  BarEntry e{};
  e.Bar.Index = 1;
  e.Bar.TradeDate = 20230901;
  e.Bar.DateTimeStamp = 20230901090000500ULL;
  e.Bar.TotalQty = 18446744073709551615ULL;  // the full unsigned width
  e.Bar.PositionQty = 7;
  e.Bar.Close = 100.5;
  // The tick layout's last volume 3 and open-interest change -2 share the
  // bytes of the bar layout's volume.
  std::uint8_t* raw = reinterpret_cast<std::uint8_t*>(&e.Bar);
  const std::uint32_t lastQty = 3;
  const std::int32_t chg = -2;
  std::memcpy(raw + 40, &lastQty, 4);
  std::memcpy(raw + 44, &chg, 4);
  e.Series = &tick;
  EXPECT_EQ(Repr(BuildBarDict(e)),
            "{'ContractNo': 'SHFE|F|CU|2309', 'KLineType': 'T', 'KLineSlice': 0, 'TradeDate': 20230901, "
            "'DateTimeStamp': 20230901090000500, 'TotalQty': 18446744073709551615, 'PositionQty': 7, "
            "'LastPrice': 100.5, 'LastQty': 3, 'PositionChg': -2, 'BuyPrice': 0.0, 'SellPrice': 0.0, "
            "'BuyQty': 0, 'SellQty': 0, 'InnerSideQty': 0, 'OutSideQty': 0}");
  PyObject* t = BuildBarDict(e);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(PyDict_GetItemString(t, "LastQty"), nullptr);
  EXPECT_EQ(PyDict_GetItemString(t, "KLineQty"), nullptr);
  EXPECT_EQ(PyLong_AsLong(PyDict_GetItemString(t, "PositionChg")), -2);
  Py_DECREF(t);
  e.Series = &minute;
  e.Bar.Open = 99;
  e.Bar.High = 101;
  e.Bar.Low = 98;
  e.Bar.Average = 100;
  e.Bar.Qty = 12;
  EXPECT_EQ(Repr(BuildBarDict(e)),
            "{'ContractNo': 'SHFE|F|CU|2309', 'KLineType': 'M', 'KLineSlice': 1, 'TradeDate': 20230901, "
            "'DateTimeStamp': 20230901090000500, 'TotalQty': 18446744073709551615, 'PositionQty': 7, "
            "'LastPrice': 100.5, 'KLineQty': 12, 'OpeningPrice': 99.0, 'HighPrice': 101.0, 'LowPrice': 98.0, "
            "'SettlePrice': 100.0}");
  // Without a series: no contract keys, the bar layout.
  e.Series = nullptr;
  EXPECT_EQ(Repr(BuildBarDict(e)).find("ContractNo"), std::string::npos);
}

QuoteRecord Quote() {
  QuoteRecord q;
  std::memset(&q, 0, sizeof q);
  std::snprintf(q.Head.ContractNo, sizeof q.Head.ContractNo, "SHFE|F|CU|2309");
  auto set = [&](int field, auto value) {
    q.Head.Snapshot.Fields[field].Set = 1;
    std::memcpy(q.Head.Snapshot.Fields[field].Value, &value, 8);
  };
  set(4, 100.5);                         // LastPrice
  set(11, std::uint64_t{250});           // TotalQty
  set(51, 1.0);                          // PreAveragePrice: never put in
  set(122, std::uint64_t{1});            // Code
  set(124, std::uint64_t{1});            // Name
  set(kFieldUpdateTime, std::uint64_t{20230901090000500ULL});
  for (int i = 0; i < 3; ++i) {
    q.Head.BidDepth.Levels[i] = {100.0 - i, static_cast<std::uint64_t>(i + 1)};
    q.Head.AskDepth.Levels[i] = {101.0 + i, static_cast<std::uint64_t>(10 + i)};
  }
  return q;
}

TEST(TriggerDicts, AQuoteListsItsDepthOnlyWhenNoFieldChanged) {
  Python py;
  ASSERT_TRUE(py.ok());
  QuoteRecord q = Quote();
  EXPECT_EQ(Repr(BuildQuoteDict(q)),
            "{'ContractNo': 'SHFE|F|CU|2309', 'UpdateTime': 20230901090000500, 'Lv1Data': {'LastPrice': 100.5, "
            "'TotalQty': 250, 'DateTime': 20230901090000500}, 'Lv2BidData': [[100.0, 1], [99.0, 2], [98.0, 3]], "
            "'Lv2AskData': [[101.0, 10], [102.0, 11], [103.0, 12]], 'FidMean': []}");
  q.Head.ChangeCount = 2;
  q.ChangedFields[0] = 4;
  q.ChangedFields[1] = 11;
  EXPECT_EQ(Repr(BuildQuoteDict(q)),
            "{'ContractNo': 'SHFE|F|CU|2309', 'UpdateTime': 20230901090000500, 'Lv1Data': {'LastPrice': 100.5, "
            "'TotalQty': 250, 'DateTime': 20230901090000500}, 'Lv2BidData': [], 'Lv2AskData': [], "
            "'FidMean': [4, 11]}");
  // A count past the record's room lists the 128 there are.
  q.Head.ChangeCount = 100000;
  PyObject* d = BuildQuoteDict(q);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(PyList_Size(PyDict_GetItemString(d, "FidMean")), 128);
  Py_DECREF(d);
}

TEST(TriggerDicts, AForeignOrderAndTextsThatAreNotUtf8) {
  Python py;
  ASSERT_TRUE(py.ok());
  LiveOrderRecord o;
  std::memset(&o, 0, sizeof o);
  std::snprintf(o.Cont, sizeof o.Cont, "SHFE|F|CU|2309");
  o.Direct = 'B';
  o.OrderState = '4';
  o.OrderId = 9;
  const std::string gbk = platform::FromWide(L"资金不足");
  std::snprintf(o.ErrorText, sizeof o.ErrorText, "%s", gbk.c_str());
  // A field filled to its width without a terminator is read within it.
  std::memset(o.Remark, 'r', sizeof o.Remark);
  PyObject* d = BuildOrderDict(o, 0, "");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Repr((Py_INCREF(PyDict_GetItemString(d, "ErrorText")), PyDict_GetItemString(d, "ErrorText"))),
            "'" + platform::FromWide(L"资金不足", platform::kCodePageUtf8) + "'");
  EXPECT_EQ(PyUnicode_GetLength(PyDict_GetItemString(d, "Remark")), 51);
  EXPECT_EQ(PyLong_AsLong(PyDict_GetItemString(d, "StrategyId")), 0);
  EXPECT_EQ(std::string(PyUnicode_AsUTF8(PyDict_GetItemString(d, "AutoOrderId"))), "");
  EXPECT_EQ(PyDict_GetItemString(d, "OrderWay"), nullptr);
  EXPECT_EQ(PyDict_Size(d), 29);
  Py_DECREF(d);
  // GBK bytes that are not valid GBK either: '?' for them.
  const char bad[] = {'a', static_cast<char>(0xFF), 'b', 0};
  EXPECT_EQ(Repr(TextFieldToPy(bad, sizeof bad)), "'a?b'");
}

TEST(TriggerDicts, TheOtherRecordsInTheirKeyOrder) {
  Python py;
  ASSERT_TRUE(py.ok());
  ServerStateRecord s{};
  s.ServerType = 'T';
  s.EventType = 255;
  std::snprintf(s.UserNo, sizeof s.UserNo, "u1");
  EXPECT_EQ(Repr(BuildConnectionDict(s)), "{'ServerType': 'T', 'EventType': 255, 'UserNo': 'u1'}");
  UnderlyingChangeRecord c{};
  std::snprintf(c.ContractNo, sizeof c.ContractNo, "A");
  std::snprintf(c.OriginCont, sizeof c.OriginCont, "B");
  std::snprintf(c.NewCont, sizeof c.NewCont, "C");
  EXPECT_EQ(Repr(BuildContractSwitchDict(c)), "{'Cont': 'A', 'OriginCont': 'B', 'NewCont': 'C'}");
  ExchangeStateRecord z{};
  z.TradeState = '3';
  EXPECT_EQ(Repr(BuildTradeStateDict(z)),
            "{'Sign': '', 'ExchangeNo': '', 'ExchangeDateTime': '', 'LocalDateTime': '', 'TradeState': '3', "
            "'CommodityNo': ''}");
  StrategyFillRecord f{};
  f.MatchQty = 2;
  PyObject* fd = BuildFillDict(f);
  EXPECT_EQ(PyDict_Size(fd), 15);
  Py_DECREF(fd);
  StrategyPositionRecord p{};
  p.PositionQty = -1;
  PyObject* pd = BuildPositionDict(p);
  EXPECT_EQ(PyDict_Size(pd), 13);
  EXPECT_EQ(PyLong_AsLong(PyDict_GetItemString(pd, "PositionQty")), -1);
  Py_DECREF(pd);
}

// ---- Bar series store ----

struct StoreRig {
  SeriesDesc series;
  BarSeriesStore store;
  std::string key;
  explicit StoreRig(char kind = 'M', int slice = 1) : series(testing::Series("SHFE|F|CU|2309", kind, slice)) {
    key = BarSeriesStore::KeyOf(series);
  }
  ~StoreRig() { store.Clear(); }
  void Add(std::uint32_t index, double close, std::int32_t maxLen, std::uint32_t date = 20230901) {
    BarEntry e{};
    e.Bar.Index = index;
    e.Bar.TradeDate = date;
    e.Bar.DateTimeStamp = 20230901090000000ULL + index;
    e.Bar.Close = close;
    e.Bar.High = close + 1;
    e.Bar.Low = close - 1;
    e.Bar.Open = close;
    e.Bar.Qty = index;
    e.Series = &series;
    store.Apply(e, maxLen);
  }
  Py_ssize_t Length(int list) { return PyList_Size(store.Find(key)->Lists[list]); }
  std::string Tail(int list, int n) {
    PyObject* l = store.Find(key)->Lists[list];
    const Py_ssize_t len = PyList_Size(l);
    return Repr(PyList_GetSlice(l, len - n, len));
  }
};

TEST(BarSeriesStore, TrimsInOneStepToTheNewestDataMaxLen) {
  Python py;
  ASSERT_TRUE(py.ok());
  struct Case {
    std::int32_t maxLen;
    std::uint32_t peak;  // the most bars the lists hold
    Py_ssize_t after;    // their length once the peak is reached
  };
  // A DataMaxLen of 0 (E_SetBarInterval's default) or below keeps the
  // newest 1000 at 2000 bars: the lists never empty while the bar number
  // goes on.
  const Case cases[] = {{1500, 2999, 1500}, {2000, 3999, 2000}, {100, 1999, 100}, {0, 1999, 1000}, {-5, 1999, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxLen);
    StoreRig rig;
    for (std::uint32_t i = 1; i <= c.peak; ++i) rig.Add(i, i, c.maxLen);
    EXPECT_EQ(rig.Length(kListClose), c.peak);
    rig.Add(c.peak + 1, c.peak + 1, c.maxLen);
    for (int l = 0; l < kBarListCount; ++l) {
      if (l != kListSpare) EXPECT_EQ(rig.Length(l), c.after) << l;
    }
    EXPECT_EQ(rig.Length(kListSpare), 0);
    EXPECT_EQ(rig.Tail(kListClose, 1), "[" + std::to_string(c.peak + 1) + ".0]");
    EXPECT_EQ(rig.store.Find(rig.key)->Bar.Index, c.peak + 1);
  }
}

TEST(BarSeriesStore, ACurrentBarUpdateReplacesItsValuesButNotItsTradeDate) {
  Python py;
  ASSERT_TRUE(py.ok());
  StoreRig rig;
  rig.Add(1, 100, 2000, 20230901);
  rig.Add(2, 101, 2000, 20230901);
  rig.Add(2, 105, 2000, 20230904);  // the current bar again
  EXPECT_EQ(rig.Tail(kListClose, 2), "[100.0, 105.0]");
  EXPECT_EQ(rig.Tail(kListHigh, 1), "[106.0]");
  EXPECT_EQ(rig.Tail(kListVolume, 1), "[2]");
  EXPECT_EQ(rig.Tail(kListTradeDate, 1), "[20230901]");
  EXPECT_EQ(rig.Tail(kListMedian, 1), "[105.0]");
  // A lower index changes nothing.
  rig.Add(1, 50, 2000);
  EXPECT_EQ(rig.Tail(kListClose, 2), "[100.0, 105.0]");
  EXPECT_EQ(rig.Length(kListTime), 2);
  // For ticks the same index changes nothing either.
  StoreRig ticks('T', 0);
  ticks.Add(1, 100, 2000);
  ticks.Add(1, 120, 2000);
  EXPECT_EQ(ticks.Tail(kListClose, 1), "[100.0]");
  EXPECT_EQ(ticks.Tail(kListHigh, 1), "[100.0]");  // a tick's high is its price
  EXPECT_EQ(ticks.Length(kListOpen), 1);
}

TEST(BarSeriesStore, TheNewSeriesTakesItsDataMaxLenOnceAndReleaseEmptiesTheStore) {
  Python py;
  ASSERT_TRUE(py.ok());
  StoreRig rig;
  rig.Add(1, 1, 100);
  rig.Add(2, 2, 5000);  // not the series' own any more
  EXPECT_EQ(rig.store.Find(rig.key)->DataMaxLen, 100);
  rig.store.Clear();
  EXPECT_EQ(rig.store.Find(rig.key), nullptr);
  rig.Add(1, 1, 300);
  EXPECT_EQ(rig.store.Find(rig.key)->DataMaxLen, 300);
}

// ---- Strategy log ----

struct LogFolder {
  LogFolder() {
    root = testing::MakeTempDir();
    program = root + "/Zudev";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(root + "/log");
  }
  ~LogFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::vector<std::string> Files() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(root + "/log/StrategyLog"))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string root;
  std::string program;
};

TEST(StrategyLog, NamesItsFileByTimeIdAndSafeNameAndStampsEachLine) {
  LogFolder dir;
  std::string base;
  {
    const std::string name = platform::FromWide(L"均线/../x", platform::kCodePageUtf8);
    StrategyLog log(dir.program, 42, name);
    base = log.BaseName();
    log.Write(platform::FromWide(L"中文一行"));
    log.Write("two");
  }
  auto files = dir.Files();
  ASSERT_EQ(files.size(), 1u);
  // <yyyymmddHHMM>_<id>_<name>.txt, the name made safe.
  ASSERT_GT(files[0].size(), 12u);
  EXPECT_EQ(files[0].find_first_not_of("0123456789"), 12u);
  EXPECT_EQ(files[0].substr(12), "_42_" + platform::SafeFileName(platform::FromWide(L"均线/../x", platform::kCodePageUtf8)) + ".txt");
  EXPECT_EQ(files[0].find('/'), std::string::npos);
  const std::string text = testing::ReadFile(base + ".txt");
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const std::string day = std::to_string(t.tm_year + 1900) + "\\" + std::to_string(t.tm_mon + 1) + "\\" +
                          std::to_string(t.tm_mday) + " ";
  EXPECT_EQ(text.rfind("[" + day, 0), 0u) << text;
  EXPECT_NE(text.find("] " + platform::FromWide(L"中文一行") + "\n["), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 6), "] two\n");
}

TEST(StrategyLog, RotatesAtItsLimitIntoFiveBackups) {
  LogFolder dir;
  StrategyLog log(dir.program, 1, "r", 1024 * 1024);
  const std::string line(1000, 'x');
  // 7 MiB of lines: seven rotations, five backups kept.
  for (int i = 0; i < 7 * 1050; ++i) log.Write(line + std::to_string(i));
  auto files = dir.Files();
  ASSERT_EQ(files.size(), 6u);
  const std::string stem = files[0].substr(0, files[0].find("_r") + 2);
  std::vector<std::string> expected = {stem + ".txt"};
  for (int k = 1; k <= 5; ++k) expected.push_back(stem + std::to_string(k) + ".txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
  // Backup 1 is the newest full file, below the limit by one line at most.
  const auto size1 = std::filesystem::file_size(log.BaseName() + "1.txt");
  EXPECT_GE(size1, 1024u * 1024u);
  EXPECT_LT(size1, 1024u * 1024u + 1100u);
}

TEST(StrategyLog, ASparseHundredMebibyteFileRotatesAtTheDefaultLimit) {
  LogFolder dir;
  StrategyLog log(dir.program, 2, "big");
  log.Write("first");
  ASSERT_EQ(::truncate((log.BaseName() + ".txt").c_str(), 100ll * 1024 * 1024 - 10), 0);
  log.Write("over the limit");
  EXPECT_TRUE(std::filesystem::exists(log.BaseName() + "1.txt"));
  log.Write("new file");
  EXPECT_EQ(testing::ReadFile(log.Path()).find("over"), std::string::npos);
  EXPECT_NE(testing::ReadFile(log.Path()).find("] new file\n"), std::string::npos);
}

}  // namespace
}  // namespace korvane::strategyhost
