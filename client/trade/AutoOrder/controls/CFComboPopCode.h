// The order windows' contract-code edit. While the user types, a pop-up
// list under the edit offers up to 50 display codes of the contracts that
// match (commodity and contract first, 'SR1' -> every 'SR 105'; then
// exchange, commodity and contract, 'ZCESR1' -> 'ZCE SR 105'), from an
// index of ClientLink's futures contracts that each edit builds once. A
// drop-down button at its right end opens FuncPanels' contract chooser.
// Whatever is picked is written into the edit and reported with the
// edit's control id. Mode 0 offers contracts, mode 1 also the self-defined
// spreads, mode 2 no typed list and reports exchanges and commodities from
// the chooser. UI thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "korvane/VornLib.h"
#include "korvane/vorn/VCEdit.h"

namespace korvane {
class IClientLink;
class ITradeSelContract;
}  // namespace korvane

namespace autoorder {

// One contract of the index.
struct CodeRecord {
  char code[101];       // display code 'ZCE SR 105'
  char shortCode[101];  // 'SR 105'
  char contract[101];   // 'ZCE|F|SR|105'
};

// The index of one edit and its candidates: built once from ClientLink,
// then each refresh with the edit's text touches only the records of the
// text's first character.
class CodeIndex {
 public:
  static constexpr std::size_t kMaxShown = 50;

  // Only the first call does anything; an empty ClientLink (or none) gives
  // an empty index for good.
  void Build(korvane::IClientLink* link);
  bool Built() const { return built_; }
  std::size_t Size() const { return all_.size(); }
  // The text (GBK bytes) as it stands after a keystroke.
  void Refresh(const std::string& text);
  // The records to list, at most kMaxShown, in index order.
  std::vector<const CodeRecord*> Shown() const;
  bool OnExchangePath() const { return commodityCandidates_.empty() && !exchangeCandidates_.empty(); }
  void ClearCandidates();

  // Blanks removed, letters upper-cased.
  static std::string NormalizeCode(const std::string& text);

 private:
  bool Matches(const char* text) const;
  void LoadByCommodityInitial(char c);
  void LoadByExchangeInitial(char c);
  void FilterByCommodity(bool narrowing);
  void FilterByExchange();

  bool built_ = false;
  std::vector<std::unique_ptr<CodeRecord>> all_;
  std::map<char, std::vector<const CodeRecord*>> byCommodity_, byExchange_;
  std::vector<CodeRecord> commodityCandidates_, exchangeCandidates_;
  std::vector<const CodeRecord*> commodityMatches_, exchangeMatches_;
  std::string current_, key_;
  std::size_t currentLength_ = 0, previousLength_ = 0;
};

class CFComboPopCodeSpi {
 public:
  virtual void OnCodeSelected(int controlId, std::wstring code) = 0;

 protected:
  virtual ~CFComboPopCodeSpi() = default;
};

struct CFComboPopListItem {
  static constexpr int kTextUnits = 51;
  int index = 0;
  wchar_t text[kTextUnits] = {};
  int x = 0, y = 0;
  bool highlighted = false;
  std::uint64_t data = 0;
  bool ticked = false;
};

class CFComboPopListFormSpi {
 public:
  // The item's copy, valid during the call.
  virtual void OnListItemSelected(const CFComboPopListItem* item) = 0;
  virtual void OnListClosed() = 0;

 protected:
  virtual ~CFComboPopListFormSpi() = default;
};

// The typed list: items in columns of 10, the keyboard highlight, and a
// press anywhere (it holds the capture) that picks the item under a left
// press and closes the list.
class CFComboPopListCtrl : public VLCtrl {
 public:
  static constexpr int kRows = 10;

  explicit CFComboPopListCtrl(CFComboPopListFormSpi* receiver) : receiver_(receiver) {}
  ~CFComboPopListCtrl() override;

  void AddItem(int index, const wchar_t* text, std::uint64_t data, bool ticked);
  void ClearItems();
  // Moves the highlight by columns and rows; nothing past the ends.
  void MoveHighlight(int columns, int rows);
  void ResetHighlight();
  // Picks the highlighted item (when there is one) and closes the list.
  void CommitHighlight();
  void SetItemWidth(int width) { itemWidth_ = width; }
  void SetItemHeight(int height) { itemHeight_ = height; }
  void SetShowCheck(bool show) { showCheck_ = show; }
  void GetListSize(int& width, int& height) const;
  void SetReceiver(CFComboPopListFormSpi* receiver) { receiver_ = receiver; }
  // Releases the capture, hides the form and has it deleted when the loop
  // next turns (the press that closes it is still being handled); once.
  void Dismiss();

