/*
 * Runs records through the conversions between hub layout and pipe layout and reads the results
 * mostly at fixed byte offsets instead of by member name, so a member that moves or changes width
 * fails here even though both sides still compile. Neighbouring source fields largely get
 * different values, which makes a swapped pair visible. Many destinations are zeroed before the
 * call, and the zero ranges checked afterwards are parts the conversion leaves out: legs beyond
 * the count, absent pointers, parameters of an unknown kind. Spread orders and Ext1 records are
 * also sent to the hub layout and back.
 */
#include "ExtendedConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "RecordBytes.h"

namespace korvane {
namespace {

using testing::AllZero;
using testing::At;
using testing::Fill;
using testing::TextAt;

// Ten characters of two bytes each in GBK, plus the terminator, make 21. The literal has to be GBK
// bytes for this; in UTF-8 the same text takes 30.
const char kGbk20[] = "上海期货交易所黄金期";  // fills a char[21] exactly

TEST(ExtendedConvertTest, Trade3196GoldenOffsets) {
  TEvent88Record r{};
  ContractTextToLegKey("SIGN", "ZCE|F|AP|605", r.Key);
  Fill(r.UserNo, kGbk20);
  Fill(r.Text88, "T88");
  for (int i = 0; i < 4; ++i) r.Values[i] = 10 + i;
  TTrade3196Data d{};
  Trade3196ToPipe(r, d);
  // The user number crosses byte for byte in GBK, not as UTF-8, so its 20 bytes fill the field.
  EXPECT_EQ(TextAt(&d, 0, 21), kGbk20);
  EXPECT_EQ(TextAt(&d, 21, 21), "SIGN");
  EXPECT_EQ(TextAt(&d, 42, 51), "T88");
  EXPECT_EQ(TextAt(&d, 93, 101), "ZCE|F|AP|605");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(At<std::int32_t>(&d, 194 + 4 * i), 10 + i);
}

TEST(ExtendedConvertTest, CloseGoldenOffsetsWithAndWithoutFill) {
  TMatch match{};
  Fill(match.MatchDateTime, "2026-12-16 10:00:00");
  TClose c{};
  ContractTextToLegKey("SIGN", "SHFE|F|CU|2109", c.Key);
  Fill(c.Text67, "A67");
  Fill(c.Text88, "A88");
  Fill(c.Text109, "12345678901234567890123456789012345");  // longer than its pipe field? no: same size, unterminated
  Fill(c.UserNo, kGbk20);
  c.Flag151 = 1;
  c.Flag152 = 2;
  c.Value153 = 1.5;
  c.Value161 = 2.5;
  c.Value169 = 7;
  c.Value173 = 8;
  c.Flag177 = 3;
  c.Flag178 = 4;
  Fill(c.Text179, "T179");
  for (int i = 0; i < 5; ++i) c.Values200[i] = 100.0 + i;
  // The fill is only pointed to, so it has to stay alive until CloseToPipe has read its time.
  c.Match = &match;
  TCloseData d{};
  CloseToPipe(c, d);
  const void* p = &d;
  EXPECT_EQ(TextAt(p, 0, 21), "A67");
  EXPECT_EQ(TextAt(p, 21, 21), "A88");
  EXPECT_EQ(TextAt(p, 42, 21), "12345678901234567890");
  EXPECT_EQ(TextAt(p, 63, 21), kGbk20);
  EXPECT_EQ(TextAt(p, 84, 21), "SIGN");
  EXPECT_EQ(TextAt(p, 105, 101), "SHFE|F|CU|2109");
  EXPECT_EQ(At<std::uint8_t>(p, 206), 1);
  EXPECT_EQ(At<std::uint8_t>(p, 207), 2);
  EXPECT_EQ(At<double>(p, 208), 1.5);
  EXPECT_EQ(At<double>(p, 216), 2.5);
  EXPECT_EQ(At<std::int32_t>(p, 224), 7);
  EXPECT_EQ(At<std::int32_t>(p, 228), 8);
  EXPECT_EQ(At<std::uint8_t>(p, 232), 3);
  EXPECT_EQ(At<std::uint8_t>(p, 233), 4);
  EXPECT_EQ(TextAt(p, 234, 21), "T179");
  // 255 is not a multiple of 8, so the row is packed; five doubles end at 255 + 40 = 295, where
  // the fill's time begins.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(At<double>(p, 255 + 8 * i), 100.0 + i);
  EXPECT_EQ(TextAt(p, 295, 21), "2026-12-16 10:00:00");

  // A close without a fill is valid input: the 21 bytes of the time stay zero.
  c.Match = nullptr;
  TCloseData none{};
  CloseToPipe(c, none);
  EXPECT_TRUE(AllZero(&none, 295, 316));
}

TEST(ExtendedConvertTest, CalcParamGoldenOffsets) {
  TCalcParam cp{};
  Fill(cp.Sign, "SIGN");
  ContractTextToLegKey("DCE|O|M|2109C3000", cp.Contract);
  Fill(cp.UserNo, "U1");
  Fill(cp.CurrencyNo, "CNY");
  double* first = &cp.OpenFeeRate;
  (void)first;
  const double fees[] = {1, 2, 3, 4, 5, 6};
  cp.OpenFeeRate = fees[0];
  cp.CloseFeeRate = fees[1];
  cp.CloseTodayFeeRate = fees[2];
  cp.OpenFeePerLot = fees[3];
  cp.CloseFeePerLot = fees[4];
  cp.CloseTodayFeePerLot = fees[5];
  cp.ClosePrevFeeRate = 99;  // hub bytes 157-172 have no place in the row
  cp.SpecLongMarginRate = 11;
  cp.SpecLongMarginPerLot = 12;
  cp.SpecShortMarginRate = 13;
  cp.SpecShortMarginPerLot = 14;
  cp.HedgeLongMarginRate = 15;
  cp.HedgeLongMarginPerLot = 16;
  cp.HedgeShortMarginRate = 17;
  cp.HedgeShortMarginPerLot = 18;
  // 99 marks hub values that must not reach the row; finding it among the fourteen values checked
  // below would mean the fields had been mixed up or copied as one block.
  cp.ArbLongMarginRate = 99;
  TCalcParamData d{};
  CalcParamToPipe(cp, d);
  EXPECT_EQ(TextAt(&d, 0, 21), "U1");
  EXPECT_EQ(TextAt(&d, 21, 21), "SIGN");
  EXPECT_EQ(TextAt(&d, 42, 101), "DCE|O|M|2109C3000");
  EXPECT_EQ(TextAt(&d, 143, 21), "CNY");
  for (int k = 0; k < 6; ++k) EXPECT_EQ(At<double>(&d, 164 + 8 * k), 1.0 + k);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(At<double>(&d, 212 + 8 * k), 11.0 + k);
}

TEST(ExtendedConvertTest, BankRecordsSwapUserAndSignAndSendUtf8) {
  TBankAccount a{};
  Fill(a.Sign, "SIGN");
  Fill(a.UserNo, "USER");
  Fill(a.BankNo, "B1");
  Fill(a.BankAccount, "6222");
  Fill(a.CurrencyNo, "CNY");
  Fill(a.BankName, "工商银行");
  a.BankFlags[0] = 'Y';
  a.BankFlags[1] = 'N';
  TBankAccountData d{};
  BankAccountToPipe(a, d);
  EXPECT_EQ(TextAt(&d, 0, 21), "USER");
  EXPECT_EQ(TextAt(&d, 21, 21), "SIGN");
  EXPECT_EQ(TextAt(&d, 42, 11), "B1");
  EXPECT_EQ(TextAt(&d, 53, 51), "6222");
  EXPECT_EQ(TextAt(&d, 104, 21), "CNY");
  // Four characters, 8 bytes in GBK, become 12 bytes in UTF-8. Chinese text grows by half this
  // way, so the row's 50 usable bytes hold 16 such characters.
  EXPECT_EQ(TextAt(&d, 125, 51), "\xE5\xB7\xA5\xE5\x95\x86\xE9\x93\xB6\xE8\xA1\x8C");
  EXPECT_EQ(At<char>(&d, 176), 'Y');
  EXPECT_EQ(At<char>(&d, 177), 'N');

  TBankTransfer t{};
  Fill(t.Sign, "SIGN");
  Fill(t.UserNo, "USER");
  t.TransferDirect = 'I';
  t.TransferAmount = 1000.5;
  t.TransferState = 'S';
  t.BankSerialNo = 5;
  t.TransferSerialNo = 6;
  Fill(t.TransferTime, "2026-12-16 10:00:00");
  t.BrokerFee = 1.5;
  t.CustomerFee = 2.5;
  t.ErrorCode = 9;
  Fill(t.ErrorText, "失败");
  t.TransferSource = 'F';
  TBankTransferData td{};
  BankTransferToPipe(t, td);
  EXPECT_EQ(TextAt(&td, 0, 21), "USER");
  EXPECT_EQ(TextAt(&td, 21, 21), "SIGN");
  EXPECT_EQ(At<char>(&td, 125), 'I');
  EXPECT_EQ(At<double>(&td, 126), 1000.5);
  EXPECT_EQ(At<char>(&td, 134), 'S');
  EXPECT_EQ(At<std::int32_t>(&td, 135), 5);
  EXPECT_EQ(At<std::int32_t>(&td, 139), 6);
  EXPECT_EQ(TextAt(&td, 143, 21), "2026-12-16 10:00:00");
  EXPECT_EQ(At<double>(&td, 164), 1.5);
  EXPECT_EQ(At<double>(&td, 172), 2.5);
  EXPECT_EQ(At<std::int32_t>(&td, 180), 9);
  EXPECT_EQ(TextAt(&td, 184, 201), "\xE5\xA4\xB1\xE8\xB4\xA5");
  EXPECT_EQ(At<char>(&td, 385), 'F');
}

// Holds the objects the commodity points to, so that they live as long as the commodity does.
// Related takes contracts as well as commodities, and UnderlyingKind tells the conversion which of
// the two it is looking at.
struct CommodityFixture : ::testing::Test {
  TExchange exchange{};
  TCurrency currency{};
  TCommodity commodity{};
  TContract legs[2]{};
  TCommodity related{};
  void SetUp() override {
    Fill(exchange.ExchangeNo, "ZCE");
    Fill(currency.CurrencyNo, "CNY");
    commodity.Exchange = &exchange;
    commodity.Currency = &currency;
    Fill(commodity.Core.CommodityNo, "ZCE|S|SPD");
    Fill(commodity.Core.Name, kGbk20);
    commodity.Core.Denominator = 7;
    commodity.Core.TickSize = 0.5;
    Fill(legs[0].ContractNo, "ZCE|F|SR|101");
    Fill(legs[1].ContractNo, "ZCE|F|SR|105");
    Fill(related.Core.CommodityNo, "ZCE|F|SR");
  }
};

TEST_F(CommodityFixture, SpreadCommodityListsItsLegContracts) {
  commodity.Core.UnderlyingKind = 'S';
  commodity.Related[0] = &legs[0];
  commodity.Related[1] = &legs[1];
  commodity.Related[2] = nullptr;
  commodity.Related[3] = &legs[0];  // after the first null: not listed
  TCommodityInfo info;
  // The buffer starts full of 0x7F, so CommodityToPipe has to clear the row itself, or the unused
  // slots checked below would not be zero.
  std::memset(&info, 0x7F, sizeof info);
  CommodityToPipe(commodity, info);
  EXPECT_EQ(TextAt(&info, 0, 11), "CNY");
  EXPECT_EQ(TextAt(&info, 11, 11), "ZCE");
  EXPECT_EQ(TextAt(&info, 22, 101), "ZCE|F|SR|101");
  EXPECT_EQ(TextAt(&info, 123, 101), "ZCE|F|SR|105");
  // Slot i starts at 22 + 101 * i. Slots 2 and 3 are empty because the list ends at the null
  // entry, and the commodity's own core follows at 22 + 4 * 101 = 426.
  EXPECT_TRUE(AllZero(&info, 224, 426));
  EXPECT_EQ(TextAt(&info, 426, 21), "ZCE|S|SPD");
  EXPECT_EQ(At<std::uint16_t>(&info, 426 + 81), 7);
  EXPECT_EQ(At<double>(&info, 426 + 83), 0.5);
  EXPECT_EQ(TextAt(&info, 426 + 22, 51), kGbk20);
}

TEST_F(CommodityFixture, PlainCommodityListsRelatedCommodities) {
  commodity.Core.CommodityType = 'S';  // a spread's type letter does not decide the list
  commodity.Core.UnderlyingKind = 'F';
  commodity.Related[0] = &related;
  commodity.Exchange = nullptr;
  TCommodityInfo info{};
  CommodityToPipe(commodity, info);
  EXPECT_TRUE(AllZero(&info, 11, 22));
  EXPECT_EQ(TextAt(&info, 22, 21), "ZCE|F|SR");
  EXPECT_TRUE(AllZero(&info, 43, 426));
}

TEST(ExtendedConvertTest, Ext1TypeCodes) {
  // Position gives the code: A is 1, the digit 1 is 5, the digit 0 is 9 and E is 10.
  const char letters[] = {'A', 'B', 'C', 'D', '1', '2', '3', '4', '0', 'E'};
  for (std::uint16_t code = 1; code <= 10; ++code) {
    EXPECT_EQ(Ext1TypeToHub(code), letters[code - 1]);
    EXPECT_EQ(Ext1TypeToPipe(letters[code - 1]), code);
  }
  // Codes outside 1 to 10 fall back to the letter for code 9, so 0 would come back as 9; an
  // unknown letter also gives 9.
  EXPECT_EQ(Ext1TypeToHub(0), '0');
  EXPECT_EQ(Ext1TypeToHub(11), '0');
  EXPECT_EQ(Ext1TypeToHub(0x0102), 'B');  // the high byte is not read
  EXPECT_EQ(Ext1TypeToPipe('Z'), 9);
}

// Fills all four legs whatever legCount says, so a test can tell whether a leg beyond the count
// was converted.
std::unique_ptr<TExt1InsertReq> SampleExt1(std::uint32_t legCount) {
  auto r = std::make_unique<TExt1InsertReq>();
  std::memset(r.get(), 0, sizeof *r);
  Fill(r->Text0, "SIGN");
  Fill(r->Text21, "USER");
  Fill(r->Text42, "TEXT42");
  for (int k = 0; k < 4; ++k) {
    // 64 characters: they fit the pipe's 101 bytes but not the hub's 51.
    Fill(r->LegText[k], (std::string("LEG") + char('0' + k) + std::string(60, 'x')).c_str());
    r->LegByte1[k] = static_cast<std::uint8_t>(10 + k);
    r->LegValue1[k] = 100 + k;
    r->LegValue2[k] = 1.5 + k;
    r->LegByte7[k] = static_cast<std::uint8_t>(70 + k);
    r->LegValue4[k] = 4.5 + k;
  }
  r->LegCount = legCount;
  r->SpreadState = 10;
  Fill(r->Text547, "T547");
  r->PriceDecimals = 674;
  r->Byte848 = 0x48;
  r->Value1001 = 1001.5;
  return r;
}

TEST(ExtendedConvertTest, Ext1RequestToHubAndRowBack) {
  auto req = SampleExt1(2);
  TExt1Insert h{};
  PipeToExt1Insert(*req, h);
  const void* p = &h;
  EXPECT_EQ(TextAt(p, 0, 21), "SIGN");
  EXPECT_EQ(TextAt(p, 143, 51), "LEG0" + std::string(46, 'x'));  // cut to 50 characters
  EXPECT_EQ(TextAt(p, 194, 51), "LEG1" + std::string(46, 'x'));
  EXPECT_TRUE(AllZero(p, 245, 347));  // legs 2 and 3 not converted
  EXPECT_EQ(TextAt(p, 347, 51), "T547");
  EXPECT_EQ(At<std::int32_t>(p, 398), 2);
  EXPECT_EQ(At<char>(p, 402), 'E');
  EXPECT_EQ(At<std::uint8_t>(p, 404), 11);
  EXPECT_EQ(At<std::uint8_t>(p, 405), 0);
  EXPECT_EQ(At<std::int32_t>(p, 411), 101);
  EXPECT_EQ(At<std::int32_t>(p, 423), 674);
  EXPECT_EQ(At<double>(p, 499), 2.5);
  // The request's Byte848 does not travel to the hub, although the row takes that byte from the
  // hub's Byte547; the record below therefore gets 0x48 by hand.
  EXPECT_EQ(At<std::uint8_t>(p, 547), 0);  // not written towards the hub
  EXPECT_EQ(At<std::uint8_t>(p, 599), 71);
  EXPECT_EQ(At<double>(p, 642), 5.5);
  EXPECT_EQ(At<double>(p, 704), 1001.5);

  TExt1Record rec{};
  rec.Insert = h;
  rec.Insert.RecordId = 77;
  rec.Insert.Byte547 = 0x48;
  Fill(rec.KeyText, "KEY");
  rec.State = '5';
  Fill(rec.Text755, "错误");
  rec.Value956 = 956;
  rec.Byte1002 = 2;
  rec.LegValue5[1] = 51;
  rec.LegValue6[1] = 61;
  rec.LegValue5[3] = 99;  // beyond the leg count
  auto row = std::make_unique<TExt1Data>();
  std::memset(row.get(), 0, sizeof *row);
  Ext1ToPipe(rec, *row);
  const void* d = row.get();
  // The row has 101 bytes for a leg text, but what the hub cut is gone: 50 of the 64 characters
  // return.
  EXPECT_EQ(TextAt(d, 143, 101), "LEG0" + std::string(46, 'x'));
  EXPECT_EQ(At<std::uint32_t>(d, 648), 2u);
  EXPECT_EQ(At<std::uint8_t>(d, 652), 10);
  EXPECT_EQ(At<std::uint8_t>(d, 653), 0);
  EXPECT_EQ(At<std::int32_t>(d, 662), 101);
  EXPECT_EQ(At<std::uint8_t>(d, 848), 0x48);
  EXPECT_EQ(At<double>(d, 1001), 1001.5);
  EXPECT_EQ(At<std::int32_t>(d, 1009), 77);
  EXPECT_EQ(TextAt(d, 1013, 21), "KEY");
  EXPECT_EQ(At<char>(d, 1055), '5');
  EXPECT_EQ(TextAt(d, 1056, 201), "\xE9\x94\x99\xE8\xAF\xAF");
  EXPECT_EQ(At<std::int32_t>(d, 1257), 956);
  EXPECT_EQ(At<std::uint8_t>(d, 1303), 2);
  EXPECT_EQ(At<std::int32_t>(d, 1550), 51);
  EXPECT_EQ(At<std::int32_t>(d, 1566), 61);
  // Leg 3 would be at 1546 + 4 * 3 = 1558; the count of 2 keeps its 99 out.
  EXPECT_EQ(At<std::int32_t>(d, 1558), 0);

  rec.Insert.Ext1Type = 'Z';
  Ext1ToPipe(rec, *row);
  EXPECT_EQ(At<std::uint8_t>(d, 652), 9);
  EXPECT_EQ(At<std::uint8_t>(d, 653), 0);
}

TEST(ExtendedConvertTest, LegCountsBeyondFourConvertFourLegs) {
  // As a signed 32-bit number this count would be -1 and slip under a plain upper bound.
  auto req = SampleExt1(0xFFFFFFFFu);
  TExt1Insert h{};
  PipeToExt1Insert(*req, h);
  // The plus makes a copy: LegCount lies at byte 398, not a multiple of 4, and EXPECT_EQ takes its
  // arguments by reference.
  EXPECT_EQ(+h.LegCount, 4);
  EXPECT_EQ(TextAt(&h, 143 + 3 * 51, 51), "LEG3" + std::string(46, 'x'));

  TSpreadRowData row{};
  row.LegCount = 1u << 31;
  Fill(row.Sign, "S");
  TSpreadRow out{};
  PipeToSpreadRow(row, out);
  EXPECT_EQ(+out.LegCount, 4u);
}

TEST(ExtendedConvertTest, Ext2RequestCopiesParamsByKind) {
  TExt2InsertReq r;
  std::memset(&r, 'z', sizeof r);  // nothing terminated
  r.ParamKind = 'G';
  for (int i = 0; i < 32; ++i) r.Params[i] = static_cast<std::uint8_t>(i + 1);
  TExt2Insert h{};
  PipeToExt2Insert(r, h);
  // The sign is copied as all 21 bytes, the z in the last one included, while the text at 42 is
  // cut to 50 characters with a zero at 42 + 50 = 92.
  EXPECT_EQ(0, std::memcmp(h.Sign, r.Sign, 21));  // whole field
  EXPECT_EQ(TextAt(&h, 42, 51), std::string(50, 'z'));
  EXPECT_EQ(At<char>(&h, 92), '\0');
  EXPECT_EQ(TextAt(&h, 96, 21), std::string(20, 'z'));
  EXPECT_EQ(At<char>(&h, 120), 'G');
  EXPECT_EQ(At<std::uint8_t>(&h, 134 + 24), 25);
  // Kind G uses 25 of the 32 parameter bytes; the other 7, from 159 to 165, stay zero.
  EXPECT_TRUE(AllZero(&h, 134 + 25, 166));
  EXPECT_EQ(std::string(h.Text3, 50), std::string(50, 'z'));

  r.ParamKind = 'M';
  TExt2Insert none{};
  PipeToExt2Insert(r, none);
  // Kind M brings neither parameters (134 to 165) nor Text3 (166 to 215).
  EXPECT_TRUE(AllZero(&none, 134, 216));
}

TEST(ExtendedConvertTest, Ext2RowOfAnUnknownKindCarriesTheHeadOnly) {
  auto rec = std::make_unique<TExt2Record>();
  std::memset(rec.get(), 0, sizeof *rec);
  Fill(rec->Insert.Sign, "SIGN");
  Fill(rec->Insert.UserNo, "USER");
  Fill(rec->Insert.Text1, "T1");
  rec->Insert.Flag1 = 'a';
  rec->Insert.Flag2 = 'E';
  rec->Insert.ParamKind = 'M';
  rec->Insert.Value = 2.5;
  rec->Insert.Count = 3;
  rec->Insert.Params[0] = 9;
  std::memset(rec->Insert.Text3, 'q', 50);
  rec->RecordId = 5;
  Fill(rec->KeyText, "KEY");
  Fill(rec->Text241, "X");
  rec->State = 'L';
  Fill(rec->Text339, "E");
  TExt2Data d{};
  Ext2ToPipe(*rec, d);
  EXPECT_EQ(TextAt(&d, 0, 21), "SIGN");
  EXPECT_EQ(TextAt(&d, 21, 21), "USER");
  EXPECT_EQ(TextAt(&d, 42, 101), "T1");
  EXPECT_EQ(At<char>(&d, 143), '\0');  // Flag1 is not filled
  EXPECT_EQ(At<char>(&d, 144), 'E');
  EXPECT_EQ(At<char>(&d, 170), 'M');
  EXPECT_EQ(At<double>(&d, 172), 2.5);
  EXPECT_EQ(At<std::uint32_t>(&d, 180), 3u);
  // Parameters, Text3 and the record id at 267 are left out for kind M, yet the key text at 271 is
  // still filled.
  EXPECT_TRUE(AllZero(&d, 184, 271));
  EXPECT_EQ(TextAt(&d, 271, 21), "KEY");
  EXPECT_TRUE(AllZero(&d, 292, 591));

  rec->Insert.ParamKind = 'K';
  TExt2Data k{};
  Ext2ToPipe(*rec, k);
  EXPECT_EQ(At<std::uint8_t>(&k, 184), 9);
  // Fifty bytes of q were set without a terminator after them; the row's field has a 51st byte for
  // the zero.
  EXPECT_EQ(TextAt(&k, 216, 51), std::string(50, 'q'));
  EXPECT_EQ(At<std::int32_t>(&k, 267), 5);
  EXPECT_EQ(TextAt(&k, 292, 21), "X");
  EXPECT_EQ(At<char>(&k, 334), 'L');
  EXPECT_EQ(TextAt(&k, 390, 201), "E");
}

// A record with a leg count of 2 but three legs filled. Marker bytes sit at the ends of the parts
// that are copied raw, so a copy one byte short is noticed.
struct SpreadOrderFixture : ::testing::Test {
  std::unique_ptr<TSpreadOrderRecord> src = std::make_unique<TSpreadOrderRecord>();
  void SetUp() override {
    std::memset(src.get(), 0, sizeof *src);
    src->SpreadNo[0] = char(0xAB);
    src->LegDirect[3] = char(0xCD);
    ContractTextToLegKey("S1", "ZCE|F|SR|101", src->Legs[0]);
    ContractTextToLegKey("S1", "ZCE|F|SR|105", src->Legs[1]);
    ContractTextToLegKey("S1", "ZCE|F|SR|109", src->Legs[2]);
    const std::uint64_t legs = 2;
    // The count is a 64-bit number within a byte array, so it is put in with memcpy rather than
    // through a cast pointer.
    std::memcpy(src->Tail + kSpreadTailLegCount, &legs, 8);
    src->Tail[376] = 0xEF;
    src->Id = 751;
    src->GroupId = 755;
    std::memset(src->Block759, 0x11, 16);
    std::memset(src->Block775, 0x22, 16);
    std::memset(src->Block791, 0x33, 32);
    src->Value823 = 8.5;
    src->OrderState = 1;
    src->ListState = 2;
    src->SubStatus = 3;
    src->Value834 = 834;
    Fill(src->Text1244, "T1244");
    Fill(src->Text1265, "T1265");
    Fill(src->Text1403, "T1403");
  }
};

TEST_F(SpreadOrderFixture, FlagZeroCarriesTheFirstBlock) {
  auto d = std::make_unique<TSpreadOrderData>();
  std::memset(d.get(), 0, sizeof *d);
  SpreadOrderToPipe(*src, *d);
  const void* p = d.get();
  EXPECT_EQ(At<std::uint8_t>(p, 0), 0xAB);
  EXPECT_EQ(At<std::uint8_t>(p, 105), 0xCD);
  EXPECT_EQ(TextAt(p, 106, 101), "ZCE|F|SR|101");
  EXPECT_EQ(TextAt(p, 207, 101), "ZCE|F|SR|105");
  EXPECT_TRUE(AllZero(p, 308, 510));  // leg count 2
  EXPECT_EQ(At<std::uint64_t>(p, 770), 2u);
  EXPECT_EQ(At<std::uint8_t>(p, 886), 0xEF);
  EXPECT_EQ(At<std::int32_t>(p, 887), 751);
  EXPECT_EQ(At<std::int32_t>(p, 891), 755);
  EXPECT_EQ(At<std::uint8_t>(p, 895), 0x11);
  // Three blocks in a row: 895 + 16 = 911, 911 + 16 = 927, 927 + 32 = 959; 958 is the third
  // block's last byte.
  EXPECT_EQ(At<std::uint8_t>(p, 911), 0x22);
  EXPECT_EQ(At<std::uint8_t>(p, 958), 0x33);
  EXPECT_EQ(At<double>(p, 959), 8.5);
  EXPECT_EQ(At<std::uint8_t>(p, 969), 3);
  EXPECT_EQ(At<std::int32_t>(p, 970), 834);
  EXPECT_TRUE(AllZero(p, 974, 979));
  EXPECT_EQ(TextAt(p, 979, 21), "T1265");
  EXPECT_EQ(TextAt(p, 1000, 21), "T1244");
  EXPECT_EQ(TextAt(p, 1021, 21), "T1403");
}

TEST_F(SpreadOrderFixture, FlagSetCarriesTheSecondForm) {
  src->Tail[kSpreadTailFlag] = 1;
  const std::int32_t v = 4242;
  // With the flag set, the start of the same 16 bytes is read as a 4-byte number and one further
  // byte.
  std::memcpy(src->Block759, &v, 4);
  src->Block759[4] = 7;
  auto d = std::make_unique<TSpreadOrderData>();
  std::memset(d.get(), 0, sizeof *d);
  SpreadOrderToPipe(*src, *d);
  EXPECT_EQ(At<std::uint8_t>(d.get(), 798), 1);
  // The three blocks, Value823, the states and Value834 are withheld in this form, though the
  // record holds them all.
  EXPECT_TRUE(AllZero(d.get(), 895, 974));
  EXPECT_EQ(At<std::int32_t>(d.get(), 974), 4242);
  EXPECT_EQ(At<std::uint8_t>(d.get(), 978), 7);
}

// A client's order through SharedServices and back: the record keeps the
// order's head and tail, the states SharedServices adds lie behind the id,
// and the row the client reads again is its own order with those states.
TEST(ExtendedConvertTest, ASpreadOrderComesBackAsTheClientSentItWithItsStates) {
  auto order = std::make_unique<TSpreadOrder>();
  std::memset(order.get(), 0, sizeof *order);
  Fill(order->SpreadNo, "SP a2305&a2309");
  order->Direct = 'B';
  order->LegDirect[0] = 'B';
  order->LegDirect[1] = 'S';
  Fill(order->LegContractNo[0], "DCE|F|A|2305");
  Fill(order->LegContractNo[1], "DCE|F|A|2309");
  Fill(order->LegUserNo[0], "U001");
  Fill(order->LegSign[0], "S1");
  Fill(order->LegSign[1], "S2");
  order->LegOffset[0] = 'O';
  order->LegHedge[0] = 'T';
  order->LegCount = 2;
  order->SpreadMode = 13;
  order->OrderQty = 3;
  order->TriggerPrice = 12.5;
  order->FishDecTicks = 0x7E000000u;  // reaches the record's last byte

  auto record = std::make_unique<TSpreadOrderRecord>();
  std::memset(record.get(), 0, sizeof *record);
  PipeToSpreadOrder(*order, *record);
  EXPECT_EQ(TextAt(record.get(), 0, 101), "SP a2305&a2309");
  EXPECT_EQ(TextAt(&record->Legs[0], 0, 21), "S1");
  EXPECT_EQ(TextAt(&record->Legs[1].Key.ContractNo1, 0, 11), "2309");
  // The record has a 67-byte key where the order has a 101-byte text: two legs end at 106 + 134 =
  // 240, and four at 106 + 268 = 374.
  EXPECT_TRUE(AllZero(record.get(), 106 + 2 * 67, 374)) << "two legs only";
  // The tail starts at 106 + 4 * 101 = 510 in the order and is copied unchanged; the high byte of
  // FishDecTicks, 0x7E, is the 377th, so a copy that stops short is noticed.
  EXPECT_EQ(std::memcmp(record->Tail, reinterpret_cast<const char*>(order.get()) + 510, 377), 0);
  // Where the trade tables read the order's fields.
  namespace so = strategy_order;
  EXPECT_EQ(TextAt(record.get(), so::kUserNo, 21), "U001");
  EXPECT_EQ(At<char>(record.get(), so::kLegDirect + 1), 'S');
  EXPECT_EQ(At<char>(record.get(), so::kLegOffset), 'O');
  EXPECT_EQ(At<char>(record.get(), so::kLegHedge), 'T');
  EXPECT_EQ(At<std::uint64_t>(record.get(), so::kLegCount), 2u);
  EXPECT_EQ(At<std::uint16_t>(record.get(), so::kCode), 13);
  EXPECT_EQ(At<std::int32_t>(record.get(), so::kFirstNumber), 3);
  EXPECT_EQ(At<double>(record.get(), so::kAmount), 12.5);

  // SharedServices lists it, cancelled.
  record->Id = 8;
  record->OrderState = '9';
  record->ListState = 'E';
  record->SubStatus = 'A';
  record->Value834 = 1;
  auto row = std::make_unique<TSpreadOrderData>();
  std::memset(row.get(), 0, sizeof *row);
  SpreadOrderToPipe(*record, *row);
  const char* sent = reinterpret_cast<const char*>(order.get());
  EXPECT_EQ(std::memcmp(row.get(), sent, 106), 0) << TextAt(row.get(), 0, 101);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(row.get()) + 510, sent + 510, 377), 0);
  // The legs are printed anew from their keys, so a text returns as sent only if its key prints
  // back to the same text, as these two do.
  EXPECT_EQ(TextAt(row.get(), 106, 101), "DCE|F|A|2305");
  EXPECT_EQ(TextAt(row.get(), 207, 101), "DCE|F|A|2309");
  EXPECT_EQ(row->Id, 8);
  EXPECT_EQ(row->Byte967, '9');
  EXPECT_EQ(row->Byte968, 'E');
  EXPECT_EQ(row->Byte969, 'A');
  EXPECT_EQ(row->Value970, 1);
}

