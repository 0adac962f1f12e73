// An investor's account at simfront: funds, fees and the open positions by
// opening trade (position details, of today and earlier days), with the
// rules that open and close them.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "Instruments.h"
#include "Settings.h"
#include "ctp/CtpFields.h"

namespace simfront {

struct PositionDetail {
  std::string instrumentId;
  std::string exchangeId;
  char direction = '0';  // '0' long, '1' short
  char hedge = '1';
  std::string openDate;
  std::string tradeId;
  int volume = 0;  // still open
  double openPrice = 0;
  int closeVolume = 0;
  double closeAmount = 0;
  double closeProfitByDate = 0;
  double closeProfitByTrade = 0;
};

struct Account {
  AccountSettings settings;
  std::string password;  // current password (test data)
  std::string fundPassword;  // current fund password (test data); empty: the current password
  std::string bankPassword;  // the bank card's password (test data)
  double preBalance = 0;
  double deposit = 0;
  double withdraw = 0;
  double commission = 0;
  double closeProfit = 0;
  std::string confirmDate;
  std::string confirmTime;
  std::vector<PositionDetail> details;  // open ones only
  // Closed today, by "instrument^direction^opened today (1/0)": details
  // leave the list once closed so that the list stays short.
  struct Closed {
    std::string exchangeId;
    char hedge = '1';
    int volume = 0;
    double profitByDate = 0;
  };
  std::map<std::string, Closed> closed;
  std::vector<CThostFtdcTransferSerialField> transfers;
};

// What the exchange knows of a contract's prices when it values positions.
struct PriceView {
  double last;
  double preSettlement;
};

// Which details an offset flag may close: SHFE and INE keep today's and
// earlier days' positions apart ('3' today, other flags earlier days);
// the other exchanges close earlier days first for '1', '2', '4'.
bool ClosesToday(const std::string& exchangeId, char offset, const std::string& tradingDay,
                 const PositionDetail& d);
bool ClosesEarlier(const std::string& exchangeId, char offset, const std::string& tradingDay,
                   const PositionDetail& d);
int ClosableVolume(const Account& a, const std::string& instrumentId, const std::string& exchangeId,
                   char positionDirection, char offset, const std::string& tradingDay);

double Fee(const InstrumentSpec& s, double price, int volume);
double Margin(const InstrumentSpec& s, double price, int volume);

// Applies a fill: opens a detail, or closes details first-in first-out and
// books the close profit; charges the fee.
void ApplyFill(Account& a, const InstrumentSpec& s, const CThostFtdcTradeField& t, const PriceView& prices,
               const std::string& tradingDay);

// Funds as CTP reports them; frozen values come from the working orders.
CThostFtdcTradingAccountField Funds(const Account& a, const InstrumentCatalog& c,
                                    const std::map<std::string, PriceView>& prices, double frozenMargin,
                                    double frozenCommission, const std::string& tradingDay);
double CurrentMargin(const Account& a, const InstrumentCatalog& c, const std::map<std::string, PriceView>& prices,
                     const std::string& tradingDay);
double Available(const CThostFtdcTradingAccountField& f);

std::vector<CThostFtdcInvestorPositionField> PositionTotals(const Account& a, const InstrumentCatalog& c,
                                                            const std::map<std::string, PriceView>& prices,
                                                            const std::string& tradingDay);
CThostFtdcInvestorPositionDetailField DetailRecord(const Account& a, const PositionDetail& d,
                                                   const InstrumentSpec& s, const PriceView& p,
                                                   const std::string& tradingDay);

}  // namespace simfront
