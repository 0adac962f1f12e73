// Loading of the reference data from the server's replies: frames fed to
// the frame intake in process, and the whole path over real pipes with the
// test playing ServiceHost (quote stages, base-data requests, the replies,
// the getters, quote subscriptions and their pushes).
#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "DataManager.h"
#include "LinkCore.h"
#include "korvane/LangPackApi.h"
#include "LinkTestSupport.h"
#include "RefReplies.h"
#include "RefTestRecords.h"
#include "refdata/RefDataLink.h"
#include "korvane/QuotePipeRecords.h"
#include "refdata/RefDataLink.h"

namespace clientlink {
namespace {

using namespace korvane;
using test::Bytes;
using test::MakeFrame;

using reftest::Reply;

// Follows the reference data from the server's reply frames to the getters, in two fixtures.
// RefLoading hands frames to a core on the test's own thread, so their effects can be checked as
// soon as Deliver returns. RefOverPipes starts the whole link against a fake server; there the
// replies are handled on a reader thread, and a test must wait for an event before it reads the
// tables. Stage, the frame that reports how far the quote side has come, is used by both.
Bytes Stage(std::uint8_t stage) {
  return MakeFrame({.kind = 'Q', .id = 0x1009, .pid = std::uint32_t(::getpid()), .recordSize = 1, .recordCount = 1,
                    .body = Bytes{stage}});
}

// Texts 312 to 317 and 323 of the language files, as patterns.
class FakeLangPack : public ILangPack {
 public:
  bool SetModule(const wchar_t*) override { return true; }
  int GetLangId() override { return 2052; }
  int GetLangType() override { return 0; }
  const wchar_t* GetLangName() override { return L"CHS"; }
  // Two ids have a text and the others give an empty one, so a text seen in a notice shows that
  // its id was chosen. The pattern of 323 contains %d and %% on purpose, to show how they come
  // out.
  const wchar_t* GetString(int id, int) override {
    switch (id) {
      case 314: return L"同步失败三";
      case 323: return L"%s主力合约由%s切换为%s %d%%";
      default: return L"";
    }
  }
  int LangIdToType(int) override { return 0; }
  int LangTypeToId(int) override { return 2052; }
};

struct NoticeSpi : ICommonUISpi {
  // The number passed is the address of a notice record. It is copied during the call, so the test
  // does not depend on how long the sender keeps the record.
  void OnCommonUI(std::uint64_t value) override {
    TCommonNotice n;
    std::memcpy(&n, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(value)), sizeof n);
    notices.push_back(n);
  }
  std::vector<TCommonNotice> notices;
};

class RefLoading : public ::testing::Test {
 protected:
  // The language pack is put into the services before the core is built with their address.
  void SetUp() override {
    services.lang.store(&lang);
    core = std::make_unique<TLinkCore>(TLinkOptions{.clientFolder = install.root, .services = &services});
    core->Callbacks().Register(kSpiClientEvent, static_cast<IClientEventSpi*>(&events));
    core->Callbacks().Register(kSpiCommonUI, static_cast<ICommonUISpi*>(&notices));
  }
  void Deliver(const Bytes& bytes) {
    // The whole length must be reported as consumed even for frames whose content is dropped; the
    // tests for bad frames rely on this too.
    ASSERT_EQ(core->OnRecvData(bytes.data(), std::uint32_t(bytes.size()), 3, 0), int(bytes.size()));
  }
  TRefDataLink& Ref() { return core->RefData(); }
  std::string Log() { return test::DataLogText(install.root); }

