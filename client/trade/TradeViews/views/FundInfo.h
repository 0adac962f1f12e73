// TFundInfo: the funds view (row kind 17, one 460-byte fund row per account
// and currency). Byte 74 of the trade settings block picks its layout: off,
// a six-column card of 28 label/value pairs for the chosen account in the
// chosen currency (the currency cell opens a list of the account's
// currencies); on, a 28-column table of every account's rows, unfiltered.
// View message 1236 switches the layout. The spread fund view builds on it.
// UI thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "View.h"
#include "korvane/TradeViewsApi.h"

class VCMenu;
namespace korvane::kit {
class TListCtrl;
}

namespace tradeviews {

class TFundInfo : public TDataInfo {
 public:
  explicit TFundInfo(std::uint8_t keepLight);
  ~TFundInfo() override;

  static constexpr int kCardColumns = 6;
  static constexpr int kCardRows = 10;
  static constexpr int kTableColumns = 28;

  void ApplySkin() override;
  void ApplyFilter() override;
  void UpdateRows(const void* rows) override;
  int GetTopRow() override;
  void InitView(const wchar_t* section, int columnCount) override;
  void SetFilter(const korvane::TAccountFilterRecord* record) override;
  void RefreshHeader() override;
  void FillRows(int topRow) override;
  void GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) override;
  void AutoSizeColumns() override;
  void LoadColumns() override;
  void OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) override;
  void OnContextMenu(std::int64_t packedCell, int x, int y) override;
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;

  // The 28 card values of a fund row ("--" each without one).
  static std::vector<std::wstring> CardTexts(const std::uint8_t* record);
  // "Base", else "CNY", else "RMB", else the first; empty for none.
  static std::string PickDefaultCurrency(const std::vector<std::string>& currencies);
  // The account's currencies as ClientLink lists them for its sign.
  static std::vector<std::string> AccountCurrencies(const std::string& sign);

  bool MultiLayout() const { return multi_; }
  // The fund row the card shows: row 0 of the loaded page, or null.
  const std::uint8_t* CurrentFund() const;
  // Sends the account and the currency (GBK; one needing more than 101
  // bytes goes empty) as the table's two filter entries.
  void SendAccountFilter(const std::string& currency);
  // The currency list's pop-up (made on first use) and its choice.
  void ShowCurrencyList();
  korvane::kit::TListCtrl* CurrencyList() const { return currencyList_; }
  VLForm* CurrencyForm() const { return currencyForm_; }
  void ChooseCurrency(int row);
  VCMenu* Menu() const { return menu_.get(); }
  void RunCommand(unsigned int id);

 protected:
  // The table layout whatever byte 74 says (the spread fund view).
  void KeepTableLayout() { multi_ = true; }

 private:
  class Sink;
  static void OnCurrencyChosen(void* owner, korvane::kit::TListCtrl* list, int row);
  void LayoutCard(int fromRow);
  void FillCard(int fromRow);
  void FillAccountRows();
  void Export();

  bool multi_ = false;
  korvane::TAccountFilterRecord account_{};
  bool hasAccount_ = false;
  korvane::kit::TListCtrl* currencyList_ = nullptr;  // owned by currencyForm_
  VLForm* currencyForm_ = nullptr;
  std::unique_ptr<VCMenu> menu_;
  std::unique_ptr<Sink> sink_;
};

}  // namespace tradeviews
