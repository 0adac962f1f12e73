// A FuncPanels for client plug-ins' tests. It answers the shared text
// formats (slot 25: the icon font "iconfont" of the installation, weight
// 400, "en-us"; slot 26: "Microsoft Yahei" of the weight and size asked),
// one object per key, kept for the fake's life; real frames (slot 4) and
// browser controls (slot 15) from FuncPanels itself; a message box and file
// choosers that show nothing and give the scripted answers and paths in
// order (0 and an empty path once the script is used up); a plate entry
// editor (slot 17) only when one is offered: it records what it was given
// and, when shown, calls its callback and hands back the offered entries;
// a contract-selection window (slot 2) only when one is offered: a
// FakeSelContract whose lists and tree the test reads and sets; a column
// dialog (slot 1) only when one is offered: it records its title and
// columns and, when shown, answers OK at once with the offered columns;
// the indicator-parameter dialog (slot 5) and the tool-bar setting dialog
// (slot 21) only when offered.
// Every call is traced by its slot name (the box and choosers as
// "TMessageBox::Show", "TSaveFileSel::Show", "TOpenFile::Show"); every other
// slot answers null.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "korvane/FuncPanelsApi.h"

namespace fakes {

// A contract-selection window without a window: the tree, the lists, the
// check marks and the tab are plain data; Fire calls the registered callback
// as the window's buttons would. UI thread only.
class FakeSelContract final : public korvane::ISelContract {
 public:
  struct Node {
    std::wstring text;
    std::string key;
    int level;
  };
  std::wstring title, status;
  std::vector<Node> tree;
  int treeEnds = 0;
  // The selected tree item (none: an empty key and level 0) and its parent.
  std::string selectedKey, parentKey;
  int selectedLevel = 0;
  std::vector<korvane::SelContractItem> list, chosen;
  std::vector<int> checkedList, checkedChosen;  // indexes into list and chosen
  int currentList = -1;
  int tab = 0;
  bool showCodes = false;
  int shown = 0;
  // Runs inside ShowModal (the user working in the modal dialog).
  std::function<void(FakeSelContract&)> whileModal;

  static korvane::SelContractItem Item(const std::wstring& text, std::uint64_t value, const std::string& code,
                                       bool isSpread);
  static std::wstring TextOf(const korvane::SelContractItem& item);
  // Calls the callback with the event code, as a button of the window does.
  void Fire(int event);

  void SetTitle(const wchar_t* text) override;
  void AddTreeNode(const wchar_t* text, const char* key, int level) override;
  void EndTree() override { ++treeEnds; }
  void ClearList() override { list.clear(), checkedList.clear(), currentList = -1; }
  void ClearChosen() override { chosen.clear(), checkedChosen.clear(); }
  bool GetSelectedNode(char* key, int size, int* level) override;
  bool GetParentKey(char* key, int size) override;
  void AddListItem(const wchar_t* text, std::uint64_t value, const char* code) override;
  void AddChosenItem(const wchar_t* text, std::uint64_t value, const char* code, bool isSpread) override;
  int GetSelectedListItems(korvane::SelContractItem* out, int max) override { return Copy(list, checkedList, out, max); }
  int GetSelectedChosenItems(korvane::SelContractItem* out, int max) override {
    return Copy(chosen, checkedChosen, out, max);
  }
  void RemoveSelectedChosen() override;
  int GetListItems(korvane::SelContractItem* out, int max) override { return Copy(list, All(list), out, max); }
  int GetChosenItems(korvane::SelContractItem* out, int max) override { return Copy(chosen, All(chosen), out, max); }
  void SetStatusText(const wchar_t* text) override { status = text ? text : L""; }
  void SelectListItem(int index) override { currentList = index; }
  int GetCurrentListIndex() override { return currentList; }
  void SetEventCallback(void* data, korvane::SelContractCallback callback) override {
    data_ = data;
    callback_ = callback;
  }
  void ShowModal() override {
    ++shown;
    if (whileModal) whileModal(*this);
  }
  void SelectChosenItems(const int* indexes, int count) override { checkedChosen.assign(indexes, indexes + count); }
  int Reserved20() override { return 0; }
  bool GetShowCodes() override { return showCodes; }
  void SetTab(int t) override { tab = t; }
  int GetTab() override { return tab; }

