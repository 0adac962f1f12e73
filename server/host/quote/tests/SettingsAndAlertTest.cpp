// Settings, spread, price-alert, quote-page and condition-order requests
// against a real ServiceHost with fake SettingsStore, PriceWatch, QuoteHub
// and SharedServices plug-ins.
#include <set>

#include <korvane/SettingsStoreApi.h>

#include "QuoteHostFixture.h"
#include "fakes/FakeQuoteData.h"

namespace servicehost::quotetest {
namespace {

// Starting the server in SetUp means that a failed start keeps the test body from running. Each
// test gets its own process and temporary folder, so its trace holds nothing from another test.
class ServerPlugins : public QuoteHost {
 protected:
  void SetUp() override {
    QuoteHost::SetUp();
    Start({"MarketFeed", "AccessGateway", "QuoteHub", "SettingsStore", "PriceWatch", "SharedServices"});
  }
};

TEST_F(ServerPlugins, SettingsBlocksRoundTripByType) {
  // Each type uses four ids in a row, counted from the one listed: save, acknowledgement, request,
  // answer. Type 2 saves with 0x6020, is acknowledged with 0x6021, is asked for with 0x6022 and
  // answered with 0x6023.
  const uint16_t setIds[6] = {0x6000, 0x6010, 0x6020, 0x6030, 0x6040, 0x6600};
  for (int type = 0; type < 6; ++type) {
    SCOPED_TRACE(type);
    const uint16_t size = static_cast<uint16_t>(korvane::kConfigBlockSize[type]);
    std::vector<uint8_t> block(size);
    // The fill depends on the type, so a block stored under another type would not compare equal.
    // Type 0 begins 1, 8, 15 and type 2 begins 3, 10, 17.
    for (uint16_t i = 0; i < size; ++i) block[i] = static_cast<uint8_t>(i * 7 + type + 1);
    Send('T', setIds[type], block, size);
    Frame ack = Read(kRequestChannel);
    EXPECT_EQ(ack.header.ProtocolId, setIds[type] + 1);
    EXPECT_EQ(ack.header.Kind, 'T');
    EXPECT_EQ(ack.header.RecordSize, 1);
    // 31 header bytes and a body of one byte.
    EXPECT_EQ(ack.header.Length, 32u);
    Send('T', setIds[type] + 2, {0}, 1);
    Frame block2 = Read(kRequestChannel);
    EXPECT_EQ(block2.header.ProtocolId, setIds[type] + 3);
    EXPECT_EQ(block2.header.RecordSize, size);
    EXPECT_EQ(std::vector<uint8_t>(block2.body(), block2.body() + block2.bodySize()), block);
  }
  // A block shorter than its type's size is refused and stores nothing.
  Send('T', 0x6020, std::vector<uint8_t>(100, 0xEE), 100);
  // There is no Read after the refused save. If it were answered after all, that frame would be
  // read here in place of 0x6023 and the id check would fail.
  Send('T', 0x6022, {0}, 1);
  Frame after = Read(kRequestChannel);
  EXPECT_EQ(after.header.ProtocolId, 0x6023);
  EXPECT_NE(after.At<uint8_t>(0), 0xEE);
}

TEST_F(ServerPlugins, SettingsListsComeIn500sAndType5InFramesThatFit) {
  Send('T', 0x6074, {0}, 1);
  std::vector<Frame> frames = ReadAll(kRequestChannel);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].header.RecordCount, 500);
  EXPECT_EQ(frames[1].header.RecordCount, 500);
  EXPECT_EQ(frames[2].header.RecordCount, 200);
  EXPECT_EQ(frames[0].header.RecordSize, 22);
  // The third frame holds rows 1000 to 1199, so its last row, at index 199, is R01199.
  EXPECT_EQ(frames[2].Text(22 * 199), quotefake::Keyed("R", 1199));

  Send('T', 0x60B4, {0}, 1);
  std::vector<Frame> type5 = ReadAll(kRequestChannel);
  uint32_t total = 0;
  for (const Frame& f : type5) {
    EXPECT_LE(f.header.Length, 0x1FFFFu);
    EXPECT_EQ(f.header.RecordSize, 759);
    total += f.header.RecordCount;
  }
  EXPECT_EQ(total, uint32_t(quotefake::kListRows));
  // 172 is the most that fits below the limit of 0x1FFFF, or 131071 bytes: 31 + 172 * 759 =
  // 130579, while 173 rows would make 131338.
  EXPECT_EQ(type5.front().header.RecordCount, 172);
}

