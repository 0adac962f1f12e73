// simfront's codec of the order cloud's wire against golden bytes, the
// reader's checks, and the store's file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CloudStore.h"
#include "CloudFields.h"
#include "SpreadFormula.h"
#include "CloudWire.h"
#include "SimFrontProcess.h"

namespace simfront::cloud {
namespace {

// Holds the wire codec, the store's file, the formula and the key texts to literal expected
// values, without starting simfront. The wire test encodes records, compares the bytes, then feeds
// the expected bytes through one Reader and reads them back in table order. The store test saves
// and reloads a filled Store, then loads older layouts cut out of the current bytes, and last
// damaged files. Offsets and record sizes are written out as numbers, so a changed layout has to
// be carried into them by hand.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  // Two digits make one byte: "4b01" gives 0x4b, 0x01. The bound i + 1 drops an unpaired last
  // digit.
  for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}
// A golden frame: its size, and the bytes that are not zero, by offset.
std::vector<uint8_t> Golden(size_t size, std::vector<std::pair<size_t, std::string>> pieces) {
  std::vector<uint8_t> out(size, 0);
  for (auto& [at, hex] : pieces) {
    std::vector<uint8_t> b = Hex(hex);
    // Nothing checks bounds here: at plus the piece's length must stay within size, or the copy
    // writes past out.
    std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return out;
}

TEST(CloudWire, FramesMatchTheirGoldenBytes) {
  LoginRecord login{"10001", "secret", "SIM", "SimCloud", 7};
  LoginAnswerRecord answer{-3, "no", "20230601"};
  OrderRecord order;
  // Four different bytes make the order on the wire visible: low byte first, 0d 0c 0b 0a.
  order.orderId = 0x0A0B0C0D;
  order.insert[0] = 'x';
  // The last of the request's 325 bytes. Behind 4 length bytes, 2 id bytes and the 4-byte order id
  // it lands at 10 + 324 = 334, the end of the 335-byte frame, so a request cut short would show.
  order.insert[324] = 'y';
  uint8_t strategy[kExt1Bytes] = {};
  strategy[0] = 'K';
  strategy[1056] = 'z';
  ReportRecord report;
  report.orderId = 9;
  report.insert[212] = 'D';
  report.orderNo = "CLD00000000000000000001";  // cut at 20 bytes
  report.state = 'H';
  report.insertTime = "2023-06-01 10:00:30";
  report.systemNo = "0000000000000000012o";
  report.matchQty = 1;
  // 1.5 has an exact binary form, so both its eight bytes and the later EXPECT_EQ on the decoded
  // value can be exact.
  report.matchPrice = 1.5;
  report.errorCode = 75;
  report.errorText = "t";
  // A frame starts with a little-endian length that counts the id and the record but not itself:
  // the login's 0x6e is 110 = 114 - 4. Two id bytes follow, so a piece at 6 + n is offset n of the
  // record.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes, golden;
  } cases[] = {
      {"login", EncodeLogin(login),
       Golden(114, {{0, "6e0000000100"}, {6, "3130303031"}, {27, "736563726574"}, {78, "53494d"}, {89, "53696d436c6f7564"},
                    {110, "07000000"}})},
      {"login answer", EncodeLoginAnswer(answer),
       Golden(220, {{0, "d80000000200fdffffff6e6f"}, {211, "3230323330363031"}})},
      {"insert", EncodeOrder(kInsert, order), Golden(335, {{0, "4b01000003000d0c0b0a78"}, {334, "79"}})},
      {"modify", EncodeOrder(kModify, order), Golden(335, {{0, "4b01000004000d0c0b0a78"}, {334, "79"}})},
      {"cancel", EncodeOrderId(kCancel, 0x01020304), Hex("06000000050004030201")},
      {"suspend", EncodeOrderId(kSuspend, 1), Hex("06000000160001000000")},
      {"resume", EncodeOrderId(kResume, 1), Hex("06000000170001000000")},
      {"strategy record", EncodeExt1(kExt1Insert, 0x11, strategy),
       Golden(1067, {{0, "270400002400110000004b"}, {6 + 4 + 1056, "7a"}})},
      {"strategy report", EncodeExt1(kExt1Report, 0x11, strategy),
       Golden(1067, {{0, "270400005600110000004b"}, {6 + 4 + 1056, "7a"}})},
      {"strategy cancel", EncodeOrderId(kExt1Cancel, 2), Hex("06000000250002000000")},
      {"report", EncodeReport(report),
       Golden(667, {{0, "970200000a0009000000"}, {6 + 4 + 212, "44"}, {6 + 329, "434c443030303030303030303030303030303030"},
                    {6 + 350, "48"}, {6 + 351, "323032332d30362d30312031303a30303a3330"},
                    {6 + 393, "303030303030303030303030303030303031326f"}, {6 + 444, "01000000"},
                    {6 + 448, "000000000000f83f"}, {6 + 456, "4b000000"}, {6 + 460, "74"}})},
      {"leg orders", EncodeExt1Children("CLD1", "SIGN", {"7o", "8o"}),
       Golden(770, {{0, "fe0200005700434c4431"}, {6 + 21, "5349474e"}, {6 + 42, "0200376f"}, {6 + 65, "386f"}})},
      {"strategy child", EncodeExt2Child("CLD2", "SIGN", "9o"),
       Golden(69, {{0, "410000005d00434c4432"}, {6 + 21, "5349474e"}, {6 + 42, "396f"}})},
      {"strategy log line", EncodeExt2LogLine("CLD2", "SIGN", 7, 3, "ok"),
       Golden(278, {{0, "120100005e00434c4432"}, {6 + 21, "5349474e"}, {6 + 63, "0700000003000000"}, {6 + 71, "6f6b"}})},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bytes, c.golden) << c.name;

  // And back.
  Reader r;
  // One stream of every expected frame. The reads below follow the table's order and end by
  // expecting no more frames, so a case added to the table needs its read at the same place.
  std::vector<uint8_t> all;
  for (const Case& c : cases) all.insert(all.end(), c.golden.begin(), c.golden.end());
  r.Add(all.data(), all.size());
  Frame f;
  ASSERT_TRUE(r.Next(&f));
  LoginRecord l;
  ASSERT_TRUE(DecodeLogin(f.record, &l));
  EXPECT_EQ(l.userNo, "10001");
  EXPECT_EQ(l.password, "secret");
  EXPECT_EQ(l.siteNo, "SimCloud");
  EXPECT_EQ(l.run, 7u);
  ASSERT_TRUE(r.Next(&f));
  LoginAnswerRecord a;
  ASSERT_TRUE(DecodeLoginAnswer(f.record, &a));
  EXPECT_EQ(a.error, -3);
  EXPECT_EQ(a.tradingDay, "20230601");
  for (uint16_t id : {kInsert, kModify}) {
    ASSERT_TRUE(r.Next(&f));
    EXPECT_EQ(f.id, id);
    OrderRecord o;
    ASSERT_TRUE(DecodeOrder(f.record, &o));
    EXPECT_EQ(o.orderId, 0x0A0B0C0Du);
    EXPECT_EQ(o.insert[324], 'y');
  }
  for (uint16_t id : {kCancel, kSuspend, kResume}) {
    ASSERT_TRUE(r.Next(&f));
    EXPECT_EQ(f.id, id);
  }
  for (uint16_t id : {kExt1Insert, kExt1Report}) {
    ASSERT_TRUE(r.Next(&f));
    EXPECT_EQ(f.id, id);
    uint32_t recordId = 0;
    uint8_t back[kExt1Bytes];
    ASSERT_TRUE(DecodeExt1(f.record, &recordId, back));
    EXPECT_EQ(recordId, 0x11u);
    EXPECT_EQ(back[1056], 'z');
  }
  ASSERT_TRUE(r.Next(&f));
  EXPECT_EQ(f.id, kExt1Cancel);
  ASSERT_TRUE(r.Next(&f));
  ReportRecord back;
  ASSERT_TRUE(DecodeReport(f.record, &back));
  // 20 characters came back of the longer number: the field runs from record offset 329 to the
  // state at 350, 21 bytes with the closing zero.
  EXPECT_EQ(back.orderNo, "CLD00000000000000000");
  EXPECT_EQ(back.state, 'H');
  EXPECT_EQ(back.matchPrice, 1.5);
  EXPECT_EQ(back.errorCode, 75);
  for (uint16_t id : {kExt1Children, kExt2Child, kExt2LogLine}) {
    ASSERT_TRUE(r.Next(&f));
    EXPECT_EQ(f.id, id);
  }
  // Running out of bytes between frames is not a fault: Next returns false while Bad stays false.
  EXPECT_FALSE(r.Next(&f));
  EXPECT_FALSE(r.Bad());
}

// A frame arriving a byte at a time is cut once whole; bad heads stop the
// reader for good, whatever follows.
TEST(CloudWire, TheReaderChecksEveryLength) {
  std::vector<uint8_t> cancel = EncodeOrderId(kCancel, 5);
  Reader slow;
  Frame f;
  // Next is asked before each byte goes in, so it sees 0 to 9 of the cancel's 10 bytes and must
  // refuse them all. Only the call after the loop has the whole frame.
  for (size_t i = 0; i < cancel.size(); ++i) {
    EXPECT_FALSE(slow.Next(&f));
    slow.Add(&cancel[i], 1);
  }
  ASSERT_TRUE(slow.Next(&f));
  EXPECT_EQ(f.id, kCancel);

  // Each head is a little-endian length and an id. "02000100" is 65538, "01000000" cannot hold the
  // 2-byte id, and 0x63 is id 99. The last two carry known ids with a wrong length: 7 leaves a
  // cancel 5 record bytes instead of 4, and 6 leaves a login 4 instead of 108.
  struct Case {
    const char* name;
    std::string head;
  } cases[] = {
      {"beyond 64 KiB", "020001000500"},
      {"shorter than an id", "010000000500"},
      {"unknown id", "060000006300"},
      {"cancel of 5 record bytes", "070000000500"},
      {"login of 4 record bytes", "060000000100"},
  };
  for (const Case& c : cases) {
    Reader r;
    std::vector<uint8_t> b = Hex(c.head);
    // The zeros complete the short frames, so a refusal there cannot be mistaken for waiting for
    // more bytes. The 65538-byte frame stays incomplete and has to be refused from its head alone.
    b.resize(b.size() + 16, 0);
    r.Add(b.data(), b.size());
    EXPECT_FALSE(r.Next(&f)) << c.name;
    EXPECT_TRUE(r.Bad()) << c.name;
    std::vector<uint8_t> good = EncodeOrderId(kCancel, 1);
    // A well-formed cancel after the bad head must not revive the reader: once a length is wrong,
    // nothing tells where the next frame begins.
    r.Add(good.data(), good.size());
    EXPECT_FALSE(r.Next(&f)) << c.name;
  }
  Reader r;
  // One byte short of the report's 661, and below one byte over the login's 108. With a null
  // output the decoder has to refuse on the size before it writes anything.
  EXPECT_FALSE(DecodeReport(std::vector<uint8_t>(660), nullptr));
  EXPECT_FALSE(DecodeLogin(std::vector<uint8_t>(109), nullptr));
}

// Removal sits in the destructor because a failed ASSERT returns from the test early.
struct TempFolder {
  std::string path = simtest::MakeTempDir();
  ~TempFolder() { simtest::RemoveTree(path); }
};

TEST(CloudStore, ItemsComeBackAndABadFileIsNotRead) {
  TempFolder dir;
  const std::string path = dir.path + "/cloud.dat";
  Store none;
  std::string error;
  ASSERT_TRUE(LoadStore(path, &none, &error)) << error;  // none yet: empty
  EXPECT_TRUE(none.items.empty());

  Store s;
  s.nextNumber = 3;
  s.nextOrderId = 1900000004;
  // The two items differ in number, state, armed, matchQty and parent, so items swapped or read
  // from the wrong offset do not pass for each other.
  for (uint32_t n : {1u, 2u}) {
    Item i;
    i.user = "10001";
    i.run = 77;
    i.orderId = 10 + n;
    i.number = n;
    i.tradingDay = 20230601;
    i.insert[req::kStrategyType] = 'D';
    i.state = n == 1 ? '2' : 'H';
    i.insertTime = "2023-06-01 10:00:00";
    i.systemNo = "0000000000000000005o";
    i.matchQty = static_cast<int32_t>(n);
    i.matchPrice = 68030;
    i.errorText = "text";
    i.firedSeq = 5;
    i.fromDay = 20230602;
    i.best = 68100;
    i.armed = n == 2;
    i.stops[71] = 'q';
    i.parent = n;
    i.entry = 3;
    s.items.push_back(i);
  }
  ExtItem strategy;
  strategy.user = "10001";
  strategy.recordId = 4;
  strategy.record[kExt1State] = '2';
  strategy.record[1056] = 'z';
  s.extItems.push_back(strategy);
  Ext2Item slices;
  slices.user = "10001";
  slices.recordId = 5;
  slices.record[ext2::kState] = 'L';
  slices.record[539] = 'w';
  s.ext2Items.push_back(slices);
  // The first three layouts of the store: items without the stops' state
  // and no strategy orders; then strategy orders without their log lines,
  // no spread orders of SharedServices and no server stops; then spread
  // orders without their leg orders.
  auto layout = [&](char version) {
    // Works by cutting the current bytes, so it holds only while s has no leg orders, log lines or
    // server stops: the fixed strides below count on empty lists.
    const std::vector<uint8_t> now = StoreBytes(s);
    std::vector<uint8_t> b(now.begin(), now.begin() + 20);
    // The 20 header bytes are kept as they are except byte 7, the layout's version digit.
    b[7] = static_cast<uint8_t>(version);
    size_t at = 20;
    // An item takes 767 bytes now. Version 1 keeps the first 681 of them, while at still moves on
    // by the full 767.
    for (size_t k = 0; k < s.items.size(); ++k, at += 767)
      b.insert(b.end(), now.begin() + static_cast<std::ptrdiff_t>(at),
               now.begin() + static_cast<std::ptrdiff_t>(at + (version == '1' ? 681 : 767)));
    b.insert(b.end(), now.begin() + static_cast<std::ptrdiff_t>(at), now.begin() + static_cast<std::ptrdiff_t>(at + 4));
    at += 4;
    // Each strategy order is 2607 bytes and a 4-byte count of leg orders, zero here. Version 3
    // drops only that count; the earlier ones keep the first 1090 bytes.
    for (size_t k = 0; k < s.extItems.size(); ++k, at += 2607 + 4)
      b.insert(b.end(), now.begin() + static_cast<std::ptrdiff_t>(at),
               now.begin() + static_cast<std::ptrdiff_t>(at + (version == '3' ? 2607 : 1090)));
    // From here version 3 equals the current layout, so the rest is copied whole, less the 4
    // checksum bytes that are worked out anew below.
    if (version == '3') b.insert(b.end(), now.begin() + static_cast<std::ptrdiff_t>(at), now.end() - 4);
    // Version 2 keeps the count and 573 bytes of each record, without the 4-byte count of log
    // lines. Version 1 gets nothing of this section, and neither gets server stops.
    if (version == '2') {
      b.insert(b.end(), now.begin() + static_cast<std::ptrdiff_t>(at), now.begin() + static_cast<std::ptrdiff_t>(at + 4));
      at += 4;
      for (size_t k = 0; k < s.ext2Items.size(); ++k, at += 573 + 4)
        b.insert(b.end(), now.begin() + static_cast<std::ptrdiff_t>(at), now.begin() + static_cast<std::ptrdiff_t>(at + 573));
    }
    // FNV-1a over all bytes so far, stored low byte first. It has to come after the version digit
    // and the cuts, since a file whose sum does not match is refused. The multiplication is meant
    // to wrap at 32 bits.
    uint32_t sum = 2166136261u;
    for (uint8_t c : b) sum = (sum ^ c) * 16777619u;
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(sum >> (8 * k)));
    return b;
  };
  // Built before the spread, the log lines and the server stop are added to s; with those in place
  // the strides in layout would land in the wrong records.
  const std::vector<uint8_t> first = layout('1'), second = layout('2'), third = layout('3');