 private:
  static std::vector<int> All(const std::vector<korvane::SelContractItem>& items);
  // With out null: the count; else at most max items copied.
  static int Copy(const std::vector<korvane::SelContractItem>& items, const std::vector<int>& which,
                  korvane::SelContractItem* out, int max);
  void* data_ = nullptr;
  korvane::SelContractCallback callback_ = nullptr;
};

// FuncPanels' one tick-statistics dialog, without a window: it keeps what
// it was given; a new opening closes it for its former owner (whose close
// callback runs) and clears the callbacks, as FuncPanels does. Fire* call
// the callbacks as the window's buttons would (nothing when none is set).
class FakeTickStatistics final : public korvane::ITickStatistics {
 public:
  std::wstring title;
  int futuresFlag = -1;
  std::int64_t totalQty = -1;
  int shown = 0;
  bool open = false;
  std::vector<korvane::TickStatRow> rows;  // every row given, in order
  std::vector<int> flags;                  // the flag of each SetTicks

  void Reopen();
  void FireClose();
  void FireQuery();
  void FireRange(SYSTEMTIME* start, SYSTEMTIME* end);
  bool HasCallbacks() const { return closeFn_ || rangeFn_ || queryFn_; }

  void SetTitle(const wchar_t* text) override { title = text ? text : L""; }
  void SetCloseCallback(void* user, korvane::TickStatFlagFn fn) override { closeUser_ = user, closeFn_ = fn; }
  void SetRangeCallback(void* user, korvane::TickStatRangeFn fn) override { rangeUser_ = user, rangeFn_ = fn; }
  void SetQueryCallback(void* user, korvane::TickStatFlagFn fn) override { queryUser_ = user, queryFn_ = fn; }
  void SetFuturesFlag(std::int32_t flag) override { futuresFlag = flag; }
  void SetTotalQty(std::int64_t quantity) override { totalQty = quantity; }
  void SetTicks(const korvane::TickStatRow* given, int count, int flag) override;
  void Show() override { ++shown; }

 private:
  mutable std::mutex lock_;  // SetTicks may come from any thread
  void* closeUser_ = nullptr;
  korvane::TickStatFlagFn closeFn_ = nullptr;
  void* rangeUser_ = nullptr;
  korvane::TickStatRangeFn rangeFn_ = nullptr;
  void* queryUser_ = nullptr;
  korvane::TickStatFlagFn queryFn_ = nullptr;
};

// FuncPanels' custom-period dialog, without a window: it keeps what it is
// given, and Select/Apply call the callbacks as the user's clicks would.
class FakeCustomPeriod final : public korvane::ICustomPeriod {
 public:
  std::wstring title;
  int id = 0;
  std::vector<korvane::CustomPeriodEntry> periods;
  korvane::CustomPeriodSelectFn onSelect = nullptr;
  korvane::CustomPeriodApplyFn onApply = nullptr;
  int shown = 0;

  void Select(const korvane::CustomPeriodEntry& period) {
    if (onSelect) onSelect(&period);
  }
  void Apply(const std::vector<korvane::CustomPeriodEntry>& list) {
    if (onApply) onApply(list.data(), static_cast<int>(list.size()));
  }
  void SetTitle(const wchar_t* text) override { title = text ? std::wstring(text).substr(0, 120) : L""; }
  void SetId(int value) override { id = value; }
  int GetId() override { return id; }
  void AddPeriods(const korvane::CustomPeriodEntry* list, int count) override {
    for (int i = 0; list && i < count; ++i) periods.push_back(list[i]);
  }
  void SetOnSelect(korvane::CustomPeriodSelectFn callback) override { onSelect = callback; }
  void SetOnApply(korvane::CustomPeriodApplyFn callback) override { onApply = callback; }
  void ShowModal() override { ++shown; }
};

// FuncPanels' one review-training dialog, without a window. A new opening
// closes it for its former owner (event 4) first. Calls are noted by name
// ("SetProgress 33", "ClearOrders" ...); Fire(event) calls the callback.
class FakeReviewDlg final : public korvane::IReviewTrainingDlg {
 public:
  std::vector<std::string> log;
  std::vector<std::vector<std::uint8_t>> orders;  // AddOrder's rows since the last ClearOrders
  std::wstring contractName;
  bool playing = true;
  bool open = false;
  int quantity = 2, intervalMs = 1000, tradeKind = 1, progress = 0, preview = 0;
  double tradeValue = 1.5;
  std::uint32_t startDate = 20240105;
  std::uint8_t mode = 0;

