// Section readers and writers, driven by tables of the record fields: for a
// block the Config id, offset, kind, default in write order; for a row table
// the columns in column order.
#include "SettingsSections.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DelimitedText.h"

namespace settingsstore {

using namespace korvane;

namespace {

// ---- values in records -----------------------------------------------------------

template <class T>
T Get(const std::uint8_t* p) {
  // Copied bytewise because record fields can lie at odd offsets: the first value of a keyed row
  // starts at byte 101, where reading through a cast pointer would be misaligned.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// The template argument sets how many bytes are written, so callers name it: with std::uint16_t
// two bytes change and the neighbouring field is left alone.
template <class T>
void Put(std::uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// width must be at least 1. The field is cleared first, so no tail of an older, longer text stays
// behind, and one byte is kept for the terminator: an 11-byte field takes 10 characters.
void PutText(std::uint8_t* field, std::size_t width, const std::string& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

// Integers as the document gives them: INT, DWORD and BOOL values, and the
// leading number of a STRING value. False for a missing key or a table.
bool IntegerOf(const ConfigValue* v, std::int64_t* out) {
  // out is left as it was whenever the result is false. A STRING counts as present even without
  // digits: "12abc" gives 12, while "abc" gives 0 and still true, so the default is not used for
  // it.
  if (v == nullptr) return false;
  switch (v->type) {
    case kTypeBool:
    case kTypeInt:
    case kTypeDword: *out = v->integer; return true;
    case kTypeString: *out = std::strtoll(v->text.c_str(), nullptr, 10); return true;
    default: return false;
  }
}

// A row may have fewer cells than the table has columns; a missing cell reads as 0, so shorter
// rows still load. Text cells are parsed, "7" giving 7.
std::int64_t CellInteger(const ConfigRow& row, std::size_t column) {
  if (column >= row.size()) return 0;
  const ConfigCell& c = row[column];
  return c.kind == kCellInt ? c.integer : std::strtoll(c.text.c_str(), nullptr, 10);
}

// Integer cells are not turned into text, unlike the reverse in CellInteger: a name column holding
// the number 5 reads as an empty name.
std::string CellText(const ConfigRow& row, std::size_t column) {
  if (column >= row.size() || row[column].kind != kCellString) return {};
  return row[column].text;
}

// ---- blocks ----------------------------------------------------------------------

// kRealInt: an f64 kept as an INT value (its whole part); kRealText2: an
// f64 kept as a STRING with two decimals.
enum class Kind { kFlag, kU8, kI8, kU16, kI32, kU32, kRealInt, kRealText2 };

// One entry drives both directions: LoadBlock and SaveBlock find the field by offset and choose
// the stored width by kind, so kind must match the member's type. def is used for a missing key,
// except with the two real kinds, which load 0.
struct FieldDef {
  const char* key;
  std::size_t offset;
  Kind kind;
  std::int64_t def;
};

// The member name serves as the document key as well, so renaming a record member changes the key,
// and a value saved under the old name is no longer found.
#define FIELD(T, kind, name, def) FieldDef{#name, offsetof(T, name), Kind::kind, def}

#define Q(kind, name, def) FIELD(TBaseQuoteCfg, kind, name, def)
const FieldDef kQuoteFields[] = {
    Q(kI8, cQuoteColorRef, 0), Q(kI8, cQuoteDBClickEnterOper, 0), Q(kI8, cMouseDBClickOper, 0),
    Q(kI8, cQuoteEnterOper, 1), Q(kFlag, bPanelLeftBuyRightSell, 0), Q(kFlag, bOptionHeadMirror, 0),
    Q(kFlag, bLevel2RedBuyGreenSell, 0), Q(kFlag, bPanelLevel2Sum, 0), Q(kFlag, bPanelColumnar, 1),
    Q(kI8, cMouseWheelOper, 0), Q(kI8, cKlineYAxis, 0), Q(kFlag, bShowKlineAxis, 0), Q(kFlag, bShowPosLine, 1),
    Q(kFlag, bShowParLine, 0), Q(kFlag, bTLineColorVol, 0), Q(kFlag, bBottomNewTick, 0),
    Q(kFlag, bFilterInvalidTime, 1), Q(kFlag, bShowDateSplitLine, 1), Q(kI8, cKlineSpaceValue, 0),
    Q(kFlag, bShowKLinePrice, 1), Q(kI8, RightPixelValue, 4), Q(kFlag, bDrawModifyNeedTools, 0),
    Q(kFlag, bShowBandHighLow, 1), Q(kI32, nBandRangeRatio, 15), Q(kI32, nThresholdRate, 5),
    Q(kFlag, bShowEnergyColumn, 1), Q(kI32, nFontLevel1, 1), Q(kI32, nFontLevel2, 0), Q(kI32, nFontTick, 1),
    Q(kI8, cMouseDragOper, 0), Q(kFlag, bHignLightUpDownLimit, 0), Q(kFlag, bShowHoriLine, 0),
    Q(kFlag, bShowVertLine, 0), Q(kI8, cQuoteReferType, 0), Q(kI8, cKLineReferType, 1),
    Q(kFlag, bShowBackSpread, 0), Q(kFlag, bShowPanelCum, 1), Q(kFlag, bSaveCrossToLarge, 1),
    Q(kFlag, bSaveCrossToSmall, 1), Q(kFlag, bBoldLastPrice, 1), Q(kI8, cAverageType, 0),
    Q(kI32, nAverageCycle, 20), Q(kI8, cLastPriceLineType, 0), Q(kFlag, bShowPriceAlertLine, 1),
    Q(kFlag, bShowKlineXAxis, 1), Q(kI8, cKLineAxisScale, 0), Q(kI8, cKLineYAxisRange, 0), Q(kI32, nExtraCycle, 0),
    Q(kFlag, bStartCrossLine, 0), Q(kFlag, bShowKlineYAxis, 1), Q(kFlag, bMouseDragHold, 0),
    Q(kFlag, bCrossCursorHollow, 0), Q(kFlag, bSolidLine, 0), Q(kI8, cPanelTickStyle, 0),
    Q(kFlag, bSortInCommodity, 0), Q(kFlag, bCodeAutoSwitch, 0), Q(kFlag, bMouseKeyBoardSingle, 0),
    Q(kI8, cPanelStyle, 1), Q(kFlag, bShowTimeOut, 1), Q(kFlag, bPriceAlertTop, 1), Q(kFlag, bShowUpDownLine, 1),
};
#undef Q
// An entry lost or doubled while editing changes the count and stops the build.
static_assert(std::size(kQuoteFields) == 61);

#define T(kind, name, def) FIELD(TBaseTradeCfg, kind, name, def)
// LoadBlock limits uiQueryFrequency and uiCoverCancelWaitTime by name and repeats their defaults 2
// and 100 there, so a change of either default has to be made in both places.
const FieldDef kTradeFields[] = {
    T(kU32, uiCffexMinMatchNum, 1), T(kU16, uiHedge, 0), T(kU16, uiCoverAutoCancelType, 0),
    T(kFlag, bCoverOpenDotDiff, 0), T(kI32, iCoverOpenDotDiff, 0), T(kU16, iCoverCoverTPrefer, 0),
    T(kFlag, bOpenFullAutoCancel, 0), T(kU32, uiSingleOrderMaxQty, 0), T(kFlag, bLackMoneyAdjustCanOpen, 0),
    T(kFlag, bCoverQtyBiggerPosSplit, 0), T(kFlag, bOpenQtyAutoSplit, 0), T(kU32, uiOverNAutoSplit, 0),
    T(kU16, uiCffexMarketLevel, 0), T(kFlag, bCaclCanOpenByOrderPrice, 0), T(kFlag, bCoverQtyAutoSplit, 0),
    T(kU16, uiMarketToLimitType, 0), T(kI32, iMarketToLimitPoint, 0), T(kU16, uiHkexAddOneType, 0),
    T(kFlag, bCoverOnTime, 0), T(kU32, uiExpirationDateTip, 0), T(kFlag, bCancelOnlyLocal, 0),
    T(kFlag, bRecordTradeLog, 1), T(kU32, uTradeRecordCount, 0), T(kFlag, bAutoQryCmbPos, 0),
    T(kFlag, bAutoQryCfmmcToken, 1), T(kFlag, bIgnoreTriggingOrder, 1), T(kU32, uiQueryFrequency, 2),
    T(kU32, uiCoverCancelWaitTime, 100),
};
#undef T
static_assert(std::size(kTradeFields) == 28);

#define K(kind, name, def) FIELD(TFastKeyCfg, kind, name, def)
const FieldDef kFastKeyFields[] = {
    K(kU8, ucOneKeyClearPostion, 1), K(kU16, uiClearPosPriceType, 1), K(kI32, iClearPosPriceDiff, 0),
    K(kU16, uiClearPosCoverType, 0), K(kFlag, bClearPosCancel, 0), K(kFlag, bClearPosPopTip, 0),
    K(kU16, uiQuickCoverWay, 0), K(kFlag, bQuickCoverOffsetByCtrl, 0), K(kFlag, bOpenBySpaceOrCaps, 1),
    K(kU16, uiQuickOpenQtyType, 0), K(kU8, ucOneKeyCancelBuy, 0), K(kU8, ucOneKeyCancelSell, 0),
    K(kU8, ucOneKeyCancelAll, 0), K(kU8, ucOneKeyCancelOpen, 0), K(kU8, ucOneKeyCancelCover, 0),
    K(kU8, ucOneKeyCancelLast, 1), K(kU8, ucOneKeyCancelEarly, 0), K(kFlag, bSendFastConfirmFirst, 0),
    K(kFlag, bSendFastAlwaysOpen, 0), K(kFlag, bValidForSpread, 0), K(kFlag, bCancelSameDirect, 0),
    K(kFlag, bClearRatioQty, 0),
    K(kU8, ucBuyByAskPrice5, 0), K(kU8, ucBuyByAskPrice4, 0), K(kU8, ucBuyByAskPrice3, 0),
    K(kU8, ucBuyByAskPrice2, 0), K(kU8, ucBuyByAskPrice1, 0),
    K(kU8, ucBuyByBidPrice01, 0), K(kU8, ucBuyByBidPrice02, 0), K(kU8, ucBuyByBidPrice03, 0),
    K(kU8, ucBuyByBidPrice04, 0), K(kU8, ucBuyByBidPrice05, 0),
    K(kU8, ucSellByBidPrice5, 0), K(kU8, ucSellByBidPrice4, 0), K(kU8, ucSellByBidPrice3, 0),
    K(kU8, ucSellByBidPrice2, 0), K(kU8, ucSellByBidPrice1, 0),
    K(kU8, ucSellByAskPrice01, 0), K(kU8, ucSellByAskPrice02, 0), K(kU8, ucSellByAskPrice03, 0),
    K(kU8, ucSellByAskPrice04, 0), K(kU8, ucSellByAskPrice05, 0),
    K(kI32, iOverPoint5, 0), K(kI32, iOverPoint4, 0), K(kI32, iOverPoint3, 0), K(kI32, iOverPoint2, 0),
    K(kI32, iOverPoint1, 0), K(kI32, iOverPoint01, 0), K(kI32, iOverPoint02, 0), K(kI32, iOverPoint03, 0),
    K(kI32, iOverPoint04, 0), K(kI32, iOverPoint05, 0),
};
#undef K
static_assert(std::size(kFastKeyFields) == 52);

#define R(kind, name, def) FIELD(TRiskControlCfg, kind, name, def)
// Pastes the prefix into four member names: GROUP(Zce) gives entries for uiZceSelfMatchNum,
// uiZceCancelNum, uiZceBigCancelQty and uiZceBigCancelNum. The seven uses below make 28 of the
// table's 51 entries.
#define GROUP(x) R(kU32, ui##x##SelfMatchNum, 0), R(kU32, ui##x##CancelNum, 0), R(kU32, ui##x##BigCancelQty, 0), \
                 R(kU32, ui##x##BigCancelNum, 0)
const FieldDef kRiskFields[] = {
    R(kFlag, bOrderOverPriceProtect, 0), R(kU32, uiQuickOpenBidAskDiff, 0), R(kU32, uiQuickCoverBidAskDiff, 0),
    R(kU32, uiOpenOrderLastDiff, 0), R(kU32, uiCoverOrderLastDiff, 0), R(kU32, uiOrderOverMatchDiff, 0),
    R(kRealInt, dMoneyRetraceRatio, 0), R(kRealInt, dMoneyRevenueRatio, 0), R(kRealInt, dMoneyRetraceNum, 0),
    GROUP(Zce), GROUP(Dce), GROUP(Shfe), GROUP(Cffex), GROUP(Ine), GROUP(Sge), GROUP(Gfex),
    R(kU32, uiMaxWarnTimes, 0), R(kFlag, bSelfMatchCheckPre, 0), R(kFlag, bIgnoreRelateOrder, 0),
    R(kFlag, bForbidSameOpr, 0), R(kU32, uFastDelayTime, 0), R(kFlag, bStartFundAlert, 0), R(kU32, uiBaseMode, 0),
    R(kRealText2, dBaseValue, 0), R(kU32, uiDifMode, 0), R(kRealInt, dModeValue, 0), R(kFlag, bAlertWindow, 0),
    R(kFlag, bAlertOrder, 0), R(kFlag, bCancelOnTime, 0), R(kU32, uCancelTime, 0),
};
#undef GROUP
#undef R
static_assert(std::size(kRiskFields) == 51);

#define M(name, def) FIELD(TMessageTipCfg, kFlag, name, def)
const FieldDef kTipFields[] = {
    M(bMessageTip, 1),      M(bErrorTip, 1),        M(bOrderFailedTip, 1), M(bMatchedTip, 1),
    M(bSoundQueued, 0),     M(bSoundPartMatched, 0), M(bSoundAllMatched, 0), M(bSoundCanceled, 0),
    M(bSoundFailed, 0),     M(bSoundDisconnected, 0), M(bSoundMessage, 0),
};
#undef M

#define A(kind, name, def) FIELD(TAdvancedCfg, kind, name, def)
// iOverPriceBaseType is stored as one signed byte, in spite of the prefix it shares with 32-bit
// fields; as kI32 its store would run over the three bytes behind it.
const FieldDef kAdvancedFields[] = {
    A(kU16, uiOpenAssistPriceWay, 0), A(kU32, uiOpenAssistSpaceSec, 3), A(kU16, uiOpenAssistOrderPriceType, 0),
    A(kI32, iOpenAssistOrderPriceDiff, 0), A(kU32, uiOpenAssistOrderPriceRange, 0), A(kU16, uiCoverAssistPriceWay, 0),
    A(kU32, uiCoverAssistSpaceSec, 0), A(kU16, uiCoverAssistOrderPriceType, 0), A(kI32, iCoverAssistOrderPriceDiff, 0),
    A(kU32, uiCoverAssistOrderPriceRange, 0), A(kFlag, bOpenAutoStopLoss, 0), A(kFlag, bDrawLineStopLossAllPos, 0),
    A(kI32, iStopLossKeepSendPrcType, 0), A(kI32, iStopProfitSendPrcType, 0), A(kFlag, bOrderFinishedAutoStop, 0),
    A(kI32, iStopLossOverPoint, 0), A(kFlag, bReceiveMatchAutoStop, 0), A(kI32, iStopProfitOverPoint, 0),
    A(kI32, iDrawLineSendPrcType, 0), A(kFlag, bUseDefaultQty, 0), A(kFlag, bDeleteTriggered100, 1),
    A(kFlag, bLongTimeType, 0), A(kFlag, bStopLongTimeType, 0), A(kI8, cSpreadSendPriceType, 1),
    A(kI32, iSpreadLeg1DotDiff, 0), A(kI32, iSpreadLeg2DotDiff, 0), A(kI32, iSpreadTrigLimitDifTick, 0),
    A(kI32, iQuoteSpreadQtyConce, 0), A(kI32, iStopTrigBaseType, 0), A(kFlag, bDrawLineAutoStopLoss, 0),
    A(kI32, iDrawLineOverPoint, 0), A(kI8, iOverPriceBaseType, 1), A(kI32, iCancelCountLimit, 0),
};
#undef A
static_assert(std::size(kAdvancedFields) == 33);
#undef FIELD

struct BlockDef {
  const char* field;
  const char* section;
  const FieldDef* fields;
  std::size_t count;
};

// The position is the block type, the same number that indexes kConfigBlockSize and the model's
// blocks_, so an entry cannot be moved on its own. Types 0 to 4 share the field TradeSet; type 5
// stands under QuoteConfig.
const BlockDef kBlocks[kBlockTypes] = {
    {"TradeSet", "BaseTradeCfg", kTradeFields, std::size(kTradeFields)},
    {"TradeSet", "FastKeyCfg", kFastKeyFields, std::size(kFastKeyFields)},
    {"TradeSet", "RiskControlCfg", kRiskFields, std::size(kRiskFields)},
    {"TradeSet", "MessageTipCfg", kTipFields, std::size(kTipFields)},
    {"TradeSet", "AdvancedCfg", kAdvancedFields, std::size(kAdvancedFields)},
    {"QuoteConfig", "BaseQuoteCfg", kQuoteFields, std::size(kQuoteFields)},
};

// Values wrap to the width of the field: 300 in a kU8 field becomes 44, and -1 in a kI8 field
// becomes the byte 255, which Widen turns back into -1. A kFlag becomes 0 or 1. The real kinds do
// nothing here, as LoadBlock deals with them before it gets this far.
void StoreInteger(std::uint8_t* at, Kind kind, std::int64_t v) {
  switch (kind) {
    case Kind::kFlag: *at = v != 0; break;
    case Kind::kU8:
    case Kind::kI8: *at = static_cast<std::uint8_t>(v); break;
    case Kind::kU16: Put<std::uint16_t>(at, static_cast<std::uint16_t>(v)); break;
    case Kind::kI32:
    case Kind::kU32: Put<std::uint32_t>(at, static_cast<std::uint32_t>(v)); break;
    default: break;
  }
}

std::int32_t Widen(const std::uint8_t* at, Kind kind) {
  switch (kind) {
    case Kind::kFlag:
    case Kind::kU8: return *at;
    case Kind::kI8: return static_cast<std::int8_t>(*at);
    case Kind::kU16: return Get<std::uint16_t>(at);
    // A kU32 goes out through the signed type with its bits unchanged: 3000000000 is saved as
    // -1294967296, and the unsigned cast in StoreInteger turns that back into 3000000000.
    default: return Get<std::int32_t>(at);
  }
}

// The f64 truncated toward zero to 32 bits (a value beyond the range is
// held at its end, one that is no number is 0).
std::int32_t WholePart(double v) {
  // The tests come before the cast because converting a double that is no number or lies outside
  // the target range is undefined in C++. In range, 2.9 gives 2 and -2.9 gives -2.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(v);
}

}  // namespace

// Reads up to the first zero byte or the width, so a field filled to its last byte needs no
// terminator. The model's lookups compare names through here, and bytes behind the terminator do
// not matter: "ab" in an 11-byte field and in a 101-byte field is the same name.
std::string RowName(const void* row, std::size_t width) {
  const char* text = static_cast<const char*>(row);
  return std::string(text, strnlen(text, width));
}

void LoadBlock(const ConfigDocument& doc, int type, bool package185, std::uint8_t* out) {
  const BlockDef& b = kBlocks[type];
  // The block is built aside and starts zeroed, so bytes that no table entry covers come out as 0.
  // out needs room for kConfigBlockSize[type] bytes.
  Bytes record(korvane::kConfigBlockSize[type], 0);
  for (std::size_t i = 0; i < b.count; ++i) {
    const FieldDef& f = b.fields[i];
    const ConfigValue* v = doc.FindValue(ConfigKey(b.field, b.section, f.key));
    std::uint8_t* at = record.data() + f.offset;
    if (f.kind == Kind::kRealInt || f.kind == Kind::kRealText2) {
      // A STRING is read as a number (the ratios were kept as text for a
      // while; such a document keeps its fraction until the next save).
      double d = 0;
      std::int64_t n = 0;
      if (v != nullptr && v->type == kTypeString) {
        const std::string text = f.kind == Kind::kRealText2 ? v->text.substr(0, 20) : v->text;
        d = std::strtod(text.c_str(), nullptr);
      } else if (v != nullptr && v->type != kTypeTable && IntegerOf(v, &n)) {
        d = static_cast<double>(n);
      }
      Put<double>(at, d);
      continue;
    }
    std::int64_t n = f.def;
    const bool present = IntegerOf(v, &n);
    if (!present) n = f.def;
    if (type == 0) {
      const std::string key = f.key;
      if (key == "uiQueryFrequency") {
        const auto u = static_cast<std::uint32_t>(n);
        // As an unsigned number a negative value is huge and falls out of the range too: 10 stays,
        // while 0, 11 and -1 become 2.
        n = present && u >= 1 && u <= 10 ? u : 2;
      } else if (key == "uiCoverCancelWaitTime") {
        const auto u = static_cast<std::uint32_t>(n);
        // Held within 100 to 1000: 50 becomes 100 and 5000 becomes 1000. A stored -1 also gives
        // 1000, since it is 4294967295 when unsigned.
        n = !present ? 100 : u > 1000 ? 1000 : u < 100 ? 100 : u;
      } else if (key == "uiMarketToLimitType" && package185) {
        // On this package the stored value is passed over, whatever it is; the forced 2, together
        // with an iMarketToLimitPoint of 0, goes back to the document when block 0 is next saved
        // from the loaded model.
        n = 2;
      } else if (key == "iMarketToLimitPoint" && package185) {
        n = 0;
      }
    } else if (type == 2 && !package185 && std::strcmp(f.key, "bOrderOverPriceProtect") == 0) {
      // Without that package the flag loads as off even when the document says 1.
      n = 0;
    }
    StoreInteger(at, f.kind, n);
  }
  std::memcpy(out, record.data(), record.size());
}

// Hands the values to the document; the model calls the document's Save afterwards. Values equal
// to their defaults are written like any others, so a later change of a default in the tables does
// not reach a section that was saved before.
void SaveBlock(ConfigDocument& doc, int type, const std::uint8_t* block) {
  const BlockDef& b = kBlocks[type];
  doc.PrepareSection(b.field, b.section);
  for (std::size_t i = 0; i < b.count; ++i) {
    const FieldDef& f = b.fields[i];
    const ConfigKey key(b.field, b.section, f.key);
    const std::uint8_t* at = block + f.offset;
    if (f.kind == Kind::kRealInt) {
      doc.SetInt(key, WholePart(Get<double>(at)));
    } else if (f.kind == Kind::kRealText2) {
      char text[21];
      // snprintf cuts the text to 20 characters and terminates it, however large the number is.
      // 3.14159 is saved as 3.14.
      std::snprintf(text, sizeof text, "%.2f", Get<double>(at));
      doc.SetString(key, text);
    } else {
      doc.SetInt(key, Widen(at, f.kind));
    }
  }
}

// ---- row tables -------------------------------------------------------------------

namespace {

enum class Col { kText, kI32, kFlag, kU16, kI8, kU8, kI64 };
// offset counts from the start of the record. width is the full size of a text field with its
// terminator byte; for numbers it is 0 and not read, as kind fixes their size.
struct ColDef {
  Col kind;
  std::size_t offset;
  std::size_t width;  // texts
};

const char* const kListSections[kListTypes] = {"CoverTOrCover", "DefaultOrderQty", "OverPrice", "AssistOrder",
                                               "StopLoss",      "BatchGroup",      "DeclaredVol"};

// The values follow the 101-byte name without padding: three of them lie at 101, 105 and 109, the
// places LoadKeyedList writes to directly.
std::vector<ColDef> KeyedColumns(std::size_t values) {
  std::vector<ColDef> c{{Col::kText, 0, 101}};
  for (std::size_t i = 0; i < values; ++i) c.push_back({Col::kI32, 101 + 4 * i, 0});
  return c;
}

// DecodeRow counts on this layout: nine head columns, with MemberCount as number 8 counted from 0,
// then four for each member. Member 2, also counted from 0, thus has columns 17 to 20. A new head
// column would shift the numbers used there.
std::vector<ColDef> BatchGroupColumns() {
  using R = TBatchGroupRow;
  std::vector<ColDef> c{{Col::kText, offsetof(R, GroupNo), 11},      {Col::kText, offsetof(R, GroupName), 21},
                        {Col::kU16, offsetof(R, ShortValue), 0},     {Col::kFlag, offsetof(R, Flag), 0},
                        {Col::kText, offsetof(R, CurrentText1), 21}, {Col::kText, offsetof(R, CurrentText3), 21},
                        {Col::kI32, offsetof(R, CurrentIndex), 0},   {Col::kI32, offsetof(R, IntValue), 0},
                        {Col::kI32, offsetof(R, MemberCount), 0}};
  for (std::size_t m = 0; m < kBatchGroupMembers; ++m) {
    const std::size_t at = offsetof(R, Members) + m * sizeof(TBatchGroupMember);
    c.push_back({Col::kText, at + offsetof(TBatchGroupMember, Text1), 21});
    c.push_back({Col::kText, at + offsetof(TBatchGroupMember, Text2), 21});
    c.push_back({Col::kText, at + offsetof(TBatchGroupMember, Text3), 21});
    c.push_back({Col::kI32, at + offsetof(TBatchGroupMember, IntValue), 0});
  }
  return c;
}

// All four legs are stored whatever LegCount says, grouped by field and not by leg: four
// directions, then four contracts and so on. That makes 2 + 28 + 5 = 35 columns. Cells are found
// by position, so changing the order here would misread rows already saved.
std::vector<ColDef> SpreadColumns() {
  using S = TSpreadConfig;
  std::vector<ColDef> c{{Col::kText, offsetof(S, SpreadName), 51}, {Col::kText, offsetof(S, SpreadKey), 101}};
  for (std::size_t i = 0; i < 4; ++i) c.push_back({Col::kI8, offsetof(S, LegDirection) + i, 0});
  for (std::size_t i = 0; i < 4; ++i) c.push_back({Col::kText, offsetof(S, LegContract) + 101 * i, 101});
  for (std::size_t i = 0; i < 4; ++i) c.push_back({Col::kI8, offsetof(S, LegCode) + i, 0});
  for (std::size_t i = 0; i < 4; ++i) c.push_back({Col::kI32, offsetof(S, LegNumber) + 4 * i, 0});
  for (std::size_t i = 0; i < 4; ++i) c.push_back({Col::kFlag, offsetof(S, LegFlag) + i, 0});
  for (std::size_t i = 0; i < 4; ++i) c.push_back({Col::kI32, offsetof(S, LegNumber2) + 4 * i, 0});
  for (std::size_t i = 0; i < 4; ++i) c.push_back({Col::kI64, offsetof(S, LegValue) + 8 * i, 0});
  c.push_back({Col::kI64, offsetof(S, LegCount), 0});
  c.push_back({Col::kU16, offsetof(S, ShortValue), 0});
  c.push_back({Col::kFlag, offsetof(S, Flag), 0});
  c.push_back({Col::kText, offsetof(S, Formula), 101});
  c.push_back({Col::kU8, offsetof(S, ByteValue), 0});
  return c;
}

// Indexed by list type 0 to 6, with the spread columns last for kSpreadRowType. The tables are
// built at the first call, and the language makes other threads wait until that is done.
const std::vector<ColDef>& Columns(int type) {
  static const std::vector<ColDef> kColumns[8] = {
      {{Col::kText, 0, 21}, {Col::kFlag, 21, 0}},
      KeyedColumns(3),
      KeyedColumns(2),
      KeyedColumns(3),
      KeyedColumns(5),
      BatchGroupColumns(),
      {{Col::kText, 0, 101}, {Col::kI32, 101, 0}, {Col::kI32, 105, 0}, {Col::kI32, 109, 0}},
      SpreadColumns(),
  };
  return kColumns[type];
}

std::size_t RecordSize(int type) { return type == kSpreadRowType ? sizeof(TSpreadConfig) : kConfigRowSize[type]; }

ConfigKey ListKey(int type) {
  return ConfigKey("TradeListConfig", kListSections[type], std::string("Row") + kListSections[type]);
}

const ConfigTable* TableOf(const ConfigValue* v) { return v != nullptr && v->type == kTypeTable ? &v->table : nullptr; }

}  // namespace

// Writes each column, used or not: a group of two members still gets cells for all
// kBatchGroupMembers members, the unused ones with whatever the record holds there.
ConfigRow EncodeRow(int type, const std::uint8_t* record) {
  ConfigRow row;
  for (const ColDef& c : Columns(type)) {
    const std::uint8_t* at = record + c.offset;
    switch (c.kind) {
      case Col::kText: AddStringCell(row, RowName(at, c.width)); break;
      case Col::kI32: AddIntCell(row, Get<std::int32_t>(at)); break;
      case Col::kFlag: AddIntCell(row, *at != 0); break;
      case Col::kU16: AddIntCell(row, Get<std::uint16_t>(at)); break;
      case Col::kI8: AddIntCell(row, static_cast<std::int8_t>(*at)); break;
      case Col::kU8: AddIntCell(row, *at); break;
      case Col::kI64: AddIntCell(row, Get<std::int64_t>(at)); break;
    }
  }
  return row;
}

void DecodeRow(int type, const ConfigRow& row, std::uint8_t* record) {
  // Clearing first matters for group rows, where the loop stops before the unused members, and it
  // lets callers pass an uninitialised record.
  std::memset(record, 0, RecordSize(type));
  const std::vector<ColDef>& columns = Columns(type);
  std::size_t used = columns.size();
  if (type == 5) {
    // A group head, then the members MemberCount names, never more than ten.
    const std::int64_t count = std::clamp<std::int64_t>(CellInteger(row, 8), 0, kBatchGroupMembers);
    // Three members use 9 + 12 = 21 columns. Cells behind them are ignored even when the row has
    // them.
    used = 9 + 4 * static_cast<std::size_t>(count);
  }
  for (std::size_t i = 0; i < used; ++i) {
    const ColDef& c = columns[i];
    std::uint8_t* at = record + c.offset;
    switch (c.kind) {
      case Col::kText: PutText(at, c.width, CellText(row, i)); break;
      case Col::kI32: Put<std::int32_t>(at, static_cast<std::int32_t>(CellInteger(row, i))); break;
      case Col::kFlag: *at = CellInteger(row, i) != 0; break;
      case Col::kU16: Put<std::uint16_t>(at, static_cast<std::uint16_t>(CellInteger(row, i))); break;
      case Col::kI8:
      case Col::kU8: *at = static_cast<std::uint8_t>(CellInteger(row, i)); break;
      case Col::kI64: Put<std::int64_t>(at, CellInteger(row, i)); break;
    }
  }
  // The loop stored the raw count from cell 8, so the field is brought into range as well: a cell
  // of 25 loaded ten members and must not leave 25 in the record.
  if (type == 5) {
    const std::size_t at = offsetof(TBatchGroupRow, MemberCount);
    Put<std::int32_t>(record + at, std::clamp<std::int32_t>(Get<std::int32_t>(record + at), 0, kBatchGroupMembers));
  }
}

// Document rows go in after the built-in "Default", so a saved row of that name replaces it, and
// of two saved rows with one name the later counts. Without a table the built-in row stands alone.
// Types 0 and 4 have no built-in row.
void LoadKeyedList(const ConfigDocument& doc, int type, bool package185, std::map<std::string, Bytes>* out) {
  out->clear();
  auto builtIn = [&](std::int32_t v1, std::int32_t v2, std::int32_t v3) {
    Bytes row(kConfigRowSize[type], 0);
    std::memcpy(row.data(), "Default", 7);
    Put<std::int32_t>(row.data() + 101, v1);
    Put<std::int32_t>(row.data() + 105, v2);
    // A type 2 row has two values and its columns end at byte 109, so a third value has no place
    // in it.
    if (type != 2) Put<std::int32_t>(row.data() + 109, v3);
    (*out)["Default"] = std::move(row);
  };
  if (type == 1 && !package185) builtIn(1, 1, 0);
  if (type == 2) builtIn(1, 1, 0);
  if (type == 3) builtIn(1, 1, 3);
  const ConfigTable* table = TableOf(doc.FindValue(ListKey(type)));
  if (table == nullptr) return;
  for (const ConfigRow& r : table->rows) {
    Bytes record(kConfigRowSize[type], 0);
    DecodeRow(type, r, record.data());
    (*out)[RowName(record.data(), kRowKeyWidth[type])] = std::move(record);
  }
}

// Rows keep the document's order and their names are not compared, so two rows with one GroupNo
// both load.
void LoadBatchGroups(const ConfigDocument& doc, std::vector<TBatchGroupRow>* out) {
  out->clear();
  const ConfigTable* table = TableOf(doc.FindValue(ListKey(5)));
  if (table == nullptr) return;
  for (const ConfigRow& r : table->rows) {
    TBatchGroupRow group;
    DecodeRow(5, r, reinterpret_cast<std::uint8_t*>(&group));
    out->push_back(group);
  }
}

namespace {
struct DeclaredLoad {
  std::vector<TDeclaredVolRow>* rows;
};

void OnDeclaredLine(void* context, const char* line, const int* starts, int count, int) {
  if (count < 3) return;
  TDeclaredVolRow row{};
  PutText(reinterpret_cast<std::uint8_t*>(row.Key), sizeof row.Key, line + starts[0]);
  // Value and FileValue start out equal. LoadDeclaredVol may later replace Value alone, so
  // FileValue still tells what the file said. Text without a leading number gives 0.
  row.Value = row.FileValue = static_cast<std::int32_t>(std::strtol(line + starts[1], nullptr, 10));
  row.FileValue2 = static_cast<std::int32_t>(std::strtol(line + starts[2], nullptr, 10));
  static_cast<DeclaredLoad*>(context)->rows->push_back(row);
}
}  // namespace

// The base-data file decides which names exist and is read first; the saved table then lays its
// values over them. Without a table the file's values stand, and with marketMaker set the list
// stays empty.
void LoadDeclaredVol(const ConfigDocument& doc, const std::string& baseDataFile, bool marketMaker,
                     std::vector<TDeclaredVolRow>* out) {
  out->clear();
  if (marketMaker) return;
  DeclaredLoad load{out};
  korvane::text::ReadCsvFile(baseDataFile.c_str(), &load, &OnDeclaredLine, 3, 0);
  const ConfigTable* table = TableOf(doc.FindValue(ListKey(6)));
  if (table == nullptr) return;
  for (const ConfigRow& r : table->rows) {
    // Cut to 100 characters, as PutText cuts the key from the file to fit its field; a longer name
    // would otherwise not match its own record.
    const std::string key = CellText(r, 0).substr(0, 100);
    // Names the base-data file does not define are ignored; the first record
    // of a name is the one that counts.
    for (TDeclaredVolRow& row : *out) {
      if (RowName(row.Key, sizeof row.Key) == key) {
        // Cell 1 alone is taken. Cells 2 and 3 are not read back, so FileValue and FileValue2 keep
        // what the base-data file gave.
        row.Value = static_cast<std::int32_t>(CellInteger(r, 1));
        break;
      }
    }
  }
}

// The table is built anew from rows, so a deleted entry disappears simply by not being among them;
// with no rows an empty table is set.
void SaveList(ConfigDocument& doc, int type, const std::vector<const std::uint8_t*>& rows) {
  const ConfigKey key = ListKey(type);
  doc.PrepareSection(key.field, key.section);
  ConfigTable table;
  for (const std::uint8_t* r : rows) table.rows.push_back(EncodeRow(type, r));
  doc.SetTable(key, table);
}

void LoadSpreads(const ConfigDocument& doc, std::vector<TSpreadConfig>* out) {
  out->clear();
  const ConfigTable* table =
      TableOf(doc.FindValue(ConfigKey("SpreadInfoSet", "DefaultSpreadInfo", "RowSpreadInfo")));
  if (table == nullptr) return;
  for (const ConfigRow& r : table->rows) {
    TSpreadConfig spread;
    DecodeRow(kSpreadRowType, r, reinterpret_cast<std::uint8_t*>(&spread));
    out->push_back(spread);
  }
}

// The three key parts must be the same as in LoadSpreads, or spreads saved here would not be found
// at the next load. Their order in the vector is the order of the table rows, and LoadSpreads
// restores it.
void SaveSpreads(ConfigDocument& doc, const std::vector<TSpreadConfig>& spreads) {
  doc.PrepareSection("SpreadInfoSet", "DefaultSpreadInfo");
  ConfigTable table;
  for (const TSpreadConfig& s : spreads) table.rows.push_back(EncodeRow(kSpreadRowType, reinterpret_cast<const std::uint8_t*>(&s)));
  doc.SetTable(ConfigKey("SpreadInfoSet", "DefaultSpreadInfo", "RowSpreadInfo"), table);
}

}  // namespace settingsstore
