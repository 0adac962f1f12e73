// TCombQuote: the combination quote view (CreateView type 10). One row per
// key of the spread quote list, seven columns (name, contract name, last
// price, bid and ask with their quantities) drawn from a quote page of its
// own that the server pushes ('G'); only the rows in view are placed on the
// page and subscribed. A click hands the combination, side and price to the
// other plug-ins ("CombQuote" "SynContract"). Spread definitions added or
// deleted on the server arrive on ClientLink's reader thread and are posted
// to the UI thread before the list changes.
#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "GridTypes.h"
#include "QuoteView.h"
#include "korvane/ClientLinkApi.h"

namespace tradeviews {

class TQuoteGrid;

// A combination's record: the server's 749-byte spread configuration and
// the defined-spread flag, with the name and price precision it shows.
struct TCombRecord {
  korvane::TSpreadConfig config{};
  std::uint8_t defined = 0;
  std::string name;  // GBK, as the server keeps it ("A-B" for a plain contract)
  std::uint8_t precision = 0;
};

// The record of a key: a server spread configuration, else a contract; a
// key known as neither gives an empty record (leg count 0).
TCombRecord LookupCombination(const std::string& key);
// The text of a cell: 0 name, 1 contract name, 2/3/5 prices, 4/6 quantities;
// prices and quantities only with a cell and a leg count above 0.
std::wstring FormatCombCell(const TCombRecord& record, const std::uint8_t* cell, int columnId);

class TCombQuote final : public TQuoteView, public korvane::IQuoteDataCenterSpi, public korvane::IConfigSpi {
 public:
  static constexpr int kColumns = 7;
  // A change of the list posted by OnSpreadConfigResult.
  static constexpr unsigned int kMsgSpreadChange = 1150;

  explicit TCombQuote(std::uint8_t keepLight);
  ~TCombQuote() override;

  void ApplySkin() override;                                       // 8
  void InitView(const wchar_t* section, int columnCount) override;  // 18
  void GetHeaderCell(TGridCellData& cell) override;                // 22
  void FillRows(int topRow) override;                              // 23
  void AutoSizeColumns() override;                                 // 26
  void OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) override;  // 34
  void SetKeys(std::vector<std::string> keys, int flag) override;  // 41
  void Subscribe(const std::set<std::string>& keys) override;      // 44
  void Unsubscribe(const std::set<std::string>& keys) override;    // 45
  void SetPageFields();                                            // 46
  void SetPageContracts();                                         // 47

  // Reader thread.
  void OnGridCells(const char* key, const void* cells, std::uint32_t n, bool redraw) override;
  void OnSpreadConfigResult(const void* data, std::uint8_t kind, std::uint32_t flag) override;

  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  // The cell of a grid row and column as drawn, and its text.
  TGridCellData DrawnCell(int row, int column);
  std::wstring CellText(int row, int column);
  void SendSynContract(int row, int column);
  TQuoteGrid* QuoteGrid() const;

 private:
  struct SpreadChange {
    std::string key;
    std::uint8_t kind = 0;
    std::uint32_t flag = 0;
  };
  static void OnGetCellData(void* user, TQuoteGrid* grid, TGridCellData* record);
  static void OnBeforeDraw(void* user, TQuoteGrid* grid);
  void FillCell(TGridCellData& cell);
  // The page cell of a grid row and column id, or null.
  const std::uint8_t* PageCell(int row, int columnId);
  void ApplySpreadChanges();

  std::mutex changeLock_;  // guards changes_
  std::deque<SpreadChange> changes_;
};

}  // namespace tradeviews