  ExtItem spread;
  spread.user = "10001";
  spread.recordId = 6;
  spread.service.assign(kServiceSpreadBytes, 0);
  spread.service[1423] = 'y';
  // Only leg 1 gets a user of its own. Leg 0 stays empty, and LegUser(0) is expected to fall back
  // to the order's user, 10001.
  spread.legUsers[1] = "10002";
  spread.best = 101;
  spread.legOrders = {{0, "0000000000000000007o"}, {1, "0000000000000000008o"}};
  s.extItems.push_back(spread);
  s.ext2Items[0].lines = {"taken", "child 1"};
  ServerStopEntry guard;
  std::memcpy(guard.record, "10001", 5);
  guard.record[stop::kEnabled] = 1;
  guard.best[1] = 67400;
  s.serverStops["10001^^"] = guard;
  ASSERT_TRUE(SaveStore(path, s, &error)) << error;
  // access returns 0 only for a file that exists: a finished save leaves no .tmp file behind.
  EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
  Store back;
  ASSERT_TRUE(LoadStore(path, &back, &error)) << error;
  // Equal bytes cover all that StoreBytes writes, but a field it left out would be missing on both
  // sides. The checks below therefore compare single fields with their literal values.
  EXPECT_EQ(StoreBytes(back), StoreBytes(s));
  ASSERT_EQ(back.items.size(), 2u);
  EXPECT_EQ(back.items[1].state, 'H');
  EXPECT_EQ(back.items[1].Kind(), 'D');
  EXPECT_EQ(back.items[0].fromDay, 20230602u);
  EXPECT_EQ(back.items[0].best, 68100);
  EXPECT_TRUE(back.items[1].armed);
  EXPECT_EQ(back.items[1].stops[71], 'q');
  EXPECT_EQ(back.items[1].parent, 2u);
  EXPECT_EQ(back.items[1].entry, 3);
  EXPECT_EQ(back.nextOrderId, 1900000004u);
  ASSERT_EQ(back.extItems.size(), 2u);
  EXPECT_TRUE(back.extItems[0].Held());
  EXPECT_FALSE(back.extItems[0].Service());
  EXPECT_EQ(back.extItems[0].record[1056], 'z');
  ASSERT_TRUE(back.extItems[1].Service());
  EXPECT_EQ(back.extItems[1].service[1423], 'y');
  EXPECT_EQ(back.extItems[1].LegUser(1), "10002");
  EXPECT_EQ(back.extItems[1].LegUser(0), "10001");
  EXPECT_EQ(back.extItems[1].best, 101);
  EXPECT_EQ(back.extItems[1].legOrders, spread.legOrders);
  ASSERT_EQ(back.ext2Items.size(), 1u);
  EXPECT_TRUE(back.ext2Items[0].Working());
  EXPECT_EQ(back.ext2Items[0].record[539], 'w');
  EXPECT_EQ(back.ext2Items[0].lines, (std::vector<std::string>{"taken", "child 1"}));
  ASSERT_EQ(back.serverStops.size(), 1u);
  EXPECT_EQ(back.serverStops.begin()->first, "10001^^");
  EXPECT_EQ(back.serverStops.begin()->second.best[1], 67400);

