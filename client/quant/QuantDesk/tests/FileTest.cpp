// The strategy keys of QuantDesk.Config.pri through the file itself: what a
// save writes, what a load makes of it, and loads of damaged files.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ConfigFile.h"
#include "StoreFixture.h"
#include "StrategyKeys.h"

namespace qdtest {
namespace {

// In C++20 a u8 literal is an array of char8_t, which strcpy and string comparison do not take.
// The cast keeps the UTF-8 bytes as they are.
const char* U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

using nlohmann::json;
using quantdesk::ConfigFile;
using quantdesk::StrategyManager;

// Each helper makes its own ConfigFile over folder_, and Load makes its own manager, so only the
// file on disk carries anything from a save to a load.
class FileTest : public StoreTest {
 protected:
  // Read in binary and compared byte for byte by the tests. A file that cannot be opened gives an
  // empty text.
  std::string FileText() {
    std::ifstream in(ConfigFile(folder_.path()).Path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Goes around ConfigFile::Save, so damaged text reaches the disk unchanged. The folder is made
  // first because ofstream creates none, and the temporary stream is closed at the end of its
  // statement, before a Load follows.
  void WriteFile(const std::string& text) {
    std::filesystem::create_directories(folder_.path() + "/config");
    std::ofstream(ConfigFile(folder_.path()).Path(), std::ios::binary) << text;
  }
  // The ASSERT leaves only this helper: after a failed save the test goes on, with the failure
  // recorded.
  void Save(const StrategyManager& m) {
    json doc = json::object();
    m.WriteStrategies(doc);
    ASSERT_TRUE(ConfigFile(folder_.path()).Save(doc));
  }
  // A new manager of the same installation, loaded as the panel loads it.
  std::unique_ptr<StrategyManager> Load(ConfigFile::Loaded expected = ConfigFile::Loaded::Read) {
    auto m = std::make_unique<StrategyManager>(&lang_, quant_.Api(), folder_.path());
    json doc;
    // EXPECT and not ASSERT, because a gtest ASSERT needs a function returning void.
    EXPECT_EQ(ConfigFile(folder_.path()).Load(doc), expected);
    // Anything but Read passes null, which is the way to the default configuration and partitions.
    m->ApplyLoadedConfig(expected == ConfigFile::Loaded::Read ? &doc : nullptr);
    return m;
  }
  std::unique_ptr<StrategyManager> LoadText(const std::string& text) {
    WriteFile(text);
    return Load();
  }
};

// The numbers are written out rather than taken from SetDefaultConfig, so a change of a default
// there fails here.
void ExpectDefaults(const korvane::StrategyConfig& c) {
  EXPECT_EQ(c.TriggerWay, 1u);
  EXPECT_EQ(c.TimeInterVal, 200);
  EXPECT_EQ(c.OrderWay, 1);
  EXPECT_EQ(c.Balance, 1000000.0);
  EXPECT_EQ(c.QtyMode, 'Q');
  EXPECT_EQ(c.QtyValue, 1);
  EXPECT_EQ(c.MinQty, 1);
  EXPECT_EQ(c.DepositRate, 0.08);
  EXPECT_EQ(c.OpenFeeMode, 1);
  EXPECT_EQ(c.CoverFeeMode, 1);
  EXPECT_EQ(c.OpenFeeValue, 1.0);
  EXPECT_EQ(c.CoverFeeValue, 1.0);
  EXPECT_EQ(c.ReplaceCont, 1);
  EXPECT_EQ(c.ContCount, 0u);
  EXPECT_EQ(c.ParamCount, 0u);
}

// Gives the fields values that differ from zero and mostly from the defaults, so a key that is not
// written, or not read back, shows up as a difference after the load.
TEST_F(FileTest, AFullConfigurationSurvivesASaveAndALoad) {
  manager_.AddDefaultPartitions();
  manager_.SetDefaultConfig();
  // Not the default 1000000, so a load that fell back to SetDefaultConfig would be noticed.
  manager_.DefaultConfig().Balance = 250000.0;
  auto e = Entry(L"均线 Alpha");
  korvane::StrategyConfig& c = e->config;
  // Three bits together, 0x19 or 25, so the value must come back as a whole mask and not as a
  // single choice.
  c.TriggerWay = 0x1 | 0x8 | 0x10;
  c.TimeInterVal = 500;
  c.TimeCount = 10;
  // Runs from 90000 to 90900 in steps of 100, so each place has its own value and a shifted or
  // repeated element is seen.
  for (int i = 0; i < 10; ++i) c.TimeValue[i] = 90000 + static_cast<std::uint32_t>(i) * 100;
  c.OrderWay = 2;
  c.RunMode = 1 | 4;
  std::strcpy(c.UserNo[0], "U1001");
  std::strcpy(c.Sign[0], "SimFront");
  c.Hedge = 'T';
  c.Direct = 2;
  c.QtyMode = 'R';
  c.QtyValue = 3;
  c.RatioValue = 0.25;
  c.MoneyValue = 12345.5;
  c.MinQty = 2;
  c.DepositRate = 0.12;
  c.OpenFeeMode = 2;
  c.OpenFeeValue = 0.000025;
  c.CoverFeeMode = 2;
  c.CoverFeeValue = 0.00003;
  c.MoveTick = 2;
  c.OpenCounts = 5;
  c.SingleCounts = 1;
  c.ForbidBack = 'Y';
  c.ForbidOpen = 'N';
  c.ContCount = 10;
  for (int i = 0; i < 10; ++i) {
    korvane::BarSeriesSlot& s = c.ContValue[i];
    std::snprintf(s.ContractNo, sizeof s.ContractNo, "SHFE|F|CU|24%02d", i + 1);
    // Type, slice, date and count change from slot to slot, so values read into a neighbouring
    // slot do not pass.
    s.KLineType = i % 2 ? 'M' : 'D';
    s.KLineSlice = i + 1;
    s.KLineStartType = 'D';
    // These 17-digit numbers lie above 2^53. A double near 2.02e16 can only hold every fourth
    // integer, so 20240105093000001 would come back changed if the value passed through one; it
    // must stay a 64-bit integer.
    s.KLineDate = 20240105093000000ull + static_cast<std::uint64_t>(i);
    s.KLineEndDate = 20240201150000000ull;
    s.KLineCount = 100u + static_cast<std::uint32_t>(i);
    s.DataMaxLen = 2000;
  }
  // Between them the four parameters use ValueType 0 to 3, each with its matching Value member,
  // and both a text key (KeyType 2) and a number key (KeyType 0).
  c.ParamCount = 4;
  c.Param[0].KeyType = 2;
  std::strcpy(c.Param[0].Key.Text, "fast");
  c.Param[0].ValueType = 0;
  c.Param[0].Value.Int = -5;
  std::strcpy(c.Param[0].KeyNote, U8(u8"快线周期"));
  c.Param[1].KeyType = 2;
  std::strcpy(c.Param[1].Key.Text, "ratio");
  c.Param[1].ValueType = 1;
  c.Param[1].Value.Double = 0.618;
  c.Param[2].KeyType = 2;
  std::strcpy(c.Param[2].Key.Text, "name");
  c.Param[2].ValueType = 2;
  std::strcpy(c.Param[2].Value.Text, U8(u8"螺纹钢"));
  c.Param[3].KeyType = 0;
  c.Param[3].Key.Int = 7;
  c.Param[3].ValueType = 3;
  c.Param[3].Value.Bool = 1;
  // c refers into the entry, which the store takes over on the next line. The copy keeps the
  // expected values apart from the store.
  const korvane::StrategyConfig saved = c;
  // run is false, which also sets the run-on-add choice to false, the opposite of a new manager's.
  // The check of RunOnAdd below thus proves that bRun was read.
  manager_.AddStrategy(Default(1), std::move(e), false);
  manager_.Weights() = quantdesk::ParamWeight{40, 20, 10, 10, 10, 10};
  Save(manager_);

  auto m = Load();
  EXPECT_EQ(m->Partitions(), manager_.Partitions());
  EXPECT_EQ(m->DefaultConfig().Balance, 250000.0);
  EXPECT_FALSE(m->RunOnAdd());
  EXPECT_EQ(m->Weights().YieldRate, 40.0);
  EXPECT_EQ(m->Weights().AvgWinMaxRetracement, 10.0);
  ASSERT_NE(m->List(Default(1)), nullptr);
  ASSERT_EQ(m->List(Default(1))->size(), 1u);
  // The loaded entry is stopped with id 0: neither the state nor the QuantLink id travels through
  // the file.
  const quantdesk::StrategyEntry& r = *m->List(Default(1))->front();
  EXPECT_STREQ(r.name, L"均线 Alpha");
  EXPECT_EQ(r.state, '2');
  EXPECT_EQ(r.id, 0u);
  const korvane::StrategyConfig& l = r.config;
  EXPECT_EQ(l.TriggerWay, saved.TriggerWay);
  EXPECT_EQ(l.TimeInterVal, 500);
  ASSERT_EQ(l.TimeCount, 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(l.TimeValue[i], saved.TimeValue[i]) << i;
  ASSERT_EQ(l.ContCount, 10u);
  for (int i = 0; i < 10; ++i) {
    const auto &a = l.ContValue[i], &b = saved.ContValue[i];
    EXPECT_STREQ(a.ContractNo, b.ContractNo);
    EXPECT_EQ(a.KLineType, b.KLineType);
    EXPECT_EQ(a.KLineSlice, b.KLineSlice);
    EXPECT_EQ(a.KLineStartType, b.KLineStartType);
    EXPECT_EQ(a.KLineDate, b.KLineDate);
    EXPECT_EQ(a.KLineEndDate, b.KLineEndDate);
    EXPECT_EQ(a.KLineCount, b.KLineCount);
    EXPECT_EQ(a.DataMaxLen, 2000u);
  }
  // Every field the file carries, byte for byte: everything before the
  // contracts but the nine further account slots, and the parameters.
  EXPECT_EQ(std::memcmp(&l, &saved, offsetof(korvane::StrategyConfig, UserNo) + 21), 0);
  EXPECT_STREQ(l.Sign[0], "SimFront");
  // Compares the bytes from Hedge up to, but not including, ReplaceCont. Any padding between the
  // fields counts too, so both sides must have it equal.
  EXPECT_EQ(std::memcmp(&l.Hedge, &saved.Hedge, offsetof(korvane::StrategyConfig, ReplaceCont) -
                                                    offsetof(korvane::StrategyConfig, Hedge)),
            0);
  EXPECT_EQ(l.ParamCount, 4u);
  // Whole parameters are compared, including the bytes after each text's terminator, so the read
  // has to leave the rest of a text field as it was before the save.
  EXPECT_EQ(std::memcmp(l.Param, saved.Param, sizeof(korvane::StrategyParam) * 4), 0);
}

// Covers how dates are widened and module paths completed on reading, and how a path is shortened
// on writing.
TEST_F(FileTest, StoredDatesAndPathsReadAsTheRunNeedsThem) {
  const std::string strategy = folder_.path() + "/Zudev/Strategy/";
  auto m = LoadText(R"({"nPart":1,"vPart":[{"name":"P"}],"mConfigSize":1,"mConfig":[{"key":"P","ValSize":4,"Val":[
      {"ConfigName":"A","ModelPath":"demo/ma.py","ContCount":3,"ContValue":[
        {"ContractNo":"X","KLineDate":20240105,"KLineEndDate":20240110},
        {"ContractNo":"Y","KLineDate":20240105093000000},
        {"ContractNo":"Z","KLineDate":99999999}]},
      {"ConfigName":"B","ModelPath":"/home/u/ma.py"},
      {"ConfigName":"C","ModelPath":"/srv/x/Zudev/Strategy/kept.py"},
      {"ConfigName":"D","ModelPath":""}]}]})");
  const auto& list = *m->List(L"P");
  ASSERT_EQ(list.size(), 4u);
  const auto& slots = list[0]->config.ContValue;
  // An eight-digit KLineDate gains nine zeros: 20240105 × 1000000000 is 20240105000000000. The
  // same short form in KLineEndDate stays as it is.
  EXPECT_EQ(slots[0].KLineDate, 20240105000000000ull);
  EXPECT_EQ(slots[0].KLineEndDate, 20240110ull);
  EXPECT_EQ(slots[1].KLineDate, 20240105093000000ull);
  // Without a KLineEndDate the slot gets kDefaultKLineEnd.
  EXPECT_EQ(slots[1].KLineEndDate, 20990101000000000ull);
  // Eight digits alone are not enough for the widening: 99999999 is kept unchanged.
  EXPECT_EQ(slots[2].KLineDate, 99999999ull);
  EXPECT_EQ(std::wstring(list[0]->modulePath), platform::ToWide(strategy + "demo/ma.py", platform::kCodePageUtf8));
  EXPECT_EQ(std::wstring(list[1]->modulePath), platform::ToWide(strategy + "/home/u/ma.py", platform::kCodePageUtf8));
  // The path lies under another root than folder_, yet it is not completed, because it already
  // contains "/Zudev/Strategy/".
  EXPECT_STREQ(list[2]->modulePath, L"/srv/x/Zudev/Strategy/kept.py");
  // An empty path gets no prefix, otherwise it would point at the strategy folder.
  EXPECT_STREQ(list[3]->modulePath, L"");
  for (const auto& e : list) EXPECT_EQ(e->state, '2');

