// The quote hub's pushes and answers as they arrive on the client's chart
// pipe from a server that plays ServiceHost: what each one hands to the
// category-2 subscribers, lists gathered per page key over many frames, and
// frames whose counts do not fit their bodies, which are dropped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>

#include "DataManager.h"
#include "HubTestSupport.h"

namespace clientlink {
namespace {

using test::Append;
using test::Bytes;
using test::HubCall;
using test::Items;
using test::ItemTag;
using test::MakeFrame;
using test::Put;
using test::Text;

// Frames sent here arrive as pushes, while the access answer in SetUp goes to pipe 0. The random
// test passes the same 8 to OnRecvData.
constexpr std::uint32_t kChartPipe = 8;

// Each test gets its own install folder, server and connected link, and install is declared first
// so that the folder outlives both. A test sends raw frames with Push or the builders below, then
// looks at what spi recorded.
class HubPushes : public ::testing::Test {
 protected:
  // Plays the server's side of the access: the client's 0x0001 is read, 0x0002 with a zero body
  // accepts it, and five 0x0006 frames follow. They are read here so that a test starts with the
  // connection fully set up. The subscriber is registered before Start, so no push can come too
  // early for it.
  void SetUp() override {
    server = std::make_unique<test::FakeServer>(install.root);
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    link->RegisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(&spi));
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0001);
    server->Send(0, MakeFrame({.id = 0x0002, .pid = pid(), .recordSize = 4, .recordCount = 1, .body = test::U32(0)}));
    for (int i = 0; i < 5; ++i) ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0006);
  }
  // The link goes before the server it is connected to, and both go before install is destroyed.
  void TearDown() override {
    link.reset();
    server.reset();
  }
  std::uint32_t pid() const { return static_cast<std::uint32_t>(::getpid()); }

  // A more of 1 says that another frame of the same series follows, and 0 closes the series. The
  // ASSERT leaves just this function when a send fails; the calling test runs on and fails later
  // at its wait.
  void Push(std::uint16_t id, const Bytes& body, std::uint16_t recordSize, std::uint16_t recordCount,
            std::uint8_t more = 0, char kind = 'Q', std::uint32_t sequence = 0) {
    ASSERT_TRUE(server->Send(kChartPipe, MakeFrame({.kind = kind, .id = id, .sequence = sequence, .pid = pid(),
                                                    .channel = 4, .more = more, .recordSize = recordSize,
                                                    .recordCount = recordCount, .body = body})));
  }
  // Frames as ServiceHost builds them.
  void GridRows(const char* key, std::uint32_t n, std::uint32_t first, std::uint8_t more) {
    // Body layout: key at 0, one byte at 21, the count at 22, rows of 109 bytes from 26. The
    // header's record count stays 1 whatever n is, so the receiver must take the number of rows
    // from the body.
    Bytes b = Text(key, 21);
    b.push_back(0);
    Append(b, test::U32(n));
    Append(b, Items(n, 109, first));
    Push(0x5201, b, 109, 1, more);
  }
  // Body layout: key at 0, flag at 21, value at 22, count at 26, bars of 96 bytes from 30. The
  // first argument sets the tag of the first bar, which lets a test tell which frame a delivered
  // bar came from.
  void KLine(const char* key, std::uint8_t flag, std::int32_t value, std::uint32_t n, std::uint32_t first,
             std::uint8_t more) {
    Bytes b = Text(key, 21);
    b.push_back(flag);
    Put(b, value);
    Append(b, test::U32(n));
    Append(b, Items(n, 96, first));
    Push(0x5402, b, 96, 0, more, 'H');
  }
  // Body layout: key at 0, gather at 21, flag at 22, value at 23, count at 27, ticks of 28 bytes
  // from 31. Here n counts the ticks of this frame, while total goes to the header and gives the
  // size of the whole series.
  void DealTicks(const char* key, std::uint8_t gather, std::uint8_t flag, std::int32_t value, std::uint32_t n,
                 std::uint32_t first, std::uint16_t total, std::uint8_t more) {
    Bytes b = Text(key, 21);
    b.push_back(gather);
    b.push_back(flag);
    Put(b, value);
    Append(b, test::U32(n));
    Append(b, Items(n, 28, first));
    Push(0x5503, b, 28, total, more);
  }
  // One frame carries one item: 145 bytes of text, a double, an int, a double and the sub-record
  // count, 169 bytes in all after the key. The count therefore lies at 186 and the sub-records of
  // 29 bytes start at 190.
  void PageItem(const char* key, const char* head, std::uint32_t subs, std::uint8_t fill, std::uint8_t more) {
    Bytes b = Text(key, 21);
    Append(b, Text(head, 145));
    Put(b, 1.5);
    Put(b, std::int32_t(2));
    Put(b, 2.5);
    Append(b, test::U32(subs));
    b.resize(b.size() + std::size_t(subs) * 29, fill);
    Push(0x501A, b, 29, 1, more);
  }
  // A review-state push that ends a test's frames: once it arrives, every
  // frame sent before it has been handled.
  HubCall Sentinel() {
    Bytes b = Text("END", 21);
    Append(b, test::U32(99));
    Push(0x5B20, b, 25, 1);
    return spi.WaitFor("ReviewState");
  }

  test::TempInstall install;
  test::RecordingHubSpi spi;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
};

