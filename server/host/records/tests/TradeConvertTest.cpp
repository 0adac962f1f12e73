#include "TradeConvert.h"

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

// 10 GBK characters: exactly fills a char[21].
const char kTradeGbk20[] = "上海期货交易所黄金期";
// 25 GBK characters: exactly fills a char[51].
const char kGbk50[] = "这是一个恰好填满五十一字节字段的备注文本内容测试用";

TEST(TradeConvertTest, GbkLiteralsAreDoubleByte) {
  ASSERT_EQ(std::strlen(kTradeGbk20), 20u);
  ASSERT_EQ(std::strlen(kGbk50), 50u);
}

std::unique_ptr<TOrder> SampleOrder() {
  auto o = std::make_unique<TOrder>();
  std::memset(o.get(), 0, sizeof *o);
  TOrderInsert& i = o->Insert;
  Fill(i.Sign, "SIGN01");
  ContractTextToKey("DCE|O|M|2109C3000", i.Contract);
  Fill(i.UserNo, kTradeGbk20);
  i.OrderType = '2';
  i.OrderWay = 'E';
  i.ValidType = '0';
  Fill(i.ValidTime, "20991231");
  i.ForceClose = 'N';
  i.Direct = 'B';
  i.Offset = 'O';
  i.Hedge = 'T';
  i.OrderPrice = 3012.5;
  i.TriggerPrice = 3000.25;
  i.TriggerMode = 'L';
  i.TriggerCondition = 'G';
  i.OrderQty = 7;
  i.ReqQty1 = 2;
  i.ReqQty2 = 3;
  i.ReqQty3 = 4;
  i.Offset2 = 'C';
  i.OrderPrice2 = 3013.5;
  i.OrderQty2 = 5;
  i.Hedge2 = 'S';
  Fill(i.QuoteRequestNo, "QR1");
  i.StrategyType = 'C';
  Fill(i.Remark, kGbk50);
  i.ReqFlag2 = 'Y';
  i.ReqFlag3 = 'a';
  i.RefOrderId = 99;
  i.ReqFlag4 = 'b';
  i.ReqFlag5 = 'c';
  Fill(i.ReqCode1, "CODE");
  i.ReqPrice1 = 1.25;
  i.ReqFlag6 = 'd';
  i.ReqFlag7 = 'e';
  i.ReqFlag8 = 'f';
  i.ReqValue1 = 2.5;
  Fill(i.ReqText2, "0123456789012345678901");
  o->OrderId = 4242;
  Fill(o->OrderNo, "ORD1");
  Fill(o->LocalNo, "LOC1");
  Fill(o->SystemNo, "SYS1");
  Fill(o->SystemNo2, "SYS2");
  Fill(o->StateText1, "ST1");
  Fill(o->ParticipantNo, "PART");
  Fill(o->TraderNo, "TRD");
  Fill(o->OperNo, "OPER");
  Fill(o->InsertDateTime, "2026-12-16 09:00:00");
  Fill(o->UpdateDateTime, "2026-12-16 09:00:01");
  o->OrderState = '5';
  o->MatchPrice = 3011.0;
  o->MatchQty = 3;
  o->WorkingQty = 4;
  o->MatchPrice2 = 3014.0;
  o->MatchQty2 = 1;
  o->ErrorCode = 953001;
  Fill(o->ErrorText, "拒绝");
  o->StateFlag1 = 'x';
  o->IsDeleted = 'N';
  o->StateFlag3 = 'M';
  o->StateValue2 = 77;
  o->StoreFlag = 'N';
  return o;
}