  // Written: the part after "/Strategy/", or the whole path.
  StrategyManager w(&lang_, quant_.Api(), folder_.path());
  w.AddPartition(L"P");
  w.AddStrategy(L"P", Entry(L"A", L"/opt/k/Zudev/Strategy/demo/ma.py"), false);
  w.AddStrategy(L"P", Entry(L"B", L"/home/u/ma.py"), false);
  json doc;
  w.WriteStrategies(doc);
  // The path was under /opt/k and not under this manager's folder. The cut looks only for
  // "/Strategy/", so the root plays no part, and a path without that part is written whole.
  EXPECT_EQ(doc["mConfig"][0]["Val"][0]["ModelPath"], "demo/ma.py");
  EXPECT_EQ(doc["mConfig"][0]["Val"][1]["ModelPath"], "/home/u/ma.py");
}

TEST_F(FileTest, MissingKeysGiveTheDefaults) {
  // No nPart: the three defaults, and the strategies are still read.
  auto m = LoadText(R"({"vPart":[{"name":"Mine"}],"mConfigSize":1,"mConfig":[{"key":"Mine","ValSize":1,"Val":[{"ConfigName":"A"}]}]})");
  // The name in vPart is not taken without its count.
  EXPECT_EQ(m->Partitions(), (std::vector<std::wstring>{Default(0), Default(1), Default(2)}));
  // The list is found although "Mine" is not among the partitions: lists are read by their own
  // key.
  ASSERT_NE(m->List(L"Mine"), nullptr);
  EXPECT_EQ(m->List(L"Mine")->size(), 1u);
  // No SysCfg, no ParamWeight, no bRun.
  ExpectDefaults(m->DefaultConfig());
  EXPECT_EQ(m->Weights().YieldRate, 100.0);
  EXPECT_EQ(m->Weights().AvgProfit, 0.0);
  EXPECT_TRUE(m->RunOnAdd());
  // A present SysCfg is read over the zero-filled configuration.
  m = LoadText(R"({"SysCfg":{"Balance":5.0}})");
  EXPECT_EQ(m->DefaultConfig().Balance, 5.0);
  // 0 and not the default 200, because a SysCfg object, even one with a single key, takes the
  // place of SetDefaultConfig.
  EXPECT_EQ(m->DefaultConfig().TimeInterVal, 0);
}

TEST_F(FileTest, AnEmptiedPartitionIsWrittenWithoutValAndAnUntouchedOneNotAtAll) {
  manager_.AddPartition(L"P1");
  manager_.AddPartition(L"趋势");
  manager_.AddPartition(L"Unused");
  auto alpha = Entry(L"Alpha");
  alpha->config.Balance = 1000000.0;
  alpha->config.TimeCount = 1;
  alpha->config.TimeValue[0] = 93000;
  manager_.AddStrategy(L"P1", std::move(alpha), false);
  Add(L"趋势", L"Gone", false);
  // Adding and removing leaves an empty list behind in the store, unlike "Unused" below, which
  // never had one.
  manager_.RemoveStrategy(L"趋势", L"Gone");
  manager_.RemovePartition(L"Unused");
  Save(manager_);
  // The run of zero keys that SysCfg and the strategy share. nlohmann's default object sorts its
  // keys, so they always appear in this order.
  const std::string zero =
      R"("ContCount":0,"CoverFeeMode":0,"CoverFeeValue":0.0,"DepositRate":0.0,"Direct":0,"ForbidBack":0,"ForbidOpen":0,"Hedge":0,"MinQty":0,)";
  // The exact text of the file. Keys stand in byte order, so capitals come before small letters:
  // SysCfg before bRun. Doubles carry ".0" and integers do not, and TimeValue is there only for
  // the entry whose TimeCount is 1; at a count of 0 its array is absent.
  const std::string expected =
      R"({"ParamWeight":{"AvgProfit":0.0,"AvgWinLose":0.0,"AvgWinMaxRetracement":0.0,"TradeTimes":0.0,"WinRate":0.0,"YieldRate":100.0},)"
      R"("SysCfg":{"Balance":0.0,)" + zero +
      R"("MoneyValue":0.0,"MoveTick":0,"OpenCounts":0,"OpenFeeMode":0,"OpenFeeValue":0.0,"OrderWay":0,"ParamCount":0,"QtyMode":0,"QtyValue":0,"RatioValue":0.0,"RunMode":0,"Sign":"","SingleCounts":0,"TimeCount":0,"TimeInterVal":0,"TriggerWay":0,"UserNo":""},)"
      R"("bRun":false,"mConfig":[{"Val":[{"Balance":1000000.0,"ConfigName":"Alpha",)" + zero +
      R"("ModelPath":"demo/ma.py","MoneyValue":0.0,"MoveTick":0,"OpenCounts":0,"OpenFeeMode":0,"OpenFeeValue":0.0,"OrderWay":0,"ParamCount":0,"QtyMode":0,"QtyValue":0,"RatioValue":0.0,"RunMode":0,"Sign":"","SingleCounts":0,"TimeCount":1,"TimeInterVal":0,"TimeValue":[{"Value":93000}],"TriggerWay":0,"UserNo":""}],"ValSize":1,"key":"P1"},)"
      + U8(u8R"({"ValSize":0,"key":"趋势"}],"mConfigSize":2,"nPart":2,"vPart":[{"name":"P1"},{"name":"趋势"}]})");
  EXPECT_EQ(FileText(), expected);

  // Read back: the emptied list is not made again; the partition stays.
  auto m = Load();
  EXPECT_EQ(m->Partitions(), (std::vector<std::wstring>{L"P1", L"趋势"}));
  // With ValSize 0 but no Val the reader passes the item over, so the partition has no list at all
  // rather than an empty one.
  EXPECT_EQ(m->List(L"趋势"), nullptr);
  EXPECT_EQ(m->List(L"P1")->size(), 1u);
  const quantdesk::ParamWeight w = m->Weights();
  EXPECT_EQ(w.YieldRate, 100.0);
  for (double zero : {w.AvgProfit, w.WinRate, w.TradeTimes, w.AvgWinLose, w.AvgWinMaxRetracement}) EXPECT_EQ(zero, 0.0);
  EXPECT_FALSE(m->RunOnAdd());
  // No partition: nothing written.
  StrategyManager empty(&lang_, quant_.Api(), folder_.path());
  json doc = json::object();
  empty.WriteStrategies(doc);
  EXPECT_TRUE(doc.empty());
}

// Tries an unfinished object, a valid array where an object is needed, and text after the closing
// brace behind a byte order mark. In each case the damaged file must be kept under another name
// with its bytes intact.
TEST_F(FileTest, ADocumentThatDoesNotParseIsSetAsideAndTheDefaultsLoad) {
  for (const std::string text : {"{", "[1,2]", "\xEF\xBB\xBF{}x"}) {
    WriteFile(text);
    auto m = Load(ConfigFile::Loaded::Broken);
    EXPECT_EQ(m->Partitions(), (std::vector<std::wstring>{Default(0), Default(1), Default(2)})) << text;
    ExpectDefaults(m->DefaultConfig());
    // The file no longer stands under its own name, so a later save cannot overwrite the damaged
    // text.
    EXPECT_FALSE(std::filesystem::exists(ConfigFile(folder_.path()).Path())) << text;
    int aside = 0;
    std::string kept;
    for (const auto& f : std::filesystem::directory_iterator(folder_.path() + "/config"))
      if (f.path().filename().string().rfind("QuantDesk.Config.pri.broken-", 0) == 0) {
        ++aside;
        std::ifstream in(f.path(), std::ios::binary);
        kept.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Removed so that the next text starts its count at zero again.
        std::filesystem::remove(f.path());
      }
    EXPECT_EQ(aside, 1) << text;
    EXPECT_EQ(kept, text);
  }
  EXPECT_NE(LogText().find("set aside as " + folder_.path() + "/config/QuantDesk.Config.pri.broken-"), std::string::npos)
      << LogText();
  // The last round moved the file away, so this load finds none and must report Missing, not
  // Broken.
  Load(ConfigFile::Loaded::Missing);
}

// Each wrong type sits next to good keys, so the test shows both that the bad key is skipped and
// that reading goes on after it.
TEST_F(FileTest, AKeyOfTheWrongTypeIsSkippedAndTheRestRead) {
  auto m = LoadText(R"({"nPart":"x","vPart":[{"name":"P"}],"mConfigSize":1,"mConfig":[{"key":"P","ValSize":2,"Val":[
      {"ConfigName":"A","Balance":"rich","QtyValue":7,"UserNo":12,"ContCount":1,"ContValue":"none"},
      {"ConfigName":["B"],"TimeCount":50,"TimeValue":[{"Value":1}]}]}],
      "SysCfg":{"TriggerWay":true,"TimeInterVal":300.9,"MinQty":-2},"ParamWeight":{"YieldRate":"high","WinRate":50},"bRun":1})");
  // vPart itself is fine, but with an unreadable nPart the three defaults are taken.
  EXPECT_EQ(m->Partitions(), (std::vector<std::wstring>{Default(0), Default(1), Default(2)}));
  const auto& list = *m->List(L"P");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_STREQ(list[0]->name, L"A");
  // A skipped key keeps what the new entry had, which is zero and not the 1000000 of the default
  // configuration.
  EXPECT_EQ(list[0]->config.Balance, 0.0);
  EXPECT_EQ(list[0]->config.QtyValue, 7);
  EXPECT_STREQ(list[0]->config.UserNo[0], "");
  // The count is judged apart from its array: 1 is within the limit and stays, although ContValue
  // was skipped.
  EXPECT_EQ(list[0]->config.ContCount, 1u);
  // The unreadable name costs only the name; the entry still takes its place in the list.
  EXPECT_STREQ(list[1]->name, L"");
  EXPECT_EQ(list[1]->config.TimeCount, 0u) << "a count above its limit is not kept";
  EXPECT_EQ(m->DefaultConfig().TriggerWay, 1u);
  // Number fields take booleans and fractions: true becomes 1 and 300.9 is cut to 300, not rounded
  // to 301.
  EXPECT_EQ(m->DefaultConfig().TimeInterVal, 300);
  EXPECT_EQ(m->DefaultConfig().MinQty, -2);
  // A skipped weight keeps its initial 100, while WinRate beside it is read as 50.
  EXPECT_EQ(m->Weights().YieldRate, 100.0);
  EXPECT_EQ(m->Weights().WinRate, 50.0);
  // The number 1 is not accepted as a boolean, so the initial true stays. The result alone could
  // not tell this from a successful read; the bRun log line below does.
  EXPECT_TRUE(m->RunOnAdd());
  const std::string log = LogText();
  for (const char* line : {"key \"nPart\" skipped: type must be number, but is string",
                           "key \"Balance\" skipped: type must be number, but is string",
                           "key \"ContValue\" skipped: type must be array, but is string",
                           "key \"ConfigName\" skipped: type must be string, but is array",
                           "key \"bRun\" skipped: type must be boolean, but is number", "TimeValue skipped: 50 entries"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(FileTest, TextsAreWrittenAsUtf8AndCutToTheirFields) {
  manager_.AddPartition(L"P");
  auto e = Entry(std::wstring(150, L'名'));
  e->config.ParamCount = 2;
  e->config.Param[0].KeyType = 2;
  std::strcpy(e->config.Param[0].Key.Text, U8(u8"周期"));
  e->config.Param[0].ValueType = 2;
  std::strcpy(e->config.Param[0].Value.Text, U8(u8"螺纹"));
  e->config.Param[1].KeyType = 2;
  std::strcpy(e->config.Param[1].Key.Text, "\xD6\xDC\xC6\xDA");  // 周期 in GBK: not UTF-8
  e->config.Param[1].ValueType = 4;                             // no value field written
  std::strcpy(e->config.UserNo[0], "\xB2\xE2\xCA\xD4");        // 测试 in GBK
  manager_.AddStrategy(L"P", std::move(e), false);
  // The 150 characters are down to 100 in the store already, before the file is written.
  ASSERT_EQ(std::wcslen(manager_.List(L"P")->front()->name), 100u);
  Save(manager_);
  // Parsing is a check in itself: nlohmann rejects text that is not valid UTF-8, so the GBK bytes
  // must have been converted on writing.
  const json doc = json::parse(FileText());
  EXPECT_EQ(doc["mConfig"][0]["Val"][0]["Param"][1].count("ValueIntType"), 0u);

  auto m = Load();
  const auto& l = m->List(L"P")->front()->config;
  EXPECT_STREQ(l.Param[0].Key.Text, U8(u8"周期"));
  EXPECT_STREQ(l.Param[0].Value.Text, U8(u8"螺纹"));
  EXPECT_STREQ(l.Param[1].Key.Text, U8(u8"周期")) << "the GBK text as its GBK reading";
  EXPECT_EQ(l.Param[1].ValueType, 4);
  // The four GBK bytes come back as six bytes of UTF-8: the file holds the converted text, and the
  // load does not turn it back.
  EXPECT_STREQ(l.UserNo[0], U8(u8"测试"));
  EXPECT_EQ(std::wstring(m->List(L"P")->front()->name), std::wstring(100, L'名'));

  // Over-long texts in a file: cut at a character boundary.
  m = LoadText(std::string(R"({"nPart":1,"vPart":[{"name":"P"}],"mConfigSize":1,"mConfig":[{"key":"P","ValSize":1,"Val":[{"ConfigName":")") +
               std::string(150, 'n') + R"(","UserNo":")" + std::string(7, 'x') + U8(u8"测试测试测试测试") +
               R"(","ContCount":1,"ContValue":[{"ContractNo":")" + std::string(300, 'C') +
               R"("}],"ParamCount":1,"Param":[{"KeyType":2,"KeyStringType":")" + std::string(49, 'k') + U8(u8"期") +
               R"("}]}]}]})");
  const auto& entry = *m->List(L"P")->front();
  EXPECT_EQ(std::wcslen(entry.name), 100u);
  // A fifth three-byte character would end at byte 22, past the 20, so the text stops at 19 bytes
  // rather than in the middle of a character.
  EXPECT_STREQ(entry.config.UserNo[0], U8(u8"xxxxxxx测试测试"));  // 7 + 4 × 3 bytes of 20
  EXPECT_EQ(std::strlen(entry.config.ContValue[0].ContractNo), 100u);
  // 49 + 3 bytes do not fit the field. The last character is dropped whole, not cut to a part of
  // its bytes.
  EXPECT_EQ(std::string(entry.config.Param[0].Key.Text), std::string(49, 'k'));
}

