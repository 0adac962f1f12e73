/*
 * Cuts received bytes into frames by each head's Length, checks every frame's stated sizes and
 * counts against the bytes it holds, and passes the good ones to the owner in order. SplitFrames
 * drives this: FrameLength bounds the head, CheckFrame tests the body, Deliver shields the loop
 * from a throwing handler. A bad body costs one frame, while a bad Length or ProtocolVer ends the
 * cutting with a negative result. Nothing is kept between calls, so the caller must offer the
 * unused tail again with the next bytes.
 */
#include "FrameSplit.h"

#include <cstring>
#include <exception>
#include <string>

#include "DebugPrint.h"

namespace korvane::quant {
namespace {

constexpr std::uint32_t kHead = sizeof(FrameHead);

// Copies the value out because a frame may start at any byte offset, so its count fields need not
// be aligned for T.
template <typename T>
T ReadAt(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

void SplitOwner::OnBadFrame(const FrameHead& head, const char* why) {
  DebugPrint("Strategy frame %u dropped (Length %u, FieldSize %u, FieldCount %u): %s", head.ProtocolId, head.Length,
             head.FieldSize, head.FieldCount, why);
}

// CheckFrame takes 0 as "do not compare FieldSize", so a new message id that is not added here
// falls to the default and is checked against the size its sender states.
std::uint16_t CatalogueFieldSize(std::uint16_t id) {
  using namespace StrategyMsg;
  switch (id) {
    case StrategyStarted: case UnloadRequest: case ReloadRequest: case ControlCommand:
    case SnapshotAnswer: case SnapshotPush: case ReportRequest: case StageRequest: case TradeListRequest:
      return 1;
    case ConfigRequest: case ConfigAnswer: return sizeof(StrategyConfig);
    case ContractData: return sizeof(ContractRecord);
    case OptimizeRange: return sizeof(OptimizeRangeBody);
    case ServerState: return sizeof(ServerStateRecord);
    case SwitchUser: return sizeof(SwitchUserRecord);
    case BarHistory: case BarPush: case StrategyBars: case StrategyBar: return sizeof(CltHisQuoteData);
    case PlotSeriesNotice: case SignalNotice: return sizeof(PlotDefinition);
    case PlotPointNotice: return sizeof(StrategyPlotPoint);
    case TradeMark: return sizeof(TradeMarkItem);
    case BarsDone: case OrderCancel: case EquityRequest: return 4;
    case StrategyStateNotice: return sizeof(StrategyStateRecord);
    case FundData: return sizeof(StrategyMoneyRecord);
    case OrderAnswer: case OrderPush: return sizeof(LiveOrderRecord);
    case OrderRequest: return sizeof(QuantOrderReq);
    case OrderModify: return sizeof(QuantModifyReq);
    case OrderInsertAnswer: return sizeof(OrderInsertAnswerRecord);
    case FillAnswer: case FillPush: return sizeof(StrategyFillRecord);
    case PositionAnswer: case PositionPush: return sizeof(StrategyPositionRecord);
    case ExchangeStateAnswer: case ExchangeStatePush: return sizeof(ExchangeStateRecord);
    case AccountRate: case AccountRatePush: return sizeof(StrategyCalcParamRecord);
    case EZQU_TRD_LogRecordNotice: return sizeof(StrategyLogRecord);
    case AlertNotice: return sizeof(StrategyAlertRecord);
    case ReportAnswer: return sizeof(BacktestReport);
    case BacktestResult: return sizeof(OptimizeResult);
    case StageAnswer: return sizeof(StageRecord);
    case EquityAnswer: return sizeof(EquityRecord);
    case TradeListAnswer: return sizeof(TradeListRecord);
    case StrategyPositions: return sizeof(StrategyPositionRow);
    case UnderlyingChange: return sizeof(UnderlyingChangeRecord);
    default: return 0;  // 17, 527, 531 and ids outside the catalogue
  }
}

// 0 can stand for failure because a valid frame is never shorter than its head.
std::uint32_t FrameLength(const FrameHead& head) {
  if (head.Length < kHead || head.Length > kMaxStrategyFrameLength) return 0;
  return head.Length;
}

const char* CheckFrame(const std::uint8_t* frame, std::uint32_t length) {
  if (length < kHead) return "shorter than its head";
  FrameHead h;
  std::memcpy(&h, frame, sizeof h);
  // SplitFrames passes the head's own Length, so this can fail only for a caller that got its
  // length elsewhere.
  if (h.Length != length) return "Length differs from the frame";
  std::uint16_t want = CatalogueFieldSize(h.ProtocolId);
  if (want != 0 && h.FieldSize != want) return "FieldSize is not the message's";
  const std::uint8_t* body = frame + kHead;
  const std::uint64_t have = length - kHead;
  using namespace StrategyMsg;
  switch (h.ProtocolId) {
    case SnapshotAnswer:
    case SnapshotPush: {
      // A list end passes here without a look at the body, so a handler must test FieldCount
      // before it reads the prefix.
      if (h.FieldCount == 0) return nullptr;
      if (have < sizeof(SnapshotBodyHead)) return "snapshot body shorter than its quote";
      std::uint32_t changes = ReadAt<std::uint32_t>(body + offsetof(SnapshotBodyHead, ChangeCount));
      // Each field id takes one byte, so the count is added as it is, in 64 bits because a stated
      // count near 2^32 would wrap a 32-bit sum.
      if (have < sizeof(SnapshotBodyHead) + static_cast<std::uint64_t>(changes)) return "snapshot holds fewer field ids than it states";
      return nullptr;
    }
    case BarHistory:
    case BarPush:
      // Unlike the other prefixed messages there is no early return for FieldCount 0: the series
      // key must be there even without bars.
      if (have < sizeof(SeriesDesc)) return "bar body shorter than its series key";
      if (have < sizeof(SeriesDesc) + static_cast<std::uint64_t>(h.FieldSize) * h.FieldCount) return "holds fewer bars than FieldCount";
      return nullptr;
    case StrategyBars:
    case StrategyBar: {
      if (h.FieldCount == 0) return nullptr;
      if (have < sizeof(StrategyBarsHead)) return "bar body shorter than its prefix";
      std::uint32_t bars = ReadAt<std::uint32_t>(body + offsetof(StrategyBarsHead, BarCount));
      if (have < sizeof(StrategyBarsHead) + static_cast<std::uint64_t>(h.FieldSize) * bars) return "holds fewer bars than it states";
      return nullptr;
    }
    case PlotPointNotice: {
      if (h.FieldCount == 0) return nullptr;
      // The body struct already contains the first Point, so its sizeof would demand a point even
      // when PointCount is 0; the offset gives the prefix alone.
      constexpr std::uint64_t prefix = offsetof(PlotPointNoticeBody, Point);
      if (have < prefix) return "plot point body shorter than its prefix";
      std::uint32_t points = ReadAt<std::uint32_t>(body + offsetof(PlotPointNoticeBody, PointCount));
      if (have < prefix + static_cast<std::uint64_t>(h.FieldSize) * points) return "holds fewer points than it states";
      return nullptr;
    }
    case TradeMark: {
      if (h.FieldCount == 0) return nullptr;
      constexpr std::uint64_t prefix = offsetof(TradeMarkBody, Mark);
      if (have < prefix) return "trade mark body shorter than its prefix";
      std::uint32_t marks = ReadAt<std::uint32_t>(body + offsetof(TradeMarkBody, MarkCount));
      if (have < prefix + static_cast<std::uint64_t>(h.FieldSize) * marks) return "holds fewer marks than it states";
      return nullptr;
    }
    default:
      // The cast comes before the product because two 16-bit values multiply as int, and 65,535 x
      // 65,535 does not fit one. FieldSize 4 with FieldCount 3 needs 12 body bytes, so a Length of
      // 37 or more passes; surplus bytes are accepted.
      if (have < static_cast<std::uint64_t>(h.FieldSize) * h.FieldCount) return "holds fewer records than FieldCount";
      return nullptr;
  }
}

namespace {

// One frame to its owner: a handler that throws loses that frame only (it
// is reported as dropped); the reader thread and the frames after it go on.
void Deliver(SplitOwner& owner, const FrameHead& head, const std::uint8_t* frame, std::uint32_t length) {
  try {
    owner.OnFrame(frame, length);
  } catch (const std::exception& e) {
    const std::string why = std::string("its handler failed: ") + e.what();
    owner.OnBadFrame(head, why.c_str());
  } catch (...) {
    owner.OnBadFrame(head, "its handler failed");
  }
}

}  // namespace

int SplitFrames(const std::uint8_t* bytes, int n, SplitOwner& owner) {
  if (!bytes || n <= 0) return 0;
  std::uint32_t used = 0;
  const std::uint32_t total = static_cast<std::uint32_t>(n);
  while (used + kHead <= total) {
    // Asked again before each frame, since handling the previous one may have stopped the owner;
    // the frames already delivered still count as used.
    if (owner.IsStopping()) return static_cast<int>(used);
    FrameHead h;
    std::memcpy(&h, bytes + used, sizeof h);
    if (owner.ChecksProtocolVer() && h.ProtocolVer != kQuantLinkProtocolVer) {
      owner.OnProtocolVerError();
      return -1;
    }
    std::uint32_t length = FrameLength(h);
    // Without a usable Length the start of the next frame cannot be found, so this ends the stream
    // and not just the frame.
    if (length == 0) {
      owner.OnBadFrame(h, "Length outside 25..32,767; the pipe is closed");
      return -2;
    }
    // With 100 bytes holding a frame of 60 and the start of one of 50, 60 + 50 exceeds 100, so 60
    // is returned and the 40 left over are parsed again from their head next time.
    if (used + length > total) break;  // the rest comes with the next read
    const std::uint8_t* frame = bytes + used;
    if (const char* why = CheckFrame(frame, length))
      owner.OnBadFrame(h, why);
    else
      Deliver(owner, h, frame, length);
    // Dropped and failed frames are stepped over too; otherwise the same frame would come up again
    // on every pass.
    used += length;
  }
  return static_cast<int>(used);
}

}  // namespace korvane::quant
