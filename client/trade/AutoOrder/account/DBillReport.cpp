/*
 * Collects daily statements for one account, one date at a time, and reduces them to numbered
 * figures that can be summed over the period. AddDate fills the list and SendBillRequest asks for
 * the date at index_; OnBills stores each answer and asks for the next. Today's date takes its
 * figures from a funds query answered in OnMoney, which ends the report, so that date has to be
 * the last one added. The collector's lists, index and results are shared between threads under
 * lock_, and the window hears of progress and completion through posted messages.
 * BuildReportSummary then works on a copy of the figures.
 */
#include "DBillReport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Globals.h"
#include "Numbers.h"
#include "Texts.h"
#include "Utilities.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/VornLib.h"

namespace autoorder {

namespace {

constexpr std::size_t kBillHead = sizeof(korvane::TBillNtfHead);

// The statement labels of figures 0 to 12; figure 11 has none.
constexpr const char* kLabels[BillInfo::kCount] = {
    "Balance b/f",  "Deposit/Withdrawal", "MTM P/L",      "Realized P/L",    "Exercise P/L",
    "Delivery P/L", "Commission",         "Exercise Fee", "Delivery Fee",    "Balance c/f",
    "Margin Occupied", nullptr,           "Fund Avail."};


bool IsAmountChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

std::string FormatAmountText(double value) { return WStringToUtf8(FormatAmount(value)); }

// strtod gives 0 when the text does not start with a number, so an empty or unreadable figure adds
// nothing to a sum.
double FigureValue(const std::string& text) {
  if (text.empty()) return 0;
  const double value = std::strtod(text.c_str(), nullptr);
  return value == value ? value : 0;  // not a number counts as 0
}

// Brings a statement to GBK for the label search. UTF-8 is tested first, then code page 950 (Big5)
// applies for language type 1, and anything else is kept as it came. The text ends at the first
// zero byte or at length, so no terminator is needed.
std::string StatementText(const char* bytes, std::size_t length, int languageType) {
  if (bytes == nullptr) return {};
  const std::string raw(bytes, strnlen(bytes, length));
  if (IsUtf8(raw.c_str())) return WStringToGbk(Utf8ToWString(raw));
  if (languageType == 1) return WStringToGbk(MbToWString(raw.c_str(), 950));
  return raw;
}

// Takes the first match of the label, ignoring ASCII case, and copies the next run of amount
// characters: "Balance b/f: -100.00" gives "-100.00". True means the label was found, not that an
// amount followed; with none after it, out is empty. A missing label leaves "0".
bool FindLabeledAmount(const std::string& text, const char* label, std::string& out) {
  out = "0";
  const std::size_t n = std::strlen(label);
  if (n == 0 || text.size() < n) return false;
  std::size_t at = std::string::npos;
  for (std::size_t i = 0; i + n <= text.size() && at == std::string::npos; ++i) {
    std::size_t k = 0;
    while (k < n && LowerAscii(text[i + k]) == LowerAscii(label[k])) ++k;
    if (k == n) at = i;
  }
  if (at == std::string::npos) return false;
  std::size_t i = at + n;
  while (i < text.size() && !IsAmountChar(text[i])) ++i;
  std::size_t end = i;
  while (end < text.size() && IsAmountChar(text[end])) ++end;
  out = text.substr(i, end - i);
  return true;
}

BillInfo ParseStatement(const std::string& gbkText) {
  BillInfo info;
  // The opening balance decides whether the text is a statement at all. Without its label the
  // other figures keep their initial values.
  if (!FindLabeledAmount(gbkText, kLabels[0], info.figure[0])) {
    info.figure[0] = "0";
    return info;
  }
  for (int f = 1; f < BillInfo::kCount; ++f) {
    // The result can be ignored because a missing label has already set the figure to "0".
    if (kLabels[f] != nullptr) FindLabeledAmount(gbkText, kLabels[f], info.figure[f]);
  }
  info.figure[11] = FormatAmountText(0);
  return info;
}

// ---- The collector ----------------------------------------------------------------

DBillReport::DBillReport(VLForm* window, std::uint64_t generation, TodayFn today)
    : window_(window), generation_(generation), today_(std::move(today)) {
  if (korvane::IClientLink* link = GetServices().clientLink)
    registered_ = link->RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(this)) >= 0;
}

DBillReport::~DBillReport() {
  // Unregistered first: ClientLink's category lock lets a callback under
  // way end, and none starts after.
  if (registered_)
    if (korvane::IClientLink* link = GetServices().clientLink)
      link->UnregisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(this));
}