  // Plays a complete load in the order exchanges, commodities, contracts, strike texts. A trailing
  // 1 in Reply means that more frames follow, so commodities and contracts arrive in two parts.
  void LoadBaseData() {
    Deliver(Reply<TExchangeInfo>(0x1012, {reftest::Exchange("ZCE"), reftest::Exchange("SPD")}));
    // The spread commodity arrives first but goes in after every other.
    Deliver(Reply<TCommodityInfo>(0x1022, {reftest::Commodity("SPD|s|SR", {.operators = "-", .related = {"ZCE|F|SR"}}),
                                           reftest::Commodity("ZCE|F|AP")},
                                  1));
    // Without the trailing 1 this frame ends the commodity answer. The spread commodity from the
    // first part can now go in and find ZCE|F|SR, its related commodity.
    Deliver(Reply<TCommodityInfo>(0x1022, {reftest::Commodity("ZCE|F|SR"),
                                           reftest::Commodity("ZCE|O|SR", {.related = {"ZCE|F|SR"}})}));
    Deliver(Reply<TContractInfo>(0x1032, {reftest::Contract("ZCE|F|AP|605"), reftest::Contract("ZCE|F|SR|605"),
                                          reftest::Contract("ZCE|F|SR|609")},
                                 1));
    // The call and the put share month 605 and strike 5000 and belong to one option series. The
    // spread contract names two legs that came with the first part.
    Deliver(Reply<TContractInfo>(0x1032, {reftest::Contract("ZCE|O|SR|605C5000"), reftest::Contract("ZCE|O|SR|605P5000"),
                                          reftest::ContractOf("SPD|s|SR", "ZCE|F|SR|605-ZCE|F|SR|609")}));
    Deliver(Reply<TStrikeTextRow>(0x10B2, {}));
  }

