// simfront's codec of the Kingstar wire: the golden frames read into the
// exchange's records and written back byte for byte, its tables against
// the document, the frames that must drop the link.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "KingstarFrontWire.h"
#include "KingstarGolden.h"

namespace kw = simfront::kingstarwire;

namespace {

kw::KFrame ReadGolden(const std::string& name, std::vector<uint8_t>* bytes) {
  std::string error;
  *bytes = kingstartest::ReadGolden(std::string(KINGSTAR_GOLDEN_DIR) + "/" + name, &error);
  EXPECT_TRUE(error.empty()) << error;
  kw::Reader r;
  r.Add(bytes->data(), bytes->size());
  kw::KFrame f;
  EXPECT_TRUE(r.Next(&f)) << name << ": " << r.Why();
  return f;
}

template <class T>
T RecordOf(const kw::KFrame& f) {
  T r{};
  EXPECT_EQ(f.record.size(), sizeof r);
  if (f.record.size() == sizeof r) std::memcpy(&r, f.record.data(), sizeof r);
  return r;
}

TEST(KingstarFrontWire, GoldenFramesReadIntoTheExchangesRecordsAndWriteBackTheSameBytes) {
  std::vector<uint8_t> bytes;
  {
    kw::KFrame f = ReadGolden("req_user_login.frame", &bytes);
    EXPECT_EQ(kw::NameOf(f.message), "ReqUserLogin");
    EXPECT_EQ(f.requestId, 3);
    auto r = RecordOf<CThostFtdcReqUserLoginField>(f);
    EXPECT_STREQ(r.UserID, "10001");
    EXPECT_STREQ(r.Password, "Pass-1");
    // The exchange's UserProductInfo holds 10 characters: cut, not refused.
    EXPECT_STREQ(r.UserProductInfo, "izdrmlpe_b");
    EXPECT_STREQ(r.MacAddress, "00-11-22-33-44-55");
  }
  {
    kw::KFrame f = ReadGolden("rsp_user_login.frame", &bytes);
    EXPECT_EQ(kw::NameOf(f.message), "OnRspUserLogin");
    EXPECT_TRUE(f.hasInfo);
    EXPECT_EQ(f.errorMsg, "CTP:\xd5\xfd\xc8\xb7");
    auto r = RecordOf<CThostFtdcRspUserLoginField>(f);
    EXPECT_EQ(r.SessionID, 7);
    EXPECT_STREQ(r.SHFETime, "09:30:00");
    EXPECT_EQ(kw::Write(f), bytes);
  }
  {
    kw::KFrame f = ReadGolden("rtn_order.frame", &bytes);
    auto r = RecordOf<CThostFtdcOrderField>(f);
    EXPECT_STREQ(r.InstrumentID, "SR2401");
    EXPECT_DOUBLE_EQ(r.LimitPrice, 6500.0);
    EXPECT_EQ(r.OrderStatus, '3');
    EXPECT_EQ(r.BrokerOrderSeq, 12);
    EXPECT_EQ(kw::Write(f), bytes);
  }
  {
    kw::KFrame f = ReadGolden("option_cancel.frame", &bytes);
    EXPECT_EQ(kw::NameOf(f.message), "OptionCancel");
    auto r = RecordOf<kw::OptionCancelRecord>(f);
    EXPECT_STREQ(r.BrokerID, "9999");
    EXPECT_EQ(r.Flag, 1);
    EXPECT_EQ(kw::Write(f), bytes);
  }
  {
    kw::KFrame f = ReadGolden("hello.frame", &bytes);
    EXPECT_EQ(f.message, kw::kHello);
    ASSERT_EQ(f.raw.size(), 5u);
    EXPECT_EQ(f.raw[0], (std::pair<uint16_t, std::string>{kw::kTagMagic, "KSKIT1"}));
    EXPECT_EQ(kw::Write(f), bytes);
  }
}

TEST(KingstarFrontWire, MessageNumbersAreTheDocuments) {
  int rows = 0;
  for (const auto& row : kingstartest::DocRows(KINGSTAR_WIRE_DOC)) {
    int n = std::atoi(row[0].c_str());
    if (row.size() != 3 || n < 100) continue;
    ++rows;
    EXPECT_EQ(kw::NameOf(static_cast<uint16_t>(n)), row[1]) << n;
    EXPECT_EQ(kw::NumberOf(row[1]), n) << row[1];
  }
  EXPECT_GT(rows, 100);
  EXPECT_EQ(kw::NumberOf("ReqUserLoginSM"), 0) << "not a Kingstar message";
}

std::vector<uint8_t> Frame(uint16_t msg, const std::vector<uint8_t>& fields, long length = -1) {
  std::vector<uint8_t> out(12, 0);
  uint32_t n = length < 0 ? static_cast<uint32_t>(8 + fields.size()) : static_cast<uint32_t>(length);
  std::memcpy(out.data(), &n, 4);
  std::memcpy(out.data() + 4, &msg, 2);
  out[6] = kw::kLast | kw::kRecord;
  out.insert(out.end(), fields.begin(), fields.end());
  return out;
}
std::vector<uint8_t> Field(uint16_t tag, const std::string& bytes, long claimed = -1) {
  std::vector<uint8_t> out(4, 0);
  uint16_t n = static_cast<uint16_t>(claimed < 0 ? bytes.size() : claimed);
  std::memcpy(out.data(), &tag, 2);
  std::memcpy(out.data() + 2, &n, 2);
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

TEST(KingstarFrontWire, ABadFrameStopsTheReaderAndAWideTextOfTheKitIsCut) {
  const uint16_t insert = kw::NumberOf("ReqOrderInsert");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"shorter than its head", Frame(insert, {}, 7)},
      {"over 64 KiB", Frame(insert, {}, 65533)},
      {"not a Kingstar message", Frame(250, {})},
      {"field past the frame", Frame(insert, Field(41, "SR2401", 7))},
      {"field head cut off", Frame(insert, {41, 0, 6})},
      {"InvestorID over the kit's 15", Frame(insert, Field(40, std::string(16, '1')))},
      {"VolumeTotalOriginal of 2 bytes", Frame(insert, Field(48, "\x01\x00"))},
      {"LimitPrice of 9 bytes", Frame(insert, Field(47, std::string(9, '\0')))},
      {"a text with a NUL inside", Frame(insert, Field(41, std::string("SR\0" "2401", 7)))},
  };
  for (const Case& c : bad) {
    kw::Reader r;
    r.Add(c.bytes.data(), c.bytes.size());
    kw::KFrame f;
    EXPECT_FALSE(r.Next(&f)) << c.what;
    EXPECT_TRUE(r.Bad()) << c.what;
  }
  // 15 characters are the kit's InvestorID; the exchange's holds 12.
  std::vector<uint8_t> wide = Frame(insert, Field(40, "123456789012345"));
  kw::Reader r;
  r.Add(wide.data(), wide.size());
  kw::KFrame f;
  ASSERT_TRUE(r.Next(&f)) << r.Why();
  EXPECT_STREQ(RecordOf<CThostFtdcInputOrderField>(f).InvestorID, "123456789012");
}

TEST(KingstarFrontWire, ShownFieldsHidePasswords) {
  std::vector<uint8_t> bytes;
  kw::KFrame f = ReadGolden("req_user_login.frame", &bytes);
  std::string shown = kw::Show(f);
  EXPECT_NE(shown.find("UserID=10001"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Password=***"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Pass-1"), std::string::npos) << shown;
}

}  // namespace