  int ItemCount() const { return int(items_.size()); }
  const CFComboPopListItem* Item(int i) const {
    return i >= 0 && i < ItemCount() ? items_[std::size_t(i)].get() : nullptr;
  }
  int HighlightRow() const { return row_; }
  int HighlightColumn() const { return column_; }
  int ItemWidth() const { return itemWidth_; }

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;

 private:
  bool Contains(const CFComboPopListItem& item, int x, int y) const;
  void Report(const CFComboPopListItem* item);

  std::vector<std::unique_ptr<CFComboPopListItem>> items_;
  CFComboPopListFormSpi* receiver_;
  int itemWidth_ = 160;
  int itemHeight_ = 25;
  int row_ = 0;
  int column_ = 0;
  bool showCheck_ = false;
  bool closing_ = false;
};

class CFComboPopListForm : public VLForm {
 public:
  CFComboPopListForm(CFComboPopListFormSpi* receiver, VLForm* owner);
  ~CFComboPopListForm() override;

  void AddItem(int index, const wchar_t* text, std::uint64_t data, bool ticked) {
    list_->AddItem(index, text, data, ticked);
  }
  void ClearItems() { list_->ClearItems(); }
  void MoveHighlight(int columns, int rows) { list_->MoveHighlight(columns, rows); }
  void ResetHighlight() { list_->ResetHighlight(); }
  void CommitHighlight() { list_->CommitHighlight(); }
  void SetItemWidth(int width) { list_->SetItemWidth(width); }
  void SetItemHeight(int height) { list_->SetItemHeight(height); }
  void SetShowCheck(bool show) { list_->SetShowCheck(show); }
  void SetReceiver(CFComboPopListFormSpi* receiver) { list_->SetReceiver(receiver); }
  void Dismiss() { list_->Dismiss(); }
  // Anchor 0: (x, y) is the bottom-right corner, 1 top-right, 2
  // bottom-left, 3 top-left; any other keeps the position. Sized to the
  // items, shown top-most without activation, and the list takes the
  // mouse capture.
  void Show(int x, int y, int anchor);
  CFComboPopListCtrl* GetListCtrl() const { return list_; }

 private:
  CFComboPopListCtrl* list_;
};

class CFComboPopCode : public VCEdit, public CFComboPopListFormSpi {
 public:
  static constexpr int kMaxLength = 25;

  CFComboPopCode(int controlId, CFComboPopCodeSpi* owner, int mode);
  ~CFComboPopCode() override;

  void SetListBkColor(const D3DCOLORVALUE& colour) { button_ = colour; }
  void SetListTextColor(const D3DCOLORVALUE& colour) { arrow_ = colour; }
  // VCEdit's text (cut to 25 and upper-cased); the list is not refreshed.
  char SetText(const wchar_t* text) override;

  int GetControlId() const { return controlId_; }
  int GetMode() const { return mode_; }
  const D3DCOLORVALUE& ListBkColor() const { return button_; }
  const D3DCOLORVALUE& ListTextColor() const { return arrow_; }
  const D2D_RECT_F& ButtonRect() const { return buttonRect_; }
  int ListWidth() const { return listWidth_; }
  // The open list, null while none is.
  CFComboPopListForm* GetListForm() const { return listForm_; }
  const CodeIndex& Index() const { return index_; }

  // Fills a chooser's tree from ClientLink (the drop-down button does this
  // on every press).
  void FillChooser(korvane::ITradeSelContract* chooser);
  // The chooser's callback; owner is the edit's id. An edit gone since
  // makes the event do nothing.
  static void OnChooserEvent(void* owner, korvane::ITradeSelContract* chooser, int event, bool* hide);

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgKeyChar(wchar_t& ch) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;
  void OnListItemSelected(const CFComboPopListItem* item) override;
  void OnListClosed() override;

 private:
  void RefreshList();
  void ReportCode(const std::wstring& code);
  void ShowAndReport(const std::wstring& shown, const std::wstring& reported);
  void HandleChooserEvent(korvane::ITradeSelContract* chooser, int event, bool* hide);
  void OnTreeClick(korvane::ITradeSelContract* chooser, bool* hide);
  void OnRowClick(korvane::ITradeSelContract* chooser);

  int controlId_;
  int buttonWidth_ = 23;
  int listWidth_ = 130;
  D3DCOLORVALUE button_, arrow_;
  D2D_RECT_F buttonRect_{0, 0, 0, 0};
  CFComboPopListForm* listForm_ = nullptr;
  CodeIndex index_;
  CFComboPopCodeSpi* owner_;
  int mode_;
  std::uint64_t id_;  // the chooser's context
};

}  // namespace autoorder