  // The core is declared last and so destroyed first, while the spis, the services and the folder
  // it was given still exist.
  test::TempInstall install;
  FakeLangPack lang;
  TPluginServices services;
  test::RecordingEventSpi events;
  NoticeSpi notices;
  std::unique_ptr<TLinkCore> core;
};

TEST_F(RefLoading, BaseDataRepliesFillTheTablesAndLinkThem) {
  LoadBaseData();
  EXPECT_EQ(Ref().GetExchangeCount(), 2);
  // The four are SPD|s|SR, ZCE|F|AP, ZCE|F|SR and ZCE|O|SR, which shows that the commodity held
  // back was neither lost nor added twice. The six contracts are three from each frame.
  EXPECT_EQ(Ref().GetCommodityCount(""), 4);
  EXPECT_EQ(Ref().GetContractCount(""), 6);
  const TCommodityEntry* spd[1];
  ASSERT_EQ(Ref().GetCommodities("SPD", "", spd, 1, true), 1);
  ASSERT_NE(spd[0]->Related[0], nullptr);  // its leg commodity was there when it went in
  EXPECT_EQ(Ref().GetOptionSeriesCount("ZCE|O|SR"), 1);
  EXPECT_EQ(Ref().GetSpreadDefCount('E'), 1);
  EXPECT_NE(Log().find("合约代码查询结束"), std::string::npos);
}

TEST_F(RefLoading, FramesThatDoNotHoldTheirRecordsAreDropped) {
  // A count beyond the body: the intake drops it before the handler.
  Bytes frame = Reply<TExchangeInfo>(0x1012, {reftest::Exchange("ZCE"), reftest::Exchange("DCE")});
  TFrameHeader head = test::HeaderOf(frame);
  // The header now claims three records while the body still holds two.
  head.RecordCount = 3;
  std::memcpy(frame.data(), &head, sizeof head);
  Deliver(frame);
  // A record size other than the record's: the handler drops it with a line.
  Bytes odd = MakeFrame({.kind = 'Q', .id = 0x1012, .pid = std::uint32_t(::getpid()), .recordSize = 61,
                         .recordCount = 2, .body = Bytes(122, 'A')});
  // Two records of 61 bytes fill the 122-byte body exactly, so this frame passes the length check
  // of the intake and reaches the handler, which compares the record size with its own.
  Deliver(odd);
  EXPECT_EQ(Ref().GetExchangeCount(), 0);
  EXPECT_NE(Log().find("0x1012: record size 61"), std::string::npos);
  // Frames with an error field are ignored.
  Deliver(Reply<TExchangeInfo>(0x1012, {reftest::Exchange("ZCE")}, 0, 950001));
  EXPECT_EQ(Ref().GetExchangeCount(), 0);
}

TEST_F(RefLoading, QuoteStagesPassOnAndStageTenRequestsOnce) {
  Deliver(Stage(12));
  EXPECT_TRUE(events.WaitFor("state 12"));
  Deliver(Stage(11));
  EXPECT_TRUE(events.WaitFor("state 11"));
  EXPECT_NE(Log().find("行情已断线，重连中 "), std::string::npos);
  // Stages 12 and 11 were passed on as states at once. Stage 10 must wait until both data sides
  // are complete, and stage 13 goes to the log without becoming a state.
  Deliver(Stage(10));
  Deliver(Stage(13));
  Deliver(Stage(15));
  EXPECT_EQ(events.CountOf("state 10"), 0);  // data not complete
  EXPECT_EQ(events.CountOf("state 13"), 0);
  EXPECT_NE(Log().find("行情初始化阶段 13"), std::string::npos);
}

TEST_F(RefLoading, VirtualContractsRaiseStateFiveAndLogChanges) {
  LoadBaseData();
  Deliver(Reply<TCodePair>(0x1042, {reftest::Pair("ZCE|Z|SR|MAIN", "ZCE|F|SR|605")}));
  EXPECT_TRUE(events.WaitFor("state 5"));
  Deliver(Reply<TCodePair>(0x1049, {reftest::Pair("ZCE|Z|SR|MAIN", "ZCE|F|SR|609")}));
  // The first state 5 is still in the record, so the wait asks for two occurrences; waiting for
  // one would return at once and prove nothing about the update.
  EXPECT_TRUE(events.WaitFor("state 5", 2));
  EXPECT_NE(Log().find("虚拟合约代码更新 Old:ZCE|F|SR|605 New:ZCE|F|SR|609"), std::string::npos);
  char out[101];
  // The answer 1 shows that the update replaced the old target: 609 is now the main contract
  // itself.
  EXPECT_EQ(Ref().GetMainContract("ZCE|F|SR|609", out), 1);
}

TEST_F(RefLoading, MainContractMoveOfAListedCommodityIsBroadcast) {
  LoadBaseData();
  char mains[2][21] = {"ZCE|F|SR", "DCE|F|M"};
  // The list is passed as rows of 21 bytes, by the address of the first row and the number of
  // rows.
  core->LocalSettings().SetMainCommodities(mains[0], 2);
  Deliver(Reply<TCodePair>(0x1042, {reftest::Pair("ZCE|Z|SR|MAIN", "ZCE|F|SR|605")}));
  EXPECT_TRUE(notices.notices.empty());  // a new virtual code is no move
  Deliver(Reply<TCodePair>(0x1049, {reftest::Pair("ZCE|Z|SR|MAIN", "ZCE|F|SR|609")}));
  ASSERT_EQ(notices.notices.size(), 1u);
  const TCommonNotice& n = notices.notices[0];
  // The unary plus passes a value, so that EXPECT_EQ does not bind a reference to a field of the
  // record.
  EXPECT_EQ(+n.Kind, 4096u);
  EXPECT_EQ(+n.Value, 2);
  EXPECT_EQ(std::strlen(n.Time), 19u);
  // The language text is a pattern, never a printf format: "%d" stays as it is.
  EXPECT_STREQ(n.Text, "SR主力合约由SR605切换为SR609 %d%");
  // The stored length counts the bytes of the encoded text, not its characters, and leaves out the
  // end mark.
  EXPECT_EQ(+n.TextLength, std::strlen(n.Text));
  // A commodity outside the list: logged, not broadcast.
  Deliver(Reply<TCodePair>(0x1049, {reftest::Pair("ZCE|Z|AP|MAIN", "ZCE|F|AP|605")}));
  EXPECT_EQ(notices.notices.size(), 1u);
}

TEST_F(RefLoading, WatchListResultNotifiesAndBroadcastsItsText) {
  Deliver(MakeFrame({.kind = 'A', .id = 0x2088, .pid = std::uint32_t(::getpid()), .recordSize = 4, .recordCount = 1,
                     .body = test::U32(std::uint32_t(-3))}));
  // The 3 in "notify 3" is the number of the event, not the result -3. The result selects the
  // language text, here 314, which the notice must carry.
  EXPECT_TRUE(events.WaitFor("notify 3"));
  ASSERT_EQ(notices.notices.size(), 1u);
  EXPECT_EQ(+notices.notices[0].Kind, 256u);
  EXPECT_STREQ(notices.notices[0].Text, "同步失败三");
  EXPECT_NE(Log().find("自选同步失败"), std::string::npos);
  // Too short for its result: dropped with a line.
  Deliver(MakeFrame({.kind = 'A', .id = 0x208B, .pid = std::uint32_t(::getpid()), .recordSize = 22,
                     .recordCount = 1, .body = Bytes(22, 0)}));
  // "notify 4" is the event a complete 0x208B answer would raise; with 22 bytes the handler stops
  // before it.
  EXPECT_EQ(events.CountOf("notify 4"), 0);
  EXPECT_NE(Log().find("0x208B: 22 bytes"), std::string::npos);
}

TEST_F(RefLoading, QuoteAddressesCurrentAndNoticed) {
  TQuoteAddr a{};
  reftest::Put(a.CompanyNo, "0001");
  reftest::Put(a.Ip, "10.0.0.1");
  a.Port = 7001;
  a.LinkType = 'Q';
  // Link type Q is the real-time address, read back with false; type H is the history address,
  // read back with true.
  Deliver(Reply<TQuoteAddr>(0x1004, {a}));
  EXPECT_NE(Log().find("即时行情地址 IP:10.0.0.1 Port:7001"), std::string::npos);
  TQuoteAddr out{};
  Ref().GetQuoteServerAddress(&out, false);
  EXPECT_EQ(+out.Port, 7001);
  // A notice with two records is ignored; one record replaces the address of its link.
  TQuoteAddr b = a;
  b.Port = 7002;
  // b differs from a by its port alone, so reading 7001 afterwards proves that the notice with two
  // records changed nothing.
  Deliver(Reply<TQuoteAddr>(0x100A, {b, b}));
  Ref().GetQuoteServerAddress(&out, false);
  EXPECT_EQ(+out.Port, 7001);
  b.LinkType = 'H';
  Deliver(Reply<TQuoteAddr>(0x100A, {b}));
  Ref().GetQuoteServerAddress(&out, true);
  EXPECT_EQ(+out.Port, 7002);
  // The quote-rights test follows the real-time address's company.
  EXPECT_EQ(Ref().IsOutsideQuoteRights("ZCE|F|AP|605"), 1);
  reftest::Put(a.CompanyNo, "0101");
  // Sending the address again with company 0101 is enough to turn the answer to 0; the rights list
  // itself has not changed.
  Deliver(Reply<TQuoteAddr>(0x1004, {a}));
  EXPECT_EQ(Ref().IsOutsideQuoteRights("ZCE|F|AP|605"), 0);
}

TEST_F(RefLoading, AccessListsSetTheirItemsAndTheSwitchesCompleteTheAccessSide) {
  TConfigSwitch sw{};
  reftest::Put(sw.Key, "Global.RiskMode");
  sw.Value = 3;
  Deliver(Reply<TConfigSwitch>(0x2062, {sw}, 1));
  EXPECT_FALSE(core->IsAccessItemDone(TAccessItem::ConfigSwitches));
  // The closing frame may be empty. It is the end of the answer that completes the item, not the
  // arrival of records.
  Deliver(Reply<TConfigSwitch>(0x2062, {}, 0));
  EXPECT_TRUE(core->IsAccessItemDone(TAccessItem::ConfigSwitches));
  // The switches are the only list answered in this test, yet the whole access side counts as
  // complete.
  EXPECT_TRUE(core->IsAccessDataComplete());
  EXPECT_NE(Log().find("配置信息获取成功!"), std::string::npos);
  TConfigSwitch got{};
  // The record came with the first frame and must survive the empty closing one.
  ASSERT_EQ(Ref().GetConfigSwitches("Global.RiskMode", &got, 1, false), 1);
  EXPECT_EQ(+got.Value, 3);
  // An answer with an error sets nothing.
  Deliver(Reply<TCompanyInfo>(0x2086, {TCompanyInfo{}}, 0, 5));
  EXPECT_FALSE(core->IsAccessItemDone(TAccessItem::Companies));
}

TEST_F(RefLoading, CommodityF10IsCachedAfterItsAnswer) {
  TCommodityF10 out{};
  // Result 0 tells the caller that nothing is cached yet. Once the answer has come and raised
  // "notify 2", the same call returns 1 and fills the record.
  EXPECT_EQ(Ref().QryCommodityF10("ZCE|F|SR", &out), 0);  // not connected: asked once the server accepts
  TCommodityF10 rec{};
  reftest::Put(rec.CommodityKey, "ZCE|F|SR");
  rec.Data[0] = 42;
  Deliver(Reply<TCommodityF10>(0x2082, {rec}));
  EXPECT_TRUE(events.WaitFor("notify 2"));
  EXPECT_EQ(Ref().QryCommodityF10("ZCE|F|SR", &out), 1);
  EXPECT_EQ(out.Data[0], 42);
}

TEST_F(RefLoading, QuoteRightsReloadAtStageFifteen) {
  // A rights row is just a code field of 21 bytes, so a local struct serves as the record.
  struct Code21 {
    char Code[21];
  } code{};
  reftest::Put(code.Code, "ZCE|F|AP|605");
  Deliver(Reply<Code21>(0x2073, {code}));
  EXPECT_EQ(Ref().IsOutsideQuoteRights("ZCE|F|AP|605"), 0);
  Deliver(Stage(15));
  // Stage 15 empties the list before a new answer has come. Until then the contract counts as
  // outside, although it was inside a moment ago.
  EXPECT_EQ(Ref().IsOutsideQuoteRights("ZCE|F|AP|605"), 1);
}

TEST_F(RefLoading, TemplateRepliesAreStoredWhateverTheErrorField) {
  TTimeTemplateRecord open{}, close{};
  reftest::Put(open.TemplateNo, "T1");
  open.Time = 90000000;
  open.Kind = '3';
  open.Day = '0';
  // The closing record is a copy of the opening one and differs in time and kind only, so both
  // belong to template T1.
  close = open;
  close.Time = 101500000;
  close.Kind = '5';
  // The error number 7 does not stop this reply, unlike the exchange reply with an error, which is
  // ignored.
  Deliver(Reply<TTimeTemplateRecord>(0x1222, {open, close}, 0, 7));
  TCommodityTimeRecord rel{};
  reftest::Put(rel.CommodityNo, "DCE|F|M");
  reftest::Put(rel.TemplateNo, "T1");
  Deliver(Reply<TCommodityTimeRecord>(0x1224, {rel}));
  // The times read as 09:00:00.000 and 10:15:00.000. That is 75 minutes, and counting both ends
  // gives 76. The count needs only the template and its relation; DCE|F|M is not in the commodity
  // table here.
  EXPECT_EQ(Ref().GetTradingMinuteCount("DCE|F|M", 20260105), 76);
  EXPECT_NE(Log().find("时间模板查询结束 个数:1"), std::string::npos);
  EXPECT_NE(Log().find("品种与时间模板关系查询结束 个数:1"), std::string::npos);
}

// Over the pipes the callbacks run on a reader thread while the test waits on its own, so the
// mutex guards both lists and each callback wakes the waiter.
struct WaitingQuoteSpi : ISwtQuoteSpi {
  void OnQuote(const void* record, std::uint32_t sequence) override {
    std::lock_guard g(mutex);
    // A pushed record begins with its contract code as text ended by a zero, so the code can be
    // read from the start of the record.
    codes.emplace_back(static_cast<const char*>(record));
    changed.notify_all();
  }
  void OnHisQuote(const char* code, const void* bars, std::uint16_t n, std::uint32_t sequence, bool last) override {
    std::lock_guard g(mutex);
    CltHisQuoteData bar{};  // the bars follow a 106-byte head: copy, never cast
    // The last bar begins after n - 1 others: with n = 2 it is read 96 bytes in. With n = 0
    // nothing is read and Close stays 0.
    if (n) std::memcpy(&bar, static_cast<const std::uint8_t*>(bars) + (n - 1) * sizeof bar, sizeof bar);
    his.push_back(std::string(code) + ":" + std::to_string(n) + ":" + std::to_string(bar.Close));
    changed.notify_all();
  }
  bool WaitCount(std::size_t quotes, std::size_t bars) {
    std::unique_lock g(mutex);
    // The condition is tested before the first wait, so pushes that arrived earlier are counted.
    // Both limits are minimums; a caller passes 0 for the kind it does not expect.
    return changed.wait_for(g, std::chrono::milliseconds(test::kWaitMs),
                            [&] { return codes.size() >= quotes && his.size() >= bars; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> codes, his;
};

TEST_F(RefLoading, HistoryBarsBeyondTheBodyAreDroppedWithALine) {
  LoadBaseData();
  WaitingQuoteSpi spi;
  THisQuoteReq req{};
  reftest::Put(req.ContractNo, "ZCE|F|SR|605");
  Ref().QryHisQuote(&req, &spi, nullptr);  // not connected: the subscription is kept anyway
  // Room for the 106-byte head and one bar, 202 bytes in all.
  Bytes body(106 + 96, 0);
  std::memcpy(body.data(), "ZCE|F|SR|605", 12);
  double close = 5123;
  std::memcpy(body.data() + 106 + 32, &close, 8);  // Close
  // The count of 2 would need 106 + 2 x 96 = 298 bytes. The frame is dropped whole: the one bar
  // that is present is not delivered either.
  Deliver(MakeFrame({.kind = 'H', .id = 0x1202, .pid = std::uint32_t(::getpid()), .recordSize = 96, .recordCount = 2,
                     .body = body}));
  EXPECT_NE(Log().find("0x1202: 2 bars need 298 bytes, 202 present"), std::string::npos);
  EXPECT_TRUE(spi.his.empty());
  // The same body with a count of 1 is accepted, so the count alone caused the drop. It also shows
  // that the spi is still subscribed after the bad frame.
  Deliver(MakeFrame({.kind = 'H', .id = 0x1202, .pid = std::uint32_t(::getpid()), .recordSize = 96, .recordCount = 1,
                     .body = body}));
  EXPECT_EQ(spi.his, std::vector<std::string>{"ZCE|F|SR|605:1:5123.000000"});
}

// ---- Over real pipes -----------------------------------------------------------

class RefOverPipes : public ::testing::Test {
 protected:
  // Takes the link through its logon: the fake server reads 0x0001, accepts with result 0 in
  // 0x0002, and reads away the five 0x0006 frames that follow. The tests can then treat the next
  // frame they read as the effect of their own actions.
  void SetUp() override {
    test::WriteFile(install.Config() + "/korvane.Default.pub", "[korvane]\r\npackage=000105\r\n");
    server = std::make_unique<test::FakeServer>(install.root);
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root, .services = &services});
    link->RegisterSpi(kSpiClientEvent, static_cast<IClientEventSpi*>(&events));
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0001);
    server->Send(0, MakeFrame({.id = 0x0002, .pid = pid(), .recordSize = 4, .recordCount = 1, .body = test::U32(0)}));
    for (int i = 0; i < 5; ++i) ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0006);
  }
  void TearDown() override {
    // The link ends first, while the server still holds the other ends of the pipes.
    link.reset();
    server.reset();
  }
  std::uint32_t pid() const { return std::uint32_t(::getpid()); }