  void Reopen(std::uint8_t newMode);
  void Fire(int event);
  bool HasCallback() const { return callback_ != nullptr; }

  void SetProgress(int percent) override { Note("SetProgress " + std::to_string(percent)); }
  void SetDate(std::uint32_t date) override { Note("SetDate " + std::to_string(date)); }
  void SetCallback(void* user, korvane::ReviewTrainingCallback callback) override { user_ = user, callback_ = callback; }
  int GetQuantity() override { return quantity; }
  int GetIntervalMs() override { return intervalMs; }
  double GetTradeValue() override { return tradeValue; }
  int GetTradeKind() override { return tradeKind; }
  std::uint32_t GetStartDate() override { return startDate; }
  void OnReplayFinished() override { Note("OnReplayFinished"); }
  void ShowNoData() override { Note("ShowNoData"); }
  void SetProfit(double profit) override { Note("SetProfit " + std::to_string(profit)); }
  void AddOrder(const void* row54) override;
  void ClearOrders() override { Note("ClearOrders"), orders.clear(); }
  void SetContractName(const wchar_t* name) override { contractName = name ? name : L""; }
  bool IsPlaying() override { return playing; }
  int Reserved15() override { return 0; }
  int GetProgress() override { return progress; }
  int GetPreviewProgress() override { return preview; }
  void SetSeekTime(std::uint64_t value) override { Note("SetSeekTime " + std::to_string(value)); }
  void GetOrders(void* out) override;
  void Show() override { Note("Show"); }
  void Close() override;

 private:
  void Note(std::string text) { log.push_back(std::move(text)); }
  void* user_ = nullptr;
  korvane::ReviewTrainingCallback callback_ = nullptr;
};

// The trade contract selector (slot 3) without a window: the tree and the
// rows are plain data, with the form it was made for and where it was
// shown. Press selects a node and raises event 0 as a press on the tree
// does, Choose selects a row and raises 8, Tab raises 9; Fire raises any
// event. A test may set `selectedData` instead of selecting a node: it
// answers GetSelectedNode (level 2) while no node is selected; a chosen
// row is handed out with its mark as its code, as the chooser does. A
// callback's hide word is counted in `hidden`. UI thread only.
class FakeTradeSelContract final : public korvane::ITradeSelContract {
 public:
  struct Node {
    std::wstring text;
    std::string data;
    int level;
  };
  struct Row {
    std::wstring text;
    std::uint64_t data;
    std::string mark;
  };
  VLForm* owner = nullptr;
  int kind = 0;
  std::vector<Node> tree;
  int treeEnds = 0;
  std::vector<Row> rows;
  int selectedNode = -1, selectedRow = -1;
  std::string selectedData;
  int shown = 0, hidden = 0;
  int shownX = 0, shownY = 0;

  // Index of the first node with that text, -1 when none.
  int NodeByText(const std::wstring& text) const;
  void Press(int node);
  void Choose(int row);
  void Tab(int node);
  // Calls the callback with the event code; true when it asked to hide.
  bool Fire(int event);

  void AddNode(const wchar_t* text, const char* data, int level, bool) override {
    tree.push_back({text ? text : L"", data ? data : "", level});
  }
  void EndTree() override { ++treeEnds; }
  void ClearList() override { rows.clear(), selectedRow = -1; }
  bool GetSelectedNode(char* data, int size, int* level) override;
  bool GetSelectedParent(char* data, int size) override;
  void AddListRow(const wchar_t* text, std::uint64_t data, const char* flag) override {
    rows.push_back({text ? text : L"", data, flag ? flag : ""});
  }
  bool GetSelectedRow(korvane::SelContractItem* out) override;
  void SetCallback(void* owner, korvane::TradeSelCallback callback) override {
    owner_ = owner;
    callback_ = callback;
  }
  void ShowAt(int x, int y) override { shownX = x, shownY = y, ++shown; }

