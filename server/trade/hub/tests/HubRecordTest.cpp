// Store rules of the records the adapters report beside orders and fills:
// adapter-defined records kept by their key texts, order-link records,
// the second extension family's children, tradable commodities, the
// order-map cap, option fill premiums and the order limits of spread orders.
#include <functional>

#include "HubFixture.h"
#include "HubTestStubs.h"
#include "MarketFeedFixture.h"
#include "platform/TraditionalChinese.h"

namespace korvane::hub::test {
namespace {

// Fixture for driving the hub through its adapter: a test calls Start(), has the adapter report
// records with Send() or SendRecord(), and then looks at two places. The store is read straight
// after a send. The events in `recorder` are delivered through a queue, so a test calls Flush()
// before it counts them, above all when it expects none.
class RecordTest : public HubTest {
 protected:
  // Anything the hub needs at creation, such as a parameter file or feed commodities, has to be in
  // place before this call. `sign` is read last because it belongs to the opened session. A failed
  // ASSERT here leaves only this helper, not the calling test.
  void Start() {
    MakeHub();
    ASSERT_EQ(OpenSession(), 0);
    Ready();
    sign = SignOf();
  }
  // Builds one adapter command: the code, the byte count and the last-record flag, followed by the
  // bytes in hex. A 25-byte record of code 85 starts "raw 1 85 25 Y 0 ". The flag matters for
  // codes that publish only once the final record of an answer is in.
  void Send(int code, const std::vector<char>& record, char last = 'Y') {
    Cmd(FormatText("raw 1 %d %zu %c 0 ", code, record.size(), last) + Hex(record.data(), record.size()));
  }
  template <class T>
  void SendRecord(int code, const T& record, char last = 'Y') {
    // The struct goes out as its raw bytes, padding and pointers included. The order-link test
    // relies on this to hand the hub real and foreign addresses.
    Cmd(FormatText("raw 1 %d %zu %c 0 ", code, sizeof record, last) + Hex(&record, sizeof record));
  }
  // Every event queued before it has been delivered once this returns.
  void Flush() {
    // Sends a code 52 record as a marker behind the earlier events and waits until it is counted.
    // With three such events already seen, the text is "flush 3" and the wait is for a count of
    // four.
    const int before = recorder.Count(52);
    TErrorInfo e{};
    std::snprintf(e.ErrorText, sizeof e.ErrorText, "flush %d", before);
    SendRecord(52, e);
    ASSERT_TRUE(recorder.WaitCount(52, before + 1));
  }
  // Fills in only identity and state. Tests that look orders up by number and sign pass an id of
  // 0, and the contract stays empty unless the caller sets it.
  TOrder Order(std::int32_t id, const char* orderNo, char state) {
    TOrder o{};
    Put(o.Insert.Sign, sign);
    Put(o.Insert.UserNo, "u1");
    o.OrderId = id;
    Put(o.OrderNo, orderNo);
    o.OrderState = state;
    return o;
  }
  // An event-88 record of u1 on SHFE cu 2501.
  TEvent88Record Event88() {
    TEvent88Record r{};
    Put(r.Key.Sign, sign);
    Put(r.Key.Key.ExchangeNo, "SHFE");
    r.Key.Key.CommodityType = 'F';
    Put(r.Key.Key.CommodityNo, "cu");
    Put(r.Key.Key.ContractNo1, "2501");
    Put(r.UserNo, "u1");
    return r;
  }
  // The concrete store, needed for lookups by key text, stored-order counts and limit checks. The
  // other lookups go through the ITradeData interface.
  TradeData& Data() { return trade->Data(); }
  std::string sign;
};

// Copies the text without a terminator and without a bounds check, so the caller must keep `at`
// plus the length inside the record. Termination comes from the zero-filled buffer. Zero bytes
// inside `text` are copied too, which the binary ids need.
void PutAt(std::vector<char>& r, std::size_t at, const std::string& text) {
  std::memcpy(r.data() + at, text.data(), text.size());
}

TEST_F(RecordTest, AdapterRecordsAreKeptByTheirKeysReplacedInPlaceAndPublishedAsTheirCodeSays) {
  Start();
  // One adapter-defined record: its full size, the texts to place at byte offsets, the key the
  // store should build from them, and how the code is published.
  struct Case {
    int code;
    std::size_t size;
    std::vector<std::pair<std::size_t, std::string>> fields;
    std::string key;
    bool onLast;     // published only with the last record
    bool published;  // published at all
  };
  const std::string s = sign;
  // Key order is not always record order: code 17 puts the text at 21 before the sign, and code 69
  // puts the text at 22 before the one at 0. Code 64 appends its single character without a
  // separator. Codes 67 and 70 are keyed by a little-endian integer at 21, so bytes 07 01 00 00
  // are 0x107 and give "263". Their strings carry an explicit length because a plain literal would
  // end at the first zero byte.
  const Case cases[] = {
      {17, 53, {{0, s}, {21, "U17"}, {32, "name"}}, "U17^" + s, false, false},
      {24, 32, {{0, "K24"}, {21, "20250321"}}, "K24", false, false},
      {60, 54, {{0, "A60"}, {21, "B60"}}, "A60^B60", false, false},
      {64, 244, {{0, "A64"}, {21, "B64"}, {42, "Q"}}, "A64^B64Q", true, true},
      {65, 55, {{0, "A65"}, {21, "B65"}, {42, "C65"}}, "A65^B65^C65", true, true},
      {66, 243, {{0, "A66"}, {21, "B66"}}, "A66^B66", true, true},
      {67, 420, {{21, std::string("\x2a\x00\x00\x00", 4)}}, "42", true, true},
      {68, 83, {{0, "A68"}, {21, "B68"}}, "A68^B68", false, false},
      {69, 146, {{0, "F0"}, {22, "F22"}, {43, "F43"}, {54, "F54"}}, "F22^F0^F43^F54", true, true},
      {70, 414, {{21, std::string("\x07\x01\x00\x00", 4)}}, "263", true, true},
      {85, 247, {{0, "A85"}, {21, "B85"}}, "A85^B85", true, true},
      {96, 244, {{0, "A96"}, {21, "B96"}}, "A96^B96", true, true},
      {97, 248, {{0, "A97"}, {21, "B97"}}, "A97^B97", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<char> r(c.size, 0);
    for (const auto& [at, text] : c.fields) PutAt(r, at, text);
    // The last byte lies outside the texts placed above, so it can serve as a version mark: 1 in
    // the first record, 2 in its replacement, with an unchanged key.
    r.back() = 1;
    // The recorder keeps earlier events, so only the difference from this count belongs to the
    // case.
    const int before = recorder.Count(c.code);
    Send(c.code, r, 'N');
    const void* first = Data().FindStoredRecord(static_cast<std::uint8_t>(c.code), c.key);
    ASSERT_NE(first, nullptr) << c.key;
    r.back() = 2;
    // Same key, now flagged as the last record. A code that publishes on the last record stays
    // silent for the first send and publishes here.
    Send(c.code, r, 'Y');
    const void* second = Data().FindStoredRecord(static_cast<std::uint8_t>(c.code), c.key);
    EXPECT_EQ(second, first);  // replaced in place: holders keep a valid record
    EXPECT_EQ(static_cast<const char*>(second)[c.size - 1], 2);
    // Without this wait, a count of zero could just mean that the event is still queued.
    Flush();
    // Code 64 is sent with 'N' and then 'Y' and should give one event; code 17 should give none.
    // The value 2 would apply to a code that publishes every record, which this table does not
    // contain.
    const int expected = c.published ? (c.onLast ? 1 : 2) : 0;
    EXPECT_EQ(recorder.Count(c.code) - before, expected);
    if (expected > 0) {
      // The event must point at the store's own record rather than a temporary copy, so the
      // address is compared, not the contents.
      bool carriesStored = false;
      for (const auto& e : recorder.Events())
        if (e.code == c.code && e.record == first) carriesStored = true;
      EXPECT_TRUE(carriesStored);
    }
  }
  // A short record is stored zero-filled to its full size.
  std::vector<char> shortRecord(25, 0);
  PutAt(shortRecord, 0, "S85");
  PutAt(shortRecord, 21, "T");
  Send(85, shortRecord);
  const char* stored = static_cast<const char*>(Data().FindStoredRecord(85, "S85^T"));
  ASSERT_NE(stored, nullptr);
  // Code 85 is 247 bytes long in the table above, so index 246 is its last byte, far beyond the 25
  // bytes sent.
  EXPECT_EQ(stored[246], 0);
}

TEST_F(RecordTest, TraditionalInstallationsStoreAccountAndCurrencyTextsInTraditionalCharacters) {
  Start();
  // Set before the records are sent, because the conversion shows in the stored text.
  Services().languageId = 1028;
  const std::string gbk = "\xBC\xF2\xCC\xE5";  // simplified "jian ti" in GBK
  const std::string big5 = platform::SimplifiedToTraditionalBig5(gbk);
  ASSERT_FALSE(big5.empty());
  // If the conversion handed back its input, the comparisons below would pass without proving
  // anything.
  ASSERT_NE(big5, gbk);
  std::vector<char> r17(53, 0);
  PutAt(r17, 0, sign);
  PutAt(r17, 21, "U17");
  PutAt(r17, 32, gbk);
  Send(17, r17);
  const char* stored17 = static_cast<const char*>(Data().FindStoredRecord(17, "U17^" + sign));
  ASSERT_NE(stored17, nullptr);
  // The text field starts at 32 and is 21 bytes wide, which ends exactly at the record's 53 bytes.
  EXPECT_EQ(std::string(FieldText(stored17 + 32, 21)), big5);
  TUserCurrency c{};
  Put(c.Sign, sign);
  Put(c.UserNo, "u1");
  Put(c.CurrencyNo, "HKD");
  // Only the four GBK bytes are copied; the zero-initialised struct supplies the terminator.
  std::memcpy(c.Reserved42, gbk.data(), gbk.size());
  SendRecord(18, c);
  const TUserCurrency* stored18 = trade->GetTradeData()->FindCurrency("HKD", sign.c_str());
  ASSERT_NE(stored18, nullptr);
  EXPECT_EQ(std::string(FieldText(reinterpret_cast<const char*>(stored18->Reserved42), 21)), big5);
}

TEST_F(RecordTest, Event88IsKeptByUserAndContractAndAlwaysPublished) {
  Start();
  TEvent88Record r = Event88();
  r.Values[0] = 5;
  // Both sends carry 'N', yet two events are expected: this code does not wait for a last record.
  SendRecord(88, r, 'N');
  r.Values[0] = 6;
  SendRecord(88, r, 'N');
  Flush();
  EXPECT_EQ(recorder.Count(88), 2);
  // The key is the user followed by the contract text. The session's sign is not part of it,
  // unlike the key of code 17.
  const auto* stored = static_cast<const TEvent88Record*>(Data().FindStoredRecord(88, "u1^" + LegText(r.Key.Key)));
  ASSERT_NE(stored, nullptr);
  const std::int32_t value = stored->Values[0];  // packed: read by value
  EXPECT_EQ(value, 6);
}

TEST_F(RecordTest, OrderLinksPointOnlyAtStoredOrdersAndEndWithOneReloadNotice) {
  Start();
  SendRecord(28, Order(0, "L1", '4'));
  // This is the address of the stored order itself, which is what a link must carry to be
  // accepted.
  TOrder* order = trade->GetTradeData()->FindOrderByNo("L1", sign.c_str());
  ASSERT_NE(order, nullptr);
  // A complete order at a valid address that was never reported, so only a check against the
  // store's own records can tell it apart.
  TOrder outside = Order(0, "X", '4');
  TOrderLinkInfo link{};
  link.Id = 1;
  Put(link.LinkText1, "first");
  link.Order = order;
  SendRecord(51, link, 'N');
  link.Id = 2;
  link.Order = &outside;  // not one of the hub's records
  SendRecord(51, link, 'N');
  link.Id = 3;
  link.Order = nullptr;
  SendRecord(51, link, 'Y');
  Flush();
  const TOrderLinkInfo* first = Data().FindOrderLink(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Order, order);
  EXPECT_EQ(order->LinkInfo, first);
  ASSERT_NE(Data().FindOrderLink(2), nullptr);
  // The foreign pointer is dropped but the link record is kept, so one bad reference does not lose
  // the rest of the record.
  EXPECT_EQ(Data().FindOrderLink(2)->Order, nullptr);
  // One reload notice (the order query ended), after the last record only.
  int notices = 0;
  for (const auto& e : recorder.Events())
    if (e.code == 53) {
      ++notices;
      EXPECT_EQ(e.error, 28);
    }
  EXPECT_EQ(notices, 1);
  // The links themselves are not published; listeners learn of them through the reload notice
  // alone.
  EXPECT_EQ(recorder.Count(51), 0);

  // An order update keeps its stored link unless it brings another stored one.
  TOrder update = Order(0, "L1", '5');
  // The address is valid memory but not a stored link. The store must ignore it and still apply
  // the rest of the update, as the new state '5' shows.
  update.LinkInfo = reinterpret_cast<const TOrderLinkInfo*>(&outside);
  SendRecord(28, update);
  EXPECT_EQ(order->LinkInfo, first);
  EXPECT_EQ(order->OrderState, '5');
  // Link 3 was stored with no order of its own, yet it is accepted: being a stored link is what
  // counts, not whether it points back at this order.
  update.LinkInfo = Data().FindOrderLink(3);
  SendRecord(28, update);
  EXPECT_EQ(order->LinkInfo, Data().FindOrderLink(3));
}

TEST_F(RecordTest, SecondFamilyChildrenLinkKnownOrdersAndOrdersArrivingLater) {
  Start();
  SendRecord(28, Order(0, "K1", '4'));
  TExt2Record parent{};
  Put(parent.Insert.Sign, sign);
  parent.RecordId = 9;
  Put(parent.KeyText, "P2");
  SendRecord(92, parent);
  const TExt2Record* stored = trade->GetTradeData()->GetExt2Record(9);
  ASSERT_NE(stored, nullptr);
  auto child = [&](const char* orderNo) {
    // A child is three texts at 0, 21 and 42: the parent's key text, the sign and the order
    // number.
    std::vector<char> r(63, 0);
    PutAt(r, 0, "P2");
    PutAt(r, 21, sign);
    PutAt(r, 42, orderNo);
    return r;
  };
  Send(93, child("K1"));       // known order
  Send(93, child("K2"));       // arrives later
  std::vector<char> orphan = child("K1");
  // Overwrites "P2" with a text of the same length, so nothing of the old key remains.
  PutAt(orphan, 0, "NO");      // unknown parent: nothing published
  Send(93, orphan);
  Flush();
  // Each child of a known parent is published on arrival, even K2 whose order does not exist yet.
  // The orphan adds nothing.
  EXPECT_EQ(recorder.Count(93), 2);
  SendRecord(28, Order(0, "K2", '4'));
  // The arrival of order K2 completes the waiting link and publishes a third time.
  ASSERT_TRUE(recorder.WaitCount(93, 3));
  for (const auto& e : recorder.Events())
    if (e.code == 93) {
      // The notice carries the parent record, not the child or its order, so listeners know which
      // record to read again.
      EXPECT_EQ(e.record, stored);
    }
  // Linked once: a later update of the child publishes no further notice.
  SendRecord(28, Order(0, "K2", '5'));
  Flush();
  EXPECT_EQ(recorder.Count(93), 3);
}

TEST_F(RecordTest, OrderMapCapTrimsFinishedOrdersEveryHundredIdsAndDropsTheirLaterUpdates) {
  // Written before Start() creates the hub, so that the cap of 50 applies from the first order.
  WriteParam("[MarketMakerParam]\nOrderShowCount=50\n");
  Start();
  // Ids 1..149: all finished but 10; nothing is trimmed before 150.
  for (int id = 1; id < 150; ++id)
    SendRecord(28, Order(id, FormatText("N%d", id).c_str(), id == 10 ? '4' : '6'));
  EXPECT_EQ(Data().StoredOrderCount(), 149u);
  // Id 150 starts the trim: 150 less the cap of 50 makes ids up to 100 candidates. All of them but
  // the unfinished order 10 go, which is 99 orders, and 150 - 99 leaves 51: order 10 and ids 101
  // to 150.
  SendRecord(28, Order(150, "N150", '4'));
  ITradeData* data = trade->GetTradeData();
  EXPECT_EQ(data->GetOrder(20), nullptr);
  EXPECT_EQ(data->GetOrder(100), nullptr);
  EXPECT_NE(data->GetOrder(10), nullptr);  // unfinished orders stay
  EXPECT_NE(data->GetOrder(101), nullptr);
  // The lookup by number has to forget the order too, or it would still lead to a removed record.
  EXPECT_EQ(data->FindOrderByNo("N20", sign.c_str()), nullptr);
  EXPECT_EQ(Data().StoredOrderCount(), 51u);
  Flush();
  // Listeners may still show the trimmed orders, so the trim is announced with the same order
  // reload notice that ends an answer of links.
  bool reload = false;
  for (const auto& e : recorder.Events())
    if (e.code == 53 && e.error == 28) reload = true;
  EXPECT_TRUE(reload);
  // A trimmed order reported again by its number is not stored again.
  SendRecord(28, Order(0, "N20", '6'));
  EXPECT_EQ(data->FindOrderByNo("N20", sign.c_str()), nullptr);
  EXPECT_EQ(Data().StoredOrderCount(), 51u);
}

TEST_F(RecordTest, OrderMapCapOfUnfinishedOrdersEnds) {
  WriteParam("[MarketMakerParam]\nOrderShowCount=50\n");
  Start();
  // A trim pass over orders none of which can go must still end.
  for (int id = 1; id <= 150; ++id) SendRecord(28, Order(id, FormatText("W%d", id).c_str(), '4'));
  EXPECT_EQ(Data().StoredOrderCount(), 150u);
  // Id 250 is a hundred past the first pass and so starts another. It finds nothing to remove
  // either, and the new order is simply added to the 150.
  SendRecord(28, Order(250, "W250", '4'));
  EXPECT_EQ(Data().StoredOrderCount(), 151u);
}

TEST_F(RecordTest, OptionFillsCarryTheirSignedPremium) {
  Start();
  // The premium is price times quantity, negative for a buy and positive for a sell, rounded to
  // two decimals: 3.456 x 2 = 6.912 becomes -6.91, and 1.5 x 3 stays 4.5. The narrow tolerance
  // below would reject the unrounded value.
  struct Case {
    char direct;
    double price;
    std::int32_t qty;
    double premium;
  } cases[] = {{'B', 3.456, 2, -6.91}, {'S', 1.5, 3, 4.5}};
  int n = 0;
  for (const auto& c : cases) {
    TMatch m{};
    Put(m.Sign, sign);
    Put(m.Contract.ExchangeNo, "ZCE");
    m.Contract.CommodityType = 'O';
    Put(m.Contract.CommodityNo, "SR");
    // Fills are looked up by number and sign, so each case needs a number of its own.
    Put(m.MatchNo, FormatText("M%d", ++n));
    m.Direct = c.direct;
    m.MatchPrice = c.price;
    m.MatchQty = c.qty;
    SendRecord(29, m);
    const TMatch* stored = trade->GetTradeData()->FindMatch(m.MatchNo, sign.c_str());
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->Premium, c.premium, 1e-9) << c.direct;
  }
}

// The shared MarketFeed fake, a fresh copy loaded into this process.
class TradableTest : public WithMarketFeed<RecordTest> {
 protected:
  TTradeExchange Record(const char* exchange, char type, const char* commodity) {
    TTradeExchange r{};
    Put(r.Sign, sign);
    Put(r.ExchangeNo, exchange);
    r.CommodityType = type;
    Put(r.CommodityNo, commodity);
    return r;
  }
  // The commodity texts the store lists under Sign^ExchangeNo.
  std::vector<std::string> Commodities(const std::string& s, const char* exchange) {
    // The type in the key does not filter: a query with 'F' also returns the entries stored under
    // M.
    TTradeExchange key = Record(exchange, 'F', "");
    Put(key.Sign, s);
    TDataContainer list;
    trade->GetTradeData()->GetTradableCommodities(&list, &key);
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(static_cast<const char*>(list.At(static_cast<std::uint32_t>(i))));
    return out;
  }
};

TEST_F(TradableTest, TradableCommoditiesAreKeptPerExchangeAndAWholeExchangeListsItsNonIndexCommodities) {
  for (const char* c : {"DCE|F|m", "DCE|F|a", "DCE|Z|idx", "SHFE|F|cu"}) ASSERT_TRUE(feed->Send(std::string("commodity ") + c));
  ASSERT_TRUE(feed->Sync());
  Start();
  // A named commodity starts the exchange's set; the type letter goes back
  // to its text form.
  SendRecord(20, Record("SHFE", 'c', "cu"));
  SendRecord(20, Record("SHFE", 'F', ""));  // the set exists: the text is added
  // An empty sign is not a wildcard here, unlike in the bank account list.
  EXPECT_EQ(Commodities("", "SHFE").size(), 0u);
  EXPECT_EQ(Commodities(sign, "SHFE"), (std::vector<std::string>{"SHFE|F|", "SHFE|M|cu"}));
  // No set and no commodity: every commodity of the exchange but its indices.
  SendRecord(20, Record("DCE", 'F', ""));
  // The feed was given m before a, but the list comes back sorted. The type Z entry is the index
  // that is left out.
  EXPECT_EQ(Commodities(sign, "DCE"), (std::vector<std::string>{"DCE|F|a", "DCE|F|m"}));
  // An unknown exchange lists nothing and stores nothing.
  SendRecord(20, Record("XXX", 'F', ""));
  EXPECT_TRUE(Commodities(sign, "XXX").empty());
  Flush();
  // These records only change the store and are not published.
  EXPECT_EQ(recorder.Count(20), 0);
}

TEST_F(TradableTest, SpreadOrdersAreCountedAndCheckedOnEachLegOfTheirDefinition) {
  // MarketFeed keys a cross-commodity spread by its text letter M (the records say c).
  for (const char* c : {"DCE|F|m", "DCE|F|y", "DCE|M|SP"}) ASSERT_TRUE(feed->Send(std::string("commodity ") + c));
  // The order of the legs matters: m is paired with the spread's first contract and y with its
  // second.
  ASSERT_TRUE(feed->Send("legs DCE|M|SP DCE|F|m DCE|F|y"));
  ASSERT_TRUE(feed->Sync());
  Start();
  for (const char* leg : {"m", "y"})
    for (const char* month : {"2501", "2505"}) {
      TContractKey k{};
      Put(k.ExchangeNo, "DCE");
      k.CommodityType = 'F';
      Put(k.CommodityNo, leg);
      Put(k.ContractNo1, month);
      settings.SetLimit(korvane::ContractKeyText(k), 2, 9);
    }
  // A spread of DCE m 2501 against y 2505, built from the spread's own commodity SP and both
  // months.
  auto spread = [&](std::int32_t id, char state) {
    TOrder o = Order(id, FormatText("S%d", id).c_str(), state);
    Put(o.Insert.Contract.ExchangeNo, "DCE");
    o.Insert.Contract.CommodityType = 'c';
    Put(o.Insert.Contract.CommodityNo, "SP");
    Put(o.Insert.Contract.ContractNo1, "2501");
    Put(o.Insert.Contract.ContractNo2, "2505");
    return o;
  };
  // Limits are checked on the insert part alone, so a prospective order can be tested without
  // being sent.
  auto single = [&](const char* commodity, const char* contract) {
    TOrderInsert o{};
    Put(o.Sign, sign);
    Put(o.UserNo, "u1");
    Put(o.Contract.ExchangeNo, "DCE");
    o.Contract.CommodityType = 'F';
    Put(o.Contract.CommodityNo, commodity);
    Put(o.Contract.ContractNo1, contract);
    return o;
  };
  unsigned count = 0, limit = 0;
  // One working spread order counts once on each of its two legs.
  SendRecord(28, spread(1, '4'));
  // The check returns true once the limit is reached. One order against a limit of 2 leaves room,
  // so it returns false and still fills in both numbers.
  EXPECT_FALSE(Data().CheckOrderLimit(single("m", "2501"), &count, &limit));
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(limit, 2u);
  EXPECT_FALSE(Data().CheckOrderLimit(single("y", "2505"), &count, &limit));
  EXPECT_EQ(count, 1u);
  // A cancel on the second leg alone is enough to refuse the spread.
  TOrder other = Order(2, "O2", 'A');
  Put(other.Insert.Contract.ExchangeNo, "DCE");
  other.Insert.Contract.CommodityType = 'F';
  Put(other.Insert.Contract.CommodityNo, "y");
  Put(other.Insert.Contract.ContractNo1, "2505");
  SendRecord(28, other);
  // The cancel was on y 2505, so the other leg keeps its room.
  EXPECT_FALSE(Data().CheckOrderLimit(single("m", "2501"), &count, &limit));
  EXPECT_TRUE(Data().CheckOrderLimit(single("y", "2505"), &count, &limit));
  // This spread is only asked about, never sent. The m leg still has room, so the reported count
  // must be that of the leg that refuses.
  EXPECT_TRUE(Data().CheckOrderLimit(spread(3, '4').Insert, &count, &limit));
  EXPECT_EQ(count, 3u);  // 1 order + 2 x 1 cancel on 2505
}

// A spread commodity of mode 2 names its legs' contracts in reverse: its
// first leg trades the code's second contract.
TEST_F(TradableTest, ASpreadOfMode2CountsItsLegsOnTheReversedContracts) {
  for (const char* c : {"DCE|F|m", "DCE|F|y", "DCE|M|RV"}) ASSERT_TRUE(feed->Send(std::string("commodity ") + c));
  ASSERT_TRUE(feed->Send("legs DCE|M|RV DCE|F|m DCE|F|y"));
  // The mode belongs to the commodity and has to reach the feed before the hub starts counting
  // orders.
  ASSERT_TRUE(feed->Send("commodity-set DCE|M|RV mode=2"));
  ASSERT_TRUE(feed->Sync());
  Start();
  auto single = [&](const char* commodity, const char* contract) {
    TOrderInsert o{};
    Put(o.Sign, sign);
    Put(o.UserNo, "u1");
    Put(o.Contract.ExchangeNo, "DCE");
    o.Contract.CommodityType = 'F';
    Put(o.Contract.CommodityNo, commodity);
    Put(o.Contract.ContractNo1, contract);
    return o;
  };
  struct Case {
    const char* commodity;
    const char* contract;
    unsigned count;
  };
  // With the months reversed, leg m trades 2505 and leg y trades 2501. The two rows expecting 0
  // are the straight pairing and show that the order is not counted there as well.
  const Case cases[] = {{"m", "2505", 1}, {"y", "2501", 1}, {"m", "2501", 0}, {"y", "2505", 0}};
  for (const Case& c : cases) settings.SetLimit(korvane::ContractKeyText(single(c.commodity, c.contract).Contract), 5, 9);
  TOrder o = Order(1, "R1", '4');
  Put(o.Insert.Contract.ExchangeNo, "DCE");
  o.Insert.Contract.CommodityType = 'c';
  Put(o.Insert.Contract.CommodityNo, "RV");
  Put(o.Insert.Contract.ContractNo1, "2501");
  Put(o.Insert.Contract.ContractNo2, "2505");
  SendRecord(28, o);
  for (const Case& c : cases) {
    // Starts at 99 so that a call which leaves the count unwritten fails, even in the rows that
    // expect 0.
    unsigned count = 99, limit = 0;
    Data().CheckOrderLimit(single(c.commodity, c.contract), &count, &limit);
    EXPECT_EQ(count, c.count) << c.commodity << c.contract;
  }
}

// ---- the store's lists and finds of these records -------------------------

std::vector<const void*> Items(const TDataContainer& list) {
  // Collects the listed addresses in list order, without copying what they point at.
  std::vector<const void*> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.At(static_cast<std::uint32_t>(i)));
  return out;
}

template <class Fill>
std::vector<const void*> Listed(Fill fill) {
  // The list is gone when this returns, so callers here only count the pointers or compare them
  // with addresses from the store.
  TDataContainer list;
  fill(&list);
  return Items(list);
}

TEST_F(RecordTest, ListsAndFindsAnswerWithTheRecordsTheAdapterReported) {
  Start();
  ITradeData* data = trade->GetTradeData();
  const char* s = sign.c_str();

  // Bank accounts and transfers of this session and of another sign.
  for (const char* accountSign : {s, "OTHER"}) {
    TBankAccount a{};
    Put(a.Sign, accountSign);
    Put(a.UserNo, "u1");
    Put(a.BankNo, "B1");
    Put(a.BankAccount, "6222");
    Put(a.CurrencyNo, "CNY");
    SendRecord(13, a);
    TBankTransfer t{};
    Put(t.Sign, accountSign);
    Put(t.UserNo, "u1");
    t.TransferSerialNo = 7;
    t.TransferAmount = 100;
    SendRecord(15, t);
  }
  // Closes: only those whose value at 169 is set are listed.
  for (const char* no : {"C1", "C2"}) {
    TClose c{};
    Put(c.Key.Sign, s);
    Put(c.Text67, no);
    Put(c.UserNo, "u1");
    // C1 gets 1 and C2 gets 0. C2 is missing from the list but can still be found by its number.
    c.Value169 = no[1] == '1' ? 1 : 0;
    SendRecord(34, c);
  }
  // A notice with its text.
  std::vector<char> notice(sizeof(TNotice) + 6, 0);
  TNotice head{};
  Put(head.Sign, s);
  head.Seq = 5;
  head.TextLength = 5;
  std::memcpy(notice.data(), &head, sizeof head);
  std::memcpy(notice.data() + sizeof head, "hello", 5);
  Send(36, notice);
  // Adapter-defined records: sign (or first text) at 0, second text at 21.
  auto record = [](std::size_t size, const std::string& first, const std::string& second) {
    std::vector<char> r(size, 0);
    PutAt(r, 0, first);
    PutAt(r, 21, second);
    return r;
  };
  Send(17, record(53, sign, "U17"));
  Send(24, record(32, "K24", "20250321"));
  // Eleven letters from offset 21 reach the end of the 32 bytes and leave no terminator. The date
  // lookup must cut the text to ten letters instead of reading on.
  Send(24, record(32, "K25", "ABCDEFGHIJK"));  // a date filling its field
  Send(60, record(54, "A60", "B60"));
  // The sizes follow the codes: 243 for 66, 83 for 68 and 244 for 64 and 96. Each has "A" at 0 and
  // "B" at 21, which the filter rows below refer to.
  for (int code : {64, 66, 68, 96}) Send(code, record(code == 66 ? 243 : code == 68 ? 83 : 244, "A", "B"));
  Send(67, record(420, "", ""));
  Send(69, record(146, "F0", "F22"));
  Send(70, record(414, "", ""));
  const TEvent88Record r88 = Event88();
  SendRecord(88, r88);
  // Accounts: two of the login's user, one of another.
  for (const char* broker : {"b1", "b2", "b3"}) {
    // b1 and b2 belong to u1 and b3 to u2, so the login lists two accounts while the total is
    // three.
    TUserInfo u{};
    Put(u.Sign, s);
    Put(u.UserNo, broker[1] == '3' ? "u2" : "u1");
    Put(u.BrokerUserNo, broker);
    SendRecord(11, u);
  }
  // Orders, one referring to another.
  SendRecord(28, Order(1, "R1", '4'));
  TOrder second = Order(2, "R2", '4');
  // Order 1 keeps a reference of 0, so the lookup of a referred order answers for order 2 and
  // returns null for order 1.
  second.Insert.RefOrderId = 1;
  SendRecord(28, second);
  // A combination position and its total.
  TCombPosition comb{};
  Put(comb.Sign, s);
  Put(comb.Contract.ExchangeNo, "DCE");
  comb.Contract.CommodityType = 'm';
  Put(comb.Contract.CommodityNo, "SP");
  Put(comb.Contract.ContractNo1, "2501");
  comb.Contract.CallOrPutFlag1 = 'N';
  Put(comb.Contract.ContractNo2, "2505");
  // Both flags are part of the total's key, so they have to be set here for the lookup below to
  // match.
  comb.Contract.CallOrPutFlag2 = 'N';
  Put(comb.CombNo, "CB1");
  Put(comb.UserNo, "u1");
  comb.Direct = 'B';
  comb.Hedge = 'T';
  comb.CombQty = 2;
  SendRecord(37, comb);
  // Both extension families, the second with a child order.
  TExt1Record e1{};
  Put(e1.Insert.Text0, s);
  Put(e1.KeyText, "E1");
  SendRecord(86, e1);
  SendRecord(28, Order(3, "K1", '4'));
  TExt2Record e2{};
  Put(e2.Insert.Sign, s);
  e2.RecordId = 9;
  Put(e2.KeyText, "P2");
  SendRecord(92, e2);
  std::vector<char> child = record(kExt2ChildSize, "P2", sign);
  // Order K1 is already stored, so the child is linked on arrival and appears in the list of
  // children.
  PutAt(child, 42, "K1");
  Send(93, child);

  // For codes 64, 66, 68 and 96 the first text argument is compared with the text at 21 and the
  // second with the text at 0. The row for 66 shows that the first may be empty and then matches
  // anything; the row for 68 shows that an empty second one matches nothing. For bank records an
  // empty or null sign lists all signs, and a mere prefix of the sign matches no close.
  struct ListCase {
    const char* what;
    std::function<void(IDataContainer*)> fill;
    std::size_t count;
  } lists[] = {
      {"bank accounts of the sign", [&](IDataContainer* l) { data->GetBankAccounts(l, s); }, 1},
      {"every bank account", [&](IDataContainer* l) { data->GetBankAccounts(l, ""); }, 2},
      {"bank transfers of the sign", [&](IDataContainer* l) { data->GetBankTransfers(l, s); }, 1},
      {"every bank transfer", [&](IDataContainer* l) { data->GetBankTransfers(l, nullptr); }, 2},
      {"live closes", [&](IDataContainer* l) { data->GetRecords34(l, s); }, 1},
      {"closes of a prefix of the sign", [&](IDataContainer* l) { data->GetRecords34(l, sign.substr(0, 3).c_str()); }, 0},
      {"records 17 of the sign", [&](IDataContainer* l) { data->GetRecords17(l, s); }, 1},
      {"records 17 of another sign", [&](IDataContainer* l) { data->GetRecords17(l, "OTHER"); }, 0},
      {"records 64 of both texts", [&](IDataContainer* l) { data->GetRecords64(l, "B", "A"); }, 1},
      {"records 66 of the second text", [&](IDataContainer* l) { data->GetRecords66(l, "", "A"); }, 1},
      {"records 68 without a second text", [&](IDataContainer* l) { data->GetRecords68(l, "B", ""); }, 0},
      {"records 96 of another first text", [&](IDataContainer* l) { data->GetRecords96(l, "C", "A"); }, 0},
      {"records 67", [&](IDataContainer* l) { data->GetRecords67(l); }, 1},
      {"records 69", [&](IDataContainer* l) { data->GetRecords69(l); }, 1},
      {"records 70", [&](IDataContainer* l) { data->GetRecords70(l); }, 1},
      {"records 88 of the sign", [&](IDataContainer* l) { data->GetRecords88(l, s); }, 1},
      {"first-family records", [&](IDataContainer* l) { data->GetExt1Records(l, s); }, 1},
      {"second-family records", [&](IDataContainer* l) { data->GetExt2Records(l, s); }, 1},
      {"second-family children", [&](IDataContainer* l) { data->GetExt2Children(l, 9); }, 1},
      {"children of an unknown record", [&](IDataContainer* l) { data->GetExt2Children(l, 10); }, 0},
      {"accounts of the login",
       [&](IDataContainer* l) { data->GetLoginUserInfos(l, data->GetLogin("u1", s)); }, 2},
  };
  for (const ListCase& c : lists) EXPECT_EQ(Listed(c.fill).size(), c.count) << c.what;

  // Finds, and what they find.
  const auto* transfer = data->FindBankTransfer(7, s);
  ASSERT_NE(transfer, nullptr);
  // Serial number 7 exists under two signs, so the sign of the result shows that the right
  // transfer was found.
  EXPECT_EQ(FieldText(transfer->Sign, 21), sign);
  EXPECT_EQ(data->FindBankTransfer(8, s), nullptr);
  EXPECT_EQ(data->FindBankTransfer(7, "NONE"), nullptr);
  const auto* close = static_cast<const TClose*>(data->FindRecord34("C2", s));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(FieldText(close->Text67, 21), "C2");
  const TNotice* n = data->GetNotice(5);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(n) + sizeof(TNotice)), "hello");
  EXPECT_EQ(data->GetNotice(6), nullptr);
  EXPECT_NE(data->FindRecord17("U17", s), nullptr);
  EXPECT_STREQ(data->GetThreeMonthDate("K24"), "20250321");
  EXPECT_STREQ(data->GetThreeMonthDate("K25"), "ABCDEFGHIJ");
  EXPECT_STREQ(data->GetThreeMonthDate("unknown"), "3M");
  // The lookup takes a buffer laid out like the record and uses its two texts. Its size of 70
  // differs from the stored 54 without affecting the match.
  const std::vector<char> key60 = record(70, "A60", "B60");
  EXPECT_EQ(data->FindRecord60(key60.data()), Data().FindStoredRecord(60, "A60^B60"));
  // The comparison above would also pass if both lookups returned null.
  EXPECT_NE(data->FindRecord60(key60.data()), nullptr);
  EXPECT_EQ(data->FindRecord60(record(70, "A60", "B61").data()), nullptr);
  const TEvent88Record* found88 = data->FindRecord88("u1", &r88);
  ASSERT_NE(found88, nullptr);
  EXPECT_EQ(FieldText(found88->UserNo, 21), "u1");
  EXPECT_EQ(data->FindRecord88("u2", &r88), nullptr);
  EXPECT_EQ(data->GetRefOrder(2), data->GetOrder(1));
  EXPECT_EQ(data->GetRefOrder(1), nullptr);  // refers to nothing
  EXPECT_EQ(data->GetRefOrder(99), nullptr);
  // The total's key joins sign, contract, direction and hedge. The empty parts after 2501 and 2505
  // are contract texts left unset above.
  const auto* total = static_cast<const TCombPosition*>(
      data->FindCombTotal("u1", (sign + "^DCE^SP^m^2501^^N^2505^^N^B^T").c_str()));
  ASSERT_NE(total, nullptr);
  const std::int32_t combQty = total->CombQty;  // packed: read by value
  EXPECT_EQ(combQty, 2);
  const TExt1Record* foundE1 = data->FindExt1Record("E1", s);
  ASSERT_NE(foundE1, nullptr);
  EXPECT_NE(foundE1->Insert.RecordId, 0u);
  EXPECT_EQ(data->FindExt2Record("P2", s), data->GetExt2Record(9));
  // The children are listed as their stored orders, not as the child records that linked them.
  EXPECT_EQ(Listed([&](IDataContainer* l) { data->GetExt2Children(l, 9); }).at(0), data->FindOrderByNo("K1", s));
  EXPECT_EQ(data->GetUserInfoCount(), 3);
  EXPECT_STREQ(data->GetConfirmText(), "Auto Confirm");
}

