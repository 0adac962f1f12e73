// The alert and shared-service requests as the server reads them off the
// management pipe: header fields and body bytes of every slot, bounded text
// copies, and the arguments that are refused with nothing sent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "DataManager.h"
#include "LinkTestSupport.h"
#include "alerts/AlertRecords.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::MakeFrame;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Byte(std::uint8_t b) { return Bytes{b}; }
Bytes I32(std::int32_t v) { return test::U32(static_cast<std::uint32_t>(v)); }
Bytes Items(int n) {
  Bytes items(std::size_t(n) * 101, 0);
  for (int i = 0; i < n; ++i) {
    const std::string code = "ZCE|F|SR|" + std::to_string(600 + i);
    std::memcpy(items.data() + std::size_t(i) * 101, code.data(), code.size());
  }
  return items;
}
// UTF-16LE field of `units` units.
Bytes Wide(const std::u16string& text, std::size_t units = 201) {
  Bytes out(units * 2, 0);
  for (std::size_t i = 0; i < text.size() && i < units; ++i) {
    out[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
  return out;
}

TEST(AlertRequestRecords, LayoutsMatchTheWire) {
  alerts::TReq6530 r{};
  std::strcpy(r.A, "a");
  std::strcpy(r.B, "b");
  std::strcpy(r.C, "c");
  std::strcpy(r.D, "d");
  r.X = 7;
  r.Flags = 0x01020304;
  const Bytes b = test::RecordBytes(r);
  ASSERT_EQ(b.size(), 169u);
  EXPECT_EQ(b[0], 'a');
  EXPECT_EQ(b[21], 'b');
  EXPECT_EQ(b[42], 'c');
  EXPECT_EQ(b[63], 'd');
  EXPECT_EQ(b[164], 7);
  EXPECT_EQ(b[165], 0x04);
  EXPECT_EQ(b[168], 0x01);

  alerts::TReq6802 s{};
  s.X = 2;
  std::strcpy(s.C, "c");
  const Bytes t = test::RecordBytes(s);
  ASSERT_EQ(t.size(), 144u);
  EXPECT_EQ(t[42], 2);
  EXPECT_EQ(t[43], 'c');
}

class AlertRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<test::FakeServer>(install.root);
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0001);
  }
  void TearDown() override {
    link.reset();
    server.reset();
  }
  std::uint32_t pid() const { return static_cast<std::uint32_t>(::getpid()); }

  test::TempInstall install;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
};

struct RequestCase {
  const char* name;
  std::function<int(TDataManagerApi&)> call;
  char kind;
  std::uint16_t id;
  std::uint16_t recordSize;
  std::uint16_t recordCount;
  Bytes body;
};