  test::TempInstall install;
  TPluginServices services;
  test::RecordingEventSpi events;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
};

TEST_F(RefOverPipes, StageTenAsksForTheBaseDataOnceAndTheRepliesReachTheGetters) {
  server->Send(3, Stage(10));
  const std::uint16_t expected[] = {0x6200, 0x1051, 0x1011, 0x1021, 0x1031, 0x103A, 0x10B1,
                                    0x1091, 0x1003, 0x1007, 0x1041, 0x1043, 0x1045};
  for (std::uint16_t id : expected) {
    // ReadUntil passes over other frames, so the loop checks the order as well: an id sent before
    // its turn would be skipped and then missed. Answers carry the next number, as 0x1012 answers
    // 0x1011.
    const Bytes frame = server->ReadUntil(id);
    ASSERT_FALSE(frame.empty()) << std::hex << id;
    const TFrameHeader head = test::HeaderOf(frame);
    EXPECT_EQ(head.Kind, id == 0x1007 ? 'H' : id == 0x6200 ? 'T' : 'Q') << std::hex << id;
    EXPECT_EQ(+head.Channel, id == 0x6200 ? 5u : 3u) << std::hex << id;
    EXPECT_EQ(+head.RecordCount, 1);
  }
  server->Send(3, Stage(13));
  for (std::uint16_t id : {0x1221, 0x1223, 0x1225}) ASSERT_FALSE(server->ReadUntil(id).empty()) << std::hex << id;
  // A second stage 10 (a relogon, or a renewed contract list) refreshes the
  // real-time address and asks the contracts again; a second 13 asks nothing.
  server->Send(3, Stage(13));
  server->Send(3, Stage(10));
  // ReadFrame takes the very next frame. The second stage 13 was sent before stage 10, so any
  // request it caused would show up here in place of 0x1003.
  EXPECT_EQ(test::IdOf(server->ReadFrame()), 0x1003);
  EXPECT_EQ(test::IdOf(server->ReadFrame()), 0x1031);
  // The silence proves that the other requests of the first stage 10 are not repeated.
  EXPECT_TRUE(server->NothingWithin(200));

  server->Send(3, Reply<TExchangeInfo>(0x1012, {reftest::Exchange("ZCE")}));
  server->Send(3, Reply<TCommodityInfo>(0x1022, {reftest::Commodity("ZCE|F|SR")}));
  server->Send(3, Reply<TContractInfo>(0x1032, {reftest::Contract("ZCE|F|SR|605")}));
  // The replies are handled on the reader thread: wait for the last table.
  server->Send(3, Reply<TCodePair>(0x1042, {reftest::Pair("ZCE|Z|SR|MAIN", "ZCE|F|SR|605")}));
  // The frames are handled in the order sent, so state 5, raised by the last of them, means that
  // the three tables before it are filled.
  ASSERT_TRUE(events.WaitFor("state 5"));
  const TContractEntry* out[4];
  ASSERT_EQ(link->GetContracts("ZCE|F|SR", nullptr, out, 4, true), 1);
  EXPECT_STREQ(out[0]->ContractNo, "ZCE|F|SR|605");
  const TExchangeEntry* x[2];
  EXPECT_EQ(link->GetExchanges("", x, 2, true), 1);
}