TEST(TradeConvertTest, OrderToPipeGoldenOffsets) {
  auto order = SampleOrder();
  TOrderData row{};
  OrderToPipe(*order, row);
  const void* p = &row;
  EXPECT_EQ(TextAt(p, 0, 21), kTradeGbk20);
  EXPECT_EQ(TextAt(p, 21, 21), "SIGN01");
  EXPECT_EQ(TextAt(p, 42, 101), "DCE|O|M|2109C3000");
  EXPECT_EQ(At<char>(p, 143), 'E');
  EXPECT_EQ(At<char>(p, 144), '2');
  EXPECT_EQ(At<char>(p, 145), '0');
  EXPECT_EQ(TextAt(p, 146, 21), "20991231");
  EXPECT_EQ(At<char>(p, 167), 'B');
  EXPECT_EQ(At<char>(p, 168), 'O');
  EXPECT_EQ(At<char>(p, 169), 'T');
  EXPECT_EQ(At<double>(p, 170), 3012.5);
  EXPECT_EQ(At<std::int32_t>(p, 178), 7);
  EXPECT_EQ(At<char>(p, 182), 'C');
  EXPECT_EQ(At<double>(p, 183), 3013.5);
  EXPECT_EQ(At<std::int32_t>(p, 191), 5);
  EXPECT_EQ(At<char>(p, 195), 'S');
  EXPECT_EQ(TextAt(p, 196, 21), "QR1");
  EXPECT_EQ(At<double>(p, 217), 3000.25);
  EXPECT_EQ(At<char>(p, 225), 'L');
  EXPECT_EQ(At<char>(p, 226), 'G');
  EXPECT_EQ(At<char>(p, 227), 'C');
  EXPECT_EQ(TextAt(p, 228, 51), kGbk50);
  EXPECT_EQ(At<char>(p, 279), 'Y');
  EXPECT_EQ(At<char>(p, 280), 'N');
  EXPECT_EQ(At<std::int32_t>(p, 281), 2);
  EXPECT_EQ(At<std::int32_t>(p, 285), 3);
  EXPECT_EQ(At<std::int32_t>(p, 289), 4);
  EXPECT_EQ(At<char>(p, 293), 'a');
  EXPECT_EQ(At<char>(p, 294), 'b');
  EXPECT_EQ(At<char>(p, 295), 'c');
  EXPECT_EQ(TextAt(p, 296, 11), "CODE");
  EXPECT_EQ(At<double>(p, 307), 1.25);
  EXPECT_EQ(At<char>(p, 315), 'd');
  EXPECT_EQ(At<char>(p, 316), 'e');
  EXPECT_EQ(At<char>(p, 317), 'f');
  EXPECT_EQ(At<double>(p, 318), 2.5);
  EXPECT_EQ(TextAt(p, 326, 31), "0123456789012345678901");
  EXPECT_EQ(At<char>(p, 357), '5');
  EXPECT_EQ(At<std::int32_t>(p, 358), 4242);
  EXPECT_EQ(TextAt(p, 362, 21), "ORD1");
  EXPECT_EQ(TextAt(p, 383, 51), "SYS1");
  EXPECT_EQ(TextAt(p, 434, 11), "PART");
  EXPECT_EQ(TextAt(p, 445, 11), "TRD");
  EXPECT_EQ(TextAt(p, 456, 21), "OPER");
  EXPECT_EQ(TextAt(p, 477, 21), "2026-12-16 09:00:00");
  EXPECT_EQ(TextAt(p, 498, 21), "2026-12-16 09:00:01");
  EXPECT_EQ(TextAt(p, 519, 21), "2026-12-16 09:00:00");  // empty last time: insert time
  EXPECT_EQ(At<double>(p, 540), 3011.0);
  EXPECT_EQ(At<std::int32_t>(p, 548), 3);
  EXPECT_EQ(At<std::int32_t>(p, 552), 4);
  EXPECT_EQ(At<double>(p, 556), 3014.0);
  EXPECT_EQ(At<std::int32_t>(p, 564), 1);
  EXPECT_EQ(At<std::int32_t>(p, 568), 953001);
  EXPECT_EQ(TextAt(p, 572, 201), "\xE6\x8B\x92\xE7\xBB\x9D");  // UTF-8 of the GBK error text
  EXPECT_EQ(At<char>(p, 773), 'x');
  EXPECT_EQ(At<char>(p, 774), 'N');
  EXPECT_EQ(At<char>(p, 775), 'M');
  EXPECT_EQ(At<std::int32_t>(p, 776), 77);
  EXPECT_EQ(TextAt(p, 780, 21), "LOC1");
  EXPECT_EQ(TextAt(p, 801, 51), "SYS2");
  EXPECT_EQ(TextAt(p, 852, 11), "ST1");
  EXPECT_TRUE(AllZero(p, 863, 958));  // no link record
  EXPECT_EQ(At<char>(p, 958), 'N');
}

TEST(TradeConvertTest, OrderLinkAndLastTime) {
  auto order = SampleOrder();
  Fill(order->LastDateTime, "2026-12-16 09:30:00");
  TOrderLinkInfo link{};
  link.LinkFlag1 = 4;
  link.LinkFlag2 = 5;
  Fill(link.LinkText1, kGbk50);
  Fill(link.LinkText2, kTradeGbk20);
  Fill(link.LinkText3, "T3");
  order->LinkInfo = &link;
  TOrderData row{};
  OrderToPipe(*order, row);
  EXPECT_EQ(TextAt(&row, 519, 21), "2026-12-16 09:30:00");
  EXPECT_EQ(At<std::uint8_t>(&row, 863), 4);
  EXPECT_EQ(At<std::uint8_t>(&row, 864), 5);
  EXPECT_EQ(TextAt(&row, 865, 51), kGbk50);
  EXPECT_EQ(TextAt(&row, 916, 21), kTradeGbk20);
  EXPECT_EQ(TextAt(&row, 937, 21), "T3");
}