// Runs one row per message id. Every row gives the frame's body and header numbers, the name of
// the subscriber call it must cause and a check of that call's arguments.
TEST_F(HubPushes, RecordsAndListsOfOneFrameReachTheSubscribers) {
  struct Case {
    std::uint16_t id;
    Bytes body;
    std::uint16_t recordSize, recordCount;
    std::function<void(const HubCall&)> check;
    const char* name;
  };
  auto body = [](std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) Append(b, p);
    return b;
  };
  auto value = [](auto v) {
    Bytes b;
    Put(b, v);
    return b;
  };
  // Each block starts from a different tag, so data taken from the wrong message or the wrong
  // offset does not compare equal by chance.
  const Bytes cells = Items(3, 16, 40), rows = Items(2, 108, 5), marks = Items(4, 21, 8), record133 = Items(1, 133, 77),
              snapshot = Items(1, 223, 78), stat = Items(1, 3421, 79), summary = Items(1, 145, 80),
              stat144 = Items(1, 144, 81), trades = Items(3, 26, 11), orders = Items(2, 54, 12);
  // The header's record count is no guide to the list length: 0x5B21 announces 250 but its body
  // holds 3 trades, and 3 are delivered. For single records the header size includes the key, as
  // in 21 + 133 = 154 for 0x5015. The checks capture the blocks above by reference and must run
  // while those are in scope.
  const std::vector<Case> cases = {
      {0x500C, body({Text("G1", 21), Bytes{1}, test::U32(3), cells}), 16, 1,
       [&](const HubCall& c) {
         EXPECT_EQ(c.key, "G1");
         EXPECT_EQ(c.n, 3u);
         EXPECT_TRUE(c.flag);
         EXPECT_EQ(c.data, cells);
       },
       "GridCells"},
      {0x5014, body({Text("O1", 21), Bytes{0}, test::U32(3), cells}), 16, 1,
       [&](const HubCall& c) {
         EXPECT_EQ(c.n, 3u);
         EXPECT_FALSE(c.flag);
         EXPECT_EQ(c.data, cells);
       },
       "OptionCells"},
      {0x5015, body({Text("O1", 21), record133}), 154, 1, [&](const HubCall& c) { EXPECT_EQ(c.data, record133); },
       "OptionPageInfo"},
      {0x5016, body({Text("O1", 21), test::U32(2), rows}), 108, 2,
       [&](const HubCall& c) {
         EXPECT_EQ(c.n, 2u);
         EXPECT_EQ(c.data, rows);
       },
       "OptionRows"},
      {0x501B, body({Text("K1", 21), test::U32(4), marks}), 21, 1,
       [&](const HubCall& c) {
         EXPECT_EQ(c.n, 4u);
         EXPECT_EQ(c.data, marks);
       },
       "PageData501B"},
      {0x510A, body({Text("notice text", 101), Text("G1", 21), Bytes{'S'}}), 123, 1,
       [&](const HubCall& c) {
         EXPECT_EQ(c.text, "notice text");
         EXPECT_EQ(c.key, "G1");
         EXPECT_EQ(c.value, 'S');
       },
       "PageNotice"},
      {0x5403, body({Text("K1", 21), snapshot}), 244, 1, [&](const HubCall& c) { EXPECT_EQ(c.data, snapshot); },
       "KLineSnapshot"},
      {0x5502, body({Text("D1", 21), stat}), 3442, 1, [&](const HubCall& c) { EXPECT_EQ(c.data, stat); }, "DealStat"},
      {0x5508, body({Text("D1", 21), summary}), 166, 1, [&](const HubCall& c) { EXPECT_EQ(c.data, summary); },
       "HubData5508"},
      {0x5B0D, value(std::int32_t(3)), 4, 1,
       [&](const HubCall& c) {
         EXPECT_EQ(c.key, "");
         EXPECT_EQ(c.value, 3);
       },
       "ReviewOrderRsp"},
      {0x5B0F, stat144, 144, 1, [&](const HubCall& c) { EXPECT_EQ(c.data, stat144); }, "ReviewStat"},
      {0x5B11, test::U32(321), 4, 1, [&](const HubCall& c) { EXPECT_EQ(c.value, 321); }, "ReviewBarCount"},
      {0x5B13, body({test::U32(6), value(std::uint64_t(60))}), 12, 1,
       [&](const HubCall& c) {
         EXPECT_EQ(c.a, 6u);
         EXPECT_EQ(c.b, 60u);
       },
       "ReviewRsp5B13"},
      {0x5B21, body({Text("R1", 21), test::U32(3), trades}), 26, 250,
       [&](const HubCall& c) {
         EXPECT_EQ(c.n, 3u);
         EXPECT_EQ(c.data, trades);
       },
       "ReviewTrades"},
      {0x5B22, body({Text("R1", 21), test::U32(2), orders}), 54, 1, [&](const HubCall& c) { EXPECT_EQ(c.data, orders); },
       "ReviewOrders"},
      {0x5B22, body({Text("R2", 21), test::U32(0)}), 54, 1,
       [&](const HubCall& c) {
         EXPECT_EQ(c.key, "R2");
         EXPECT_EQ(c.n, 0u);
       },
       "ReviewOrders"},
      {0x5B23, body({Text("R1", 21), value(-12.25)}), 29, 1,
       [&](const HubCall& c) { EXPECT_EQ(c.data, value(-12.25)); }, "ReviewNtf5B23"},
  };
  for (const Case& c : cases) {
    // Clearing first makes the front call belong to this row, so an earlier row cannot satisfy the
    // wait.
    spi.Clear();
    Push(c.id, c.body, c.recordSize, c.recordCount);
    ASSERT_TRUE(spi.WaitForCalls(1)) << c.name;
    const HubCall call = spi.Calls().front();
    EXPECT_EQ(call.name, c.name);
    c.check(call);
  }
}