 private:
  void* owner_ = nullptr;
  korvane::TradeSelCallback callback_ = nullptr;
};

// The contract-choice dialog without a window: the tree and list as given,
// a selection the test sets, the check boxes as plain flags. DoModal runs
// `whileModal` (the user's part) once; Fire calls the event callback as the
// dialog's buttons would and answers whether the dialog would close.
class FakeAppendKLine final : public korvane::IAppendKLine {
 public:
  struct Node {
    std::wstring label;
    std::string key;
    int level;
  };
  // What CreateAppendKLine was given.
  std::uint8_t mode = 0, altTitle = 0;
  bool presetContract = false, secondBoxTicked = false;
  VLForm* ownerForm = nullptr;
  std::wstring title;
  std::vector<Node> tree;
  int rebuilds = 0;
  std::string selectedKey, parentKey;  // no selection: an empty key
  int selectedLevel = 0;
  std::vector<korvane::SelContractItem> list;
  int selectedRow = -1;  // index into list; -1 none
  bool showChecked = false, optionFlag = false;
  int modalRuns = 0;
  std::function<void(FakeAppendKLine&)> whileModal;

  bool Fire(std::uint8_t event);
  // Selects the tree item of `key` (its level and parent as the tree was
  // built) and tells the picker (event 0).
  void SelectTree(const std::string& key);
  std::wstring ListLabel(std::size_t i) const;

  void SetTitle(const wchar_t* text) override { title = text ? text : L""; }
  void AddTreeItem(const wchar_t* label, const char* key, int level) override {
    tree.push_back({label ? label : L"", key ? key : "", level});
  }
  void RebuildTree() override { ++rebuilds; }
  void ClearList() override { list.clear(), selectedRow = -1; }
  bool GetTreeSelection(char* key, int size, int* level) override;
  bool GetTreeSelectionParent(char* key, int size) override;
  void AddListItem(const wchar_t* label, std::uint64_t value, const char* key) override;
  bool GetListSelection(korvane::SelContractItem* out) override;
  void SetEventCallback(void* owner, korvane::AppendKLineCallback callback) override {
    owner_ = owner;
    callback_ = callback;
  }
  bool GetOptionFlag() override { return optionFlag; }
  bool IsShowChecked() override { return showChecked; }
  void DoModal() override;

 private:
  void* owner_ = nullptr;
  korvane::AppendKLineCallback callback_ = nullptr;
};

// The quote skin dialog without a window: Show records what it was given
// and answers `confirm`, running `edit` on the sets first when confirmed.
class FakeQuoteSkin final : public korvane::IQuoteSkin {
 public:
  bool confirm = true;
  int shown = 0, bytes = 0;
  bool darkShown = false;
  std::function<void(void* sets, int bytes)> edit;
  bool Show(void* sets, int count, bool dark) override {
    ++shown, bytes = count, darkShown = dark;
    if (confirm && edit) edit(sets, count);
    return confirm;
  }
};

// The contract-note dialog without a window: it keeps its title and text;
// Finish(note) is the user's OK (the callback then reads the note).
class FakeContractNotes final : public korvane::IContractNotes {
 public:
  std::wstring title, text, note;
  int shown = 0;
  void Finish(const std::wstring& typed) {
    note = typed;
    if (callback_) callback_(owner_, this);
  }
  void SetText(const wchar_t* t) override { text = t ? t : L""; }
  void SetTitle(const wchar_t* t) override { title = t ? t : L""; }
  void GetNote(wchar_t* out41) override;
  void SetCallback(void* owner, korvane::ContractNotesCallback callback) override {
    owner_ = owner;
    callback_ = callback;
  }
  void Show() override { ++shown; }

 private:
  void* owner_ = nullptr;
  korvane::ContractNotesCallback callback_ = nullptr;
};

// FuncPanels' date dialog, without a window: it keeps its title, counts its
// showings and answers the scripted date (the user's OK), or cancels when
// `picked` is false.
class FakeSelectionDate final : public korvane::ISelectionDate {
 public:
  std::wstring title;
  bool picked = true;
  std::uint16_t year = 2023, month = 5, day = 31;
  int shown = 0;