TEST(TradeConvertTest, PipeToOrderIsTheInverseOfTheRequestPart) {
  auto order = SampleOrder();
  order->Insert.RefOrderId = 0;  // has no place in the pipe record
  order->Insert.AutoClose = 'N';  // nor these: the hub's defaults come back
  order->Insert.BestPrice = 0;
  TOrderData row{};
  OrderToPipe(*order, row);
  TOrderInsert back{};
  PipeToOrder(row.Insert, back);
  EXPECT_EQ(0, std::memcmp(&back, &order->Insert, sizeof back));
}

TEST(TradeConvertTest, PipeToOrderBoundsClientTexts) {
  TOrderInsertReq req;
  std::memset(&req, 'A', sizeof req);  // no terminator anywhere
  Fill(req.ContractNo, "ZCE|F|AP|605");
  Fill(req.ReqText2, "012345678901234567890123456789");  // 30 characters
  TOrderInsert out;
  std::memset(&out, 0x5A, sizeof out);
  PipeToOrder(req, out);
  EXPECT_EQ(TextAt(&out, 0, 21), std::string(20, 'A'));
  EXPECT_EQ(TextAt(&out, 90, 21), std::string(20, 'A'));
  EXPECT_EQ(out.Contract.CommodityType, 'F');
  EXPECT_EQ(TextAt(&out, 23 + 21, 11), "605");
  EXPECT_EQ(TextAt(&out, 302, 23), "0123456789012345678901");  // cut to 22
  EXPECT_EQ(out.ReqText2[22], '\0');
  EXPECT_EQ(TextAt(&out, 213, 51), std::string(50, 'A'));
}

TEST(TradeConvertTest, GbkTextIsCutAtAWholeCharacter) {
  // 11 GBK characters (22 bytes) into a char[21]: the 21st byte would be half a character.
  TOrderInsertReq req{};
  Fill(req.UserNo, "一二三四五六七八九十");  // 20 bytes, fits
  TOrderInsert out{};
  PipeToOrder(req, out);
  EXPECT_EQ(TextAt(&out, 90, 21), "一二三四五六七八九十");

  TOrder order{};
  Fill(order.Insert.Remark, "一二三四五六七八九十甲");  // 22 of 51 bytes
  Fill(order.OperNo, "一二三四五六七八九十");
  TOrderData row{};
  OrderToPipe(order, row);
  EXPECT_EQ(TextAt(&row, 456, 21), "一二三四五六七八九十");

  TLogin login{};
  Fill(login.TradeApi, "一二三四五六七八九十甲");  // char[51] into char[21]
  TLoginInfo info{};
  LoginToPipe(login, info);
  EXPECT_EQ(TextAt(&info, 83, 21), "一二三四五六七八九十");
  Fill(login.TradeApi, "a一二三四五六七八九十");  // 21 bytes: the last character no longer fits
  LoginToPipe(login, info);
  EXPECT_EQ(TextAt(&info, 83, 21), "a一二三四五六七八九");
}