TEST_F(HubPushes, HisQuoteFromAnswerCarriesItsRequestSequence) {
  Bytes b = Text("PAGE", 21);
  Put(b, std::uint64_t(5));
  Put(b, std::uint64_t(6));
  Put(b, std::int32_t(-7));
  // The sequence travels in the frame header and not in the 41 body bytes (21 + 8 + 8 + 4), yet it
  // has to reach the subscriber beside them.
  Push(0x5406, b, 41, 1, 0, 'H', 4321);
  const HubCall c = spi.WaitFor("HisQuoteFromRsp");
  EXPECT_EQ(c.key, "PAGE");
  EXPECT_EQ(c.a, 5u);
  EXPECT_EQ(c.b, 6u);
  EXPECT_EQ(c.value, -7);
  EXPECT_EQ(c.sequence, 4321u);
}

TEST_F(HubPushes, TwelveThousandBarsEndInOneKLineOfTenThousand) {
  // Fifteen frames of 800 bars make 12000, and the last, f = 14, closes the series. The limit of
  // 10000 falls inside frame 12, which starts at bar 9600, so that frame is taken in part: its
  // first 400 bars.
  for (std::uint32_t f = 0; f < 15; ++f) KLine("KPAGE", 1, 7, 800, f * 800, f < 14 ? 1 : 0);
  const HubCall c = spi.WaitFor("KLine");
  ASSERT_EQ(c.n, 10000u);
  EXPECT_EQ(c.key, "KPAGE");
  EXPECT_EQ(c.value, 7);
  EXPECT_TRUE(c.flag);
  // The samples sit at both sides of the first frame boundary and at the two ends; tag equals
  // index shows no gap, repeat or shift there.
  for (std::uint32_t i : {0u, 799u, 800u, 9999u}) EXPECT_EQ(ItemTag(c.data, 96, i), i);
  Sentinel();
  // The two calls are the one KLine and the sentinel's ReviewState. The 2000 bars over the limit
  // cause no second delivery.
  EXPECT_EQ(spi.Calls().size(), 2u);
}

