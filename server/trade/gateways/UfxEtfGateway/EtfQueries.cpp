// EtfTrade's queries of the stock-option counter: the login chain's, the
// lists, the lock quantities and the subscriptions. The bill, the bank
// transfer records, the remarks and the exchange states and clocks are
// ufx_core's requests with this build's values.
#include <algorithm>

#include "EtfCodes.h"
#include "EtfTrade.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "UfxRows.h"

namespace ufxetf {

using namespace ufx::rows;


// Sends the counter's queries and subscriptions; the rows come back later through answer methods
// such as OnQuoteListRsp. A paged query puts the cursor stored for its list into position_str, so
// the same method asks for the first page and, once the answer has stored a new cursor, for the
// next. The stock account and lock queries take their cursor from the caller's text instead.
// QryLocks alone turns the send's handle into its result; the others return 0 however the send
// went.
int EtfTrade::ReqSettlementConfirm() {
  SendQuery(339808, Build({"user_token", "op_entrust_way", "op_station", "client_id", "fund_account", "password"}));
  return 0;
}

int EtfTrade::QryFunds() {
  SendQuery(332254, Build({"op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id", "fund_account",
                           "password", "user_token"}));
  return 0;
}

// The argument is ignored, and no client or fund account is sent. Pages are asked for 50 rows at a
// time, against 500 for positions.
int EtfTrade::QryPreSettlePrices(const char*) {
  SendQuery(338000, Build({"op_branch_no", "op_entrust_way", "op_station", {"position_str", Paging(kPSettlePrices)},
                           {"request_num", "50"}}));
  return 0;
}

int EtfTrade::QryPositions(const char*) {
  SendQuery(338023, Build({"user_token", "op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",
                           "fund_account", "password", {"position_str", Paging(kPPositions)}, {"request_num", "500"}}));
  return 0;
}

// The cursor is the caller's text. Null is turned into an empty string first, because building a
// std::string from a null pointer is undefined.
int EtfTrade::QryStockAccount(const char* text) {
  SendQuery(331300, Build({"user_token", "op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",
                           "fund_account", "password", "password_type",
                           {"position_str", text != nullptr ? std::string(text) : std::string()}}));
  return 0;
}

int EtfTrade::Subscribe(int issueType, const char*) {
  // The key of this counter's subscriptions: the issue type and the account.
  SendBizRequest(620001, Build({{"issue_type", std::to_string(issueType)}, "fund_account", "branch_no"}), issueType);
  return 0;
}

int EtfTrade::QryBankAccounts() {
  SendQuery(331157, Build({"user_token", "op_branch_no", "branch_no", "op_entrust_way", "op_station", "client_id",
                           "fund_account", "password", "password_type"}));
  return 0;
}

// The argument is ignored, so a caller can't narrow the query with it; how far the list has come
// is known only from the kPFees cursor.
int EtfTrade::QryFeeRates(const char*) {
  SendQuery(338304, Build({"op_branch_no", "op_entrust_way", "op_station", "client_id", "fund_account", "password",
                           "futucode_type", "option_code", {"futu_product_type", "1"}, {"request_num", "500"},
                           {"position_str", Paging(kPFees)}}));
  return 0;
}

int EtfTrade::QryMarginRates(const char*, char) {
  std::string smallest;
  {
    // The lock covers only the copy of the code and is released before the send, so other users of
    // etfLock_ don't wait for the request.
    std::lock_guard<std::mutex> g(etfLock_);
    // The first key in the table's order. With no option codes loaded yet, smallest stays empty
    // and the query goes out with an empty option_code.
    if (!optionCodes_.empty()) smallest = optionCodes_.begin()->first;
  }
  SendQuery(338039, Build({"op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id", "fund_account",
                           "password", "action_in", {"exchange_type", "1"}, {"option_code", smallest},
                           {"position_str", Paging(kPMargins)}}));
  return 0;
}

int EtfTrade::QryOrders() {
  SendQuery(338020, Build({"op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id", "fund_account",
                           "password", "user_token", {"position_str", Paging(kPOrders)}, "sort_direction"}));
  return 0;
}

int EtfTrade::QryFills() {
  SendQuery(338021, Build({"user_token", "op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",
                           "fund_account", "password", {"position_str", Paging(kPFills)}, "sort_direction"}));
  return 0;
}

int EtfTrade::QryExercises() {
  // The answer asks for its next page from its cursor: the request packs it.
  SendQuery(339800, Build({"op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id", "fund_account",
                           "password", "user_token", {"start_date", "20200101"}, {"end_date", "20201231"},
                           {"position_str", Paging(kPExercises)}}));
  return 0;
}

// No request_num is sent, yet OnQuoteListRsp takes fewer than 50 rows as the end of the list.
// Adding a page size here means changing that test too.
int EtfTrade::QryQuotes() {
  SendQuery(338310, Build({"user_token", "op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",
                           "fund_account", "password", {"position_str", Paging(kPQuotes)}, "sort_direction"}));
  return 0;
}

int EtfTrade::QryOffsetTypes() {
  SendQuery(338338, Build({"op_entrust_way", "op_station", "branch_no", "client_id", "fund_account", "password",
                           "user_token", {"position_str", Paging(kPOffsets)}}));
  return 0;
}

// Uses the same kPOffsets cursor as QryOffsetTypes, because OnOffsetListRsp pages both lists under
// that one key and tells them apart by its entrusts argument.
int EtfTrade::QryOffsetApplies() {
  SendQuery(338339, Build({"op_entrust_way", "op_station", "branch_no", "client_id", "fund_account", "password",
                           "user_token", {"position_str", Paging(kPOffsets)}}));
  return 0;
}

// The direction is '1' for what can be locked and '2' for what can be unlocked, as in
// ReqStockLock. The exchange is fixed to "SSE", and a null text becomes an empty cursor.
int EtfTrade::QryLocks(const char* text, char direction) {
  const int handle = SendQuery(
      338030, Build({"user_token", "op_branch_no", "op_entrust_way", "op_station", "branch_no", "client_id",
                     "fund_account", "password", "password_type", "fund_account_opt", {"option_account", stock_account()},
                     {"exchange_type", exchange_to_type("SSE")}, {"lock_direction", std::string(1, direction)},
                     {"position_str", text != nullptr ? std::string(text) : std::string()}}));
  // A handle above zero counts as sent; zero or a negative one gives the caller -1.
  return handle > 0 ? 0 : -1;
}

int EtfTrade::QryLockable(const char* text) { return QryLocks(text, '1'); }
int EtfTrade::QryUnlockable(const char* text) { return QryLocks(text, '2'); }

// The fields that name a subscription differ by issue type, so each group has its own list.
int EtfTrade::Unsubscribe(int issueType, const char* text) {
  // What the text means depends on the type: an exchange type for 33105, an option code for 33300.
  // The other types ignore it.
  const std::string t = text != nullptr ? text : "";
  ufx::Fields f;
  switch (issueType) {
    case 32: case 33011: case 33110:
      f = Build({{"issue_type", std::to_string(issueType)}, "branch_no", "fund_account"});
      break;
    case 20101:
      // The password as text of the build's width (never as an integer).
      f = Build({{"issue_type", std::to_string(issueType)}, "password", "branch_no", "fund_account"});
      break;
    case 33105: f = Build({{"issue_type", std::to_string(issueType)}, "fund_account", {"exchange_type", t}}); break;
    case 33117: f = Build({{"issue_type", std::to_string(issueType)}, "fund_account"}); break;
    case 33300: f = Build({{"issue_type", std::to_string(issueType)}, {"option_code", t}}); break;
    // A type not listed above is sent with its issue type alone.
    default: f = Build({{"issue_type", std::to_string(issueType)}}); break;
  }
  SendBizRequest(620002, f, issueType);
  // Runs after the send, which still needs the value. The loop goes by reference, as wiping a copy
  // would leave the password in f. Only type 20101 puts one there.
  for (ufx::Field& field : f)
    if (field.name == "password") gateway::wipe(field.value);
  return 0;
}

}  // namespace ufxetf
