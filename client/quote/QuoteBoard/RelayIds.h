// The relay's message ids: one list for every QuoteBoard control, so no two
// controls give one id two meanings. An id a later control needs is added
// here. The relay itself gives them no meaning (MsgRelay.h).
#pragma once

namespace quoteboard {

enum RelayId : unsigned int {
  kMsgOptionGridUpdate = 2026,       // passed through by the option grid
  kMsgOptionGridQuote = 2027,
  kMsgOptionGridSeries = 2028,
  kMsgOptionGridTarget = 2029,
  kMsgOptionGridRefresh = 2030,      // OptionGridControl, 0 bytes
  kMsgQuantEvent = 2031,             // passed through by QuantClientCtrl
  kMsgSpreadAdded = 2031,            // SpreadGridControl, 101 bytes (its own receiver)
  kMsgEditorResponse = 2032,         // KLineControl's editor watcher, 0 bytes
  kMsgChartContract = 2033,          // KLineContract, 1 byte
  kMsgEditorAll = 2034,              // KLineControl's editor watcher, to all
  kMsgSpreadGrid = 2035,             // passed through by SpreadGridControl, 101 bytes
  kMsgOptionGridRows = 2036,         // OptionGridControl, 0 bytes
  kMsgQuotationRefresh = 2037,       // QuotationControl, 0 bytes
  kMsgGridRefresh = 2038,            // GridControl, HotSpotGridControl, 0 bytes
  kMsgPlatesChanged = 2039,          // the plates have changed, to all
  kMsgChartRefresh = 2040,           // KLineControl, 0 bytes
  kMsgPanelRefresh = 2041,           // PanelControl, 0 bytes
  kMsgGridSort = 2042,               // handled by the grid, posted by no Part
  kMsgHotSpotRefresh = 2043,         // HotSpotGridControl, 0 bytes
  kMsgOptionChainQuote = 2044,       // option chain grid
  kMsgOptionChainPage = 2045,        // option chain grid
  kMsgChartHistory = 2046,           // KLineContract, 0 bytes
  kMsgQuantEvent1 = 2047,            // QuantClientCtrl, 166 bytes: bars stored (type 1)
  kMsgOptionChainUnderlying = 2048,  // option chain grid
  kMsgPanelTickRows = 2049,          // quote panel and review training: tick rows
  kMsgQuantEvent4 = 2050,            // QuantClientCtrl, 166 bytes: one bar stored (type 4)
  kMsgReviewPassThrough = 2055,      // passed through by ReviewTrainingCtrl
  kMsgReviewState = 2056,            // ReviewTrainingCtrl, 4 bytes
  kMsgReviewPassThrough2 = 2057,
  kMsgReviewProfit = 2058,           // 8 bytes
  kMsgReviewStat = 2059,             // 144 bytes
  kMsgReviewOrder = 2060,            // 54 bytes
  kMsgReviewOrderRsp = 2061,         // 1 byte
  kMsgReviewBarCount = 2062,         // 8 bytes
  kMsgReviewOrders = 2063,           // 54 bytes
  kMsgReviewPassThrough3 = 2064,
  kMsgLoadPlates = 2065,             // the plates may be loaded (client state 10)
  // Layouts, trade points and quant: QuantClientCtrl's events, posted to
  // the chart itself (2047 and 2050 above carry the heads of types 1 and 4).
  kMsgQuantPlot = 2026,              // 412 bytes: strategy id, plot record
  kMsgQuantSignal = 2027,            // 412 bytes: strategy id, signal record
  kMsgQuantStatus = 2028,            // 166 bytes: the event head
  kMsgQuantStateChange = 2029,       // 166 bytes: the event head
};

}  // namespace quoteboard