TEST_F(HubPushes, SeriesOfTwoPagesInterleavedStayApart) {
  // Tags 0 to 2 then 3 to 4 belong to A, and 100 to 101 then 102 to B. A is delivered first
  // because its closing frame comes first, with 3 + 2 = 5 bars; B follows with 3. With one buffer
  // for both keys, the counts and the last tags would come out wrong.
  KLine("A", 0, 1, 3, 0, 1);
  KLine("B", 1, 2, 2, 100, 1);
  KLine("A", 0, 1, 2, 3, 0);
  KLine("B", 1, 2, 1, 102, 0);
  ASSERT_TRUE(spi.WaitForCalls(2));
  const auto calls = spi.Calls();
  EXPECT_EQ(calls[0].key, "A");
  ASSERT_EQ(calls[0].n, 5u);
  EXPECT_EQ(ItemTag(calls[0].data, 96, 4), 4u);
  EXPECT_EQ(calls[1].key, "B");
  ASSERT_EQ(calls[1].n, 3u);
  EXPECT_EQ(ItemTag(calls[1].data, 96, 2), 102u);
  EXPECT_EQ(calls[1].value, 2);
}

TEST_F(HubPushes, GridRowsAreGatheredAndAnEmptyListIsStillDelivered) {
  GridRows("G", 200, 0, 1);
  GridRows("G", 200, 200, 1);
  GridRows("G", 50, 400, 0);
  // A lone closing frame with no rows must still cause a call, since that is how a subscriber
  // learns that the list is now empty.
  GridRows("EMPTY", 0, 0, 0);
  ASSERT_TRUE(spi.WaitForCalls(2));
  const auto calls = spi.Calls();
  EXPECT_EQ(calls[0].name, "GridRows");
  ASSERT_EQ(calls[0].n, 450u);
  EXPECT_EQ(ItemTag(calls[0].data, 109, 449), 449u);
  EXPECT_EQ(calls[1].key, "EMPTY");
  EXPECT_EQ(calls[1].n, 0u);
}

TEST_F(HubPushes, DealTicksGatherWhenAskedElseArriveFrameByFrame) {
  // With gather set, 1000 + 1000 + 500 ticks end in one call of 2500. The last frame, P, has
  // gather clear and comes through as its own call of 3, with gathered false.
  DealTicks("T", 1, 1, -5, 1000, 0, 2500, 1);
  DealTicks("T", 1, 1, -5, 1000, 1000, 2500, 1);
  DealTicks("T", 1, 1, -5, 500, 2000, 2500, 0);
  DealTicks("P", 0, 0, 9, 3, 0, 3, 0);
  ASSERT_TRUE(spi.WaitForCalls(2));
  const auto calls = spi.Calls();
  EXPECT_EQ(calls[0].key, "T");
  EXPECT_EQ(calls[0].n, 2500u);
  EXPECT_TRUE(calls[0].gathered);
  EXPECT_TRUE(calls[0].flag);
  EXPECT_EQ(calls[0].value, -5);
  EXPECT_EQ(ItemTag(calls[0].data, 28, 2499), 2499u);
  EXPECT_EQ(calls[1].key, "P");
  EXPECT_EQ(calls[1].n, 3u);
  EXPECT_FALSE(calls[1].gathered);
  EXPECT_FALSE(calls[1].flag);
  EXPECT_EQ(calls[1].value, 9);
}

