// The account report's collector: asks ClientLink for the daily settlement
// statement of each listed date in turn (one request at a time, each sent
// when the previous one is answered), reads the labelled amounts of each
// statement into thirteen figures, and for today, which has no statement
// yet, asks for the account's current funds instead. When every date is
// answered it posts the report window kMsgComplete with its generation;
// progress goes to the window as kMsgProgress (done, total).
//
// Only answers for the collector's own account and sign are taken (the
// bill window's answers reach every listener). The callbacks run on
// ClientLink's reader thread; the date list and the maps are under the
// collector's lock, and the window reads copies. The destructor unregisters
// first, so no callback runs in a collector being freed.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "korvane/ClientLinkApi.h"

class VLForm;

namespace autoorder {

// One day's figures as narrow number texts (empty: absent, zero in sums):
// 0 start balance, 1 cash in and out, 2 mark-to-market, 3 realised,
// 4 exercise and 5 delivery profit, 6 commission, 7 exercise and 8 delivery
// fee, 9 end balance, 10 margin, 11 frozen, 12 available.
struct BillInfo {
  static constexpr int kCount = 13;
  std::array<std::string, kCount> figure;
  bool operator==(const BillInfo&) const = default;
};

// What the report shows: figures 0, 1, 2, 6, 9, 10, 11 and 12 of `info`,
// the period "first/last" and the start balance of every day with figures.
struct ReportSummary {
  BillInfo info;
  std::string period;
  std::map<std::string, std::string> balances;
};

// An amount as the report writes it (narrow FormatAmount).
std::string FormatAmountText(double value);
// The number at the start of a figure text as strtod reads it; 0 for "" and
// for text that holds no number.
double FigureValue(const std::string& text);

// The statement's text as code page 936: the bytes up to `length` or the
// first zero byte, decoded as UTF-8 when well-formed, else as code page 950
// under the Traditional Chinese language (languageType 1), else as 936.
std::string StatementText(const char* bytes, std::size_t length, int languageType);
// out "0"; false when the label (ASCII letters without regard to case) is
// not in the text. Otherwise out is the first run of digits, '.' and '-'
// after the label's first occurrence (empty when the text ends first).
bool FindLabeledAmount(const std::string& text, const char* label, std::string& out);
// The figures of one statement: without "Balance b/f" figure 0 is "0" and
// the others stay empty; figure 11 is always "0.00".
BillInfo ParseStatement(const std::string& gbkText);

class DBillReport final : public korvane::IClientTradeSpi {
 public:
  enum : unsigned { kMsgComplete = 1034, kMsgProgress = 1036 };
  using TodayFn = std::function<std::string()>;

  // Registers with ClientLink (category 1). Messages go to `window` (null:
  // none); `today` gives today's date as YYYY-MM-DD (empty: the local date).
  DBillReport(VLForm* window, std::uint64_t generation, TodayFn today = {});
  ~DBillReport();
  DBillReport(const DBillReport&) = delete;
  DBillReport& operator=(const DBillReport&) = delete;

  void AddDate(const std::string& date);
  // The request for the date at the current index; the first call names the
  // account and sign whose answers the collector takes.
  void SendBillRequest(const std::string& account, const std::string& sign);

  // IClientTradeSpi (reader thread).
  void OnBills(const void* bill) override;
  void OnMoney(const void* record) override;

  std::uint64_t Generation() const { return generation_; }
  std::vector<std::string> Dates() const;
  std::map<std::string, BillInfo> Answered() const;
  std::map<std::string, BillInfo> Figures() const;

  // Today's local date, YYYY-MM-DD.
  static std::string GetToday();

 private:
  std::string Today() const;
  // Takes the account and sign of an answer; false for another account's.
  bool Ours(const char* account, const char* sign) const;
  void Post(unsigned id, std::uint64_t a, std::uint64_t b);

  VLForm* const window_;
  const std::uint64_t generation_;
  const TodayFn today_;
  bool registered_ = false;

  mutable std::mutex lock_;  // guards everything below
  std::string account_, sign_;
  std::vector<char> lastBill_;
  int index_ = 0;
  bool fundsPending_ = false;
  std::vector<std::string> dates_;
  std::map<std::string, BillInfo> answered_;
  std::map<std::string, BillInfo> figures_;
};

// The summary of the collector's figures (a copy taken under its lock): an
// empty summary when no day has figures.
void BuildReportSummary(const DBillReport& report, ReportSummary& summary);

}  // namespace autoorder