  void SetTitle(const wchar_t* text) override { title = text ? text : L""; }
  bool ShowModal(SYSTEMTIME* out) override;
};

// The indicator-parameter dialog (slot 5), without a window: it keeps its
// title, record and callbacks; when shown modally it runs `whileShown` (the
// user editing) and answers. `Confirm` sets the values the user typed and
// calls the apply callback as the dialog's OK does.
class FakeModifyParam final : public korvane::IModifyParam {
 public:
  std::wstring title;
  korvane::IndicatorParamSet params{};
  int paramsSet = 0;
  int shown = 0;
  void* context = nullptr;
  korvane::ModifyParamApplyFn apply = nullptr;
  korvane::ModifyParamEditFn edit = nullptr;
  std::function<void(FakeModifyParam&)> whileShown;

  void Confirm(const std::vector<float>& values);
  void SetTitle(const wchar_t* text) override { title = text ? text : L""; }
  void SetParams(const korvane::IndicatorParamSet* record) override {
    if (record) params = *record;
    ++paramsSet;
  }
  void GetParams(korvane::IndicatorParamSet* out) override {
    if (out) *out = params;
  }
  void SetApplyCallback(void* owner, korvane::ModifyParamApplyFn fn) override { context = owner, apply = fn; }
  void SetEditCallback(void* owner, korvane::ModifyParamEditFn fn) override { context = owner, edit = fn; }
  bool ShowModal() override;
};

// The tool-bar setting dialog (slot 21): the shown tools it was given and
// the records it hands back; `Confirm` calls its callback as OK does.
class FakeDrawToolsSetting final : public korvane::IDrawToolsSetting {
 public:
  std::vector<int> shownTools;
  std::vector<korvane::DrawToolEntry> tools;
  void* owner = nullptr;
  korvane::DrawToolsSettingCallback callback = nullptr;
  int shown = 0;

  void Confirm() {
    if (callback) callback(owner, this);
  }
  bool Show() override { return ++shown, true; }
  void SetCallback(void* o, korvane::DrawToolsSettingCallback fn) override { owner = o, callback = fn; }
  void GetTools(void* list) override {
    if (list) *static_cast<std::vector<korvane::DrawToolEntry>*>(list) = tools;
  }
  void SetShownTools(const int* types, int count) override {
    shownTools.assign(types, types + (types && count > 0 ? count : 0));
  }
};

// The text dialog of a text note (slot 19), without a window: its position,
// the callback, and the user's answer (check box and text) given to the
// callback when shown modally (unless `confirmed` is false: cancelled).
class FakeTextInput final : public korvane::ITextInput {
 public:
  bool checked = true, confirmed = true;
  std::wstring text;
  int x = 0, y = 0, shown = 0;
  void* owner = nullptr;
  korvane::TextInputCallback callback = nullptr;

  bool GetChecked() override { return checked; }
  void SetPos(int px, int py) override {
    x = px;
    y = py;
  }
  void GetText(wchar_t* out, unsigned int max) override;
  void SetCallback(void* o, korvane::TextInputCallback cb) override {
    owner = o;
    callback = cb;
  }
  bool ShowModal() override;
};

// A shape's settings dialog (slot 28), without a window: the record and
// ratio list it was given, and the user's answer (the values below) given
// to the callback when shown modally unless `confirmed` is false.
class FakeLinePreference final : public korvane::ILinePreference {
 public:
  korvane::ShapeSettings given{};
  std::vector<korvane::RatioLine> givenRatios;
  int width = 1, colour = 0, lineStyle = 0, shown = 0;
  bool showPrice = true, filled = false, textFrame = true, extend = false, confirmed = true;
  std::vector<korvane::RatioLine> ratios;
  std::wstring text;
  void* owner = nullptr;
  korvane::LinePreferenceCallback callback = nullptr;
  // Runs inside ShowModal before the answer (the user working in it).
  std::function<void(FakeLinePreference&)> whileShown;

  void Init(const korvane::ShapeSettings* record, const void* list) override;
  bool ShowModal() override;
  void SetCallback(void* o, korvane::LinePreferenceCallback cb) override { owner = o, callback = cb; }
  int GetWidth() override { return width; }
  int GetColour() override { return colour; }
  bool GetShowPrice() override { return showPrice; }
  void GetRatios(void* out) override {
    if (out) *static_cast<std::vector<korvane::RatioLine>*>(out) = ratios;
  }
  int GetLineStyle() override { return lineStyle; }
  bool GetFilled() override { return filled; }
  bool GetTextFrame() override { return textFrame; }
  bool GetExtend() override { return extend; }
  void GetText(wchar_t* out, unsigned int max) override;
};

// The shape manager (slot 23), one window without a window: the rows it was
// given, the row the user chose (-1 none) and the buttons a test presses
// (Press: the callback with the code; a true answer to '0' removes the
// chosen row, to '1' every row, as the window does).
class FakeShapeManager final : public korvane::IShapeManager {
 public:
  std::vector<korvane::ShapeKeyEntry> rows;
  int current = -1, shown = 0;
  void* owner = nullptr;
  korvane::ShapeManagerCallback callback = nullptr;