TEST_F(ServerPlugins, ListSavesAndDeletesAreCheckedAgainstTheirRecordSizes) {
  std::vector<uint8_t> rows(113 * 2, 0);
  std::strcpy(reinterpret_cast<char*>(rows.data() + 113), "second");
  Send('T', 0x60C0, rows, 113, 2);
  EXPECT_EQ(Read(kRequestChannel).header.ProtocolId, 0x60C1);
  // The traced text is that of the second row, at offset 113, which shows that the rows were split
  // at the right size.
  EXPECT_TRUE(TraceHas("SettingsStore SetConfigRows 6 2 113 second"));
  // A save whose rows are not of the list's size, and a delete whose count
  // runs past the body, are refused without an answer.
  Send('T', 0x6070, rows, 113, 2);
  // Three keys of 21 bytes would need 63 bytes, but the body has 21.
  Send('T', 0x6072, TextBody("k", 21), 21, 3);
  Send('T', 0x6072, TextBody("key", 21), 21, 1);
  // The valid delete serves as the marker. The test relies on requests being handled in the order
  // sent: once 0x6073 is here, the two refused ones are done with and their absence from the trace
  // means something.
  Frame del = Read(kRequestChannel);
  EXPECT_EQ(del.header.ProtocolId, 0x6073);
  const std::string trace = Trace();
  EXPECT_EQ(trace.find("SettingsStore SetConfigRows 0"), std::string::npos);
  EXPECT_NE(trace.find("SettingsStore DeleteConfigRows 0 1 21 key\n"), std::string::npos);
  EXPECT_EQ(trace.find("SettingsStore DeleteConfigRows 0 3"), std::string::npos);
}

TEST_F(ServerPlugins, SpreadDefinitionsAreSavedAtTheLastFrameAndListedIn50s) {
  std::vector<uint8_t> spread(749, 0);
  std::strcpy(reinterpret_cast<char*>(spread.data()), "SPREAD-A");
  // The last three arguments are the record count, sequence 0 (take the next number) and
  // MoreFollows 1, so this is not yet the last frame.
  Send('T', 0x60A0, spread, 749, 1, 0, 1);
  Frame first = Read(kTradeChannel);
  EXPECT_EQ(first.header.ProtocolId, 0x60A1);
  EXPECT_EQ(first.header.Kind, 'Q');
  // The definition comes back as a push on the trade channel, so it carries sequence 0 and not
  // that of the request.
  EXPECT_EQ(first.header.Sequence, 0u);
  EXPECT_EQ(first.header.RecordSize, 749);
  EXPECT_EQ(first.Text(0), "SPREAD-A");
  Send('T', 0x60A0, spread, 749, 1, 0, 0);
  ASSERT_EQ(Read(kTradeChannel).header.ProtocolId, 0x60A1);
  // The last number is the end flag: 0 for the frame sent with MoreFollows 1, and 1 for the one
  // sent with 0. TraceHas does not wait, so the test counts on these calls being traced before the
  // push arrives.
  EXPECT_TRUE(TraceHas("SettingsStore AddSpreads 1 0 SPREAD-A"));
  EXPECT_TRUE(TraceHas("SettingsStore AddSpreads 1 1 SPREAD-A"));

  // SPREAD-A differs from the quote source's legs: SharedServices hears of
  // it; an unknown definition is not handed over.
  EXPECT_TRUE(TraceHas("SharedServices SpreadConfigChanged SPREAD-A"));
  std::strcpy(reinterpret_cast<char*>(spread.data()), "SPREAD-B");
  Send('T', 0x60A0, spread, 749, 1, 0, 0);
  ASSERT_EQ(Read(kTradeChannel).header.ProtocolId, 0x60A1);
  EXPECT_FALSE(TraceHas("SharedServices SpreadConfigChanged SPREAD-B"));

  Send('T', 0x60A4, {0}, 1);
  std::vector<Frame> frames = ReadAll(kRequestChannel);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].header.RecordCount, 50);
  EXPECT_EQ(frames[2].header.RecordCount, 20);
  // 120 definitions come as 50, 50 and 20, so the last one is at index 19 of the third frame and
  // has number 119.
  EXPECT_EQ(frames[2].Text(749 * 19), quotefake::Keyed("SP", 119));
}

