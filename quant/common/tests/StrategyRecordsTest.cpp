// The strategy frame's records byte for byte: the heads QuantLink and
// StrategyHost put on the pipe, the configuration with its defaults, and a
// field at each offset the writers' layouts give for every record.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "FrameBuild.h"
#include "korvane/QuantLinkApi.h"
#include "korvane/StrategyPipe.h"

namespace korvane::quant {
namespace {

// Values whose lowest byte is 7, for the double and float fields.
const double kD7 = std::bit_cast<double>(0x4000000000000007ull);
// Stored little-endian its bytes are 07 00 E0 40, so the byte at the field's own offset is 7, the
// marker the record test looks for. A plain 7.0f is 0x40E00000 and would leave 0 there.
const float kF7 = std::bit_cast<float>(0x40E00007u);

// Reads a T from any byte offset. The copy through memcpy matters because fields here sit at
// unaligned offsets, such as a double at 475, where reading through a cast pointer would be
// undefined. Nothing checks the range: offset + sizeof(T) must stay inside the object.
template <typename T>
T At(const void* base, size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(base) + offset, sizeof v);
  return v;
}

// Pins the 25-byte head in front of a configuration body. The expected numbers are written out
// rather than taken from FrameHead, so a field that moves in the struct fails here instead of
// moving the expectation with it.
TEST(StrategyFrameBytes, ConfigRequestHead) {
  FrameBuilder b(FrameSide::QuantLink, 4242);
  StrategyConfig cfg = DefaultStrategyConfig();
  // The default for this last byte of the configuration is 0. A non-zero value makes it possible
  // to see that the body was copied right to its end.
  cfg.BacktestWorker = 'N';
  b.Begin(StrategyMsg::ConfigRequest, 0, sizeof cfg, 1);
  ASSERT_TRUE(b.Append(&cfg, sizeof cfg));
  const std::uint8_t* f = b.Finish();
  // 25 head bytes plus the 12,823 of the configuration.
  EXPECT_EQ(b.Length(), 12848u);
  EXPECT_EQ(At<std::uint16_t>(f, 0), 1);      // ProtocolVer: QuantLink
  EXPECT_EQ(At<std::uint16_t>(f, 2), 2);      // ProtocolId
  EXPECT_EQ(At<std::uint32_t>(f, 8), 4242u);  // SenderId
  EXPECT_EQ(f[12], 0);                        // Chain
  EXPECT_EQ(At<std::uint32_t>(f, 13), 12848u);
  // The size and the count given to Begin, each held in 16 bits. The 32-bit total at offset 13
  // counts the head too, so it is 25 larger than this size.
  EXPECT_EQ(At<std::uint16_t>(f, 17), 12823);
  EXPECT_EQ(At<std::uint16_t>(f, 19), 1);
  EXPECT_EQ(At<std::uint32_t>(f, 21), 0u);
  // The body starts at 25 and its last byte is 12,822 further on: index 12,847 of a frame of
  // 12,848 bytes.
  EXPECT_EQ(f[25 + 12822], 'N');
}

// The smallest body, a single byte, compared as a whole frame. This also covers bytes that the
// configuration test skips, such as 4 to 7, which must be 0.
TEST(StrategyFrameBytes, StrategyStartedIs26Bytes) {
  FrameBuilder b(FrameSide::StrategyHost, 99);
  b.Begin(StrategyMsg::StrategyStarted, 0, 1, 1);
  // Extend adds room to the body without a source to copy from. The byte is not written here, yet
  // the comparison expects 0 for it.
  b.Extend(1);
  const std::uint8_t* f = b.Finish();
  // In order: sender side 0 (QuantLink's frames carry 1), message 1, four zero bytes, sender 99,
  // chain 0, total length 26, body size 1, count 1, request 0, and the one body byte. Numbers have
  // their low byte first.
  const std::uint8_t want[26] = {0, 0, 1, 0, 0, 0, 0, 0, 99, 0, 0, 0, 0, 26, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
  // The length has to be right before the comparison, which reads 26 bytes whatever the builder
  // holds.
  ASSERT_EQ(b.Length(), 26u);
  EXPECT_EQ(std::memcmp(f, want, sizeof want), 0);
}

// One builder is used for frame after frame, and Extend hands out room the caller may fill only in
// part. Bytes left from the frame before would then go out on the pipe as if they were data.
TEST(StrategyFrameBytes, BuilderLeavesNoBytesOfTheFrameBefore) {
  FrameBuilder b(FrameSide::StrategyHost, 1);
  std::vector<std::uint8_t> junk(2000, 0xAB);
  b.Begin(StrategyMsg::EZQU_TRD_LogRecordNotice, 0, 523, 1);
  // Puts 0xAB where the second frame's body will lie, so that a byte not cleared shows up as
  // non-zero.
  b.Append(junk.data(), junk.size());
  b.Finish();
  b.Begin(StrategyMsg::EZQU_TRD_LogRecordNotice, 0, 523, 1);
  std::uint8_t* body = b.Extend(sizeof(StrategyLogRecord));
  // Extend answers null when the room asked for does not fit, so the pointer is checked before the
  // loop reads through it.
  ASSERT_NE(body, nullptr);
  for (size_t i = 0; i < sizeof(StrategyLogRecord); ++i) ASSERT_EQ(body[i], 0) << "byte " << i;
  // Nothing passes 32,767 bytes.
  EXPECT_EQ(b.Extend(32767), nullptr);
}

// Checks the defaults at literal offsets, so a wrong default and a shifted field both fail. Odd
// positions such as the double at 475, right behind the one-byte Hedge at 474, hold only while the
// struct is packed without padding.
TEST(StrategyConfigBytes, OffsetsAndDefaults) {
  StrategyConfig c = DefaultStrategyConfig();
  const auto* p = reinterpret_cast<const std::uint8_t*>(&c);
  EXPECT_EQ(At<std::uint32_t>(p, 0), 1u);
  EXPECT_EQ(At<std::int32_t>(p, 4), 200);
  EXPECT_EQ(static_cast<std::int8_t>(p[52]), 1);
  EXPECT_EQ(At<double>(p, 475), 1000000.0);
  EXPECT_EQ(p[484], 'Q');
  EXPECT_EQ(At<std::int32_t>(p, 485), 1);
  EXPECT_EQ(At<std::int32_t>(p, 505), 1);
  EXPECT_EQ(At<double>(p, 509), 0.08);
  EXPECT_EQ(p[517], 1);
  EXPECT_EQ(At<double>(p, 518), 1.0);
  EXPECT_EQ(p[526], 1);
  EXPECT_EQ(At<double>(p, 527), 1.0);
  EXPECT_EQ(p[549], 1);
  // Each of the 50 slots is 132 bytes long and has this value at its byte 127: slot 0 at 681, slot
  // 49 at 7149. The slots end at 554 + 50 * 132 = 7154, where SubContCount begins.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(At<std::uint32_t>(p, 554 + 132 * i + 127), 2000u) << "slot " << i;
  // ContCount is 0 although every slot already carries its default of 2000, so a filled slot does
  // not mean a slot in use.
  EXPECT_EQ(At<std::uint32_t>(p, 550), 0u);
  EXPECT_EQ(p[474], 0);
  EXPECT_EQ(p[12822], 0);

  // A field written through its name lands at the listed offset.
  struct Case {
    // For an array the offset is start + element size + place in the element, always for element
    // 1, so that the element size is tested too. Param[1].ValueType is 8172 + 155 + 52 = 8379.
    size_t offset;
    std::uint8_t marker;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*set)(StrategyConfig&);
  } cases[] = {
      {52, 2, [](StrategyConfig& x) { x.OrderWay = 2; }},
      {54, 'A', [](StrategyConfig& x) { x.UserNo[0][0] = 'A'; }},
      {264 + 21, 'S', [](StrategyConfig& x) { x.Sign[1][0] = 'S'; }},
      {474, 'T', [](StrategyConfig& x) { x.Hedge = 'T'; }},
      {550, 3, [](StrategyConfig& x) { x.ContCount = 3; }},
      {554 + 132 + 101, 'M', [](StrategyConfig& x) { x.ContValue[1].KLineType = 'M'; }},
      {7154, 2, [](StrategyConfig& x) { x.SubContCount = 2; }},
      {7158 + 101, 'Z', [](StrategyConfig& x) { x.SubContNo[1][0] = 'Z'; }},
      {8168, 4, [](StrategyConfig& x) { x.ParamCount = 4; }},
      {8172 + 155 + 52, 2, [](StrategyConfig& x) { x.Param[1].ValueType = 2; }},
      {12822, 'Y', [](StrategyConfig& x) { x.BacktestWorker = 'Y'; }},
  };
  for (const Case& k : cases) {
    StrategyConfig x;
    // Starts from zeros, not from the defaults: the marker can then come only from the setter, and
    // no default can match it by chance.
    std::memset(&x, 0, sizeof x);
    k.set(x);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&x)[k.offset], k.marker) << "offset " << k.offset;
  }
}

