// The kit's order-like records into the hub's order record: plain orders,
// combination actions, exercise (and abandon) orders, two-sided quotes and
// option self-closes. Each conversion writes only the fields it names, as
// the record it fills is the hub's order (written under the hub's lock by
// the caller) or a fresh one.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "KstCodes.h"
#include "kingstar/KSTradeApi.h"
#include "korvane/TradeApi.h"

namespace kingstar {

// What the conversions need of the adapter.
struct RecordContext {
  std::string sign;
  CommodityExchanges* exchanges = nullptr;
  std::string today;  // "%Y-%m-%d", the day of change times
  // The map's text of a code that leads a status message, else the message
  // (GBK in, the field's code page out).
  std::function<std::string(int code, const std::string& message)> mapLeadingCode;
};

// Kit direction, offset and hedge letters into the hub's ('N' outside the tables).
char DirectToHub(char kit);
char OffsetToHub(char kit);
char HedgeToHub(char kit);
// An order's status with its traded volume; quotes pass 0.
char MapOrderStatus(char status, int traded);
// An exercise order's or self-close's submit status.
char MapSubmitStatus(char submit, char execResult);
// The order number of a combination action: "C" + zeros + the local id, 20 characters.
std::string CombActionNo(std::string_view localId);
// The kit's "20230601" "09:30:01" as "2023-06-01 09:30:01".
std::string KitDateTime(std::string_view day, std::string_view time);

int ConvertOrder(korvane::TOrder& order, const KingstarAPI::CThostFtdcOrderField& r, const RecordContext& context);
int ConvertCombAction(korvane::TOrder& order, const KingstarAPI::CThostFtdcCombActionField& r,
                      const RecordContext& context);
int ConvertExecOrder(korvane::TOrder& order, const KingstarAPI::CThostFtdcExecOrderField& r,
                     const RecordContext& context);
int ConvertQuote(korvane::TOrder& order, const KingstarAPI::CThostFtdcQuoteField& r, const RecordContext& context);
// orderNo: the hub's number for the self-close (ITradeData::MakeLocalRef);
// empty: the kit's local id is the number.
int ConvertSelfClose(korvane::TOrder& order, const KingstarAPI::CThostFtdcOptionSelfCloseField& r,
                     const RecordContext& context, const std::string& orderNo);

}  // namespace kingstar