// A child process dies inside the save, at the point just before the rename, and the parent then
// checks the file it left.
TEST_F(FileTest, ASaveKilledBeforeItsRenameLeavesTheOldFileWhole) {
  manager_.AddPartition(L"Old");
  Save(manager_);
  const std::string before = FileText();
  manager_.AddPartition(L"New");
  json doc = json::object();
  // Built before the fork, so the interrupted save and the later complete one write the same
  // document.
  manager_.WriteStrategies(doc);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The hook is set in the child's copy of the program only, so the parent's own save below runs
    // without it. _exit skips exit handlers and stream flushing, which would otherwise repeat the
    // parent's work in the child.
    ConfigFile::SetBeforeRenameHook([] { ::_exit(9); });
    ConfigFile(folder_.path()).Save(doc);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // 9 can only come from the hook. Had the save run through, the child would have ended with 0,
  // and the checks below would prove nothing.
  ASSERT_EQ(WEXITSTATUS(status), 9) << "the save stopped between its write and its rename";
  // Same bytes as before the interrupted save, so the new content was not written into the file in
  // place.
  EXPECT_EQ(FileText(), before);
  auto m = Load();
  EXPECT_EQ(m->Partitions(), (std::vector<std::wstring>{L"Old"}));
  // And an uninterrupted save replaces it.
  ASSERT_TRUE(ConfigFile(folder_.path()).Save(doc));
  // Both names in the order they were added, saved in the folder as the killed child left it.
  EXPECT_EQ(Load()->Partitions(), (std::vector<std::wstring>{L"Old", L"New"}));
}

}  // namespace
}  // namespace qdtest