TEST_F(AlertRequests, EverySlotSendsItsFrame) {
  Bytes alert(351, 0);
  std::memcpy(alert.data(), "SHFE|F|CU|2601", 14);
  alert[350] = 0x5A;
  Bytes radar(5050, 0);
  radar[0] = 'Z';
  radar[5049] = 0xEE;
  Bytes params(195, 0x33);
  Bytes rec24(24, 0);
  for (int i = 0; i < 24; ++i) rec24[i] = static_cast<std::uint8_t>(i + 1);
  const Bytes items = Items(2);

  const std::vector<RequestCase> cases = {
      {"PriceAlertAdd", [&](TDataManagerApi& l) { return l.PriceAlertAdd(alert.data()); }, 'Q', 0x5A00, 351, 1,
       alert},
      {"PriceAlertAdd null", [](TDataManagerApi& l) { return l.PriceAlertAdd(nullptr); }, 'Q', 0x5A00, 351, 1,
       Bytes(351, 0)},
      {"PriceAlertDel", [](TDataManagerApi& l) { return l.PriceAlertDel("SHFE|F|CU|2601"); }, 'Q', 0x5A02, 101, 1,
       test::Text("SHFE|F|CU|2601", 101)},
      {"PriceAlertQry", [](TDataManagerApi& l) { return l.PriceAlertQry(); }, 'Q', 0x5A04, 1, 0, Bytes(1, 0)},
      {"DeleteAlertMessages", [](TDataManagerApi& l) { return l.DeleteAlertMessages(L"CU2601 涨"); }, 'Q', 0x5A10,
       402, 1, Wide(u"CU2601 涨")},
      {"DeleteAlertMessages all", [](TDataManagerApi& l) { return l.DeleteAlertMessages(L""); }, 'Q', 0x5A10, 402,
       1, Bytes(402, 0)},
      {"QryAlertMessages", [](TDataManagerApi& l) { return l.QryAlertMessages(); }, 'Q', 0x5A12, 1, 0, Bytes(1, 0)},
      {"SendPriceAlert5A20", [](TDataManagerApi& l) { return l.SendPriceAlert5A20("DCE|F|I|2605"); }, 'Q', 0x5A20,
       101, 1, test::Text("DCE|F|I|2605", 101)},
      {"SendPriceAlert5A15", [&](TDataManagerApi& l) { return l.SendPriceAlert5A15("user", "key", radar.data()); },
       'Q', 0x5A15, 5092, 1, Cat({test::Text("user", 21), test::Text("key", 21), radar})},
      {"SendPriceAlert5A15 null data", [](TDataManagerApi& l) { return l.SendPriceAlert5A15("u", "k", nullptr); },
       'Q', 0x5A15, 5092, 1, Cat({test::Text("u", 21), test::Text("k", 21), Bytes(5050, 0)})},
      {"SendPriceAlert5A19", [](TDataManagerApi& l) { return l.SendPriceAlert5A19("user", "key"); }, 'Q', 0x5A19,
       42, 1, Cat({test::Text("user", 21), test::Text("key", 21)})},
      {"SendPriceAlert5A17", [&](TDataManagerApi& l) { return l.SendPriceAlert5A17(params.data()); }, 'Q', 0x5A17,
       195, 1, params},
      {"SendPriceAlert5A17 null", [](TDataManagerApi& l) { return l.SendPriceAlert5A17(nullptr); }, 'Q', 0x5A17,
       195, 1, Bytes(195, 0)},
      {"Req6500", [](TDataManagerApi& l) { return l.Req6500("a", "b", "c", 9); }, 'T', 0x6500, 144, 1,
       Cat({test::Text("a", 21), test::Text("b", 21), test::Text("c", 101), Byte(9)})},
      {"Req6503", [](TDataManagerApi& l) { return l.Req6503(); }, 'T', 0x6503, 0, 1, {}},
      {"Req6510", [](TDataManagerApi& l) { return l.Req6510("text"); }, 'T', 0x6510, 101, 1,
       test::Text("text", 101)},
      {"Req6513", [](TDataManagerApi& l) { return l.Req6513(); }, 'T', 0x6513, 0, 1, {}},
      {"Req6520", [](TDataManagerApi& l) { return l.Req6520("a", "b", "c", 1, 2); }, 'T', 0x6520, 145, 1,
       Cat({test::Text("a", 21), test::Text("b", 21), test::Text("c", 101), Byte(1), Byte(2)})},
      {"Req6523", [](TDataManagerApi& l) { return l.Req6523(); }, 'T', 0x6523, 0, 1, {}},
      {"Req6530 with b", [](TDataManagerApi& l) { return l.Req6530("a", "b", "c", "d", 1, 0xFF); }, 'T', 0x6530,
       169, 1,
       Cat({test::Text("a", 21), test::Text("b", 21), test::Text("c", 21), test::Text("d", 101), Byte(1),
            I32(0xFF)})},
      {"Req6530 without b", [](TDataManagerApi& l) { return l.Req6530("a", "", "c", "d", 1, 0xFF); }, 'T', 0x6530,
       169, 1,
       Cat({test::Text("a", 21), test::Text("", 21), test::Text("c", 21), test::Text("d", 101), Byte(1),
            I32(0xE5)})},
      {"Req6533", [](TDataManagerApi& l) { return l.Req6533("key"); }, 'T', 0x6533, 21, 1, test::Text("key", 21)},
      {"Req6540", [&](TDataManagerApi& l) { return l.Req6540("u", "s", items.data(), 2); }, 'T', 0x6540, 101, 2,
       Cat({test::Text("u", 21), test::Text("s", 21), I32(2), items})},
      {"Req6540 none", [](TDataManagerApi& l) { return l.Req6540("u", "s", nullptr, 0); }, 'T', 0x6540, 101, 0,
       Cat({test::Text("u", 21), test::Text("s", 21), I32(0)})},
      {"Req6543", [&](TDataManagerApi& l) { return l.Req6543(items.data(), 2); }, 'T', 0x6543, 101, 2,
       Cat({Bytes(42, 0), I32(2), items})},
      {"Req6550", [](TDataManagerApi& l) { return l.Req6550(-7); }, 'T', 0x6550, 4, 1, I32(-7)},
      {"Req6570", [](TDataManagerApi& l) { return l.Req6570(); }, 'T', 0x6570, 0, 0, {}},
      {"Req6572", [](TDataManagerApi& l) { return l.Req6572(); }, 'T', 0x6572, 0, 0, {}},
      {"Req6800", [&](TDataManagerApi& l) { return l.Req6800(rec24.data()); }, 'T', 0x6800, 24, 1, rec24},
      {"Req6802", [](TDataManagerApi& l) { return l.Req6802(3, "a", "b", "c"); }, 'T', 0x6802, 144, 1,
       Cat({test::Text("a", 21), test::Text("b", 21), Byte(3), test::Text("c", 101)})},
      {"Req6804", [](TDataManagerApi& l) { return l.Req6804(4, "a", "b", "c"); }, 'T', 0x6804, 144, 1,
       Cat({test::Text("a", 21), test::Text("b", 21), Byte(4), test::Text("c", 101)})},
      {"Req6806", [](TDataManagerApi& l) { return l.Req6806(5, "a", "b", "c"); }, 'T', 0x6806, 144, 1,
       Cat({test::Text("a", 21), test::Text("b", 21), Byte(5), test::Text("c", 101)})},
  };
  std::uint32_t lastSequence = 0;
  for (const RequestCase& c : cases) {
    EXPECT_EQ(c.call(*link), 0) << c.name;
    const Bytes frame = server->ReadFrame();
    ASSERT_FALSE(frame.empty()) << c.name;
    const std::uint32_t sequence = test::SequenceOf(frame);
    EXPECT_GT(sequence, lastSequence) << c.name;
    lastSequence = sequence;
    EXPECT_EQ(frame, MakeFrame({.kind = c.kind, .id = c.id, .sequence = sequence, .pid = pid(),
                                .channel = c.kind == 'Q' ? 3u : 5u, .recordSize = c.recordSize,
                                .recordCount = c.recordCount, .body = c.body}))
        << c.name;
  }
}

