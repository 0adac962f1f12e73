// SettingsStore: the trading and quote settings the server shares with the
// client. ISettingsStore is fetched as "SettingsStore" "9.5.0.1"; listeners
// registered with it hear about every changed or announced setting. The six
// settings blocks, the seven row records and TSpreadConfig cross the plug-in
// boundary and the pipe to the client byte for byte.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/DataContainer.h"

namespace korvane {

#pragma pack(push, 1)

// ---- Settings blocks (block types 0 to 5) -----------------------------------

// Block type 0: "TradeSet" / "BaseTradeCfg".
struct TBaseTradeCfg {
  std::uint32_t uiCffexMinMatchNum;
  std::uint16_t uiHedge;
  std::uint16_t uiCoverAutoCancelType;
  std::uint8_t bCoverOpenDotDiff;
  std::int32_t iCoverOpenDotDiff;
  std::uint16_t iCoverCoverTPrefer;  // 16 bits widened without sign
  std::uint8_t bOpenFullAutoCancel;
  std::uint32_t uiSingleOrderMaxQty;
  std::uint8_t bLackMoneyAdjustCanOpen;
  std::uint8_t bCoverQtyBiggerPosSplit;
  std::uint8_t bOpenQtyAutoSplit;
  std::uint32_t uiOverNAutoSplit;
  std::uint16_t uiCffexMarketLevel;
  std::uint8_t bCaclCanOpenByOrderPrice;
  std::uint8_t bCoverQtyAutoSplit;
  std::uint16_t uiMarketToLimitType;
  std::int32_t iMarketToLimitPoint;
  std::uint16_t uiHkexAddOneType;
  std::uint8_t bCoverOnTime;
  std::uint32_t uiExpirationDateTip;
  std::uint8_t bCancelOnlyLocal;
  std::uint8_t bRecordTradeLog;
  std::uint32_t uTradeRecordCount;
  std::uint8_t bAutoQryCmbPos;
  std::uint32_t uiQueryFrequency;       // 1 to 10
  std::uint32_t uiCoverCancelWaitTime;  // 100 to 1000
  std::uint8_t bAutoQryCfmmcToken;
  std::uint8_t bIgnoreTriggingOrder;
};
static_assert(sizeof(TBaseTradeCfg) == 61);
static_assert(offsetof(TBaseTradeCfg, uiQueryFrequency) == 51);
static_assert(offsetof(TBaseTradeCfg, uiCoverCancelWaitTime) == 55);

// Block type 1: "TradeSet" / "FastKeyCfg".
struct TFastKeyCfg {
  std::uint8_t ucOneKeyClearPostion;
  std::uint16_t uiClearPosPriceType;
  std::int32_t iClearPosPriceDiff;
  std::uint16_t uiClearPosCoverType;
  std::uint8_t bClearPosCancel;
  std::uint8_t bClearPosPopTip;
  std::uint16_t uiQuickCoverWay;
  std::uint8_t bQuickCoverOffsetByCtrl;
  std::uint8_t bOpenBySpaceOrCaps;
  std::uint16_t uiQuickOpenQtyType;
  std::uint8_t ucOneKeyCancelBuy;
  std::uint8_t ucOneKeyCancelSell;
  std::uint8_t ucOneKeyCancelAll;
  std::uint8_t ucOneKeyCancelOpen;
  std::uint8_t ucOneKeyCancelCover;
  std::uint8_t ucOneKeyCancelLast;
  std::uint8_t ucOneKeyCancelEarly;
  std::uint8_t bSendFastConfirmFirst;
  std::uint8_t bSendFastAlwaysOpen;
  std::uint8_t ucBuyByAskPrice5, ucBuyByAskPrice4, ucBuyByAskPrice3, ucBuyByAskPrice2, ucBuyByAskPrice1;
  std::uint8_t ucBuyByBidPrice01, ucBuyByBidPrice02, ucBuyByBidPrice03, ucBuyByBidPrice04, ucBuyByBidPrice05;
  std::uint8_t ucSellByBidPrice5, ucSellByBidPrice4, ucSellByBidPrice3, ucSellByBidPrice2, ucSellByBidPrice1;
  std::uint8_t ucSellByAskPrice01, ucSellByAskPrice02, ucSellByAskPrice03, ucSellByAskPrice04, ucSellByAskPrice05;
  std::int32_t iOverPoint5, iOverPoint4, iOverPoint3, iOverPoint2, iOverPoint1;
  std::int32_t iOverPoint01, iOverPoint02, iOverPoint03, iOverPoint04, iOverPoint05;
  std::uint8_t bValidForSpread;
  std::uint8_t bCancelSameDirect;
  std::uint8_t bClearRatioQty;
};
static_assert(sizeof(TFastKeyCfg) == 89);
static_assert(offsetof(TFastKeyCfg, iOverPoint5) == 46 && offsetof(TFastKeyCfg, bValidForSpread) == 86);

// Block type 2: "TradeSet" / "RiskControlCfg".
struct TRiskControlCfg {
  std::uint8_t bOrderOverPriceProtect;
  std::uint32_t uiQuickOpenBidAskDiff;
  std::uint32_t uiQuickCoverBidAskDiff;
  std::uint32_t uiOpenOrderLastDiff;
  std::uint32_t uiCoverOrderLastDiff;
  std::uint32_t uiOrderOverMatchDiff;
  double dMoneyRetraceRatio;
  double dMoneyRevenueRatio;
  double dMoneyRetraceNum;
  std::uint32_t uiZceSelfMatchNum, uiZceCancelNum, uiZceBigCancelQty, uiZceBigCancelNum;
  std::uint32_t uiDceSelfMatchNum, uiDceCancelNum, uiDceBigCancelQty, uiDceBigCancelNum;
  std::uint32_t uiShfeSelfMatchNum, uiShfeCancelNum, uiShfeBigCancelQty, uiShfeBigCancelNum;
  std::uint32_t uiCffexSelfMatchNum, uiCffexCancelNum, uiCffexBigCancelQty, uiCffexBigCancelNum;
  std::uint8_t bSelfMatchCheckPre;
  std::uint8_t bIgnoreRelateOrder;
  std::uint32_t uiMaxWarnTimes;
  std::uint8_t bForbidSameOpr;
  std::uint32_t uFastDelayTime;
  std::uint32_t uiIneSelfMatchNum, uiIneCancelNum, uiIneBigCancelQty, uiIneBigCancelNum;
  std::uint32_t uiSgeSelfMatchNum, uiSgeCancelNum, uiSgeBigCancelQty, uiSgeBigCancelNum;
  std::uint8_t bStartFundAlert;
  std::uint32_t uiBaseMode;
  double dBaseValue;
  std::uint32_t uiDifMode;
  double dModeValue;
  std::uint8_t bAlertWindow;
  std::uint8_t bAlertOrder;
  std::uint8_t bCancelOnTime;
  std::uint32_t uCancelTime;
  std::uint32_t uiGfexSelfMatchNum, uiGfexCancelNum, uiGfexBigCancelQty, uiGfexBigCancelNum;
};
static_assert(sizeof(TRiskControlCfg) == 200);
static_assert(offsetof(TRiskControlCfg, dBaseValue) == 157 && offsetof(TRiskControlCfg, uiGfexSelfMatchNum) == 184);

// Block type 3: "TradeSet" / "MessageTipCfg".
struct TMessageTipCfg {
  std::uint8_t bMessageTip;
  std::uint8_t bErrorTip;
  std::uint8_t bOrderFailedTip;
  std::uint8_t bMatchedTip;
  std::uint8_t bSoundQueued;
  std::uint8_t bSoundPartMatched;
  std::uint8_t bSoundAllMatched;
  std::uint8_t bSoundCanceled;
  std::uint8_t bSoundFailed;
  std::uint8_t bSoundDisconnected;
  std::uint8_t bSoundMessage;
};
static_assert(sizeof(TMessageTipCfg) == 11);

// Block type 4: "TradeSet" / "AdvancedCfg".
struct TAdvancedCfg {
  std::uint16_t uiOpenAssistPriceWay;
  std::uint32_t uiOpenAssistSpaceSec;
  std::uint16_t uiOpenAssistOrderPriceType;
  std::int32_t iOpenAssistOrderPriceDiff;
  std::uint32_t uiOpenAssistOrderPriceRange;
  std::uint16_t uiCoverAssistPriceWay;
  std::uint32_t uiCoverAssistSpaceSec;
  std::uint16_t uiCoverAssistOrderPriceType;
  std::int32_t iCoverAssistOrderPriceDiff;
  std::uint32_t uiCoverAssistOrderPriceRange;
  std::uint8_t bOpenAutoStopLoss;
  std::uint8_t bDrawLineStopLossAllPos;
  std::int32_t iStopLossKeepSendPrcType;
  std::int32_t iStopProfitSendPrcType;
  std::uint8_t bOrderFinishedAutoStop;
  std::int32_t iStopLossOverPoint;
  std::uint8_t bReceiveMatchAutoStop;
  std::int32_t iStopProfitOverPoint;
  std::int32_t iDrawLineSendPrcType;
  std::uint8_t bUseDefaultQty;
  std::uint8_t bDeleteTriggered100;
  std::int8_t cSpreadSendPriceType;
  std::int32_t iSpreadLeg1DotDiff;
  std::int32_t iSpreadLeg2DotDiff;
  std::int32_t iSpreadTrigLimitDifTick;
  std::int32_t iQuoteSpreadQtyConce;
  std::uint8_t bLongTimeType;
  std::uint8_t bStopLongTimeType;
  std::int32_t iStopTrigBaseType;
  std::uint8_t bDrawLineAutoStopLoss;
  std::int32_t iDrawLineOverPoint;
  std::int8_t iOverPriceBaseType;  // signed 8 bits
  std::int32_t iCancelCountLimit;
};
static_assert(sizeof(TAdvancedCfg) == 91);
static_assert(offsetof(TAdvancedCfg, iOverPriceBaseType) == 86);

// Block type 5: "QuoteConfig" / "BaseQuoteCfg".
struct TBaseQuoteCfg {
  std::int8_t cQuoteColorRef;
  std::int8_t cQuoteDBClickEnterOper;
  std::int8_t cMouseDBClickOper;
  std::int8_t cQuoteEnterOper;
  std::uint8_t bPanelLeftBuyRightSell;
  std::uint8_t bOptionHeadMirror;
  std::uint8_t bLevel2RedBuyGreenSell;
  std::uint8_t bPanelLevel2Sum;
  std::uint8_t bPanelColumnar;
  std::int8_t cMouseWheelOper;
  std::int8_t cKlineYAxis;
  std::uint8_t bShowKlineAxis;
  std::uint8_t bShowPosLine;
  std::uint8_t bFilterInvalidTime;
  std::uint8_t bShowDateSplitLine;
  std::int8_t cKlineSpaceValue;
  std::uint8_t bShowKLinePrice;
  std::int8_t RightPixelValue;
  std::uint8_t bDrawModifyNeedTools;
  std::uint8_t bShowBandHighLow;
  std::int32_t nBandRangeRatio;
  std::int32_t nThresholdRate;
  std::uint8_t bShowEnergyColumn;
  std::int32_t nFontLevel1;
  std::int32_t nFontLevel2;
  std::int32_t nFontTick;
  std::int8_t cMouseDragOper;
  std::uint8_t bShowParLine;
  std::uint8_t bTLineColorVol;
  std::uint8_t bBottomNewTick;
  std::uint8_t bHignLightUpDownLimit;
  std::uint8_t bShowHoriLine;
  std::uint8_t bShowVertLine;
  std::int8_t cQuoteReferType;  // a change makes MarketFeed re-resolve its subscriptions
  std::int8_t cKLineReferType;
  std::uint8_t bShowBackSpread;
  std::uint8_t bShowPanelCum;
  std::uint8_t bSaveCrossToLarge;
  std::uint8_t bSaveCrossToSmall;
  std::uint8_t bBoldLastPrice;
  std::int8_t cAverageType;
  std::int32_t nAverageCycle;
  std::int8_t cLastPriceLineType;
  std::uint8_t bShowPriceAlertLine;
  std::uint8_t bShowKlineXAxis;
  std::int8_t cKLineAxisScale;
  std::int8_t cKLineYAxisRange;
  std::int32_t nExtraCycle;
  std::uint8_t bStartCrossLine;
  std::uint8_t bShowKlineYAxis;
  std::uint8_t bMouseDragHold;
  std::uint8_t bCrossCursorHollow;
  std::uint8_t bSolidLine;
  std::int8_t cPanelTickStyle;
  std::uint8_t bSortInCommodity;
  std::uint8_t bCodeAutoSwitch;
  std::uint8_t bMouseKeyBoardSingle;
  std::int8_t cPanelStyle;
  std::uint8_t bShowTimeOut;
  std::uint8_t bPriceAlertTop;
  std::uint8_t bShowUpDownLine;
};
static_assert(sizeof(TBaseQuoteCfg) == 82);
static_assert(offsetof(TBaseQuoteCfg, cQuoteReferType) == 48 && offsetof(TBaseQuoteCfg, nAverageCycle) == 56);

// ---- Rows of the lists (list types 0 to 6) ------------------------------------

// List 0, "CoverTOrCover".
struct TCoverTOrCoverRow {
  char Key[21];
  std::uint8_t Flag;
};
static_assert(sizeof(TCoverTOrCoverRow) == 22);

// List 1, "DefaultOrderQty"; list 3, "AssistOrder".
struct TDefaultOrderQtyRow {
  char Key[101];
  std::int32_t Value1;
  std::int32_t Value2;
  std::int32_t Value3;
};
static_assert(sizeof(TDefaultOrderQtyRow) == 113);
using TAssistOrderRow = TDefaultOrderQtyRow;

// List 2, "OverPrice".
struct TOverPriceRow {
  char Key[101];
  std::int32_t Value1;
  std::int32_t Value2;
};
static_assert(sizeof(TOverPriceRow) == 109);

// List 4, "StopLoss".
struct TStopLossRow {
  char Key[101];
  std::int32_t Value1;
  std::int32_t Value2;
  std::int32_t Value3;
  std::int32_t Value4;
  std::int32_t Value5;
};
static_assert(sizeof(TStopLossRow) == 121);

struct TBatchGroupMember {
  char Text1[21];
  char Text2[21];
  char Text3[21];
  std::int32_t IntValue;
};
static_assert(sizeof(TBatchGroupMember) == 67);

inline constexpr int kBatchGroupMembers = 10;

// List 5, "BatchGroup": a group head and ten members.
struct TBatchGroupRow {
  char GroupNo[11];
  char GroupName[21];
  std::uint16_t ShortValue;
  std::uint8_t Flag;
  char CurrentText1[21];
  char CurrentText3[21];
  std::int32_t CurrentIndex;
  std::int32_t IntValue;
  std::int32_t MemberCount;  // 0 to 10
  TBatchGroupMember Members[kBatchGroupMembers];
};
static_assert(sizeof(TBatchGroupRow) == 759);
static_assert(offsetof(TBatchGroupRow, MemberCount) == 85 && offsetof(TBatchGroupRow, Members) == 89);

// List 6, "DeclaredVol".
struct TDeclaredVolRow {
  char Key[101];
  std::int32_t Value;
  std::int32_t FileValue;
  std::int32_t FileValue2;
};
static_assert(sizeof(TDeclaredVolRow) == 113);

// ---- A user-defined spread ---------------------------------------------------------

// Keyed by SpreadKey; the legs are used up to LegCount (at most four).
struct TSpreadConfig {
  char SpreadKey[101];
  char SpreadName[51];
  std::int8_t LegDirection[4];  // 'B' buy, other values sell
  char LegContract[4][101];
  std::int8_t LegCode[4];
  std::int32_t LegNumber[4];
  std::uint8_t LegFlag[4];
  std::int32_t LegNumber2[4];
  std::int64_t LegValue[4];
  std::uint8_t Reserved632[4];  // not stored; zero after loading
  std::int64_t LegCount;
  std::uint16_t ShortValue;
  std::uint8_t Flag;
  char Formula[101];
  std::uint8_t ByteValue;
};
static_assert(sizeof(TSpreadConfig) == 749);
static_assert(offsetof(TSpreadConfig, LegDirection) == 152 && offsetof(TSpreadConfig, LegContract) == 156 &&
              offsetof(TSpreadConfig, LegValue) == 600 && offsetof(TSpreadConfig, LegCount) == 636 &&
              offsetof(TSpreadConfig, Formula) == 647 && offsetof(TSpreadConfig, ByteValue) == 748);

#pragma pack(pop)

// Sizes of the settings blocks by block type 0-5 (trade, fast keys, risk
// control, message tips, advanced, quote) and of the rows by list type 0-6.
inline constexpr std::size_t kConfigBlockSize[6] = {sizeof(TBaseTradeCfg),  sizeof(TFastKeyCfg),
                                                    sizeof(TRiskControlCfg), sizeof(TMessageTipCfg),
                                                    sizeof(TAdvancedCfg),    sizeof(TBaseQuoteCfg)};
inline constexpr std::size_t kConfigRowSize[7] = {sizeof(TCoverTOrCoverRow), sizeof(TDefaultOrderQtyRow),
                                                  sizeof(TOverPriceRow),     sizeof(TAssistOrderRow),
                                                  sizeof(TStopLossRow),      sizeof(TBatchGroupRow),
                                                  sizeof(TDeclaredVolRow)};
inline constexpr std::size_t kSpreadConfigSize = sizeof(TSpreadConfig);

// Listener kinds of RegisterSpi.
inline constexpr int kConfigTradeListener = 0;
inline constexpr int kConfigSpreadListener = 1;
inline constexpr int kConfigListListener = 2;

class IConfigTradeInteract {
 public:
  virtual void OnConfigBlock(int blockType, const void* block) = 0;