TEST_F(HubPushes, TimeLinePointsAndPriceLevelsAreGathered) {
  // Both letters are non-zero bytes, so the flag has to be compared with 'Y' and not merely tested
  // for zero. The two series share the key M: the second starts empty because the first was
  // closed, and has its own 3 points.
  for (std::uint8_t flag : {'Y', 'N'}) {
    Bytes b = Text("M", 21);
    b.push_back(flag);
    Append(b, test::U32(2));
    Append(b, Items(2, 72, 0));
    Push(0x5404, b, 72, 0, 1, 'H');
    b = Text("M", 21);
    b.push_back(flag);
    Append(b, test::U32(1));
    Append(b, Items(1, 72, 2));
    Push(0x5404, b, 72, 0, 0, 'H');
  }
  // The closing frame is the second pass, when more is 0, and its tags start at 100. The header
  // says 200 in both frames while each body holds 100; adding up header counts would give 400.
  for (std::uint8_t more : {1, 0}) {
    Bytes b = Text("L", 21);
    Append(b, test::U32(100));
    Append(b, Items(100, 40, more ? 0 : 100));
    Push(0x5507, b, 40, 200, more);
  }
  ASSERT_TRUE(spi.WaitForCalls(3));
  const auto calls = spi.Calls();
  EXPECT_EQ(calls[0].name, "TimeLine");
  EXPECT_EQ(calls[0].n, 3u);
  EXPECT_TRUE(calls[0].flag);
  EXPECT_EQ(ItemTag(calls[0].data, 72, 2), 2u);
  EXPECT_FALSE(calls[1].flag);
  EXPECT_EQ(calls[2].name, "HubData5507");
  EXPECT_EQ(calls[2].n, 200u);
  EXPECT_EQ(ItemTag(calls[2].data, 40, 199), 199u);
}

TEST_F(HubPushes, PageItemsArriveOnePerFrameWithTheirSubRecords) {
  // Three frames build one page of three items. An item without sub-records still counts, as
  // "second" shows, but a closing frame with an empty text adds no item: NONE is delivered with n
  // = 0. That is how an empty page is told apart from a page with one item.
  PageItem("P", "first", 2, 'x', 1);
  PageItem("P", "second", 0, 0, 1);
  PageItem("P", "third", 1000, 'z', 0);
  PageItem("NONE", "", 0, 0, 0);
  ASSERT_TRUE(spi.WaitForCalls(2));
  const auto calls = spi.Calls();
  EXPECT_EQ(calls[0].key, "P");
  ASSERT_EQ(calls[0].n, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(calls[0].data.data())), "first");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(calls[0].data.data() + 169 * 2)), "third");
  // Sub-records stay with their item: 2 * 29 = 58 bytes for the first, none for the second and
  // 1000 * 29 = 29000 for the third. Mixing up the lists would change a length or a fill byte.
  EXPECT_EQ(calls[0].subRecords[0], Bytes(58, 'x'));
  EXPECT_TRUE(calls[0].subRecords[1].empty());
  EXPECT_EQ(calls[0].subRecords[2], Bytes(29000, 'z'));
  double v;
  std::memcpy(&v, calls[0].data.data() + 145, 8);
  EXPECT_EQ(v, 1.5);
  EXPECT_EQ(calls[1].key, "NONE");
  EXPECT_EQ(calls[1].n, 0u);
}

TEST_F(HubPushes, FramesWhoseCountsDoNotFitAreDropped) {
  // In each row head equals countAt + 4, because the count is the last field before the items. A
  // handler needs head bytes before it may read the count, and count times item size more before
  // it may deliver.
  struct Case {
    std::uint16_t id;
    std::uint32_t countAt;  // where the frame's own count lies
    std::uint32_t head;     // the body bytes before the items
  };
  // Each list message with a count of 5 items but only the head sent, then
  // with a body shorter than its head.
  const Case lists[] = {{0x500C, 22, 26}, {0x5014, 22, 26}, {0x5016, 21, 25}, {0x501A, 186, 190},
                        {0x501B, 21, 25}, {0x5201, 22, 26}, {0x5402, 26, 30}, {0x5404, 22, 26},
                        {0x5503, 27, 31}, {0x5507, 21, 25}, {0x5B21, 21, 25}, {0x5B22, 21, 25}};
  for (const Case& c : lists) {
    Bytes b = Text("BAD", 21);
    b.resize(c.head, 0);
    const std::uint32_t five = 5;
    std::memcpy(b.data() + c.countAt, &five, 4);
    Push(c.id, b, 1, 0);
    // One byte less than the head cuts into the count field itself, so the length has to be
    // checked before the count is read.
    Push(c.id, Bytes(c.head - 1, 0), 1, 0);
    // A count so large that count × size wraps a 32-bit product.
    const std::uint32_t huge = 0x80000000u;
    // For bars of 96 bytes, 0x80000000 * 96 is a multiple of 2^32 and comes to 0 in 32 bits. A
    // check made in that width would find that the body fits, so the product has to be formed in a
    // wider type.
    std::memcpy(b.data() + c.countAt, &huge, 4);
    Push(c.id, b, 1, 0);
  }
  // Records shorter than they must be.
  const std::pair<std::uint16_t, std::uint32_t> records[] = {
      {0x5015, 154}, {0x510A, 123}, {0x5403, 244}, {0x5406, 41}, {0x5502, 3442}, {0x5508, 166},
      {0x5B0D, 1},   {0x5B0F, 144}, {0x5B11, 4},   {0x5B13, 12}, {0x5B20, 25},   {0x5B23, 29}};
  // Each body is one byte short of the listed size. For 0x5B0D that is an empty body.
  for (const auto& [id, size] : records) Push(id, Bytes(size - 1, 0), 1, 0);
  const HubCall end = Sentinel();
  EXPECT_EQ(end.key, "END");
  const auto calls = spi.Calls();
  // The one call left is the sentinel's. The sentinel is itself a 0x5B20 frame, whose 24-byte form
  // was among those just dropped.
  ASSERT_EQ(calls.size(), 1u) << calls.front().name;
  // A drop leaves a line with the message id in the data log; the text is matched literally, so
  // rewording the log breaks this test.
  EXPECT_NE(test::DataLogText(install.root).find("帧长度异常,丢弃 协议号:0x5402"), std::string::npos);
}