TEST_F(AlertRequests, LongTextsAreCutInsideTheirFields) {
  const std::string long200(200, 'k');
  EXPECT_EQ(link->PriceAlertDel(long200.c_str()), 0);
  EXPECT_EQ(test::BodyOf(server->ReadFrame()), test::Text(std::string(100, 'k').c_str(), 101));

  // A GBK double-byte character across the cut is left out whole.
  const std::string gbk = std::string(19, 'a') + "涨";
  EXPECT_EQ(link->Req6533(gbk.c_str()), 0);
  EXPECT_EQ(test::BodyOf(server->ReadFrame()), test::Text(std::string(19, 'a').c_str(), 21));

  // Wide keys keep 200 UTF-16 units; a character that needs two units is
  // not split at the cut.
  const std::wstring wide(300, L'w');
  EXPECT_EQ(link->DeleteAlertMessages(wide.c_str()), 0);
  EXPECT_EQ(test::BodyOf(server->ReadFrame()), Wide(std::u16string(200, u'w')));
  const std::wstring astral = std::wstring(199, L'w') + L"\U0001F600";
  EXPECT_EQ(link->DeleteAlertMessages(astral.c_str()), 0);
  EXPECT_EQ(test::BodyOf(server->ReadFrame()), Wide(std::u16string(199, u'w')));
  const std::wstring fits = std::wstring(198, L'w') + L"\U0001F600";
  EXPECT_EQ(link->DeleteAlertMessages(fits.c_str()), 0);
  EXPECT_EQ(test::BodyOf(server->ReadFrame()), Wide(std::u16string(198, u'w') + u"\U0001F600"));
}