  for (const auto& old : {first, second, third}) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadStore opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(old.data()),
                                                static_cast<std::streamsize>(old.size()));
    Store earlier;
    ASSERT_TRUE(LoadStore(path, &earlier, &error)) << old[7] << ": " << error;
    ASSERT_EQ(earlier.items.size(), 2u);
    // Version 1 ends each item before best, so it loads as 0; the later versions bring back 68100.
    EXPECT_EQ(earlier.items[0].best, old[7] == '1' ? 0 : 68100);
    EXPECT_EQ(earlier.items[1].systemNo, "0000000000000000005o");
    ASSERT_EQ(earlier.extItems.size(), 1u);
    EXPECT_EQ(earlier.extItems[0].record[1056], 'z');
    EXPECT_FALSE(earlier.extItems[0].Service());
    EXPECT_EQ(earlier.ext2Items.size(), old[7] == '1' ? 0u : 1u);
    EXPECT_TRUE(earlier.serverStops.empty());
  }

  // A flipped byte, a cut file, another file: each is refused with a reason.
  std::vector<uint8_t> good = StoreBytes(s);
  // The cut takes the 4 checksum bytes and one byte of content; "hello" is shorter than the
  // 20-byte header.
  std::vector<uint8_t> flipped = good, cut(good.begin(), good.end() - 5), other = {'h', 'e', 'l', 'l', 'o'};
  // Byte 100 lies inside the first item (20 to 786), so the header still reads and the damage has
  // to be found by the checksum.
  flipped[100] ^= 1;
  for (const auto& bytes : {flipped, cut, other}) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    Store broken;
    // Cleared so that the text checked below comes from this load and not from the one before.
    error.clear();
    EXPECT_FALSE(LoadStore(path, &broken, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(broken.items.empty());
  }
}

}  // namespace
}  // namespace simfront::cloud