TEST(TradeConvertTest, OrderInputGoesToItsHubFields) {
  TOrderInputReq req{};
  Fill(req.UserNo, "U1");
  Fill(req.Sign, "S1");
  Fill(req.ContractNo, "SHFE|F|CU|2109");
  req.OrderWay = 'P';
  req.OrderType = '2';
  req.Direct = 'S';
  req.OrderPrice = 70000;
  req.OrderQty = 9;
  req.Offset2 = 'T';
  req.OrderPrice2 = 1.5;
  Fill(req.ParticipantNo, "P1");
  Fill(req.QuoteRequestNo, "Q1");
  req.Reserved329 = 3;
  Fill(req.OrderNo, "ON1");
  Fill(req.SystemNo, "SN1");
  Fill(req.SystemNo2, "SN2");
  req.MatchPrice = 70010;
  req.MatchPrice2 = 2.5;
  req.MatchQty = 4;
  req.MatchQty2 = 1;
  req.TriggerPrice = 69000;
  req.AddOneIsValid = 'Y';
  req.ForceClose = 'N';
  req.OrderState = '6';
  ASSERT_EQ(offsetof(TOrderInputReq, ParticipantNo), 191u);
  ASSERT_EQ(offsetof(TOrderInputReq, OrderState), 381u);

  TOrder o{};
  PipeToOrderInput(req, o);
  EXPECT_STREQ(o.Insert.UserNo, "U1");
  EXPECT_STREQ(o.Insert.Sign, "S1");
  EXPECT_EQ(LegKeyText(reinterpret_cast<const TLegKey&>(o.Insert.Contract)), "SHFE|F|CU|2109");
  EXPECT_EQ(o.Insert.OrderWay, 'P');
  EXPECT_EQ(o.Insert.Direct, 'S');
  EXPECT_EQ(+o.Insert.OrderQty, 9);
  EXPECT_EQ(o.Insert.Offset2, 'T');
  EXPECT_EQ(+o.Insert.OrderPrice2, 1.5);
  EXPECT_EQ(+o.Insert.OrderQty2, 0);
  EXPECT_STREQ(o.ParticipantNo, "P1");
  EXPECT_STREQ(o.Insert.QuoteRequestNo, "Q1");
  EXPECT_EQ(o.Reserved329, 3);
  EXPECT_STREQ(o.OrderNo, "ON1");
  EXPECT_STREQ(o.SystemNo, "SN1");
  EXPECT_STREQ(o.SystemNo2, "SN2");
  EXPECT_EQ(o.MatchPrice, 70010);
  EXPECT_EQ(o.MatchPrice2, 2.5);
  EXPECT_EQ(o.MatchQty, 4);
  EXPECT_EQ(o.MatchQty2, 1);
  EXPECT_EQ(+o.Insert.TriggerPrice, 69000);
  EXPECT_EQ(o.Insert.ReqFlag2, 'Y');
  EXPECT_EQ(o.Insert.ForceClose, 'N');
  EXPECT_EQ(o.OrderState, '6');
  EXPECT_EQ(o.StateFlag1, 'Y');
}

TEST(TradeConvertTest, OrderRowBackIntoHubOrder) {
  auto order = SampleOrder();
  order->Insert.RefOrderId = 0;
  order->Insert.AutoClose = 'N';
  order->Insert.BestPrice = 0;
  Fill(order->LastDateTime, "2026-12-16 09:30:00");
  TOrderData row{};
  OrderToPipe(*order, row);
  TOrder back{};
  PipeToOrderState(row, back);
  EXPECT_EQ(0, std::memcmp(&back.Insert, &order->Insert, sizeof back.Insert));
  EXPECT_EQ(back.OrderId, 4242);
  EXPECT_STREQ(back.LastDateTime, "2026-12-16 09:30:00");
  EXPECT_STREQ(back.LocalNo, "LOC1");
  EXPECT_EQ(back.StateValue2, 77u);
  EXPECT_EQ(back.ErrorText[0], '\0');
}

struct MatchFixture : ::testing::Test {
  TOrder order{};
  TMatch match{};
  void SetUp() override {
    ContractTextToKey("DCE|S|SP|a2109|a2201", order.Insert.Contract);
    order.Insert.OrderWay = 'E';
    order.Insert.OrderPrice = 12.5;
    order.Insert.OrderType = '2';
    Fill(order.LocalNo, kTradeGbk20);
    Fill(order.SystemNo, kGbk50);
    Fill(order.ParticipantNo, "PART");
    Fill(order.TraderNo, "TRADER");
    Fill(match.Sign, "SIGN");
    ContractTextToLegKey("ZCE|F|AP|605", match.Contract);
    Fill(match.MatchNo, "M1");
    Fill(match.UserNo, "U1");
    match.Direct = 'B';
    match.Offset = 'O';
    match.Hedge = 'T';
    match.MatchNumber = 8;
    match.MatchFlag1 = 'f';
    Fill(match.OrderNo, "ON");
    Fill(match.SystemNo, "SYS");
    Fill(match.MatchDateTime, "2026-12-16 09:00:00");
    Fill(match.MatchDateTime2, "2026-12-16\x01" "21:00:00");
    match.MatchPrice = 11.5;
    match.MatchQty = 2;
    match.Deleted = 'N';
    Fill(match.CurrencyNo, "CNY");
    match.MatchFee = 0.5;
    match.Premium = 1.5;
    match.MatchValue2 = 2.5;
    match.MatchValue3 = 3.5;
    Fill(match.MatchText1, "T1");
    match.MatchFlag4 = 'g';
    match.MatchValue4 = 4.5;
  }
};

