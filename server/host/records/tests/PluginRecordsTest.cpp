// The records that cross plug-in boundaries keep their fixed offsets; each
// header also compiles on its own (this file includes them all first).
#include "korvane/AccessGatewayApi.h"
#include "korvane/PriceWatchApi.h"
#include "korvane/QuoteHubApi.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/TradeApi.h"
#include "korvane/TradeTabApi.h"
#include "korvane/VornApi.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace korvane {
namespace {

struct Offset {
  const char* name;
  std::size_t actual;
  std::size_t expected;
};

#define AT(T, f, n) Offset{#T "." #f, offsetof(T, f), n}

TEST(PluginRecords, FieldsSitAtTheirOffsets) {
  const Offset offsets[] = {
      AT(TLogin, Port, 61), AT(TLogin, SiteAddrNo, 64), AT(TLogin, CompanyNo, 159), AT(TLogin, UserNo, 181),
      AT(TLogin, Password, 203), AT(TLogin, TradeApi, 296), AT(TLogin, UserType, 347), AT(TLogin, UserText, 348),
      AT(TLogin, TradeDate, 705), AT(TLogin, Status, 804), AT(TLogin, LoginOk, 809), AT(TLogin, Rights, 814),
      AT(TLogin, Port2, 909), AT(TLogin, CloudSign, 1027), AT(TLogin, Cloud, 1122), AT(TLogin, ErrorText, 1127),
      AT(TLogin, CloudText, 1332), AT(TLogin, ExtNo, 1533), AT(TLogin, OpenExtra, 1590), AT(TLogin, Port3, 1651),
      AT(TSiteInfo, ServerType, 134), AT(TSiteInfo, Address, 157), AT(TSiteInfo, Port, 208),
      AT(TSiteInfo, Port2, 361), AT(TSiteInfo, CloudPort, 692), AT(TSiteInfo, Port3, 745),
      AT(TOrderInsert, UserNo, 90), AT(TOrderInsert, OrderPrice, 139), AT(TOrderInsert, OrderQty, 157),
      AT(TOrderInsert, Hedge2, 186), AT(TOrderInsert, QuoteRequestNo, 191), AT(TOrderInsert, RefOrderId, 266),
      AT(TOrderInsert, ReqPrice1, 283), AT(TOrderInsert, ReqText2, 302), AT(TOrderModify, OrderId, 327),
      AT(TCalcParam, UserNo, 67), AT(TCalcParam, OpenFeeRate, 109), AT(TCalcParam, SpecLongMarginRate, 173),
      AT(TCalcParam, Complete, 305), AT(TBankTransfer, TransferAmount, 126), AT(TBankTransfer, ErrorText, 184),
      AT(TBankTransfer, TransferSource, 385), AT(TBankBalance, ErrorText, 137), AT(TNotice, TextLength, 202),
      AT(TUserCurrency, ExchangeRate, 75), AT(TErrorInfo, ErrorText, 71), AT(TCombPosition, CombAmount, 177),
      AT(TOptionMargin, MaxQty, 118), AT(TTradeCommodity, PriceFactor2, 69), AT(TBankTransferReq, TransferAmount, 168),
      AT(TBillHead, TextLength, 55), AT(TQuoteAddr, LinkType, 134), AT(TQuoteAddr, Port, 186),
      AT(TQuoteAddr, Password, 230), AT(TQuoteAddr, ConnectFlag, 251), AT(TSelfSpread, Formula, 500),
      AT(TCommodityCore, Denominator, 81), AT(TCommodityCore, TickSize, 83), AT(TCommodityCore, CurrencyNo, 234),
      AT(CltHisQuoteData, Average, 72), AT(TTimeLinePoint, Sensitivities, 40), AT(TTableOpenReq, IntervalMs, 28),
      AT(TSpreadRow, Legs, 114), AT(TSpreadRow, LegValues, 382), AT(TSpreadRow, Sign, 439),
      AT(TSpreadRow, LegCount, 460), AT(TSpreadRow, Flag480, 480), AT(TPageRow, StockFlag, 105),
  };
  for (const auto& o : offsets) EXPECT_EQ(o.actual, o.expected) << o.name;
}

TEST(PluginRecords, LinkedEntriesUseTheirNaturalLayout) {
  // The entries that point to other entries are read by field, never by
  // the 32-bit offsets of the pointer slots.
  EXPECT_EQ(offsetof(TCommodity, Core) % alignof(void*), 0u);
  EXPECT_EQ(sizeof(TContract::Snapshot), sizeof(void*));
  EXPECT_GE(sizeof(TOrder), 911u);
  EXPECT_EQ(offsetof(TOrder, Insert), 0u);
}

}  // namespace
}  // namespace korvane
