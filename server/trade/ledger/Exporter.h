// Exporter: a table's rows as lines of a CSV or tab-aligned text file, and
// the fills report. Lines are made under the data lock; the file is written
// after it.
#pragma once
#include <string>
#include <vector>

#include "TableCenter.h"

namespace tradeledger {

class Exporter {
 public:
  Exporter(TableCenter& center, TableState& state, const RegistryEntry& entry)
      : center_(center), state_(state), entry_(entry) {}

  // The GBK lines of the table's rows (header first, none without rows);
  // false when the kind has no export (no file is made).
  bool TableLines(const std::string& path, std::vector<std::string>* lines);
  // The report's UTF-8 lines (each ends in "\n").
  bool ReportLines(std::vector<std::string>* lines);
  // Writes the lines with CR LF line ends (UTF-8 with its byte-order mark
  // when `report`); false when the file cannot be created.
  static bool WriteFile(const std::string& path, const std::vector<std::string>& lines, bool report);

  // One cell as the file holds it: padded to 10 characters and a tab, and
  // in a CSV file quoted (an embedded quote doubled) with a comma after it.
  static std::wstring Cell(const std::wstring& text, bool csv);

 private:
  // The cell of a column code for a row (null: the title); false when the
  // kind's line has no such code.
  bool CellText(int code, const void* row, bool last, std::wstring* out);
  bool OrderCell(int code, const TOrder& o, std::wstring* out);
  std::wstring OrderPriceCell(const TOrder& o);
  bool FillCell(int code, const TMatch& m, std::wstring* out);
  bool PositionCell(int code, const TPosition& p, bool last, std::wstring* out);
  bool FundCell(int code, const TMoney& m, std::wstring* out);
  bool TransferCell(int code, const TBankTransfer& t, std::wstring* out);
  bool StopLossCell(int code, const TStopLossRule& r, std::wstring* out);
  bool SystemEventCell(int code, const TSystemEvent& r, std::wstring* out);
  bool NoticeCell(int code, const TNotice& n, std::wstring* out);
  bool SpreadOrderCell(int code, const TExt1Record& r, std::wstring* out);
  bool StrategyCell(int code, const TSpreadOrderRecord& r, std::wstring* out);
  bool CloseCell(int code, const TClose& c, std::wstring* out);
  bool SpreadPositionCell(int code, const TPositionSummary& s, std::wstring* out);
  bool SummaryCell(int code, const TCombPosition& s, std::wstring* out);
  bool SelfMatchCell(int code, const TSelfMatchRecord& r, std::wstring* out);
  bool LocalSpreadCell(int code, const TSpreadRow& r, std::wstring* out);
  bool AlgorithmCell(int code, const TExt2Record& r, std::wstring* out);
  std::wstring TickPriceText(const TExt2Record& r);
  std::wstring ConditionText(const TExt2Record& r);
  // The error cell of spread and algorithm orders.
  std::wstring ErrorCell(std::int32_t code, const std::string& text);
  std::wstring DirectText(char direct);
  std::wstring OffsetText(char offset);
  const char* Section() const;
  int Columns() const;

  TableCenter& center_;
  TableState& state_;
  const RegistryEntry& entry_;
};

// Helpers with their own tests.
std::string MaskAccount(const std::string& account);
std::wstring TimeWindowsText(const std::uint32_t (&open)[4], const std::uint32_t (&close)[4]);

}  // namespace tradeledger