std::string DBillReport::GetToday() {
  char text[kTimeTextSize] = {};
  GetTodayText(text);
  return text;
}

std::string DBillReport::Today() const { return today_ ? today_() : GetToday(); }

void DBillReport::AddDate(const std::string& date) {
  std::lock_guard<std::mutex> guard(lock_);
  dates_.push_back(date);
}

// The first call fixes the account and sign that answers are matched against, even if there is no
// date to ask for. Copies stop one byte short of each field, so the zeroed request keeps its
// terminators. QryBill is called after the lock is released, so the request is not sent with lock_
// held.
void DBillReport::SendBillRequest(const std::string& account, const std::string& sign) {
  korvane::TBillQryReq request{};
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (account_.empty() && sign_.empty()) {
      account_ = account.substr(0, sizeof request.UserNo - 1);
      sign_ = sign.substr(0, sizeof request.Sign - 1);
    }
    if (index_ < 0 || std::size_t(index_) >= dates_.size()) return;
    std::memcpy(request.UserNo, account.data(), std::min(account.size(), sizeof request.UserNo - 1));
    std::memcpy(request.Sign, sign.data(), std::min(sign.size(), sizeof request.Sign - 1));
    const std::string& date = dates_[std::size_t(index_)];
    std::memcpy(request.BillDate, date.data(), std::min(date.size(), sizeof request.BillDate - 1));
  }
  request.BillType = 'D';
  request.BillFlag = 'T';
  // A refused send is not repeated: the report then stays incomplete.
  if (korvane::IClientLink* link = GetServices().clientLink) link->QryBill(&request);
}

// Reads account_ and sign_ without locking; the caller must hold lock_.
bool DBillReport::Ours(const char* account, const char* sign) const {
  return FixedText(account, 21) == account_ && FixedText(sign, 21) == sign_;
}

void DBillReport::Post(unsigned id, std::uint64_t a, std::uint64_t b) {
  if (window_ != nullptr) window_->PostUserMsg(id, a, b);
}

void DBillReport::OnBills(const void* bill) {
  if (bill == nullptr) return;
  korvane::TBillNtfHead head;
  std::memcpy(&head, bill, kBillHead);
  const std::uint32_t length = head.TextLength < 0 ? 0 : std::uint32_t(head.TextLength);
  const std::string date = FixedText(head.BillDate);
  // The sign is read from the head's BillText field, while the statement text itself starts right
  // after the head.
  const std::string account = FixedText(head.UserNo), sign = FixedText(head.BillText);
  bool askFunds = false, complete = false, askNext = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!Ours(head.UserNo, head.BillText)) return;  // another account's answer
    const auto* bytes = static_cast<const char*>(bill);
    lastBill_.assign(bytes, bytes + kBillHead + length);
    // Counts from one: with index_ at 1 and five dates the window gets 2 and 5.
    Post(kMsgProgress, std::uint64_t(index_) + 1, dates_.size());
    if (head.BillFlag2 != 'T') return;
    bool listed = false;
    for (const std::string& d : dates_) listed = listed || d == date;
    if (!listed) return;
    if (date == Today()) {
      fundsPending_ = true;
      askFunds = true;
    } else {
      BillInfo info;
      // A day with an empty statement is entered in answered_ but not in figures_, so it counts
      // towards completion yet stays out of the summary.
      if (length > 0) {
        info = ParseStatement(StatementText(lastBill_.data() + kBillHead, length, GetLangType()));
        figures_.emplace(date, info);
      }
      answered_.emplace(date, info);
      // answered_ holds one entry per date, so each date may be added only once: three entries
      // with one repeated could reach only two answers and never complete.
      if (answered_.size() >= dates_.size()) {
        complete = true;
      } else {
        ++index_;
        askNext = std::size_t(index_) < dates_.size();
      }
    }
  }
  // The follow-up runs after the lock is released, because SendBillRequest takes lock_ itself and
  // a std::mutex cannot be locked twice by one thread.
  if (askFunds) {
    if (korvane::IClientLink* link = GetServices().clientLink) link->QryMoney(account.c_str(), sign.c_str(), "CNY");
  } else if (complete) {
    Post(kMsgComplete, generation_, 0);
  } else if (askNext) {
    SendBillRequest(account, sign);
  }
}