namespace simfront::cloud {
namespace {

TEST(SpreadFormula, EvaluatesOverTheLegsAndRefusesWhatDoesNotRead) {
  // There is a price for C even in the cases with two legs, so "A-C" is refused for its leg count
  // and not for a lack of data.
  const double prices[3] = {68010, 67790, 100};
  // reads is the expected answer of both Evaluate and Reads; value counts only when it is true. In
  // "-(A-B)/2" the minus takes the parentheses first: -220, then / 2 gives -110. "A/(B-B)" fails
  // in Reads too, as the divisor is 0 both with prices of 1 and with its second set 2, 3, 5, 7.
  struct Case {
    const char* text;
    int legs;
    bool reads;
    double value;
  } cases[] = {
      {"A-B", 2, true, 220},
      {" a - b ", 2, true, 220},
      {"2*A-B-C", 3, true, 2 * 68010.0 - 67790 - 100},
      {"-(A-B)/2", 2, true, -110},
      {"A/C", 3, true, 680.1},
      {"A-C", 2, false, 0},      // no leg C
      {"A-", 2, false, 0},
      {"A B", 2, false, 0},
      {"A/(B-B)", 2, false, 0},  // always divides by zero
      {"A-E", 2, false, 0},
      {"", 2, false, 0},
  };
  for (const Case& c : cases) {
    double v = 0;
    EXPECT_EQ(SpreadFormula::Evaluate(c.text, prices, c.legs, &v), c.reads) << c.text;
    EXPECT_EQ(SpreadFormula::Reads(c.text, c.legs), c.reads) << c.text;
    if (c.reads) {
      // Values such as 680.1 have no exact binary form, hence the tolerance.
      EXPECT_NEAR(v, c.value, 1e-6) << c.text;
    }
  }
  // Nesting is bounded.
  const std::string deep = std::string(100, '(') + "A" + std::string(100, ')');
  double v;
  // Each open parenthesis keeps one Factor call on the stack, and the 65th is refused. 100 of them
  // pass that bound; 10 put the leg at depth 11. The most that can stand round a leg is 63.
  EXPECT_FALSE(SpreadFormula::Evaluate(deep, prices, 2, &v));
  EXPECT_TRUE(SpreadFormula::Evaluate(std::string(10, '(') + "A" + std::string(10, ')'), prices, 2, &v));
}

}  // namespace
}  // namespace simfront::cloud