  void SetList(const korvane::ShapeKeyEntry* list, int count) override {
    rows.assign(list, list + (list && count > 0 ? count : 0));
  }
  void SetCallback(void* o, korvane::ShapeManagerCallback cb) override { owner = o, callback = cb; }
  const korvane::ShapeKeyEntry* GetCurrentRow() override {
    return current >= 0 && current < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(current)] : nullptr;
  }
  void Show() override { ++shown; }
  bool Press(char code);
};

// The tool-defaults dialog (slot 10), without a window: what it was given
// and the user's answer, given to the callback when shown modally.
class FakeLineTypeSel final : public korvane::ILineTypeSel {
 public:
  int givenWidth = 0, givenColour = 0, givenStyle = 0;
  int width = 1, colour = 0, lineStyle = 0, shown = 0;
  bool confirmed = true;
  void* owner = nullptr;
  korvane::LineTypeSelCallback callback = nullptr;

  void Init(int w, int c, std::uint8_t, std::uint8_t, int style) override {
    givenWidth = w, givenColour = c, givenStyle = style;
  }
  bool ShowModal() override {
    ++shown;
    if (confirmed && callback) callback(owner, this);
    return confirmed;
  }
  void SetCallback(void* o, korvane::LineTypeSelCallback cb) override { owner = o, callback = cb; }
  int GetWidth() override { return width; }
  int GetColour() override { return colour; }
  std::uint8_t GetByte() override { return 0; }
  int GetLineStyle() override { return lineStyle; }
};

// The control-point dialog (slot 22), without a window: its title, its
// record, and the user's choice of a bar a test plays (Choose: the callback
// with that bar index, as the dialog's spin box does).
class FakeGriperSetting final : public korvane::IGriperSetting {
 public:
  std::wstring title;
  korvane::ControlPointRecord record{};
  int shown = 0;
  void* owner = nullptr;
  korvane::GriperSettingCallback callback = nullptr;
  // Runs inside Show (the user working in the modal dialog).
  std::function<void(FakeGriperSetting&)> whileShown;

  void SetTitle(const wchar_t* t) override { title = t ? t : L""; }
  void SetCallback(void* o, korvane::GriperSettingCallback cb) override {
    owner = o;
    callback = cb;
  }
  korvane::ControlPointRecord* GetRecord() override { return &record; }
  void Show() override {
    ++shown;
    if (whileShown) whileShown(*this);
  }
  // The user picks bar `index` with the value text `value`.
  void Choose(int index, const std::u16string& value);
};

// The price dialog (slot 31), without a window: what it was set up with;
// when shown it runs `whileShown` and then, with `confirm`, sets the
// typed price and quantity and calls the callback as its OK does. Its
// answer is true when it ended without confirming.
class FakeModifyPrice final : public korvane::IModifyPrice {
 public:
  double price = 0, typedPrice = 0;
  int precision = 0;
  double tick = 0;
  std::int64_t quantity = 0, typedQuantity = 0;
  bool confirm = true;
  int shown = 0;
  void* owner = nullptr;
  korvane::ModifyPriceCallback callback = nullptr;
  std::function<void(FakeModifyPrice&)> whileShown;

  void Init(double p, int decimals, double t, std::int64_t q) override {
    price = p;
    precision = decimals;
    tick = t;
    quantity = q;
  }
  void SetCallback(void* o, korvane::ModifyPriceCallback cb) override {
    owner = o;
    callback = cb;
  }
  double GetPrice() override { return typedPrice; }
  std::int64_t GetQuantity() override { return typedQuantity; }
  bool ShowModal() override {
    ++shown;
    if (whileShown) whileShown(*this);
    if (!confirm) return true;
    if (callback) callback(owner, this);
    return false;
  }
};