void DBillReport::OnMoney(const void* record) {
  if (record == nullptr) return;
  korvane::TMoneyData m;
  std::memcpy(&m, record, sizeof m);
  std::size_t total = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Funds records count only while today's query is open. One in another currency is skipped
    // without closing it, so the CNY record can still follow.
    if (!fundsPending_ || !Ours(m.UserNo, m.Sign)) return;
    const std::string currency = FixedText(m.CurrencyNo);
    if (!currency.empty() && currency != "CNY") return;
    BillInfo info;
    info.figure[0] = FormatAmountText(m.PrevEquity);
    info.figure[1] = FormatAmountText(m.CashIn - m.CashOut);
    info.figure[2] = FormatAmountText(m.FloatProfit);
    info.figure[3] = FormatAmountText(m.CoverProfit);
    info.figure[6] = FormatAmountText(m.Fee);
    info.figure[9] = FormatAmountText(m.Equity + m.OptionMarketValue);
    info.figure[10] = FormatAmountText(m.Deposit);
    info.figure[11] = FormatAmountText(m.FrozenDeposit + m.FrozenFee);
    info.figure[12] = FormatAmountText(m.Available);
    const std::string today = Today();
    figures_.emplace(today, info);
    answered_.emplace(today, info);
    // Later funds records are now ignored, so completion is posted once for this query.
    fundsPending_ = false;
    total = dates_.size();
  }
  Post(kMsgProgress, total, total);
  Post(kMsgComplete, generation_, 0);
}

std::vector<std::string> DBillReport::Dates() const {
  std::lock_guard<std::mutex> guard(lock_);
  return dates_;
}

std::map<std::string, BillInfo> DBillReport::Answered() const {
  std::lock_guard<std::mutex> guard(lock_);
  return answered_;
}

std::map<std::string, BillInfo> DBillReport::Figures() const {
  std::lock_guard<std::mutex> guard(lock_);
  return figures_;
}

// Relies on the map's text order being date order to find the first and last day. With no figures
// the summary is left freshly reset.
void BuildReportSummary(const DBillReport& report, ReportSummary& summary) {
  summary = ReportSummary{};
  const std::map<std::string, BillInfo> days = report.Figures();
  if (days.empty()) return;
  const BillInfo& first = days.begin()->second;
  const BillInfo& last = days.rbegin()->second;
  summary.period = days.begin()->first + "/" + days.rbegin()->first;
  summary.info.figure[0] = first.figure[0];
  // These are end-of-day levels, so the last day's values stand for the period instead of a sum.
  for (int f : {9, 10, 11, 12}) summary.info.figure[f] = last.figure[f];
  double cash = 0, fees = 0, result = 0;
  for (const auto& [date, day] : days) {
    cash += FigureValue(day.figure[1]);
    // The three fees merge into figure 6: days with 10 commission plus 1 exercise fee, then 5
    // commission, give 16. The four profit figures merge into figure 2 in the same way.
    fees += FigureValue(day.figure[6]) + FigureValue(day.figure[7]) + FigureValue(day.figure[8]);
    result += FigureValue(day.figure[2]) + FigureValue(day.figure[3]) + FigureValue(day.figure[4]) +
              FigureValue(day.figure[5]);
    summary.balances.emplace(date, day.figure[0]);
  }
  summary.info.figure[1] = FormatAmountText(cash);
  summary.info.figure[6] = FormatAmountText(fees);
  summary.info.figure[2] = FormatAmountText(result);
}

}  // namespace autoorder