namespace simfront::cloud {
namespace {

// A leg's key is exchange, kind, commodity and contract. The exchange decides the spelling: SHFE's
// CU becomes lower case, while ZCE is renamed CZCE and keeps SR in capitals.
TEST(CloudFields, KeyTextsNameSimfrontsInstruments) {
  std::string exchange;
  EXPECT_EQ(InstrumentOfLeg("SHFE|F|CU|2309", &exchange), "cu2309");
  EXPECT_EQ(exchange, "SHFE");
  EXPECT_EQ(InstrumentOfLeg("ZCE|F|SR|2309", &exchange), "SR2309");
  EXPECT_EQ(exchange, "CZCE");
  // In turn: a kind other than F, a missing contract, an empty commodity and an empty text. An
  // empty result is the only sign of failure checked; what exchange holds then is left open.
  for (const char* bad : {"SHFE|O|CU|2309", "SHFE|F|CU", "SHFE|F||2309", ""})
    EXPECT_EQ(InstrumentOfLeg(bad, &exchange), "") << bad;
  EXPECT_EQ(InstrumentOfSpread("DCE|S|A|2305|2309"), "SP a2305&a2309");
  // A spread needs kind S and exactly five parts: these have the wrong kind, one contract too few,
  // a part too many, and the key of a single leg.
  for (const char* bad : {"DCE|F|A|2305|2309", "DCE|S|A|2305", "DCE|S|A|2305|2309|x", "SHFE|F|CU|2309"})
    EXPECT_EQ(InstrumentOfSpread(bad), "") << bad;
}

}  // namespace
}  // namespace simfront::cloud