TEST_F(MatchFixture, GoldenOffsetsWithOrder) {
  match.Order = &order;
  TMatchData row{};
  MatchToPipe(match, row, false);
  const void* p = &row;
  EXPECT_EQ(TextAt(p, 0, 21), "M1");
  EXPECT_EQ(TextAt(p, 21, 21), "U1");
  EXPECT_EQ(TextAt(p, 42, 21), "SIGN");
  EXPECT_EQ(TextAt(p, 63, 101), "ZCE|F|AP|605");
  EXPECT_EQ(At<char>(p, 164), 'E');
  EXPECT_EQ(At<char>(p, 165), 'B');
  EXPECT_EQ(At<char>(p, 166), 'O');
  EXPECT_EQ(At<char>(p, 167), 'T');
  EXPECT_EQ(At<std::int32_t>(p, 168), 8);
  EXPECT_EQ(At<char>(p, 172), 'f');
  EXPECT_EQ(TextAt(p, 173, 21), "ON");
  EXPECT_EQ(TextAt(p, 194, 51), "SYS");
  EXPECT_EQ(TextAt(p, 245, 21), "2026-12-16 09:00:00");
  EXPECT_EQ(TextAt(p, 266, 21), "2026-12-16\x01" "21:00:00");
  EXPECT_EQ(At<double>(p, 287), 11.5);
  EXPECT_EQ(At<std::int32_t>(p, 295), 2);
  EXPECT_EQ(TextAt(p, 299, 21), "CNY");
  EXPECT_EQ(At<double>(p, 320), 0.5);
  EXPECT_EQ(At<double>(p, 328), 1.5);
  EXPECT_EQ(At<double>(p, 336), 2.5);
  EXPECT_EQ(TextAt(p, 344, 11), "T1");
  EXPECT_EQ(At<char>(p, 355), 'g');
  EXPECT_EQ(At<char>(p, 356), 'N');
  EXPECT_EQ(At<double>(p, 357), 4.5);
  EXPECT_EQ(At<double>(p, 365), 12.5);
  EXPECT_EQ(At<char>(p, 373), '2');
  EXPECT_EQ(TextAt(p, 374, 21), kTradeGbk20);
  EXPECT_EQ(TextAt(p, 395, 51), kGbk50);
  EXPECT_EQ(TextAt(p, 446, 11), "PART");
  EXPECT_EQ(TextAt(p, 457, 11), "TRADER");
  EXPECT_EQ(At<char>(p, 468), 'C');  // spread order (key letter 'm')
  EXPECT_EQ(At<double>(p, 469), 3.5);
}

TEST_F(MatchFixture, OrderPartStaysZeroWithoutOrderOrWhenCapped) {
  TMatchData row{};
  MatchToPipe(match, row, false);
  EXPECT_EQ(At<std::uint8_t>(&row, 164), 0);
  EXPECT_TRUE(AllZero(&row, 365, 469));

  match.Order = &order;
  TMatchData capped{};
  MatchToPipe(match, capped, true);
  EXPECT_EQ(0, std::memcmp(&row, &capped, sizeof row));

  ContractTextToKey("ZCE|F|AP|605", order.Insert.Contract);
  TMatchData plain{};
  MatchToPipe(match, plain, false);
  EXPECT_EQ(At<char>(&plain, 468), 'S');
}

