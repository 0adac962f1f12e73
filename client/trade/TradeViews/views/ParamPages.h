// The trading parameter pages other plug-ins embed: TParamInfo, their base
// (a table view without a server table whose rows come from the settings
// lists ClientLink keeps), the lot page (list 1: a default quantity per
// commodity) and the cover-commodity page (SHFE's and INE's commodities with
// a check box each: list 0). A page reads its list when the data view tells
// it the list changed (message 1142); a click sends what the user picked.
// UI thread.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Globals.h"
#include "GridTypes.h"
#include "View.h"

namespace tradeviews {

class TParamInfo : public TDataInfo {
 public:
  explicit TParamInfo(std::uint8_t keepLight);
  ~TParamInfo() override;

  // Base set-up, the selection colour, no fixed column, the saved columns,
  // the header and the widths.
  void InitView(const wchar_t* section, int columnCount) override;
  // A scroll asks for no page: the rows are the page's own.
  void OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) override;
  // 1147 takes the selection colour again and refills; 1242 keeps the
  // narrow text `data` points at as the key text (none: empty).
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;

  const std::string& KeyText() const { return keyText_; }
  // The listener kinds the page joined; left again by the destructor.
  void Listen(std::initializer_list<int> kinds);

 protected:
  // A shown page asks for no table.
  void MsgShow(char) override {}
  // Header cells right-aligned and indented (the check-box pages).
  void GetHeaderCell(TGridCellData& cell) override;
  // Cells of a page row with the list style's colours and the text format.
  void RowCell(TGridCellData& cell, int row, int column, std::int32_t alignment) const;
  // Column 0 of a check-box page's row: a box telling `click` of a press.
  void CheckCell(TGridCheckData& check, int row, bool checked, GridCellClick click);
  void SelectionColour();
  // Even columns `even` wide, odd ones `odd`.
  void AlternateWidths(int even, int odd);
  // The grid's rows again from a settings list, one row per record after
  // the header: the visible rows' cells in the list style, each with the
  // text text(record, column) gives. topRow 0 scrolls back to the first row.
  using ListCellText = std::function<std::wstring(const std::uint8_t* record, int column)>;
  void FillListRows(const ConfigList& list, int topRow, std::int32_t alignment, const ListCellText& text);
  // The rows from the top row again, then the row of the remembered key
  // selected (scrolled into view); none selected without one.
  void RefreshListRows(const ConfigList& list);
  // The grid takes the page's whole size and shows its rows (no table).
  void MsgSize(float w, float h) override;

  std::string keyText_;
  bool rightHeader_ = false;
  bool listHeader_ = false;  // header cells indented and right-aligned as the data cells
  bool themed_ = true;       // the selection takes theme colour 9 (set up and on 1147)

 private:
  std::vector<int> kinds_;
};

// CreateView type 15: the default quantity of each commodity.
class TLotParam : public TParamInfo {
 public:
  explicit TLotParam(std::uint8_t keepLight);

  void ApplyFilter() override;
  void FillRows(int topRow) override;
  void ApplyColumnWidths() override;
  // "TradeParam" "LotParam" with the clicked row's commodity and lots.
  void OnCellClick(std::int64_t packedCell) override;
};

// CreateView type 19: the cover list's check boxes.
class TCoverCommodity : public TParamInfo {
 public:
  explicit TCoverCommodity(std::uint8_t keepLight);

  struct Item {
    std::string code;  // EXCH|T|COMMODITY
    std::string name;  // GBK
  };
  // The commodities of SHFE and then INE: plain codes, then those with "~",
  // then those with "*", each group in the order met.
  void Load();
  const std::vector<Item>& Items() const { return items_; }
  // The flag of the code's entry in the client's cover list.
  static bool IsCoverListed(const std::string& code);

  void ApplyFilter() override;
  void FillRows(int topRow) override;
  void ApplyColumnWidths() override;

 private:
  static void OnCoverCheckClick(void* user, TGridCellData* record, POINT point);

  std::vector<Item> items_;
};

}  // namespace tradeviews