TEST_F(RecordTest, ReservedSlotsAnswerNothingAndAreLoggedOnce) {
  // The log is put in place before the hub starts, so that its entries land where this test can
  // read them.
  Services().logServer = &log;
  Services().channel = log.OpenLog(L"NativeGateway", false, false, false);
  Start();
  ITradeData* data = trade->GetTradeData();
  // Each slot is called twice; the counts below must still be one.
  for (int i = 0; i < 2; ++i) {
    data->Reserved26();
    EXPECT_EQ(data->Reserved27(), 0);
    EXPECT_EQ(data->Reserved111(), 0);
    EXPECT_EQ(trade->Reserved6(), kHubNotOffered);
  }
  // Counts the log entries that contain the text. The space at the end of each searched text keeps
  // operation 26 from matching a longer number such as 260.
  auto times = [&](const std::string& text) {
    int n = 0;
    for (const auto& e : log.Entries()) n += e.bytes.find(text) != std::string::npos ? 1 : 0;
    return n;
  };
  EXPECT_EQ(times("reserved trade data operation 26 "), 1);
  EXPECT_EQ(times("reserved trade data operation 111 "), 1);
  EXPECT_EQ(times("reserved trade api operation 6 "), 1);
}

// The access service and the quote source as the forwards see them.
struct AccessFake final : stubs::IAccessGatewayStub {
  bool IsAccessReady() override { return true; }
  bool CheckAccess(const void* a, const void* b, const void* c, const void* d) override {
    // Keeps the addresses themselves, so the test can tell that the arguments were passed on
    // untouched and in order.
    seen = {a, b, c, d};
    return true;
  }
  // Returns 35 so that a forwarded answer differs from the 0 given when no component is present.
  std::int32_t WriteAccess(const void* a, const void*, const void*) override { return a != nullptr ? 35 : -1; }
  std::vector<const void*> seen;
};
struct FeedFake final : stubs::IVornApiStub {
  std::int32_t GetCommodityMap(const char* key, std::uint64_t* out) override {
    // Answers one exact key, so a changed or missing key would show as 0.
    if (key == nullptr || std::string(key) != "SHFE|F|cu" || out == nullptr) return 0;
    *out = 77;
    return 1;
  }
};