// The interval statistics dialog (slot 13), without a window: its title,
// callback and a copy of the record it was shown with; `whileShown` runs
// inside the modal show (the user choosing another range: Choose).
class FakeIntervalStatistics final : public korvane::IIntervalStatistics {
 public:
  std::wstring title;
  korvane::IntervalStatRecord record{};
  int shown = 0;
  void* owner = nullptr;
  korvane::IntervalStatCallback callback = nullptr;
  std::function<void(FakeIntervalStatistics&)> whileShown;

  void SetTitle(const wchar_t* t) override { title = t ? t : L""; }
  void SetCallback(void* o, korvane::IntervalStatCallback cb) override {
    owner = o;
    callback = cb;
  }
  korvane::IntervalStatRecord* GetRecord() override { return &record; }
  bool ShowModal(const korvane::IntervalStatRecord* shownRecord) override {
    ++shown;
    if (shownRecord) record = *shownRecord;
    if (whileShown) whileShown(*this);
    return true;
  }
  void Choose(int first, int last) {
    if (callback) callback(owner, this, first, last);
  }
};

// The drawing-tool palette (slot 8): what the holder set, and the user's
// changes a test plays.
class FakeDrawTools final : public korvane::IDrawTools {
 public:
  bool shown = false;
  int toggles = 0;
  int tool = -1, width = 1, colour = 0, icon = 0, lineType = 0;
  std::vector<int> penDefaults;  // the last SetPenDefaults: width, colour, line type
  void* owner = nullptr;
  korvane::DrawToolsCallback callback = nullptr;

  void ToggleShow() override {
    shown = !shown;
    ++toggles;
  }
  int GetSelectedTool() override { return tool; }
  void SetSelectedTool(int t) override { tool = t; }
  void SetPenDefaults(int w, int c, int l) override {
    penDefaults = {w, c, l};
    width = w;
    colour = c;
    lineType = l;
  }
  int GetPenWidth() override { return width; }
  int GetColour() override { return colour; }
  int GetIcon() override { return icon; }
  int GetLineType() override { return lineType; }
  void SetValues(const int*, int) override {}
  void SetCallback(void* o, korvane::DrawToolsCallback cb) override {
    owner = o;
    callback = cb;
  }
  // The user changes the pen in the palette: it calls back with flag 1.
  void UserChanges(int w, int c, int l) {
    width = w;
    colour = c;
    lineType = l;
    if (callback) callback(owner, 1);
  }
};

class FakeFuncPanels {
 public:
  FakeFuncPanels();
  ~FakeFuncPanels();
  FakeFuncPanels(const FakeFuncPanels&) = delete;
  FakeFuncPanels& operator=(const FakeFuncPanels&) = delete;

  korvane::IFuncFactory* Api();
  // Slot names called, in order ("GetTextFormat", "CreateCustomPlate" ...).
  std::vector<std::string> Calls() const;
  // The next answers of TMessageBox::Show and the next chosen paths.
  void ScriptBoxAnswer(int answer);
  void ScriptPath(const std::wstring& path);
  // The open-file chooser's (title suffix, filter) of each show, in order.
  std::vector<std::pair<std::wstring, std::wstring>> OpenFileUses() const;
  // The owner form of each save-chooser show, in order.
  std::vector<VLForm*> SaveFileOwners() const;
  // What each browser control of CreateExplorer (FuncPanels' own) was
  // asked, in making order: its parent, the control Create gave (null
  // until then), and every place, address and show.
  struct ExplorerUse {
    VLCtrl* parent = nullptr;
    VLCtrl* control = nullptr;
    int creates = 0;
    std::vector<std::array<float, 4>> rects;
    std::vector<std::wstring> addresses;
    std::vector<bool> shows;
  };
  std::vector<ExplorerUse> ExplorerUses() const;
  // The frame CreateBaseFrm made last (a real one; null before the first).
  korvane::IBaseFrm* LastFrame() const;
  // The texts the message box was asked to show, in order.
  std::vector<std::wstring> BoxTexts() const;
  // Their titles and styles (kBoxOk, kBoxOkCancel, 0x10001 ...), in order.
  std::vector<std::wstring> BoxTitles() const;
  std::vector<int> BoxStyles() const;
  // Runs fn inside every TMessageBox::Show before it answers (the user
  // looking at the box), without the fake's lock.
  void WhileBoxShown(std::function<void()> fn);