// A text key may fill its field with no terminating NUL, so its length must be bounded by the
// field and not only by a search for NUL.
TEST(StrategyConfigBytes, TextKeyStaysWithinItsField) {
  StrategyParam p;
  std::memset(&p, 'x', sizeof p);  // no NUL anywhere: key, type and value run together
  // 2 is not a NUL either, so the run of non-zero bytes stays unbroken.
  p.KeyType = 2;
  std::string_view key = StrategyParamText(p.Key);
  EXPECT_EQ(key.size(), 51u);
  // The view points into the record and copies nothing, so it is valid only as long as the
  // parameter it came from.
  EXPECT_EQ(key.data(), p.Key.Text);
  // The text and its NUL overwrite only the front of the field and the old x bytes stay behind
  // them. The view must therefore end at the first NUL, not at the field's end.
  std::strcpy(p.Key.Text, "周期");
  EXPECT_EQ(StrategyParamText(p.Key), "周期");
}

// A field at each listed offset of every record: a marker written through
// the field's name is found at the offset the writer's layout gives.
TEST(StrategyRecordBytes, FieldsAtTheirOffsets) {
  struct Case {
    const char* what;
    // The record's sizeof, used to make a buffer of exactly that many bytes. The offset must be
    // smaller, since the buffer is indexed with it unchecked.
    size_t size;
    size_t offset;
    // Takes void* so that one table can hold setters for many record types. Each lambda casts to
    // its own record, which must be the type whose size stands in the same row.
    void (*set)(void*);
  };
  // Integer fields wider than a byte work with a plain 7, as the low byte comes first. Sums spell
  // out nesting: Sessions[15] is 483 + 15 * 14 = 693, and Mark.Price is 59 + 107 = 166, a place
  // inside the Mark that starts at 59.
  const Case cases[] = {
      {"ContractRecord.ExchangeNo", sizeof(ContractRecord), 303, [](void* r) { static_cast<ContractRecord*>(r)->ExchangeNo[0] = 7; }},
      {"ContractRecord.CommodityType", sizeof(ContractRecord), 386, [](void* r) { static_cast<ContractRecord*>(r)->CommodityType = 7; }},
      {"ContractRecord.PricePrec", sizeof(ContractRecord), 456, [](void* r) { static_cast<ContractRecord*>(r)->PricePrec = 7; }},
      {"ContractRecord.SessionCount", sizeof(ContractRecord), 479, [](void* r) { static_cast<ContractRecord*>(r)->SessionCount = 7; }},
      {"ContractRecord.Sessions[15]", sizeof(ContractRecord), 483 + 15 * 14, [](void* r) { static_cast<ContractRecord*>(r)->Sessions[15].Stamp = 7; }},
      {"SeriesDesc.KLineSlice", sizeof(SeriesDesc), 102, [](void* r) { static_cast<SeriesDesc*>(r)->KLineSlice = 7; }},
      {"ServerStateRecord.UserNo", sizeof(ServerStateRecord), 2, [](void* r) { static_cast<ServerStateRecord*>(r)->UserNo[0] = 7; }},
      {"SwitchUserRecord.Sign", sizeof(SwitchUserRecord), 21, [](void* r) { static_cast<SwitchUserRecord*>(r)->Sign[0] = 7; }},
      {"UnderlyingChangeRecord.NewCont", sizeof(UnderlyingChangeRecord), 202, [](void* r) { static_cast<UnderlyingChangeRecord*>(r)->NewCont[0] = 7; }},
      {"LiveOrderRecord.Cont", sizeof(LiveOrderRecord), 46, [](void* r) { static_cast<LiveOrderRecord*>(r)->Cont[0] = 7; }},
      {"LiveOrderRecord.OrderQty", sizeof(LiveOrderRecord), 192, [](void* r) { static_cast<LiveOrderRecord*>(r)->OrderQty = 7; }},
      {"LiveOrderRecord.OrderState", sizeof(LiveOrderRecord), 249, [](void* r) { static_cast<LiveOrderRecord*>(r)->OrderState = 7; }},
      {"LiveOrderRecord.OrderId", sizeof(LiveOrderRecord), 250, [](void* r) { static_cast<LiveOrderRecord*>(r)->OrderId = 7; }},
      {"LiveOrderRecord.ErrorText", sizeof(LiveOrderRecord), 291, [](void* r) { static_cast<LiveOrderRecord*>(r)->ErrorText[0] = 7; }},
      {"LiveOrderRecord.UpdateTime", sizeof(LiveOrderRecord), 513, [](void* r) { static_cast<LiveOrderRecord*>(r)->UpdateTime[0] = 7; }},
      {"OrderInsertAnswerRecord.OrderId", sizeof(OrderInsertAnswerRecord), 4, [](void* r) { static_cast<OrderInsertAnswerRecord*>(r)->OrderId = 7; }},
      {"StrategyFillRecord.OrderNo", sizeof(StrategyFillRecord), 146, [](void* r) { static_cast<StrategyFillRecord*>(r)->OrderNo[0] = 7; }},
      {"StrategyFillRecord.MatchQty", sizeof(StrategyFillRecord), 175, [](void* r) { static_cast<StrategyFillRecord*>(r)->MatchQty = 7; }},
      {"StrategyFillRecord.MatchNo", sizeof(StrategyFillRecord), 239, [](void* r) { static_cast<StrategyFillRecord*>(r)->MatchNo[0] = 7; }},
      {"StrategyPositionRecord.Cont", sizeof(StrategyPositionRecord), 93, [](void* r) { static_cast<StrategyPositionRecord*>(r)->Cont[0] = 7; }},
      {"StrategyPositionRecord.PositionQty", sizeof(StrategyPositionRecord), 204, [](void* r) { static_cast<StrategyPositionRecord*>(r)->PositionQty = 7; }},
      {"StrategyPositionRecord.PositionPrice", sizeof(StrategyPositionRecord), 212, [](void* r) { static_cast<StrategyPositionRecord*>(r)->PositionPrice = kD7; }},
      {"ExchangeStateRecord.TradeState", sizeof(ExchangeStateRecord), 74, [](void* r) { static_cast<ExchangeStateRecord*>(r)->TradeState = 7; }},
      {"ExchangeStateRecord.CommodityNo", sizeof(ExchangeStateRecord), 75, [](void* r) { static_cast<ExchangeStateRecord*>(r)->CommodityNo[0] = 7; }},
      {"StrategyMoneyRecord.CurrencyNo", sizeof(StrategyMoneyRecord), 42, [](void* r) { static_cast<StrategyMoneyRecord*>(r)->CurrencyNo[0] = 7; }},
      {"StrategyMoneyRecord.Equity", sizeof(StrategyMoneyRecord), 143, [](void* r) { static_cast<StrategyMoneyRecord*>(r)->Equity = kD7; }},
      {"StrategyMoneyRecord.Available", sizeof(StrategyMoneyRecord), 151, [](void* r) { static_cast<StrategyMoneyRecord*>(r)->Available = kD7; }},
      {"StrategyMoneyRecord.Text159", sizeof(StrategyMoneyRecord), 159, [](void* r) { static_cast<StrategyMoneyRecord*>(r)->Text159[0] = 7; }},
      {"StrategyCalcParamRecord.ContractNo", sizeof(StrategyCalcParamRecord), 42, [](void* r) { static_cast<StrategyCalcParamRecord*>(r)->ContractNo[0] = 7; }},
      {"StrategyCalcParamRecord.Numbers", sizeof(StrategyCalcParamRecord), 164, [](void* r) { static_cast<StrategyCalcParamRecord*>(r)->Numbers[0] = 7; }},
      {"QuantOrderReq.Cont", sizeof(QuantOrderReq), 42, [](void* r) { static_cast<QuantOrderReq*>(r)->Cont[0] = 7; }},
      {"QuantOrderReq.Direct", sizeof(QuantOrderReq), 167, [](void* r) { static_cast<QuantOrderReq*>(r)->Direct = 7; }},
      {"QuantOrderReq.OrderPrice", sizeof(QuantOrderReq), 170, [](void* r) { static_cast<QuantOrderReq*>(r)->OrderPrice = kD7; }},
      {"QuantOrderReq.OrderQty", sizeof(QuantOrderReq), 188, [](void* r) { static_cast<QuantOrderReq*>(r)->OrderQty = 7; }},
      {"QuantOrderReq.Remark", sizeof(QuantOrderReq), 193, [](void* r) { static_cast<QuantOrderReq*>(r)->Remark[0] = 7; }},
      {"QuantModifyReq.OrderId", sizeof(QuantModifyReq), 245, [](void* r) { static_cast<QuantModifyReq*>(r)->OrderId = 7; }},
      {"StrategyLogRecord.Text", sizeof(StrategyLogRecord), 22, [](void* r) { static_cast<StrategyLogRecord*>(r)->Text[0] = 7; }},
      {"StrategyAlertRecord.Time", sizeof(StrategyAlertRecord), 1, [](void* r) { static_cast<StrategyAlertRecord*>(r)->Time[0] = 7; }},
      {"PlotDefinition.Color", sizeof(PlotDefinition), 52, [](void* r) { static_cast<PlotDefinition*>(r)->Color = 7; }},
      {"PlotDefinition.SubChart", sizeof(PlotDefinition), 355, [](void* r) { static_cast<PlotDefinition*>(r)->SubChart = 7; }},
      {"PlotDefinition.Location", sizeof(PlotDefinition), 407, [](void* r) { static_cast<PlotDefinition*>(r)->Location = 7; }},
      {"PlotDefinition.StrategyId", sizeof(PlotDefinition), 408, [](void* r) { static_cast<PlotDefinition*>(r)->StrategyId = 7; }},
      {"StrategyPlotPoint.Value", sizeof(StrategyPlotPoint), 4, [](void* r) { static_cast<StrategyPlotPoint*>(r)->Value = kD7; }},
      {"PlotPointNoticeBody.Point", sizeof(PlotPointNoticeBody), 59, [](void* r) { static_cast<PlotPointNoticeBody*>(r)->Point.BarIndex = 7; }},
      {"TradeMarkBody.Mark.Price", sizeof(TradeMarkBody), 59 + 107, [](void* r) { static_cast<TradeMarkBody*>(r)->Mark.Price = kD7; }},
      {"StrategyStateRecord.Phase", sizeof(StrategyStateRecord), 5, [](void* r) { static_cast<StrategyStateRecord*>(r)->Phase = 7; }},
      {"BacktestReport.Days", sizeof(BacktestReport), 522, [](void* r) { static_cast<BacktestReport*>(r)->Days = 7; }},
      {"BacktestReport.MaxDrawdown", sizeof(BacktestReport), 558, [](void* r) { static_cast<BacktestReport*>(r)->MaxDrawdown = kD7; }},
      {"BacktestReport.Trips", sizeof(BacktestReport), 678, [](void* r) { static_cast<BacktestReport*>(r)->Trips = 7; }},
      {"BacktestReport.FallingStreak", sizeof(BacktestReport), 887, [](void* r) { static_cast<BacktestReport*>(r)->FallingStreak.Days = 7; }},
      {"BacktestReport.NetProfitFallTime", sizeof(BacktestReport), 1018, [](void* r) { static_cast<BacktestReport*>(r)->NetProfitFallTime = 7; }},
      {"OptimizeResult.Report", sizeof(OptimizeResult), 4654, [](void* r) { static_cast<OptimizeResult*>(r)->Report.InitialFunds = kD7; }},
      {"OptimizeRangeBody.Count", sizeof(OptimizeRangeBody), 5652, [](void* r) { static_cast<OptimizeRangeBody*>(r)->Count = 7; }},
      {"OptimizeTask.Constraints", sizeof(OptimizeTask), 5378, [](void* r) { static_cast<OptimizeTask*>(r)->Constraints[0].First = 7; }},
      {"StageRecord.Period", sizeof(StageRecord), 1, [](void* r) { static_cast<StageRecord*>(r)->Period.Key = 7; }},
      {"EquityRecord.Return", sizeof(EquityRecord), 64, [](void* r) { static_cast<EquityRecord*>(r)->Return = kF7; }},
      {"TradeListRecord.FirstMatchQty", sizeof(TradeListRecord), 300, [](void* r) { static_cast<TradeListRecord*>(r)->FirstMatchQty = 7; }},
      {"TradeListRecord.MatchCount", sizeof(TradeListRecord), 308, [](void* r) { static_cast<TradeListRecord*>(r)->MatchCount = 7; }},
      {"StrategyPositionRow.RealShortPrice", sizeof(StrategyPositionRow), 251, [](void* r) { static_cast<StrategyPositionRow*>(r)->RealShortPrice = kD7; }},
      {"StrategyPositionRow.Available", sizeof(StrategyPositionRow), 267, [](void* r) { static_cast<StrategyPositionRow*>(r)->Available = kD7; }},
      {"StrategyHello.Token", sizeof(StrategyHello), 16, [](void* r) { static_cast<StrategyHello*>(r)->Token[0] = 7; }},
  };
  for (const Case& k : cases) {
    // A fresh zeroed buffer for each case, so no marker from an earlier row can satisfy a later
    // one.
    std::vector<std::uint8_t> bytes(k.size, 0);
    k.set(bytes.data());
    EXPECT_EQ(bytes[k.offset], 7) << k.what;
    size_t nonzero = 0;
    for (std::uint8_t b : bytes) nonzero += b != 0;
    // A lower bound and not exactly 1, because the floating-point markers set more than one byte:
    // kD7 has two that are not 0 (07 and 40), kF7 has three (07, E0 and 40).
    EXPECT_GE(nonzero, 1u) << k.what;
  }
}

}  // namespace
}  // namespace korvane::quant