TEST(TradeConvertTest, PositionGoldenOffsetsAndWayBack) {
  TPosition pos{};
  Fill(pos.Sign, "SIGN");
  ContractTextToLegKey("DCE|O|M|2109P3000", pos.Contract);
  Fill(pos.PositionNo, kGbk50);
  Fill(pos.UserNo, kTradeGbk20);
  pos.Direct = 'S';
  pos.Hedge = 'T';
  pos.PositionNumber1 = 11;
  pos.PositionFlag1 = 'p';
  pos.IsCombDerived = 'N';
  Fill(pos.MatchNo, "MN");
  Fill(pos.OpenDate, "2026-12-01");
  pos.OpenPrice = 100.5;
  pos.PositionQty = 6;
  Fill(pos.PositionText1, "PT1");
  Fill(pos.CurrencyNo, "CNY");
  pos.ProfitCalcPrice = 101.5;
  pos.FloatProfit = -1.5;
  pos.FloatProfitTrade = -2.5;
  pos.PreSettlePrice = 99.5;
  pos.Deposit = 1000.5;
  pos.Deposit2 = 1001.5;
  pos.PositionValue1 = 5.5;
  pos.PositionNumber2 = 12;
  Fill(pos.PositionText2, "PT2");
  pos.PositionValue2 = 6.5;
  pos.PrePositionQty = 2;
  for (int i = 0; i < 6; ++i) pos.PositionValues[i] = 10.0 + i;
  pos.PositionValue3 = 7.5;
  pos.PositionType = 'D';
  Fill(pos.PositionText3, "PT3");
  pos.PositionValue4 = 8.5;

  TPositionData row{};
  PositionToPipe(pos, row);
  const void* p = &row;
  EXPECT_EQ(TextAt(p, 0, 51), kGbk50);
  EXPECT_EQ(TextAt(p, 51, 21), kTradeGbk20);
  EXPECT_EQ(TextAt(p, 72, 21), "SIGN");
  EXPECT_EQ(TextAt(p, 93, 101), "DCE|O|M|2109P3000");
  EXPECT_EQ(At<char>(p, 194), 'S');
  EXPECT_EQ(At<char>(p, 195), 'T');
  EXPECT_EQ(At<std::int32_t>(p, 196), 11);
  EXPECT_EQ(At<char>(p, 200), 'p');
  EXPECT_EQ(At<char>(p, 201), 'N');
  EXPECT_EQ(TextAt(p, 202, 21), "MN");
  EXPECT_EQ(TextAt(p, 223, 21), "2026-12-01");
  EXPECT_EQ(TextAt(p, 244, 11), "PT1");
  EXPECT_EQ(TextAt(p, 255, 21), "CNY");
  EXPECT_EQ(At<double>(p, 276), 1000.5);
  EXPECT_EQ(At<double>(p, 284), 1001.5);
  EXPECT_EQ(At<std::int32_t>(p, 292), 6);
  EXPECT_EQ(At<std::int32_t>(p, 296), 2);
  EXPECT_EQ(At<double>(p, 300), 100.5);
  EXPECT_EQ(At<double>(p, 308), 101.5);
  EXPECT_EQ(At<double>(p, 316), 99.5);
  EXPECT_EQ(At<double>(p, 324), -1.5);
  EXPECT_EQ(At<double>(p, 332), -2.5);
  EXPECT_EQ(At<std::int32_t>(p, 340), 12);
  EXPECT_EQ(TextAt(p, 344, 11), "PT2");
  EXPECT_EQ(At<double>(p, 355), 6.5);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At<double>(p, 363 + 8 * i), 10.0 + i);
  EXPECT_EQ(At<double>(p, 411), 5.5);
  EXPECT_EQ(At<double>(p, 419), 7.5);
  EXPECT_EQ(At<char>(p, 427), 'D');
  EXPECT_EQ(TextAt(p, 428, 21), "PT3");
  EXPECT_EQ(At<double>(p, 449), 8.5);

  TPosition back{};
  PipeToPosition(row, back);
  EXPECT_EQ(0, std::memcmp(&back.Contract, &pos.Contract, sizeof pos.Contract));
  EXPECT_STREQ(back.Sign, "SIGN");
  EXPECT_STREQ(back.PositionNo, kGbk50);
  EXPECT_STREQ(back.UserNo, kTradeGbk20);
  EXPECT_EQ(back.PositionQty, 6);
  EXPECT_EQ(back.PositionNumber2, 12);
  EXPECT_EQ(back.FloatProfitTrade, -2.5);
  EXPECT_EQ(back.PositionValue2, 6.5);
  EXPECT_EQ(back.PositionValues[2], 12.0);
  EXPECT_EQ(back.PositionValues[3], 0.0);  // not carried back
  EXPECT_EQ(back.PositionValue1, 0.0);
  EXPECT_EQ(back.PositionValue3, 0.0);
  EXPECT_EQ(back.PositionText3[0], '\0');
  EXPECT_EQ(back.PositionValue4, 0.0);
  EXPECT_EQ(back.PositionType, 'D');
}