TEST_F(AlertRequests, RefusedArgumentsReturnMinusOneAndSendNothing) {
  const Bytes items = Items(1297);
  const Bytes rec(24, 0);
  const std::vector<std::pair<const char*, std::function<int()>>> refused = {
      {"PriceAlertDel null", [&] { return link->PriceAlertDel(nullptr); }},
      {"DeleteAlertMessages null", [&] { return link->DeleteAlertMessages(nullptr); }},
      {"SendPriceAlert5A20 null", [&] { return link->SendPriceAlert5A20(nullptr); }},
      {"SendPriceAlert5A15 null text", [&] { return link->SendPriceAlert5A15(nullptr, "k", nullptr); }},
      {"SendPriceAlert5A19 null text", [&] { return link->SendPriceAlert5A19("u", nullptr); }},
      {"Req6500 null text", [&] { return link->Req6500("a", nullptr, "c", 0); }},
      {"Req6510 null", [&] { return link->Req6510(nullptr); }},
      {"Req6520 null text", [&] { return link->Req6520(nullptr, "b", "c", 0, 0); }},
      {"Req6530 null text", [&] { return link->Req6530("a", "b", "c", nullptr, 0, 0); }},
      {"Req6533 null", [&] { return link->Req6533(nullptr); }},
      {"Req6540 n 1297", [&] { return link->Req6540("u", "s", items.data(), 1297); }},
      {"Req6540 n -1", [&] { return link->Req6540("u", "s", items.data(), -1); }},
      {"Req6540 null items", [&] { return link->Req6540("u", "s", nullptr, 1); }},
      {"Req6540 null text", [&] { return link->Req6540(nullptr, "s", items.data(), 1); }},
      {"Req6543 n 1297", [&] { return link->Req6543(items.data(), 1297); }},
      {"Req6543 n -5", [&] { return link->Req6543(items.data(), -5); }},
      {"Req6543 null items", [&] { return link->Req6543(nullptr, 3); }},
      {"Req6800 null", [&] { return link->Req6800(nullptr); }},
      {"Req6802 null text", [&] { return link->Req6802(0, "a", "b", nullptr); }},
      {"Req6804 null text", [&] { return link->Req6804(0, nullptr, "b", "c"); }},
      {"Req6806 null text", [&] { return link->Req6806(0, "a", nullptr, "c"); }},
  };
  for (const auto& [name, call] : refused) EXPECT_EQ(call(), -1) << name;

  // The largest lists that fit one frame go out whole, and they are the
  // first frames the server sees.
  EXPECT_EQ(link->Req6540("u", "s", items.data(), 1296), 0);
  Bytes frame = server->ReadFrame();
  EXPECT_EQ(test::IdOf(frame), 0x6540);
  EXPECT_EQ(frame.size(), 31u + 46u + 1296u * 101u);
  EXPECT_EQ(+test::HeaderOf(frame).RecordCount, 1296);
  EXPECT_EQ(link->Req6543(items.data(), 1296), 0);
  frame = server->ReadFrame();
  EXPECT_EQ(frame.size(), 31u + 46u + 1296u * 101u);
}

// Before Start the requests wait for the server's acceptance.
TEST(AlertRequestsUnconnected, WaitForTheServer) {
  test::TempInstall install;
  TDataManagerApi link(TLinkOptions{.clientFolder = install.root});
  EXPECT_EQ(link.PriceAlertQry(), 0);
  EXPECT_EQ(link.Req6503(), 0);
  EXPECT_EQ(link.Core().HeldRequestCount(), 2u);
}

}  // namespace
}  // namespace clientlink
