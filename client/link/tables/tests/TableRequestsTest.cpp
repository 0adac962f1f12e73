// The trade-table requests as the server reads them from the management
// pipe: ids by table kind, the bytes of each record, the batches of a table
// configuration, and what is refused before anything is sent.
#include <gtest/gtest.h>

#include "TableTestSupport.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::Concat;
using test::Le;
using test::Pattern;

// Each test runs against a started server, so what it compares is the frame read at the far end
// and not a record of the call.
class TableRequests : public test::TableLinkTest {
 protected:
  void SetUp() override { StartWithServer(); }
};

// The record is packed: kind at 0, name from 1 to 21, the parameters at 22 and 26. With normal
// alignment Param1 would move to 24. Its low byte 0x04 comes first, and -2 is sent as FE FF FF FF.
TEST(TableQueryRecord, LayoutMatchesTheWire) {
  korvane::TTableQryReq q{};
  q.Kind = 7;
  std::strcpy(q.Table, "pos");
  q.Param1 = 0x01020304;
  q.Param2 = -2;
  const Bytes b = test::RecordBytes(q);
  ASSERT_EQ(b.size(), 30u);
  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(b[1], 'p');
  EXPECT_EQ(b[22], 0x04);
  EXPECT_EQ(b[25], 0x01);
  EXPECT_EQ(b[26], 0xFE);
  EXPECT_EQ(b[29], 0xFF);
}

// The ids do not follow the order of the kinds: kind 2 has 0x410A and kind 5 has 0x4104. They
// cannot be computed, so each pair is listed.
TEST_F(TableRequests, EachKindGoesOutUnderItsRequestId) {
  const std::pair<std::uint8_t, std::uint16_t> kinds[] = {
      {0, 0x4100},  {1, 0x4102},  {2, 0x410A},  {3, 0x410C},  {4, 0x410E},  {5, 0x4104},  {6, 0x4106},
      {7, 0x4108},  {8, 0x4112},  {9, 0x4114},  {10, 0x4110}, {11, 0x4116}, {12, 0x4118}, {13, 0x411A},
      {14, 0x411E}, {15, 0x4120}, {17, 0x4130}, {19, 0x4122}, {20, 0x4126}, {21, 0x4124}, {22, 0x4136},
      {23, 0x4138}, {24, 0x413A}, {25, 0x4144}, {27, 0x413C}, {28, 0x4147}, {29, 0x4149}, {30, 0x414B},
      {31, 0x4150}, {32, 0x4152}};
  for (const auto& [kind, id] : kinds) {
    korvane::TTableQryReq q{};
    q.Kind = kind;
    std::strcpy(q.Table, "orders");
    // A different value for each kind, so a frame left over from another turn would not match.
    q.Param1 = kind * 10;
    q.Param2 = 50;
    ASSERT_EQ(link->QryTable(&q), 0) << int(kind);
    const Bytes frame = server->ReadFrame();
    EXPECT_EQ(frame, Expected(id, frame, 30, 1, test::RecordBytes(q))) << int(kind);
  }
}

// 16, 18 and 26 are gaps among the known kinds, and 33 is the first past the last one. The single
// wait at the end covers all the refused calls.
TEST_F(TableRequests, KindsWithoutARequestIdSendNothing) {
  for (std::uint8_t kind : {16, 18, 26, 33, 200}) {
    korvane::TTableQryReq q{};
    q.Kind = kind;
    EXPECT_EQ(link->QryTable(&q), -1) << int(kind);
  }
  EXPECT_EQ(link->QryTable(nullptr), -1);
  EXPECT_TRUE(server->NothingWithin(200));
}

// The 21-byte field is filled to its end, so there is no zero for the copy to stop at.
TEST_F(TableRequests, AnUnterminatedTableNameIsCutToTwentyCharacters) {
  korvane::TTableQryReq q{};
  q.Kind = 0;
  std::memset(q.Table, 'n', sizeof q.Table);
  ASSERT_EQ(link->QryTable(&q), 0);
  const Bytes body = test::BodyOf(server->ReadFrame());
  ASSERT_EQ(body.size(), 30u);
  // The string is read up to the first zero, so its length of 20 proves that the last byte of the
  // field was cleared.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&body[1])), std::string(20, 'n'));
}

// A null record is no error: the server still gets a frame of full length, with zeros in the body.
TEST_F(TableRequests, RecordsAreSentAsGivenOrAsZerosWhenNull) {
  struct Case {
    const char* name;
    std::function<int(const void*)> call;
    std::uint16_t id;
    std::size_t size;
  };
  const Case cases[] = {
      {"open", [&](const void* r) { return link->OpenTable(r); }, 0x4000, 32},
      {"modify", [&](const void* r) { return link->ModifyTable(r); }, 0x4007, 32},
      {"4200", [&](const void* r) { return link->SendTable4200(r); }, 0x4200, 22},
      {"4220", [&](const void* r) { return link->SendTable4220(r); }, 0x4220, 25},
  };
  for (const Case& c : cases) {
    const Bytes record = Pattern(c.size, 3);
    ASSERT_EQ(c.call(record.data()), 0) << c.name;
    Bytes frame = server->ReadFrame();
    EXPECT_EQ(frame, Expected(c.id, frame, std::uint16_t(c.size), 1, record)) << c.name;
    ASSERT_EQ(c.call(nullptr), 0) << c.name;
    frame = server->ReadFrame();
    EXPECT_EQ(frame, Expected(c.id, frame, std::uint16_t(c.size), 1, Bytes(c.size, 0))) << c.name;
  }
}