TEST(TradeConvertTest, MoneyGoldenOffsets) {
  TMoney m{};
  Fill(m.Sign, "SIGN");
  Fill(m.UserNo, kTradeGbk20);
  Fill(m.CurrencyNo, "CNY");
  Fill(m.UpdateTime, "09:30:00");
  // Give every double of the hub record its own value.
  struct Pair { double TMoney::*field; std::size_t pipe; };
  const Pair pairs[] = {
      {&TMoney::FrozenFee, 71}, {&TMoney::FrozenDeposit, 79}, {&TMoney::Fee, 87},
      {&TMoney::Deposit, 95}, {&TMoney::FloatProfit, 103}, {&TMoney::FloatProfitTBT, 111},
      {&TMoney::CoverProfit, 119}, {&TMoney::CoverProfitTBT, 127}, {&TMoney::PreBalance, 135},
      {&TMoney::PrevEquity, 143}, {&TMoney::PreAvailable, 151}, {&TMoney::StaticEquity, 159},
      {&TMoney::Equity, 167}, {&TMoney::Available, 175}, {&TMoney::CanCashOut, 183},
      {&TMoney::OptionEquity, 191}, {&TMoney::OptionMarketValue, 199}, {&TMoney::PremiumIn, 207},
      {&TMoney::PremiumOut, 215}, {&TMoney::OptionPremium, 223}, {&TMoney::CashIn, 231},
      {&TMoney::CashOut, 239}, {&TMoney::NetCashInOut, 247}, {&TMoney::Deduction, 255},
      {&TMoney::ReserveBalance, 263}, {&TMoney::RiskRate, 271}, {&TMoney::RiskRateInverse, 279},
      {&TMoney::NetProfit, 287}, {&TMoney::ReturnRate, 295}, {&TMoney::MoneyValue436, 372},
      {&TMoney::MoneyValue543, 444}, {&TMoney::AdjustFund, 452}};
  double v = 1.0;
  for (const auto& pr : pairs) m.*pr.field = v++;
  for (int i = 0; i < 6; ++i) m.MortgageValues[i] = 100.0 + i;
  for (int i = 0; i < 6; ++i) m.SpecProductValues[i] = 200.0 + i;
  m.MoneyValue180[0] = 300.0;
  m.MoneyValue180[1] = 301.0;
  m.MoneyValue180[2] = 302.0;
  m.Deposit2 = 999.0;  // has no place in the row

  TMoneyData row{};
  MoneyToPipe(m, row);
  const void* p = &row;
  EXPECT_EQ(TextAt(p, 0, 21), kTradeGbk20);
  EXPECT_EQ(TextAt(p, 21, 21), "SIGN");
  EXPECT_EQ(TextAt(p, 42, 21), "CNY");
  EXPECT_TRUE(AllZero(p, 63, 71));
  v = 1.0;
  for (const auto& pr : pairs) EXPECT_EQ(At<double>(p, pr.pipe), v++) << pr.pipe;
  EXPECT_EQ(TextAt(p, 303, 21), "09:30:00");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At<double>(p, 324 + 8 * i), 100.0 + i);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At<double>(p, 380 + 8 * i), 200.0 + i);
  EXPECT_EQ(At<double>(p, 428), 301.0);
  EXPECT_EQ(At<double>(p, 436), 302.0);
}

