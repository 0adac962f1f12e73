// TGridOrder: the price ladder of the click-trading grid window
// (CreateView type 13). Five columns over consecutive prices of one
// contract around a reference price: the account's working buy orders, the
// bid depth, the price with its marks, the ask depth and the working sell
// orders. A click in a depth column hands an order request to the host
// window (the ladder places no order itself); a click in an order column
// cancels the working orders at that price. The host feeds the account,
// the quote, the row height and the price mode through view messages.
//
// Threads: OnLogin and OnOrder run on ClientLink's reader thread; they
// change the order map under mapLock_ and only post or queue a redraw.
// Everything else runs on the UI thread and reads the map under the same
// lock; cancels collect their ids under it and call ClientLink after.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "GridOrderMap.h"
#include "View.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/TradeViewsApi.h"

namespace tradeviews {

class TQuoteGrid;
struct TGridTripleData;

class TGridOrder final : public TDataInfo, public korvane::ISwtTradeSpi {
 public:
  static constexpr int kColumns = 5;
  static constexpr int kMinRowHeight = 13, kMaxRowHeight = 40;
  // A login of the account became ready again: ask for its orders (posted).
  static constexpr unsigned int kMsgRequery = 1151;

  TGridOrder(korvane::GridClickCallback callback, std::uint8_t keepLight);
  ~TGridOrder() override;

  void ApplySkin() override;                                                          // 8
  void InitView(const wchar_t* section, int columnCount) override;                    // 18
  void SetFilter(const korvane::TAccountFilterRecord* record) override;               // 19
  void RefreshHeader() override;                                                      // 20
  void GetHeaderCell(TGridCellData& cell) override;                                   // 22
  void ApplyColumnWidths() override;                                                  // 25
  void OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) override;  // 34
  void OnCellClick(std::int64_t packedCell) override;                                 // 35
  virtual void FormatLadderCell(int columnId, TGridTripleData& cell);                 // 41
  virtual void FormatTotalsCell(int columnId, TGridCellData& cell);                   // 42
  virtual void OnHoverCell(std::int64_t packedCell);                                  // 43

  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;

  // ClientLink category 8 (reader thread).
  void OnLogin(const korvane::TLoginInfo* login) override;
  void OnOrder(const void* records, std::uint16_t count, std::uint32_t sequence, bool last) override;

  // ---- State the host's messages set (UI thread; tests read it) ----
  int LadderRows() const { return rows_; }
  int CentreOffset() const { return centre_; }
  int LadderRowHeight() const { return rowHeight_; }
  int PriceMode() const { return mode_; }
  bool Hovering() const { return hover_; }
  std::uint32_t OrderQueryId();
  AccountId Account() const;
  // The reference price of the current mode, none without one.
  std::optional<double> GetReference() const;
  bool HasReference() const { return GetReference().has_value(); }
  // The price of a data row (from 2), valid with a reference.
  double LadderPrice(int row) const;
  // The price a data row showed when the ladder was last drawn (a click
  // acts on what the trader saw, not on where a newer quote would put the
  // row); LadderPrice before the first draw with a reference.
  double ShownPrice(int row) const;
  // The price of the chosen row, kept across re-centring: the grid's
  // selection stays on the row showing it. None before a row is chosen.
  std::optional<double> SelectedPrice() const;
  double PriceStep() const { return step_; }
  // The cell as the grid would draw it (data rows: FormatLadderCell; row 1: totals).
  TGridTripleData DrawnCell(int row, int column);
  TQuoteGrid* LadderGrid() const;
  // The steps of drawing, for the grid subclass.
  void BeforeDraw();
  void AfterDraw();
  void OnWheel(short delta);
  void OnGridLeave();

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  // The ladder has no trade table: showing it asks for none.
  void MsgShow(char shown) override {}

 private:
  static void OnLadderCellData(void* user, TQuoteGrid* grid, TGridCellData* record);
  void TakeQuote(char openCover, const korvane::TContractData& quote);
  void LookUpContract();
  bool ConfirmCancel(char direction, bool byDirection);
  void CancelIds(const std::vector<std::uint32_t>& ids);
  // The account's login (its user and login key), the account itself when
  // ClientLink does not know it.
  AccountId LoginOf(const AccountId& account) const;
  void QueryOrders();
  std::string Contract() const;
  char Hedge() const;
  std::wstring PriceText(double price) const;
  void SetAccountFromText(const char* accountNumber);
  void FillTotalsRow();
  int EffectiveRows() const;
  // Before each pass: the prices the rows will show, and the selection put
  // on the row showing the chosen price (none while it is off the ladder).
  void KeepSelection();
  std::int64_t PriceKey(double price) const;

  korvane::GridClickCallback callback_ = nullptr;
  korvane::TAccountFilterRecord filter_{};
  korvane::TContractData quote_{};
  korvane::TContractData frozen_{};
  char openCover_ = 'N';
  // The contract's numbers: a spread definition's or its commodity's.
  double step_ = 0;
  std::uint8_t precision_ = 0;
  std::uint16_t denominator_ = 1;
  bool spread_ = false;
  int centre_ = 0;
  int mode_ = 0, modeBefore3_ = 0;
  bool hover_ = false;
  std::optional<double> drawnReference_;
  // The selection by price, never by row: rows change prices whenever the
  // ladder re-centres on a new reference.
  std::vector<double> shownPrices_;        // by grid row, as drawn; empty without a reference
  std::optional<std::int64_t> selectedKey_;  // the chosen price in steps (PriceKey)
  int placedRow_ = 0;                      // the grid row the selection was last put on
  int rows_ = 0;
  // The pitch of a row: the grid draws RowHeight and a line, so its
  // RowHeight is one less and the rows that fit are all drawn whole.
  int rowHeight_ = 20;

  mutable std::mutex mapLock_;  // guards map_, queryId_ and requery_
  TGridOrderMap map_;
  std::int64_t queryId_ = -1;
  std::set<AccountId> requery_;  // logins that became ready since the UI looked
};

// The view factory's makers of the ladder (13) and the combination quotes (10).
void RegisterLadderAndQuoteViews();

}  // namespace tradeviews