TEST(ExtendedConvertTest, SpreadRowBuildsLegKeysWithTheSign) {
  TSpreadRowData row{};
  row.Value0 = 1;
  row.Value4 = 2;
  Fill(row.SpreadNo, "T8");
  row.Direct = 9;
  Fill(row.Sign, "SIGN");
  row.LegCount = 2;
  Fill(row.LegContractNo[0], "DCE|O|M|2109C3000");
  Fill(row.LegContractNo[1], "DCE|F|M|2201");
  row.LegDirect[1] = 'B';
  row.LegRatio[1][7] = 0x55;
  row.LegHedge[1] = 'S';
  Fill(row.UserNo, "T554");
  row.Qty = 604;
  row.Price = 6.5;
  row.Flag616 = 1;
  TSpreadRow out{};
  PipeToSpreadRow(row, out);
  const void* p = &out;
  EXPECT_EQ(At<std::uint32_t>(p, 0), 1u);
  EXPECT_EQ(TextAt(p, 8, 101), "T8");
  EXPECT_EQ(At<std::uint8_t>(p, 109), 9);
  EXPECT_EQ(At<char>(p, 111), 'B');
  // The row's one sign is put into the key of each converted leg, at 114 and 181, and on its own
  // at 439.
  EXPECT_EQ(TextAt(p, 114, 21), "SIGN");
  EXPECT_EQ(TextAt(p, 135, 11), "DCE");
  EXPECT_EQ(At<char>(p, 146), 'O');
  // 114 + 66 = 180 is the option flag, the last byte of the first leg's 67-byte key.
  EXPECT_EQ(At<char>(p, 180), 'C');
  EXPECT_EQ(TextAt(p, 181, 21), "SIGN");
  EXPECT_EQ(TextAt(p, 181 + 44, 11), "2201");
  EXPECT_TRUE(AllZero(p, 248, 382));
  // Ratios take 8 bytes per leg, so byte 7 of leg 1 is at 382 + 8 + 7.
  EXPECT_EQ(At<std::uint8_t>(p, 382 + 15), 0x55);
  EXPECT_EQ(At<char>(p, 415), 'S');
  EXPECT_EQ(TextAt(p, 418, 21), "T554");
  EXPECT_EQ(TextAt(p, 439, 21), "SIGN");
  EXPECT_EQ(At<std::uint64_t>(p, 460), 2u);
  EXPECT_EQ(At<std::uint32_t>(p, 468), 604u);
  EXPECT_EQ(At<double>(p, 472), 6.5);
  EXPECT_EQ(At<std::uint8_t>(p, 480), 1);
  EXPECT_TRUE(AllZero(p, 481, 582));
}