TEST_F(ServerPlugins, ElevenHundredPriceAlertsArriveWhole) {
  Send('Q', 0x5A04, {0}, 1);
  std::vector<Frame> frames = ReadAll(kRequestChannel);
  ASSERT_FALSE(frames.empty());
  std::vector<std::string> keys;
  for (const Frame& f : frames) {
    EXPECT_EQ(f.header.ProtocolId, 0x5A05);
    EXPECT_EQ(f.header.RecordSize, 351);
    EXPECT_LE(f.header.Length, 0x1FFFFu);
    // The length must be an exact multiple of 351 after the header, so no alert is cut at a
    // frame's end. How many go into a frame is left open; below 0x1FFFF at most 373 fit, which
    // makes at least three frames for 1100.
    EXPECT_EQ(f.header.Length, 31u + 351u * f.header.RecordCount);
    for (uint32_t i = 0; i < f.header.RecordCount; ++i) keys.push_back(f.Text(351 * i));
  }
  // This has to be an ASSERT, as the loop below indexes keys up to kAlerts. Comparing by position
  // also catches lost, doubled and reordered alerts.
  ASSERT_EQ(keys.size(), size_t(quotefake::kAlerts));
  for (int i = 0; i < quotefake::kAlerts; ++i) EXPECT_EQ(keys[i], quotefake::Keyed("A", i));
  EXPECT_EQ(frames.back().header.MoreFollows, 0);
}

TEST_F(ServerPlugins, AlertAnswersEchoTheRecordAndReportRefusalsInTheErrorCode) {
  Send('Q', 0x5A02, TextBody("NOPE", 101), 101);
  // A refusal has the same answer id as a success. Only the header's ErrorCode tells them apart,
  // while the body still holds the record that was sent.
  Frame refused = Read(kRequestChannel);
  EXPECT_EQ(refused.header.ProtocolId, 0x5A03);
  EXPECT_EQ(refused.header.ErrorCode, 1);
  EXPECT_EQ(refused.Text(0), "NOPE");
  Send('Q', 0x5A00, TextBody("ALERT", 351), 351);
  Frame added = Read(kRequestChannel);
  EXPECT_EQ(added.header.ProtocolId, 0x5A01);
  EXPECT_EQ(added.header.ErrorCode, 0);
  EXPECT_EQ(added.header.RecordSize, 351);
}

TEST_F(ServerPlugins, PageRequestsWithCountsBeyondTheBodyNeverReachQuoteHub) {
  // SetPageContracts: 3 rows of 106 bytes announced, 1 present.
  std::vector<uint8_t> body = TextBody("PAGE", 21);
  const int32_t count = 3;
  // The count sits at 21 and the rows start at 25. Three rows would need 25 + 318 = 343 bytes, and
  // the body has 131.
  body.insert(body.end(), reinterpret_cast<const uint8_t*>(&count), reinterpret_cast<const uint8_t*>(&count) + 4);
  const std::vector<uint8_t> row = TextBody(quotefake::ContractNo(9), 106);
  body.insert(body.end(), row.begin(), row.end());
  Send('Q', 0x5008, body, 1);
  const int32_t one = 1;
  // The same body is sent again with only the count changed, so the count alone decides whether
  // QuoteHub is called.
  std::memcpy(body.data() + 21, &one, 4);
  Send('Q', 0x5008, body, 1);
  // The result answer of 0x5304 is the sentinel: 1 when QuoteHub refused.
  Send('Q', 0x5304, TextBody("FAIL", 135), 135);
  Frame result = Read(kRequestChannel);
  EXPECT_EQ(result.header.ProtocolId, 0x5305);
  EXPECT_EQ(result.header.Length, 35u);
  EXPECT_EQ(result.At<int32_t>(0), 1);
  const std::string trace = Trace();
  EXPECT_EQ(trace.find("QuoteHub SetPageContracts PAGE 3"), std::string::npos);
  EXPECT_NE(trace.find("QuoteHub SetPageContracts PAGE 1 " + quotefake::ContractNo(9)), std::string::npos);
}