TEST_F(HubPushes, ADroppedFrameEndsWhatWasGatheredForItsKey) {
  // Leaves 800 bars waiting under K, with the closing frame still to come.
  KLine("K", 0, 0, 800, 0, 1);
  // The series' last frame claims more bars than it carries.
  Bytes b = Text("K", 21);
  // The body has the full head of 30 bytes and claims 10 bars but holds none. Dropping the frame
  // must also discard the waiting 800.
  b.push_back(0);
  Put(b, std::int32_t(0));
  Append(b, test::U32(10));
  Push(0x5402, b, 96, 0, 0, 'H');
  // The next series of the page starts from nothing.
  KLine("K", 0, 0, 2, 5000, 0);
  const HubCall c = spi.WaitFor("KLine");
  // Had the earlier bars been kept, this would be 802 and the first tag 0. A subscriber would then
  // see a chart with a hole in it.
  ASSERT_EQ(c.n, 2u);
  EXPECT_EQ(ItemTag(c.data, 96, 0), 5000u);
}

}  // namespace
}  // namespace clientlink

namespace clientlink {
namespace {

// Random bodies of every hub message, handed straight to the frame intake:
// whatever a frame holds, a subscriber is given only bytes inside it (the
// recording subscriber reads every byte it is given, under the sanitizers).
TEST(HubPushesRandom, NoBodyMakesAHandlerReadOutsideItsFrame) {
  // The link is not started: frames go straight into OnRecvData, without a server or pipe.
  test::TempInstall install;
  TDataManagerApi link(TLinkOptions{.clientFolder = install.root});
  test::RecordingHubSpi spi;
  link.RegisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(&spi));
  const std::uint16_t ids[] = {0x500C, 0x5014, 0x5015, 0x5016, 0x501A, 0x501B, 0x510A, 0x5201, 0x5402,
                               0x5403, 0x5404, 0x5406, 0x5502, 0x5503, 0x5507, 0x5508, 0x5B0D, 0x5B0F,
                               0x5B11, 0x5B13, 0x5B20, 0x5B21, 0x5B22, 0x5B23};
  // The fixed seed makes a failing body come up again on the next run. The shift by 8 drops the
  // low bits, which repeat quickly in a generator of this kind.
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  std::size_t delivered = 0;
  for (std::uint16_t id : ids) {
    for (int round = 0; round < 200; ++round) {
      Bytes body(next() % 4000);
      for (auto& b : body) b = static_cast<std::uint8_t>(next());
      // Mostly small counts, so that many frames are whole and are handled.
      for (std::uint32_t at : {21u, 22u, 26u, 27u, 186u}) {
        if (at + 4 <= body.size() && next() % 4 != 0) {
          const std::uint32_t small = next() % 40;
          std::memcpy(body.data() + at, &small, 4);
        }
      }
      // A zero in one of the first three bytes ends the key there, at two characters or fewer.
      // Such keys repeat between rounds, so frames also meet data gathered from earlier ones.
      if (body.size() >= 21 && next() % 2) body[next() % 3] = 0;  // a few short keys
      const Bytes frame = MakeFrame({.kind = 'Q', .id = id, .more = std::uint8_t(next() % 2),
                                     .recordSize = std::uint16_t(next()), .recordCount = std::uint16_t(next()),
                                     .body = body});
      // The return value is the number of bytes taken. It has to be the full frame even when the
      // body is dropped, or the reader would lose its place in the stream.
      ASSERT_EQ(link.Core().OnRecvData(frame.data(), static_cast<std::uint32_t>(frame.size()), 8, 0),
                static_cast<int>(frame.size()));
    }
    delivered = spi.Calls().size();
  }
  // The calls pile up over all 24 ids and 4800 frames. Requiring more than 100 guards against the
  // test passing just because nearly everything was dropped.
  EXPECT_GT(delivered, 100u);
}

TEST_F(HubPushes, AskingForAKeyAgainDropsWhatWasGatheredForIt) {
  // Series whose last frame never came: a chart, a time line, a sort, deal
  // ticks and the items of a page; and one more chart that is not asked for
  // again.
  KLine("K", 0, 1, 3, 0, 1);
  KLine("KEEP", 0, 1, 2, 0, 1);
  Bytes points = Text("M", 21);
  points.push_back('Y');
  Append(points, test::U32(2));
  Append(points, Items(2, 72, 0));
  Push(0x5404, points, 72, 0, 1, 'H');
  GridRows("G", 5, 0, 1);
  DealTicks("T", 1, 0, 0, 4, 0, 5, 1);
  PageItem("P", "stale", 0, 0, 1);
  // The unfinished series must have been handled before the requests are made. Otherwise a late
  // frame could be gathered after its key was dropped and be added to the new answer.
  Sentinel();
  spi.Clear();

  // Builds a zeroed request record with just the page key in it. The key's place differs by
  // record: 114 for the chart and time line, 113 for deal ticks, 1 for a page id.
  auto record = [](std::size_t size, std::size_t keyAt, const char* key) {
    Bytes r(size, 0);
    std::memcpy(r.data() + keyAt, key, std::strlen(key));
    return r;
  };
  const Bytes kline = record(145, 114, "K"), timeLine = record(135, 114, "M"), ticks = record(134, 113, "T"),
              page = record(22, 1, "P");
  EXPECT_EQ(link->SubscribeKLine(kline.data()), 0);
  EXPECT_EQ(link->SubscribeTimeLine(timeLine.data()), 0);
  // A sort with no codes takes a null pointer, and it still counts as asking for G again.
  EXPECT_EQ(link->SortPage("G", 0, 0, nullptr), 0);
  EXPECT_EQ(link->SubscribeDealTicks(ticks.data()), 0);
  EXPECT_EQ(link->CreatePage(page.data()), 0);

  // The answers to the new requests: one last frame each.
  KLine("K", 0, 1, 1, 50, 0);
  KLine("KEEP", 0, 1, 1, 2, 0);
  points = Text("M", 21);
  points.push_back('Y');
  Append(points, test::U32(1));
  Append(points, Items(1, 72, 50));
  Push(0x5404, points, 72, 0, 0, 'H');
  GridRows("G", 1, 50, 0);
  DealTicks("T", 1, 0, 0, 1, 50, 1, 0);
  PageItem("P", "fresh", 0, 0, 0);
  ASSERT_TRUE(spi.WaitForCalls(6));
  // The calls are looked up by key, so the test does not depend on the order in which the six
  // series finish.
  std::map<std::string, HubCall> byKey;
  for (const HubCall& c : spi.Calls()) byKey[c.key] = c;
  for (const char* key : {"K", "M", "G", "T", "P"}) {
    ASSERT_TRUE(byKey.count(key)) << key;
    // Left-over data would show in the count: K would have 3 + 1 = 4, M 3, G 6, T 5 and P 2.
    EXPECT_EQ(byKey[key].n, 1u) << key;
  }
  EXPECT_EQ(ItemTag(byKey["K"].data, 96, 0), 50u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(byKey["P"].data.data())), "fresh");
  EXPECT_EQ(byKey["KEEP"].n, 3u);  // not asked for again: gathered on
  EXPECT_NE(test::DataLogText(install.root).find("SubscribeKLine 重新请求,丢弃未收全的数据 页面:K\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace clientlink