TEST_F(RecordTest, AccessAndQuoteForwardsReachTheirComponentAndAnswerNothingWithout) {
  Start();
  ITradeData* data = trade->GetTradeData();
  // The original services are kept and put back at the end, because the fakes are locals that die
  // with the test. The checks in between are EXPECTs, so a failed one still reaches the restoring
  // lines.
  IAccessGateway* access = Services().access;
  IVornApi* feed = Services().marketFeed;
  Services().access = nullptr;
  Services().marketFeed = nullptr;
  std::uint64_t value = 0;
  EXPECT_FALSE(data->IsAccessReady());
  EXPECT_FALSE(data->CheckAccess("a", "b", "c", "d"));
  EXPECT_EQ(data->WriteAccess("a", "b", "c"), 0);
  EXPECT_EQ(data->CheckQuote("SHFE|F|cu", &value), 0);
  AccessFake accessFake;
  FeedFake feedFake;
  Services().access = &accessFake;
  Services().marketFeed = &feedFake;
  // Named arrays give each argument a fixed address of its own, which the comparison of the
  // recorded pointers needs.
  const char a[] = "a", b[] = "b", c[] = "c", d[] = "d";
  EXPECT_TRUE(data->IsAccessReady());
  EXPECT_TRUE(data->CheckAccess(a, b, c, d));
  EXPECT_EQ(accessFake.seen, (std::vector<const void*>{a, b, c, d}));
  EXPECT_EQ(data->WriteAccess(a, b, c), 35);
  EXPECT_EQ(data->CheckQuote("SHFE|F|cu", &value), 1);
  EXPECT_EQ(value, 77u);
  Services().access = access;
  Services().marketFeed = feed;
}

}  // namespace
}  // namespace korvane::hub::test