TEST_F(RefOverPipes, SnapshotSubscriptionSplitsCodesAndReceivesPushes) {
  server->Send(3, Reply<TExchangeInfo>(0x1012, {reftest::Exchange("ZCE")}));
  server->Send(3, Reply<TCommodityInfo>(0x1022, {reftest::Commodity("ZCE|F|SR")}));
  std::vector<TContractInfo> contracts;
  Bytes body;
  for (int i = 0; i < 301; ++i) {
    // The codes run from 1000 to 1300, one more than the 300 that fit into a request frame.
    const Bytes one = test::RecordBytes(reftest::Contract("ZCE|F|SR|" + std::to_string(1000 + i)));
    body.insert(body.end(), one.begin(), one.end());
  }
  server->Send(3, MakeFrame({.kind = 'Q', .id = 0x1032, .pid = pid(), .recordSize = sizeof(TContractInfo),
                             .recordCount = 301, .body = body}));
  // This reply is empty but still raises state 5, which serves as the signal that the contracts
  // are loaded.
  server->Send(3, Reply<TCodePair>(0x1042, {}));
  ASSERT_TRUE(events.WaitFor("state 5"));

  // The caller passes codes as fixed rows of 101 bytes; row i begins at i x 101. The zero fill
  // ends the text in each row.
  std::vector<char> codes(302 * 101, 0);
  for (int i = 0; i < 301; ++i) std::snprintf(codes.data() + i * 101, 101, "ZCE|F|SR|%d", 1000 + i);
  std::snprintf(codes.data() + 301 * 101, 101, "ZCE|F|XX|1");  // not a contract: skipped
  WaitingQuoteSpi spi;
  std::uint32_t sequence = 0;
  // The result counts the codes accepted: 302 rows were given and the unknown one is left out.
  EXPECT_EQ(link->QrySnapshots(codes.data(), 302, &spi, &sequence), 301);
  const Bytes first = server->ReadUntil(0x1033);
  const Bytes second = server->ReadUntil(0x1033);
  EXPECT_EQ(+test::HeaderOf(first).RecordCount, 300);
  // The header takes 31 bytes and each code row 101, so the full frame is 31 + 30300 = 30331 bytes
  // long.
  EXPECT_EQ(+test::HeaderOf(first).Length, 31u + 300 * 101);
  EXPECT_EQ(+test::HeaderOf(second).RecordCount, 1);
  // Both parts carry the number handed back to the caller, so the split does not show in the
  // sequence.
  EXPECT_EQ(+test::HeaderOf(first).Sequence, sequence);
  EXPECT_EQ(+test::HeaderOf(second).Sequence, sequence);

  // A push of 1,608 + n bytes with two changed fields, and one for a code
  // nobody follows.
  Bytes push(1610, 0);
  // The 13 bytes are the characters of the code without an end mark; the zeros already in the body
  // end the text. The later codes have the same length, so they overwrite it completely.
  std::memcpy(push.data(), "ZCE|F|SR|1005", 13);
  server->Send(3, MakeFrame({.kind = 'Q', .id = 0x1039, .pid = pid(), .recordSize = 1610, .recordCount = 1,
                             .body = push}));
  std::memcpy(push.data(), "ZCE|F|SR|9999", 13);
  server->Send(3, MakeFrame({.kind = 'Q', .id = 0x1039, .pid = pid(), .recordSize = 1610, .recordCount = 1,
                             .body = push}));
  // A followed code comes after the unknown one. When it has arrived, the push for 9999 has been
  // handled, so its absence from the list means that it was dropped and not that it is late.
  std::memcpy(push.data(), "ZCE|F|SR|1006", 13);
  server->Send(3, MakeFrame({.kind = 'Q', .id = 0x1039, .pid = pid(), .recordSize = 1610, .recordCount = 1,
                             .body = push}));
  ASSERT_TRUE(spi.WaitCount(2, 0));
  EXPECT_EQ(spi.codes, (std::vector<std::string>{"ZCE|F|SR|1005", "ZCE|F|SR|1006"}));
  // The spi is local to the test while the link lives until TearDown, so it must be unsubscribed
  // before it goes out of scope.
  EXPECT_EQ(link->UnsubscribeAllQuotes(&spi), 0);
  // 132 bytes are the 31-byte header and one row of 101, not one row for each of the 301 codes.
  EXPECT_EQ(+test::HeaderOf(server->ReadUntil(0x1035)).Length, 132u);
}

}  // namespace
}  // namespace clientlink