// Of 3000 characters 2047 are sent, as the text field keeps its last byte for the zero. 21 + 2048
// + 1 gives the 2070 bytes of the record.
TEST_F(TableRequests, ExportCarriesNameTextAndFlag) {
  const std::string longText(3000, 'p');
  ASSERT_EQ(link->ExportTable("orders", longText.c_str(), 3), 0);
  Bytes frame = server->ReadFrame();
  Bytes body = Concat({test::Text("orders", 21), test::Text(longText.substr(0, 2047).c_str(), 2048), Bytes{3}});
  EXPECT_EQ(frame, Expected(0x4210, frame, 2070, 1, body));
  ASSERT_EQ(link->ExportTable(nullptr, nullptr, 0), 0);
  frame = server->ReadFrame();
  EXPECT_EQ(frame, Expected(0x4210, frame, 2070, 1, Bytes(2070, 0)));
}

TEST_F(TableRequests, ServerFlagSendsItsByteAndNothingForNull) {
  // The null call comes first, so a frame sent for it would be the one read below, and the
  // comparison with 9 would fail.
  EXPECT_EQ(link->SetServerFlag610E(nullptr), 0);
  const std::uint8_t flag = 9;
  EXPECT_EQ(link->SetServerFlag610E(&flag), 0);
  const Bytes frame = server->ReadFrame();
  EXPECT_EQ(frame, Expected(0x610E, frame, 1, 1, Bytes{9}));
}

// ---- table configuration in batches of 500 rows

Bytes ConfigRows(std::uint32_t n) {
  // Each row starts with its own index, so rows that are skipped, repeated or shifted between
  // batches change the bytes compared.
  Bytes rows(std::size_t{n} * 105);
  for (std::uint32_t i = 0; i < n; ++i) std::memcpy(&rows[std::size_t{i} * 105], &i, 4);
  return rows;
}

// 0 and 500 rows are the edges: the first sends one empty frame, the second a full frame and then
// an empty one that ends the configuration.
TEST_F(TableRequests, TableConfigurationGoesInBatchesUnderOneRequestId) {
  struct Case {
    std::uint32_t n;
    std::vector<std::uint32_t> batches;
  };
  const Case cases[] = {{0, {0}}, {3, {3}}, {500, {500, 0}}, {1001, {500, 500, 1}}};
  for (const Case& c : cases) {
    const Bytes rows = ConfigRows(c.n);
    ASSERT_EQ(link->SetTableConfig("positions", c.n, rows.data()), 0) << c.n;
    std::uint32_t sequence = 0;
    std::uint32_t first = 0;
    for (std::uint32_t count : c.batches) {
      const Bytes frame = server->ReadFrame();
      // The first frame of a configuration sets the id that its later frames must repeat; 0 stands
      // for not read yet.
      if (sequence == 0) sequence = test::SequenceOf(frame);
      EXPECT_EQ(test::SequenceOf(frame), sequence);
      const Bytes batch(rows.begin() + std::size_t{first} * 105, rows.begin() + std::size_t{first + count} * 105);
      const Bytes body = Concat({test::Text("positions", 21), Le(std::int32_t(count)), batch});
      EXPECT_EQ(frame, Expected(0x4002, frame, 105, std::uint16_t(count), body, count == 500 ? 1 : 0))
          << c.n << " rows, batch from " << first;
      first += count;
    }
  }
  EXPECT_TRUE(server->NothingWithin(200));
}

TEST_F(TableRequests, TableConfigurationWithoutRowsIsRefused) {
  EXPECT_EQ(link->SetTableConfig("positions", 2, nullptr), -1);
  EXPECT_TRUE(server->NothingWithin(200));
}

// A server that stops reading: the batches fill the pipe until one write
// times out. The caller gets that failure, not success, and nothing more
// is sent after it.
class StuckTableRequests : public test::TableLinkTest {
 protected:
  void SetUp() override { StartWithServer(200); }
};

TEST_F(StuckTableRequests, AFailedBatchIsReportedToTheCaller) {
  // 40000 / 500 + 1 is 81, of which 80 are full and the last is empty. That is over 4 MB for a
  // server that reads none of it.
  const std::uint32_t n = 40000;  // 81 frames of about 52 KB
  const Bytes rows = ConfigRows(n);
  const int result = link->SetTableConfig("positions", n, rows.data());
  // This is the failed send's own result, passed through by SetTableConfig unchanged.
  EXPECT_EQ(result, -3);
  const std::string log = Log();
  const std::size_t at = log.find("表格列设置发送失败 positions 第");
  ASSERT_NE(at, std::string::npos) << log;
  // The pipe took some batches before it filled: the failing one is later.
  EXPECT_NE(log.find("表格列设置发送失败 positions 第0帧"), at);
  // After the failed write even a single row is refused, with a different code from the timeout's.
  EXPECT_EQ(link->SetTableConfig("positions", 1, rows.data()), -2);
}

}  // namespace
}  // namespace clientlink