TEST(ExtendedConvertTest, PriceAlertBuffersStartWithNoValues) {
  // Two records of 351 bytes, so a wrong step between records is noticed, filled with 0x7F so that
  // a skipped field is too.
  std::uint8_t page[2 * 351];
  std::memset(page, 0x7F, sizeof page);
  PreparePriceAlerts(page, 2);
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t* r = page + 351 * i;
    EXPECT_TRUE(AllZero(r, 0, 101));
    EXPECT_TRUE(AllZero(r, 173, 295));
    // The doubles mark a missing value with the smallest 32-bit integer, the same number the
    // integer fields in the next loop use, and not with 0.
    for (std::size_t at : {101, 109, 117, 125, 133, 141, 295, 303, 311, 319, 327, 335})
      EXPECT_EQ(At<double>(r, at), -2147483648.0) << at;
    for (std::size_t at : {149, 153, 157, 161, 343, 347}) EXPECT_EQ(At<std::int32_t>(r, at), INT32_MIN) << at;
    EXPECT_EQ(At<std::uint16_t>(r, 165), 0);
    EXPECT_EQ(At<std::uint8_t>(r, 167), 0);
    EXPECT_EQ(At<std::int32_t>(r, 168), 0);
    EXPECT_EQ(At<std::uint8_t>(r, 172), 1);
  }
}

}  // namespace
}  // namespace korvane