TEST_F(ServerPlugins, GridRowsArePushedInFramesOf200OnTheChartChannel) {
  // The first byte is a letter in front of the 21-byte page key, so GROWS450 asks for page
  // ROWS450, and that key comes back in the frames.
  Send('Q', 0x5000, TextBody("GROWS450", 22), 22);
  std::vector<Frame> frames = ReadAll(kChartChannel);
  ASSERT_EQ(frames.size(), 3u);
  // 31 header bytes, a head of 26 and rows of 109: 57 + 200 * 109 = 21857, and 57 + 50 * 109 =
  // 5507 for the rest of the 450.
  const uint32_t lengths[] = {21857, 21857, 5507};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[i].header.ProtocolId, 0x5201);
    EXPECT_EQ(frames[i].header.Length, lengths[i]);
    EXPECT_EQ(frames[i].header.MoreFollows, i < 2 ? 1 : 0);
    EXPECT_EQ(frames[i].Text(0), "ROWS450");
  }
  EXPECT_EQ(frames[2].At<uint32_t>(22), 50u);
  // The last frame starts at row 400, so index 49 is contract 449.
  EXPECT_EQ(frames[2].Text(26 + 109 * 49), quotefake::ContractNo(449));
}

TEST_F(ServerPlugins, EmptyKLinesAndLongDealTickListsKeepTheirHeads) {
  Send('Q', 0x5000, TextBody("KKLINE0", 22), 22);
  Frame kline = Read(kChartChannel);
  EXPECT_EQ(kline.header.ProtocolId, 0x5402);
  EXPECT_EQ(kline.header.Kind, 'H');
  // 31 header bytes and the 30-byte head, whose last field is the count at 26. An empty list still
  // sends the head, and RecordSize stays 96.
  EXPECT_EQ(kline.header.Length, 61u);
  EXPECT_EQ(kline.header.RecordSize, 96);
  EXPECT_EQ(kline.header.RecordCount, 0);
  EXPECT_EQ(kline.At<uint8_t>(21), 1);
  EXPECT_EQ(kline.At<int32_t>(22), 3);
  EXPECT_EQ(kline.At<uint32_t>(26), 0u);

  Send('Q', 0x5000, TextBody("TTICKS2500", 22), 22);
  std::vector<Frame> frames = ReadAll(kChartChannel);
  ASSERT_EQ(frames.size(), 3u);
  const uint32_t counts[] = {1000, 1000, 500};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[i].header.ProtocolId, 0x5503);
    // Here RecordCount is the total of the whole answer, repeated in each frame. The number of
    // ticks in the frame itself is in the body at 27, so a reader must not size the frame by the
    // header.
    EXPECT_EQ(frames[i].header.RecordCount, 2500);
    // 62 is the header and a head of 31 bytes; a tick takes 28. A full frame is 28062 bytes long
    // and the last one 14062.
    EXPECT_EQ(frames[i].header.Length, 62u + 28 * counts[i]);
    EXPECT_EQ(frames[i].At<uint32_t>(27), counts[i]);
    EXPECT_EQ(frames[i].At<int32_t>(23), -5);
    // The first tick's leading value is 0, 1000 and 2000, which shows that the frames continue one
    // another without a gap or overlap.
    EXPECT_EQ(frames[i].At<int32_t>(31), int32_t(1000 * i));
  }
}

TEST_F(ServerPlugins, SortRequestsReachQuoteHubOnceWithEveryContract) {
  // Each part repeats the full head: the page key, the letter at 21, this part's own count at 22,
  // then texts of 101 bytes.
  auto part = [](uint32_t n, int from) {
    std::vector<uint8_t> body = TextBody("PAGE", 21);
    body.push_back('3');
    body.insert(body.end(), reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n) + 4);
    for (uint32_t i = 0; i < n; ++i) {
      const auto text = TextBody(quotefake::ContractNo(from + static_cast<int>(i)), 101);
      body.insert(body.end(), text.begin(), text.end());
    }
    return body;
  };
  // The three parts share sequence 500, and MoreFollows is 0 on the last one only. They hold 2, 2
  // and 1 contracts, so QuoteHub must get a single call with 5.
  Send('Q', 0x5200, part(2, 0), 101, 1, 500, 1);
  Send('Q', 0x5200, part(2, 2), 101, 1, 500, 1);
  Send('Q', 0x5200, part(1, 4), 101, 1, 500, 0);
  // Sort requests are not answered here, so this request, which is, marks the point where they
  // have been handled.
  Send('Q', 0x5304, TextBody("OK", 135), 135);
  EXPECT_EQ(Read(kRequestChannel).At<int32_t>(0), 0);
  const std::string trace = Trace();
  EXPECT_NE(trace.find("QuoteHub SortPage PAGE 5 3 " + quotefake::ContractNo(4) + "\n"), std::string::npos);
  // A call with 2 contracts would mean that a part was passed on before the last one had come.
  EXPECT_EQ(trace.find("QuoteHub SortPage PAGE 2"), std::string::npos);
}

