// The kit's codec of the Kingstar wire: the golden frames read into the
// kit's records and written back byte for byte, its tables against the
// document, and the frames that must drop the link.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "KingstarGolden.h"
#include "KsWire.h"

using namespace KingstarAPI;

namespace {

// EXPECT is used rather than ASSERT because gtest's fatal macros need a function that returns
// void. After a failure the caller goes on with whatever bytes came back.
std::vector<uint8_t> Golden(const std::string& name) {
  std::string error;
  std::vector<uint8_t> bytes = kingstartest::ReadGolden(std::string(KINGSTAR_GOLDEN_DIR) + "/" + name, &error);
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// Leaves the bytes it decoded in *bytes, so the caller can encode the record again and compare it
// with the input itself.
kswire::Frame DecodeGolden(const std::string& name, std::vector<uint8_t>* bytes) {
  *bytes = Golden(name);
  kswire::Frame f;
  std::string why;
  EXPECT_TRUE(kswire::Decode(bytes->data(), bytes->size(), &f, &why)) << name << ": " << why;
  return f;
}

// T must be trivially copyable. The size is tested a second time because EXPECT_EQ does not stop
// the function; on a mismatch the record stays zeroed and nothing is read past its end.
template <class T>
T RecordOf(const kswire::Frame& f) {
  T r{};
  EXPECT_EQ(f.record.size(), sizeof r);
  if (f.record.size() == sizeof r) std::memcpy(&r, f.record.data(), sizeof r);
  return r;
}

TEST(KsWire, GoldenRequestsAndAnswersReadIntoTheKitsRecordsAndWriteBackTheSameBytes) {
  std::vector<uint8_t> bytes;
  {
    kswire::Frame f = DecodeGolden("req_user_login.frame", &bytes);
    EXPECT_EQ(f.message, 102);
    EXPECT_EQ(f.requestId, 3);
    EXPECT_TRUE(f.isLast());
    EXPECT_FALSE(f.hasInfo);
    auto r = RecordOf<CThostFtdcReqUserLoginField>(f);
    EXPECT_STREQ(r.BrokerID, "9999");
    EXPECT_STREQ(r.UserID, "10001");
    EXPECT_STREQ(r.Password, "Pass-1");
    EXPECT_STREQ(r.UserProductInfo, "izdrmlpe_bg");  // 11 characters: the kit's field is wider than CTP's
    EXPECT_STREQ(r.MacAddress, "00-11-22-33-44-55");
    EXPECT_STREQ(r.ClientIPAddress, "127.0.0.1");
    // Comparing whole vectors also covers what the field checks pass over: head, flags, field
    // order, and a field dropped or added.
    EXPECT_EQ(kswire::Encode(f.message, f.requestId, true, nullptr, &r), bytes);
  }
  {
    kswire::Frame f = DecodeGolden("rsp_user_login.frame", &bytes);
    EXPECT_EQ(f.message, 301);
    ASSERT_TRUE(f.hasInfo);
    EXPECT_EQ(f.info.ErrorID, 0);
    EXPECT_STREQ(f.info.ErrorMsg, "CTP:\xd5\xfd\xc8\xb7");
    auto r = RecordOf<CThostFtdcRspUserLoginField>(f);
    EXPECT_STREQ(r.TradingDay, "20230601");
    EXPECT_EQ(r.FrontID, 2);
    EXPECT_EQ(r.SessionID, 7);
    EXPECT_STREQ(r.CZCETime, "09:30:01");
    EXPECT_STREQ(r.DCETime, "");
    // This answer came with response information, so it must go back in; with null here the bytes
    // would lack it and differ.
    EXPECT_EQ(kswire::Encode(f.message, f.requestId, true, &f.info, &r), bytes);
  }
  {
    kswire::Frame f = DecodeGolden("rtn_order.frame", &bytes);
    EXPECT_EQ(f.message, 339);
    auto r = RecordOf<CThostFtdcOrderField>(f);
    EXPECT_STREQ(r.InstrumentID, "SR2401");
    EXPECT_STREQ(r.OrderRef, "000000000042");
    EXPECT_EQ(r.Direction, '0');
    EXPECT_STREQ(r.CombHedgeFlag, "1");
    EXPECT_DOUBLE_EQ(r.LimitPrice, 6500.0);
    EXPECT_EQ(r.VolumeTotalOriginal, 2);
    EXPECT_STREQ(r.ExchangeID, "CZCE");
    EXPECT_EQ(r.OrderStatus, '3');
    EXPECT_STREQ(r.StatusMsg, "\xce\xb4\xb3\xc9\xbd\xbb");  // 未成交
    EXPECT_EQ(r.BrokerOrderSeq, 12);
    EXPECT_EQ(kswire::Encode(f.message, f.requestId, true, nullptr, &r), bytes);
  }
  {
    kswire::Frame f = DecodeGolden("option_cancel.frame", &bytes);
    EXPECT_EQ(std::string(kswire::FindMessage(f.message)->name), "OptionCancel");
    auto r = RecordOf<CKSOptionCancelField>(f);
    EXPECT_STREQ(r.InvestorID, "10001");
    EXPECT_EQ(r.Flag, 1);
    EXPECT_EQ(kswire::Encode(f.message, f.requestId, true, nullptr, &r), bytes);
  }
  {
    bytes = Golden("hello.frame");
    kswire::Frame f;
    std::string why;
    ASSERT_TRUE(kswire::Decode(bytes.data(), bytes.size(), &f, &why)) << why;
    EXPECT_EQ(f.message, kswire::kHello);
    EXPECT_EQ(kswire::EncodeRaw(f.message, f.raw), bytes);
  }
}

TEST(KsWire, TablesAreTheDocumentsTables) {
  std::map<int, std::pair<std::string, std::string>> docMessages;
  std::map<std::string, std::pair<int, int>> docTags;  // field -> tag, most bytes
  for (const auto& row : kingstartest::DocRows(KINGSTAR_WIRE_DOC)) {
    // Column count tells the rows apart: three are number, name and record; four start with tag
    // and field and end with the most bytes. atoi gives 0 for a heading, so n >= 100 keeps header
    // rows out of the messages.
    int n = std::atoi(row[0].c_str());
    if (row.size() == 3 && n >= 100) docMessages[n] = {row[1], row[2]};
    if (row.size() == 4) docTags[row[1]] = {n, std::atoi(row[3].c_str())};
  }
  // Without this floor, two empty tables would compare equal and the loop below would check
  // nothing.
  ASSERT_GT(docMessages.size(), 100u);
  EXPECT_EQ(docMessages.size(), kswire::Messages().size());
  for (const kswire::MessageInfo& m : kswire::Messages()) {
    auto it = docMessages.find(m.number);
    ASSERT_NE(it, docMessages.end()) << m.name;
    EXPECT_EQ(it->second.first, m.name);
    EXPECT_EQ(it->second.second, m.record) << m.name;
    // Checked one way: a kit field must be in the document, but a document tag that no kit record
    // uses goes unnoticed.
    for (const kswire::FieldInfo& f : kswire::FieldsOf(m.record)) {
      auto t = docTags.find(f.name);
      ASSERT_NE(t, docTags.end()) << m.record << "." << f.name;
      EXPECT_EQ(t->second.first, f.tag) << f.name;
      // The width of a text (kind 't') counts its closing NUL, so a width of 9 holds 8 bytes. The
      // kit may hold less than the document allows, but not more.
      int most = f.kind == 't' ? static_cast<int>(f.width) - 1 : static_cast<int>(f.width);
      EXPECT_LE(most, t->second.second) << m.record << "." << f.name;
    }
  }
}

// A frame from its parts (the length computed unless given).
std::vector<uint8_t> Frame(uint16_t msg, const std::vector<uint8_t>& fields, long length = -1) {
  // Head of 12 bytes: length at 0, message at 4, flags at 6, the rest zero. The length leaves out
  // its own four bytes, hence 8 + fields: with Field(40, "10002"), which is 9 bytes, n is 17 and
  // the frame 21 bytes.
  std::vector<uint8_t> out(12, 0);
  uint32_t n = length < 0 ? static_cast<uint32_t>(8 + fields.size()) : static_cast<uint32_t>(length);
  std::memcpy(out.data(), &n, 4);
  std::memcpy(out.data() + 4, &msg, 2);
  out[6] = kswire::kLast | kswire::kHasRecord;
  out.insert(out.end(), fields.begin(), fields.end());
  return out;
}
// Two bytes of tag, two of length, then the content. A claimed length may differ from the content:
// Field(40, "10001", 40) announces 40 bytes and brings 5.
std::vector<uint8_t> Field(uint16_t tag, const std::string& bytes, long claimed = -1) {
  std::vector<uint8_t> out(4, 0);
  uint16_t n = static_cast<uint16_t>(claimed < 0 ? bytes.size() : claimed);
  std::memcpy(out.data(), &tag, 2);
  std::memcpy(out.data() + 2, &n, 2);
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

TEST(KsWire, ABadFrameStopsTheReaderWithItsReason) {
  const uint16_t order = 339;  // OnRtnOrder
  // Both bad lengths come with just 12 bytes, so the reader must refuse on the length itself
  // instead of waiting for the rest. In the NUL case the explicit 7 keeps std::string from
  // stopping at the NUL, and the literal is split because \0 followed by 24 would be read as the
  // octal escape \024.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // Searched for inside Why(). The cases with a wrong field size expect that field's name, so a
    // refusal for some other cause does not pass.
    const char* reason;
  } cases[] = {
      {"shorter than its head", Frame(order, {}, 4), "out of range"},
      {"over 64 KiB", Frame(order, {}, 70000), "out of range"},
      {"unknown message", Frame(299, {}), "unknown message"},
      {"field past the frame", Frame(order, Field(40, "10001", 40)), "runs past"},
      {"field head cut off", Frame(order, {40, 0}), "field head"},
      {"InvestorID of 16 bytes", Frame(order, Field(40, std::string(16, '7'))), "InvestorID"},
      {"an int of 3 bytes", Frame(order, Field(20, std::string(3, '\1'))), "FrontID"},
      {"a double of 4 bytes", Frame(order, Field(47, std::string(4, '\1'))), "LimitPrice"},
      {"a char of 2 bytes", Frame(order, Field(44, "01")), "Direction"},
      {"a text with a NUL inside", Frame(order, Field(41, std::string("SR\0" "2401", 7))), "NUL"},
      {"an error text of 256 bytes", Frame(order, Field(0xFFF1, std::string(256, 'e'))), "response information"},
  };
  for (const Case& c : cases) {
    kswire::Reader r;
    r.Add(c.bytes.data(), c.bytes.size());
    kswire::Frame f;
    EXPECT_FALSE(r.Next(&f)) << c.what;
    EXPECT_TRUE(r.Bad()) << c.what;
    EXPECT_NE(r.Why().find(c.reason), std::string::npos) << c.what << ": " << r.Why();
    EXPECT_FALSE(r.Next(&f)) << c.what << ": a bad stream stays bad";
  }
}

TEST(KsWire, FramesArriveInAnyPiecesAndAFieldOfALaterKitIsSkipped) {
  std::vector<uint8_t> stream = Golden("rtn_order.frame");
  std::vector<uint8_t> later = Frame(339, [] {
    std::vector<uint8_t> f = Field(40, "10002");
    std::vector<uint8_t> unknown = Field(777, "x");  // no field of the order record
    f.insert(f.end(), unknown.begin(), unknown.end());
    return f;
  }());
  stream.insert(stream.end(), later.begin(), later.end());
  kswire::Reader r;
  std::vector<std::string> investors;
  // One byte at a time puts a break at every position, inside heads and numbers too. Next must
  // answer false on a partial frame without turning bad.
  for (uint8_t b : stream) {
    r.Add(&b, 1);
    kswire::Frame f;
    while (r.Next(&f)) investors.push_back(RecordOf<CThostFtdcOrderField>(f).InvestorID);
  }
  EXPECT_FALSE(r.Bad()) << r.Why();
  EXPECT_EQ(investors, (std::vector<std::string>{"10001", "10002"}));
}

TEST(KsWire, ANullRecordAndAZeroedRecordStayApart) {
  CThostFtdcInvestorPositionDetailField zero{};
  uint16_t n = kswire::FindMessage("VocRspPositionDetail")->number;
  // The casts give both entries one type, which the braced list needs. Both encode to the bare
  // 12-byte head, so hasRecord has to come from the head and not from the presence of fields.
  for (const void* record : {static_cast<const void*>(nullptr), static_cast<const void*>(&zero)}) {
    std::vector<uint8_t> bytes = kswire::Encode(n, 4, true, nullptr, record);
    kswire::Frame f;
    std::string why;
    ASSERT_TRUE(kswire::Decode(bytes.data(), bytes.size(), &f, &why)) << why;
    EXPECT_EQ(f.hasRecord, record != nullptr);
    EXPECT_EQ(bytes.size(), 12u) << "a zeroed record carries no field";
  }
}

}  // namespace
