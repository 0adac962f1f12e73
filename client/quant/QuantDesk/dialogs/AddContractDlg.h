// The contract picker: a small modeless dialog over the strategy start
// dialog that adds one bar series (contract, bar kind and period, how much
// history) to a strategy configuration. The contract comes from a tree of
// exchanges, commodities and option series with the chosen node's contracts
// (FuncPanels' contract tree window) or from MacroKeys' search typed into
// its search box. It closes itself on OK, Cancel, Escape and when the focus
// leaves it for another window, and tells its owner through a callback
// (0: a series was appended; 1: cancelled). UI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BaseDlg.h"
#include "DialogCtrls.h"
#include "DlgButton.h"
#include "QMenuForm.h"
#include "TimeEdit.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MacroKeysApi.h"
#include "korvane/StrategyPipe.h"

namespace korvane {
class IClientLink;
struct TExchangeEntry;
}  // namespace korvane

namespace quantdesk {

class AddContractCtrl;
class AddContractDlg;

using AddContractButton = DlgButton;

// "%s^%c^%d" of the series' contract, bar kind and period: two series of
// one key are one contract.
std::string SlotKey(const korvane::BarSeriesSlot& slot);

// The month code of an option series number for its tree node (the part
// after the last '|'; English names the month: 2605 " MAY26", 605 " MAY6").
std::wstring SeriesNodeText(const char* seriesNo, bool english);
// "EXCH|Z|COMM|MAIN" of a contract "EXCH|T|COMM|MONTH"; empty when the
// number has fewer parts.
std::string MainContractCode(const char* contractNo);

// The picker's tree window and the node data its two grouping nodes carry.
struct ContractTreeHolder {
  char otherExchange[51] = "Other Exchange";
  char delayedMarket[51] = "Delayed Market";
  korvane::ITradeSelContract* tree = nullptr;
  AddContractCtrl* ctrl = nullptr;
};

// The search box: upper case while typing; every typed character, Delete
// and Backspace search; every key also reaches the open result list; a
// double click opens the tree.
class FindEditCtrl : public QEditCtrl {
 public:
  explicit FindEditCtrl(AddContractCtrl* owner) : owner_(owner) {}
  // Sets the text; true.
  bool SetFindText(const std::wstring& text);

 protected:
  void MsgKeyChar(wchar_t& ch) override;
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgDBClick(unsigned short keys, int x, int y) override;

 private:
  AddContractCtrl* owner_;
};

class AddContractCtrl : public VLCtrl, public ComboBoxSpi, public QMenuSpi, public VCCallback {
 public:
  // BuildSlot's results.
  enum : int { kSlotOk = 0, kNoContract = 1, kNoStart = 2, kNoCount = 3, kSameOrFull = 4, kEndBeforeStart = 5 };

  explicit AddContractCtrl(AddContractDlg* dialog);
  ~AddContractCtrl() override;

  void Layout(float width, float height);
  // Fills *out (a cleared slot with its fourth-row value 2000) from the
  // controls; a result code above.
  int BuildSlot(korvane::BarSeriesSlot* out);

  void OnSelect(int controlId, int index, void* data) override;
  void OnDropDown(int controlId) override;
  void OnMenuItem(QMenuItem* item) override;
  void OnMenuClose() override;

  // The search box's typing, and its keys for the result list.
  void Search();
  void ListKey(unsigned vkey);
  // The tree window's events (its callback) and the tree's contents.
  static void OnTreeEvent(void* holder, korvane::ITradeSelContract* tree, int event, bool* hide);
  void BuildTree(korvane::ITradeSelContract* tree);
  void FillContractList(korvane::ITradeSelContract* tree);

  // Focus-loss close (kill-focus handler of every child).
  void OnChildKillFocus(void* sender);
  // The mode boxes' group.
  static void OnModeBox(void* context, QRadioBox* box);

  FindEditCtrl* find = nullptr;
  ComboBoxCtrl* kindList = nullptr;
  ComboBoxCtrl* periodList = nullptr;
  QRadioBox* modeBox[4] = {};  // 'A', 'D', 'Q', 'N'
  CFTimeEditCtrl* startEdit = nullptr;
  CFTimeEditCtrl* endEdit = nullptr;
  QEditCtrl* countEdit = nullptr;
  QEditCtrl* maxLenEdit = nullptr;  // the fourth row
  korvane::BarSeriesSlot slot{};
  ContractTreeHolder holder;
  QMenuForm* searchList = nullptr;
  bool opening = false;
  D2D_RECT_F treeGlyph{};

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;

 private:
  void ResetFields();
  void FillPeriods();
  void AddExchange(korvane::ITradeSelContract* tree, const korvane::TExchangeEntry* exchange, int level);
  void AddCommodities(korvane::ITradeSelContract* tree, const char* exchange, int level);
  void ChooseContract(const char* code, bool storeRaw);

  AddContractDlg* dialog_;
  std::vector<std::unique_ptr<korvane::TMacroRecord>> hits_;
  std::vector<DlgLabel> labels_;
  float width_ = 0;
};

class AddContractDlg : public BaseDlg {
 public:
  using Callback = void (*)(void* owner, int flag);

  AddContractDlg(VLForm* owner, korvane::StrategyConfig* config, void* callbackOwner, Callback callback);

  // Appends the slot unless it is refused; true when the dialog may close.
  bool Confirm();
  // Ends the dialog after telling the owner (0 appended, 1 cancelled).
  void Finish(int flag);
  // Places, lays out and shows the dialog without a modal run.
  void ShowAt(int x, int y);
  // The owner goes: no callback from now on.
  void Detach() { callback_ = nullptr; }

  AddContractCtrl* Content() const { return content_; }
  AddContractButton* OkButton() const { return ok_; }
  AddContractButton* CancelButton() const { return cancel_; }
  korvane::StrategyConfig* Config() const { return config_; }

 protected:
  void InitCtrls() override;
  void OnClose() override;

 private:
  void OnButton(DlgButton* button, DlgButton::Action action);

  korvane::StrategyConfig* config_;
  void* callbackOwner_;
  Callback callback_;
  AddContractCtrl* content_ = nullptr;
  AddContractButton* ok_ = nullptr;
  AddContractButton* cancel_ = nullptr;
  bool finished_ = false;
};

}  // namespace quantdesk