TEST(TradeConvertTest, LoginGoldenOffsets) {
  auto login = std::make_unique<TLogin>();
  TLogin& l = *login;
  std::memset(&l, 0, sizeof l);
  Fill(l.Sign, "SIGN");
  Fill(l.UserNo, kTradeGbk20);
  Fill(l.UserText, "张三");
  Fill(l.TradeApi, "CtpGateway");
  Fill(l.TradeDate, "20261216");
  for (int i = 0; i < 64; ++i) l.Rights[i] = static_cast<std::uint8_t>(i + 1);
  l.UserType = 't';
  Fill(l.Password, "secret");
  l.Status = kTipReady;
  l.LoginOk = 'Y';
  l.Cloud = 'N';
  l.LoginState = 3;
  Fill(l.CompanyNo, "COMP");
  Fill(l.SiteAddrNo, "SITE");
  Fill(l.ExtNo, "EXT");
  Fill(l.ExtText1, "E1");
  l.ExtValue = 55;
  Fill(l.ExtText2, "E2");
  Fill(l.OpenExtra, "OX");

  TLoginInfo info{};
  LoginToPipe(l, info);
  const void* p = &info;
  EXPECT_EQ(TextAt(p, 0, 21), kTradeGbk20);
  EXPECT_EQ(TextAt(p, 21, 21), "SIGN");
  EXPECT_EQ(TextAt(p, 42, 41), "\xE5\xBC\xA0\xE4\xB8\x89");  // 张三 in UTF-8
  EXPECT_EQ(TextAt(p, 83, 21), "CtpGateway");
  EXPECT_EQ(TextAt(p, 104, 11), "20261216");
  EXPECT_EQ(At<std::uint8_t>(p, 115), 2);
  EXPECT_EQ(At<std::uint8_t>(p, 116), 1);
  EXPECT_EQ(At<std::uint8_t>(p, 178), 63);
  EXPECT_EQ(At<std::uint8_t>(p, 179), 0);  // 63 bytes only
  EXPECT_EQ(At<char>(p, 180), 't');
  EXPECT_EQ(TextAt(p, 181, 21), "secret");
  EXPECT_EQ(At<std::uint8_t>(p, 202), 1);
  EXPECT_EQ(At<std::uint8_t>(p, 203), 1);
  EXPECT_EQ(At<std::uint8_t>(p, 204), 0);
  EXPECT_EQ(At<std::int32_t>(p, 205), 3);
  EXPECT_TRUE(AllZero(p, 209, 414));
  EXPECT_EQ(TextAt(p, 414, 11), "COMP");
  EXPECT_EQ(TextAt(p, 425, 21), "SITE");
  EXPECT_EQ(At<std::uint32_t>(p, 446), 0u);
  EXPECT_TRUE(AllZero(p, 450, 651));
  EXPECT_EQ(TextAt(p, 651, 11), "EXT");
  EXPECT_EQ(TextAt(p, 662, 21), "E1");
  EXPECT_EQ(At<std::int32_t>(p, 683), 55);
  EXPECT_EQ(TextAt(p, 687, 21), "E2");
  EXPECT_EQ(TextAt(p, 708, 21), "OX");

  l.LoginOk = 'N';
  l.Status = 21;
  l.Cloud = 'Y';
  Fill(l.CloudText, "云");
  TLoginInfo second{};
  LoginToPipe(l, second);
  EXPECT_EQ(At<std::uint8_t>(&second, 115), 10);
  EXPECT_EQ(At<std::uint8_t>(&second, 202), 0);
  EXPECT_EQ(At<std::uint8_t>(&second, 203), 0);
  EXPECT_EQ(At<std::uint8_t>(&second, 204), 1);
  EXPECT_NE(At<std::uint32_t>(&second, 446), 0u);
  EXPECT_EQ(TextAt(&second, 450, 201), "\xE4\xBA\x91");
}

TEST(TradeConvertTest, Utf8EncodesEachUtf16UnitOnItsOwn) {
  // U+1F600 arrives as a surrogate pair and leaves as two 3-byte groups.
  const char src[8] = "\xF0\x9F\x98\x80";
  char out[16];
  TextToUtf8(out, src, platform::kCodePageUtf8);
  EXPECT_EQ(std::string(out), "\xED\xA0\xBD\xED\xB8\x80");
}

TEST(TradeConvertTest, Utf8IsCutAtAWholeUnit) {
  // 10 GBK characters make 30 bytes of UTF-8; a char[21] keeps 6 whole characters.
  char out[21];
  std::memset(out, 0x7F, sizeof out);
  TextToUtf8(out, kTradeGbk20);
  EXPECT_EQ(std::strlen(out), 18u);
  EXPECT_TRUE(AllZero(out, 18, 21));
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(RecordText, Utf16UnitsStopAtTheirTerminatorAndTheRoom) {
  const char16_t text[6] = {u'A', 0x00E9, 0x4E2D, 0xD83D, 0xDE00, 0};
  char out[16];
  Utf16ToUtf8(out, sizeof out, text, 6);
  EXPECT_EQ(std::string(out), "A\xC3\xA9\xE4\xB8\xAD\xED\xA0\xBD\xED\xB8\x80");
  char small[7];
  Utf16ToUtf8(small, sizeof small, text, 6);
  EXPECT_EQ(std::string(small), "A\xC3\xA9\xE4\xB8\xAD");
  const char16_t unterminated[2] = {u'x', u'y'};
  Utf16ToUtf8(out, sizeof out, unterminated, 2);
  EXPECT_EQ(std::string(out), "xy");
}

TEST(RecordText, CopyTextNeverSplitsADoubleByteCharacter) {
  struct Case {
    const char* src;
    std::size_t room;
    const char* expected;
  };
  const Case cases[] = {
      {"abc", 10, "abc"},
      {"一二", 4, "一二"},
      {"一二", 3, "一"},
      {"a一", 2, "a"},
      {"\x81", 5, "\x81"},  // a lone lead byte at the end fits as it is
  };
  for (const auto& c : cases) {
    char dst[16];
    std::memset(dst, 0x7F, sizeof dst);
    CopyText(dst, c.room + 1, c.src, std::strlen(c.src) + 1);
    EXPECT_STREQ(dst, c.expected) << c.src;
  }
}

}  // namespace
}  // namespace korvane