 protected:
  ~IConfigTradeInteract() = default;
};

class IConfigSpreadInteract {
 public:
  virtual void OnSpreadConfig(int reserved) = 0;

 protected:
  ~IConfigSpreadInteract() = default;
};

class IConfigListInteract {
 public:
  virtual void OnConfigList(int listType) = 0;

 protected:
  ~IConfigListInteract() = default;
};

// Slot order is the plug-in interface. The listener of RegisterSpi and
// UnregisterSpi is the interface pointer of its kind (IConfigTradeInteract*
// for 0, IConfigSpreadInteract* for 1, IConfigListInteract* for 2).
// Getters may be called from any thread; GetConfigRows hands out pointers to
// a copy that stays valid on the calling thread until its next GetConfigRows
// of the same list. DeleteConfigRows takes names (keys of 11, 21 or 101
// bytes, or whole rows) `stride` bytes apart.
class ISettingsStore {
 public:
  virtual bool RegisterSpi(void* listener, int kind) = 0;                                     // 0
  virtual bool UnregisterSpi(void* listener, int kind) = 0;                                   // 1
  virtual bool GetBaseTradeCfg(void* out61) = 0;                                              // 2
  virtual bool GetFastKeyCfg(void* out89) = 0;                                                // 3
  virtual bool GetRiskControlCfg(void* out200) = 0;                                           // 4
  virtual bool GetMessageTipCfg(void* out11) = 0;                                             // 5
  virtual bool GetAdvancedCfg(void* out91) = 0;                                               // 6
  virtual bool GetBaseQuoteCfg(void* out82) = 0;                                              // 7
  virtual bool SetConfigBlock(const void* block, int blockType) = 0;                          // 8
  virtual void GetConfigRows(IDataContainer* out, int listType) = 0;                          // 9
  virtual bool SetConfigRows(const void* first, int count, int stride, int listType) = 0;     // 10
  virtual bool DeleteConfigRows(const void* first, int count, int stride, int listType) = 0;  // 11
  virtual void GetDefaultOrderQty(const char* name, void* outRow) = 0;                        // 12
  virtual void GetOverPrice(const char* name, void* outRow) = 0;                              // 13
  virtual void GetAssistOrder(const char* name, void* outRow) = 0;                            // 14
  virtual void GetStopLoss(const char* name, void* outRow) = 0;                               // 15
  virtual int AddSpreads(const void* first749, int count, bool save) = 0;                     // 16
  virtual int GetSpreadCount() = 0;                                                           // 17
  virtual int GetSpreads(void* out749, int capacity) = 0;                                     // 18
  virtual bool DeleteSpread(const char* key, bool save) = 0;                                  // 19
  virtual int GetDeclaredVol(const char* name, void* outRow) = 0;                             // 20
  virtual ~ISettingsStore() = default;                                                        // 21
};

}  // namespace korvane