  // The next CreateCustomPlate makes an editor that hands back `entries`
  // (GetEntries) and `picked` (GetPicked, false when null); without an
  // offer CreateCustomPlate answers null.
  void OfferCustomPlate(std::vector<korvane::SelfPlateEntry> entries, const korvane::SelfPlateEntry* picked = nullptr);
  // What each editor made was given, in making order.
  struct CustomPlateUse {
    int mode = -1;
    std::wstring title;
    std::vector<korvane::SelfPlateEntry> entries;
    bool callbackSet = false;
    int shown = 0;
  };
  std::vector<CustomPlateUse> CustomPlateUses() const;

  // The next CreateColumnConfig makes a dialog that hands back `columns`,
  // for all plates when `allPlates`; without an offer it answers null.
  void OfferColumnConfig(std::vector<korvane::PlateColumn> columns, bool allPlates);
  struct ColumnConfigUse {
    std::wstring title;
    std::vector<korvane::PlateColumn> columns;
    int shown = 0;
  };
  std::vector<ColumnConfigUse> ColumnConfigUses() const;
  // The next CreateContractSel makes this window (kept by the fake) and
  // returns it; without an offer CreateContractSel answers null.
  FakeSelContract* OfferSelContract();
  // The next CreateTradeSelContract hands out this selector (its form and
  // kind recorded); without an offer it makes a new one. The fake keeps
  // them all.
  FakeTradeSelContract* OfferTradeSelContract();
  // Every trade contract selector handed out, in order.
  std::vector<FakeTradeSelContract*> TradeSelectors() const;

  // The one tick-statistics dialog (slot 20) and review dialog (slot 32);
  // their Create operations answer them only once offered.
  FakeTickStatistics* OfferTickStatistics();
  // The drawing-tool palette (slots 8, 9): GetDrawToolsDlg hands it out once
  // offered, and HasDrawToolsDlg is true from then on.
  FakeDrawTools* OfferDrawTools();
  // The one custom-period dialog (slot 6), answered only once offered.
  FakeCustomPeriod* OfferCustomPeriod();
  // The next CreateAppendKLine (slot 7) and CreateContractNotes (slot 16)
  // hand out these dialogs (kept by the fake); without an offer they answer
  // null.
  FakeAppendKLine* OfferAppendKLine();
  FakeContractNotes* OfferContractNotes();
  FakeReviewDlg* OfferReviewTraining();
  // The next CreateSelectionDate (slot 14) hands out this dialog (kept by
  // the fake); without an offer it answers null.
  FakeSelectionDate* OfferSelectionDate();
  // The next CreateModifyParam (slot 5) and CreateDrawToolsSetting (slot
  // 21) hand out these dialogs (kept by the fake); without an offer they
  // answer null.
  FakeModifyParam* OfferModifyParam();
  FakeDrawToolsSetting* OfferDrawToolsSetting();
  // The next CreateTextInput (slot 19) and CreateGriperSetting (slot 22)
  // hand out these dialogs (kept by the fake); without an offer they answer
  // null.
  FakeTextInput* OfferTextInput();
  FakeGriperSetting* OfferGriperSetting();
  // The next CreateQuoteSkin (slot 27) hands out this dialog (kept by the
  // fake); without an offer it answers null.
  FakeQuoteSkin* OfferQuoteSkin();
  // The next CreateLinePreference (slot 28) and CreateLineTypeSel (slot 10)
  // hand out these dialogs (kept by the fake); without an offer they answer
  // null.
  FakeLinePreference* OfferLinePreference();
  FakeLineTypeSel* OfferLineTypeSel();
  // The one shape manager (slot 23): CreateShapeManager answers it once
  // offered (every call, as the window is a single one).
  FakeShapeManager* OfferShapeManager();
  // The next CreateModifyPrice (slot 31) and CreateIntervalStatistics
  // (slot 13) hand out these dialogs (kept by the fake); without an offer
  // they answer null.
  FakeModifyPrice* OfferModifyPrice();
  FakeIntervalStatistics* OfferIntervalStatistics();

 private:
  class Api_;
  std::unique_ptr<Api_> api_;
};

}  // namespace fakes