// RefreshPage gets a buffer of the client's rows x columns cells (columns at
// 21, rows at 25) and the answer carries the first; beyond 64 x 64 QuoteHub
// is asked for nothing.
TEST_F(ServerPlugins, RefreshPageHandsQuoteHubABufferOfTheClientsCells) {
  struct Case {
    uint32_t columns, rows;
    std::string traced;
    uint8_t firstRow;
  };
  // The trace names rows before columns, so 3 columns and 2 rows give "2 3". The limit holds for
  // each side and not for the product: 3 x 65 is only 195 cells and is still turned down. The
  // largest value covers a product that would wrap in 32 bits.
  const Case cases[] = {{3, 2, "2 3", 1}, {64, 64, "64 64", 1}, {65, 2, "0 0", 0}, {3, 65, "0 0", 0},
                        {0, 5, "0 0", 0}, {0xFFFFFFFFu, 2, "0 0", 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> body = TextBody("RPAGE", 21);
    body.insert(body.end(), reinterpret_cast<const uint8_t*>(&c.columns),
                reinterpret_cast<const uint8_t*>(&c.columns) + 4);
    body.insert(body.end(), reinterpret_cast<const uint8_t*>(&c.rows), reinterpret_cast<const uint8_t*>(&c.rows) + 4);
    Send('Q', 0x500A, body, 29);
    Frame answer = Read(kRequestChannel);
    // A request over the limit is still answered, but with zero cells, so the client is not left
    // waiting.
    ASSERT_EQ(answer.header.ProtocolId, 0x500B) << c.columns << "x" << c.rows;
    EXPECT_EQ(answer.At<uint8_t>(25), c.firstRow) << c.columns << "x" << c.rows;
    EXPECT_EQ(answer.At<uint8_t>(26), c.firstRow) << c.columns << "x" << c.rows;
    EXPECT_TRUE(WaitTrace("QuoteHub RefreshPage RPAGE " + c.traced)) << c.columns << "x" << c.rows;
  }
}

// SortPage names the page by its key (at most 20 characters), the time line's
// first value is the kind as an i32 and history from a start point answers
// the count QuoteHub gives.
TEST_F(ServerPlugins, PageKeysAndValuesReachQuoteHubAsItsInterfaceNamesThem) {
  std::vector<uint8_t> sort(21, 'K');  // no terminator inside the key
  sort.push_back('3');
  const uint32_t one = 1;
  sort.insert(sort.end(), reinterpret_cast<const uint8_t*>(&one), reinterpret_cast<const uint8_t*>(&one) + 4);
  const auto text = TextBody(quotefake::ContractNo(1), 101);
  sort.insert(sort.end(), text.begin(), text.end());
  Send('Q', 0x5200, sort, 101);
  // Of the 21 bytes only 20 reach QuoteHub, because the last one is kept for the terminator.
  EXPECT_TRUE(WaitTrace("QuoteHub SortPage " + std::string(20, 'K') + " 1 3 " + quotefake::ContractNo(1)));

  std::vector<uint8_t> timeLine = TextBody("TL", 135);
  // The kind is a single character on the wire but is traced as a number: 'M' is 77.
  timeLine[101] = 'M';
  std::memcpy(timeLine.data() + 114, "TLPAGE", 6);
  Send('Q', 0x5304, timeLine, 135);
  EXPECT_EQ(Read(kRequestChannel).At<int32_t>(0), 0);
  EXPECT_TRUE(WaitTrace("QuoteHub SubscribeTimeLine TL TLPAGE 77"));

  for (const char* key : {"HPAGE", "NOPAGE"}) {
    std::vector<uint8_t> from = TextBody(key, 21);
    const int64_t start = 20240301, bound = -2;
    // The start lies at 21 and the bound at 29, 8 bytes each, which makes the 37 bytes sent.
    from.insert(from.end(), reinterpret_cast<const uint8_t*>(&start), reinterpret_cast<const uint8_t*>(&start) + 8);
    from.insert(from.end(), reinterpret_cast<const uint8_t*>(&bound), reinterpret_cast<const uint8_t*>(&bound) + 8);
    Send('Q', 0x5405, from, 37);
    Frame answer = Read(kRequestChannel);
    ASSERT_EQ(answer.header.ProtocolId, 0x5406) << key;
    EXPECT_EQ(answer.Text(0), key);
    // The count follows at 37, right after as many bytes as the request has. A page that QuoteHub
    // does not know gets -1, not silence.
    EXPECT_EQ(answer.At<int32_t>(37), std::string(key) == "HPAGE" ? 7200 : -1);
    EXPECT_TRUE(WaitTrace(std::string("QuoteHub GetHisQuoteFrom ") + key + " 20240301 -2"));
  }
}

// The values of these two requests reach the plug-ins as the integers they
// are (five i32, one u32), whatever their sign or size.
TEST_F(ServerPlugins, SeriesValuesAndQuickOperationsReachThePluginsAsIntegers) {
  std::vector<uint8_t> series = TextBody("SHFE|F|C000|0001", 101);
  const auto key = TextBody("PAGE7", 21);
  series.insert(series.end(), key.begin(), key.end());
  // 70000 would not survive 16 bits and the last value is the smallest i32. It is written as a
  // subtraction because 2147483648 does not fit an int, and the list needs one type.
  for (int32_t v : {-1, 2, 70000, 4, -2147483647 - 1}) {
    series.insert(series.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 4);
  }
  // 101 bytes of contract, 21 of page key and five times 4. The trace names the page key last,
  // although it comes before the values in the record.
  ASSERT_EQ(series.size(), 142u);
  Send('Q', 0x5600, series, 142);
  EXPECT_TRUE(WaitTrace("QuoteHub AddKLineSeries SHFE|F|C000|0001 -1 2 70000 4 -2147483648 PAGE7"));
  std::vector<uint8_t> quick(126, 0);
  // Read as signed this would be traced as -2; the check expects 4294967294.
  const uint32_t operation = 0xFFFFFFFE;
  std::memcpy(quick.data(), &operation, 4);
  std::memcpy(quick.data() + 4, "U1", 2);
  std::memcpy(quick.data() + 25, "ZCE|F|AP|605", 12);
  Send('T', 0x6157, quick, 126);
  EXPECT_TRUE(WaitTrace("SharedServices QuickOperation 4294967294 U1 ZCE|F|AP|605"));
}

TEST_F(ServerPlugins, ConditionOrdersAreAnsweredAndDeleteCountsAreChecked) {
  Send('T', 0x6100, std::vector<uint8_t>(429, 0), 429, 1, 61);
  Frame insert = Read(kRequestChannel);
  EXPECT_EQ(insert.header.ProtocolId, 0x6101);
  EXPECT_EQ(insert.header.Sequence, 61u);
  EXPECT_EQ(insert.header.RecordSize, 213);
  // RecordSize 213 covers the 205 bytes of result and text, the count at 205 and one id. The
  // answer has two ids, 7 and 9, so the body is 4 bytes longer: 31 + 217 = 248.
  EXPECT_EQ(insert.header.Length, 248u);
  EXPECT_EQ(insert.At<int32_t>(0), 0);
  EXPECT_EQ(insert.Text(4), "");
  EXPECT_EQ(insert.At<uint32_t>(205), 2u);
  EXPECT_EQ(insert.At<int32_t>(209), 7);
  EXPECT_EQ(insert.At<int32_t>(213), 9);

  auto deleteBody = [](std::vector<int32_t> ids, uint32_t announced) {
    // The announced count is separate from the ids given, so a body can claim more than it holds.
    // It sits at 21, with the ids from 25 on.
    std::vector<uint8_t> body(25 + 4 * ids.size(), 0);
    std::memcpy(body.data() + 21, &announced, 4);
    std::memcpy(body.data() + 25, ids.data(), 4 * ids.size());
    return body;
  };
  Send('T', 0x6104, deleteBody({7, 3}, 1000), 29);  // ids beyond the body: refused
  Send('T', 0x6104, deleteBody({7, 3, 7}, 3), 29);
  Frame del = Read(kRequestChannel);
  EXPECT_EQ(del.header.ProtocolId, 0x6105);
  EXPECT_EQ(del.header.RecordSize, 205);
  EXPECT_EQ(del.header.Length, 236u);
  EXPECT_EQ(del.At<int32_t>(0), 1);
  const std::string trace = Trace();
  EXPECT_NE(trace.find("SharedServices ConditionOrderDelete 3 7\n"), std::string::npos);
  // A second delete line right after the first would mean one call per id; the three ids must go
  // over in a single call.
  EXPECT_EQ(trace.find("SharedServices ConditionOrderDelete 3 7\nSharedServices ConditionOrderDelete"),
            std::string::npos);
  // The refused delete shows up in the server's log, which says that record count 1000 goes beyond
  // the data length. The text must match the server's wording exactly.
  EXPECT_NE(ServerLog().find("记录数 1000 超出数据长度"), std::string::npos);

  // 0x6241 calls once per record, the last flag on the last one only.
  std::vector<uint8_t> records;
  for (const char* name : {"r1", "r2", "r3"}) {
    const auto r = TextBody(name, 10);
    records.insert(records.end(), r.begin(), r.end());
  }
  Send('T', 0x6241, records, 10, 3);
  // 0x6241 gives no answer to wait for, so the answer to this request tells that the three records
  // have been handled.
  Send('T', 0x6580, std::vector<uint8_t>(165, 0), 165);
  Frame done = Read(kRequestChannel);
  EXPECT_EQ(done.header.ProtocolId, 0x6581);
  EXPECT_EQ(done.header.Length, 32u);
  EXPECT_TRUE(TraceHas("SharedServices Op6241 r1 0"));
  EXPECT_TRUE(TraceHas("SharedServices Op6241 r3 1"));
}

class WithoutQuoteHub : public QuoteHost {};

TEST_F(WithoutQuoteHub, PageRequestsGetNoAnswerWhilePriceAlertsAreServed) {
  Start({"MarketFeed", "AccessGateway", "SettingsStore", "PriceWatch", "SharedServices"});
  Send('Q', 0x5004, {0}, 1);  // would be answered with 0x5005 if QuoteHub were bound
  Send('Q', 0x5000, TextBody("GROWS5", 22), 22);
  Send('Q', 0x5A00, TextBody("ALERT", 351), 351);
  // The alert was sent last. Had one of the page requests been answered on this channel, that
  // frame would come first and the id would differ.
  Frame first = Read(kRequestChannel);
  EXPECT_EQ(first.header.ProtocolId, 0x5A01);
  EXPECT_EQ(first.Text(0), "ALERT");
}

TEST_F(ServerPlugins, OptionValueRequestsHandEveryItemOrNone) {
  // The head: user at 0, sign at 21, the count at 42; the items of 101
  // bytes from 46.
  auto body = [](const std::vector<std::string>& items, int32_t count) {
    std::vector<uint8_t> b = TextBody("10001", 21);
    const std::vector<uint8_t> sign = TextBody("S1", 21);
    b.insert(b.end(), sign.begin(), sign.end());
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(&count), reinterpret_cast<const uint8_t*>(&count) + 4);
    for (const std::string& item : items) {
      const std::vector<uint8_t> slot = TextBody(item, 101);
      b.insert(b.end(), slot.begin(), slot.end());
    }
    return b;
  };
  Send('T', 0x6540, body({"DCE|O|M|2309C3000", "DCE|O|M|2309P3000"}, 3), 101);  // a count beyond the body
  std::vector<uint8_t> unended = body({"A"}, 2);
  // These 101 bytes have no zero, so the item has no end inside its slot. The count of 2 is right,
  // which leaves the missing terminator as the only reason to refuse.
  unended.insert(unended.end(), 101, 'X');  // the second item fills its slot
  Send('T', 0x6540, unended, 101);
  // The valid request goes last, so once its line is in the trace the two before it have been
  // handled and the checks below can rely on their absence.
  Send('T', 0x6540, body({"DCE|O|M|2309C3000", "DCE|O|M|2309P3000", "DCE|F|M|2309"}, 3), 101);
  EXPECT_TRUE(WaitTrace("SharedServices Op6540 10001 S1 3 DCE|O|M|2309C3000,DCE|O|M|2309P3000,DCE|F|M|2309"));
  const std::string trace = Trace();
  EXPECT_EQ(trace.find("Op6540 10001 S1 2"), std::string::npos);
  // The first and last match being the same position means that there is exactly one call.
  EXPECT_EQ(trace.find("SharedServices Op6540"), trace.rfind("SharedServices Op6540")) << "one request reached it";
}

}  // namespace
}  // namespace servicehost::quotetest
