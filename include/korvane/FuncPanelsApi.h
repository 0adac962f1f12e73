// FuncPanels: the client's shared dialogs, fetched as "FuncPanels" "9.5.1.1".
// Its one object, IFuncFactory, hands out the message box, the pop-up frame
// windows, the file and contract choosers, the column, colour and plate
// dialogs, the drawing-tool dialogs, the browser control and the shared text
// formats. Every dialog object belongs to FuncPanels: callers never free one.
// Every operation and every callback runs on the UI thread, except
// IBaseFrm::PostUserMsg and ITickStatistics::SetTicks, which any thread may
// call.
//
// The records that cross this interface are declared here once, packed, with
// their sizes asserted; other plug-ins use them as they stand.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/WinTypes.h"

class VLForm;
class VLCtrl;

namespace platform::gfx {
class TextFormat;
}

namespace korvane {

inline constexpr const wchar_t* kFuncPanelsName = L"FuncPanels";
inline constexpr const wchar_t* kFuncPanelsVersion = L"9.5.1.1";

// ---- Crossing records -------------------------------------------------------
#pragma pack(push, 1)

// One column of a quote or trade grid: the plate column catalogue's entry,
// the column dialog's item and the grids' column record.
struct PlateColumn {
  std::uint8_t FieldId;   // 0..127
  char16_t Name[21];      // title
  std::uint16_t Width;
  std::uint8_t Flag;      // alignment: 1 centre, 2 right, else left
  std::uint8_t Visible;
};
static_assert(sizeof(PlateColumn) == 47);
static_assert(offsetof(PlateColumn, Width) == 43 && offsetof(PlateColumn, Visible) == 46);

// One entry of the self-plate list and of ICustomPlate in every mode: a plate
// key or commodity code, the text shown and the check mark.
struct SelfPlateEntry {
  char PlateNo[21];
  char16_t PlateName[51];
  std::uint8_t Visible;
  std::uint8_t IsSystem;
};
static_assert(sizeof(SelfPlateEntry) == 125);
static_assert(offsetof(SelfPlateEntry, PlateName) == 21 && offsetof(SelfPlateEntry, Visible) == 123);

// A list row of ISelContract, ITradeSelContract and IAppendKLine: display
// text, the value given with it (the contract record's address for an
// ordinary row, 0 for a spread) and the code text.
struct SelContractItem {
  char16_t Text[101];
  std::uint64_t Value;
  char Code[101];
  std::uint8_t IsSpread;
};
static_assert(sizeof(SelContractItem) == 312);
static_assert(offsetof(SelContractItem, Value) == 202 && offsetof(SelContractItem, Code) == 210 &&
              offsetof(SelContractItem, IsSpread) == 311);

// One tick row of the tick statistics dialog.
struct TickStatRow {
  std::uint64_t Time;
  char16_t Price[21];
  char16_t Volume[21];
  char16_t OpenInterestChange[21];
  std::uint8_t Kind;
  std::uint8_t PriceDirection;
  std::uint8_t VolumeDirection;
};
static_assert(sizeof(TickStatRow) == 137);
static_assert(offsetof(TickStatRow, Volume) == 50 && offsetof(TickStatRow, Kind) == 134);

// One theme's colour set of the quote skin (QuoteBoard's stored dark and
// light sets, the factory's skin record and the skin dialog's data). Colours
// are 0x00RRGGBB; each field feeds the palette slot named in QuoteBoard.
struct QuoteColourSet {
  std::uint32_t Colours[27];      // +0 .. +104
  std::uint32_t ColourList[15];   // +108 .. +164: palette slots 88 to 102
  std::uint32_t Colours2[14];     // +168 .. +220 (+220 the drawing-tool colour)
  std::int32_t SizeSetting;       // +224, 20..50
  std::uint8_t Switches[3];       // +228 .. +230
  std::uint8_t Flags[3];          // +231 .. +233
  std::int32_t DrawToolWidth;     // +234, drawing-tool integer 1
  std::int32_t DrawToolLineType;  // +238, drawing-tool integer 2
  std::uint8_t DrawToolSwitch;    // +242
};
static_assert(sizeof(QuoteColourSet) == 243);
static_assert(offsetof(QuoteColourSet, ColourList) == 108 && offsetof(QuoteColourSet, Colours2) == 168 &&
              offsetof(QuoteColourSet, SizeSetting) == 224 && offsetof(QuoteColourSet, DrawToolWidth) == 234 &&
              offsetof(QuoteColourSet, DrawToolSwitch) == 242);

// One entry of the drawing-tool setting dialog's list.
struct DrawToolEntry {
  std::int32_t ToolType;
  std::uint8_t Shown;
  std::int16_t Glyph;
  std::uint8_t Reserved[16];
};
static_assert(sizeof(DrawToolEntry) == 23);

// A custom K-line period of ICustomPeriod.
struct CustomPeriodEntry {
  std::int32_t Kind;
  std::int32_t Count;
};
static_assert(sizeof(CustomPeriodEntry) == 8);

// One indicator parameter of IModifyParam; the record is an int32 count and
// up to six of these.
struct IndicatorParam {
  char16_t Name[11];
  float Value;
};
static_assert(sizeof(IndicatorParam) == 26);
struct IndicatorParamSet {
  std::int32_t Count;
  IndicatorParam Params[6];
};
static_assert(sizeof(IndicatorParamSet) == 160);

// ---- chart dialogs ----
// The records the chart dialogs take and hand back.

// One level of a ratio tool (a shape's ratio list, packed five bytes).
struct RatioLine {
  std::uint8_t LineCheck;  // the level is drawn
  float LineRadio;
};
static_assert(sizeof(RatioLine) == 5);

// A shape's settings as the line preference dialog edits them.
struct ShapeSettings {
  std::int32_t Width;
  std::int32_t Colour;       // 0xRRGGBB
  std::uint8_t HasRatios;    // kinds 0 and 8
  std::uint8_t ShowPrice;
  std::int32_t Kind;
  std::int32_t LineStyle;
  std::uint8_t Fillable;     // kinds 6, 7, 27 and 28
  std::uint8_t Filled;
  char16_t Text[256];        // kind 18 only
  std::uint8_t TextFrame;    // kind 18 only
  std::uint8_t Extend;
};
static_assert(sizeof(ShapeSettings) == 534);
static_assert(offsetof(ShapeSettings, Kind) == 10 && offsetof(ShapeSettings, Fillable) == 18 &&
              offsetof(ShapeSettings, Text) == 20 && offsetof(ShapeSettings, TextFrame) == 532);

// One row of the shape manager: a stored drawing key with its contract, its
// period and the kinds of its first shapes (-1 in places left empty).
struct ShapeKeyEntry {
  char Key[201];
  char16_t ContractCode[101];
  char16_t PeriodName[101];
  std::int32_t Kinds[15];
};
static_assert(sizeof(ShapeKeyEntry) == 665);
static_assert(offsetof(ShapeKeyEntry, ContractCode) == 201 && offsetof(ShapeKeyEntry, PeriodName) == 403 &&
              offsetof(ShapeKeyEntry, Kinds) == 605);

// The figures of a range of bars, as the interval statistics dialog shows
// them. Price texts are formatted by the chart at the contract's precision.
struct IntervalStatRecord {
  std::uint64_t FirstTime;  // yyyymmddHHMMSSmmm
  std::uint64_t LastTime;
  char16_t Open[101];
  char16_t High[101];
  char16_t Low[101];
  char16_t Close[101];
  std::uint64_t Volume;
  std::int64_t OpenInterestChange;
  char16_t Average[101];
  double ChangeRatio;
  double AmplitudeRatio;
  char16_t Change[101];
  char16_t Amplitude[101];
  std::int32_t First;       // the range's first and last bar
  std::int32_t Last;
  std::int32_t Count;
  std::int32_t FirstBar;    // the chart's first and last bar
  std::int32_t LastBar;
  std::int32_t Rising;
  std::int32_t Falling;
  std::int32_t Flat;
};
static_assert(sizeof(IntervalStatRecord) == 1494);
static_assert(offsetof(IntervalStatRecord, Volume) == 824 && offsetof(IntervalStatRecord, Average) == 840 &&
              offsetof(IntervalStatRecord, ChangeRatio) == 1042 && offsetof(IntervalStatRecord, Change) == 1058 &&
              offsetof(IntervalStatRecord, First) == 1462 && offsetof(IntervalStatRecord, Flat) == 1490);

// A drawn shape's control point with its bar, as the control-point dialog
// shows it; the chart rewrites it after every change the user makes.
struct ControlPointRecord {
  std::uint64_t Time;       // the bar's time, yyyymmddHHMMSSmmm
  std::int32_t BarIndex;
  std::int32_t LastBar;
  std::uint8_t IsKLine;     // the chart is a K-line chart
  char16_t Open[101];
  char16_t High[101];
  char16_t Low[101];
  char16_t Close[101];
  char16_t Value[101];      // the point's value
};
static_assert(sizeof(ControlPointRecord) == 1027);
static_assert(offsetof(ControlPointRecord, IsKLine) == 16 && offsetof(ControlPointRecord, Open) == 17 &&
              offsetof(ControlPointRecord, Value) == 825);

#pragma pack(pop)

// ---- Drawing tools: tool-bar order and glyphs --------------------------------

// A drawing tool's tool-bar button has the command id kDrawToolFirstCommand
// plus the tool's position in this table (position -> tool id).
inline constexpr int kDrawToolCount = 34;
inline constexpr int kDrawToolFirstCommand = 201;
inline constexpr int kDrawToolOrder[kDrawToolCount] = {0,  1,  2,  23, 3,  4,  5,  24, 6,  7,  25, 8,
                                                       9,  29, 30, 10, 11, 31, 12, 13, 14, 26, 15, 16,
                                                       27, 28, 17, 32, 33, 18, 19, 20, 21, 22};
// The tool that is never saved nor offered on the tool bar.
inline constexpr int kDrawToolNeverSaved = 22;

// The position of a tool id in kDrawToolOrder; 0 for an id not in it.
constexpr int DrawToolPosition(int toolId) {
  for (int i = 0; i < kDrawToolCount; ++i)
    if (kDrawToolOrder[i] == toolId) return i;
  return 0;
}

// The icon-font code point of a drawing tool's glyph; 0 for other ids.
constexpr wchar_t DrawToolGlyph(int toolId) {
  constexpr int kGlyphs[34] = {59043, 59064, 59063, 59062, 59044, 59061, 59055, 59051, 59192, 59053, 59065, 59052,
                               59046, 59060, 59049, 59054, 59056, 59057, 59059, 59058, 59045, 59050, 0,     59080,
                               59081, 59082, 59083, 59084, 59085, 59086, 59087, 59088, 59167, 59168};
  return toolId >= 0 && toolId < 34 ? static_cast<wchar_t>(kGlyphs[toolId]) : 0;
}

// ---- Message box -------------------------------------------------------------

// Message-box styles (low byte) and marks.
enum : int {
  kBoxOk = 0,           // one button
  kBoxOkCancel = 1,     // two buttons
  kBoxQuestion = 2,     // two buttons labelled with FuncPanels' texts 100 and 101
  kBoxCustom = 8,       // `extra` holds `count` button texts
  kBoxBuy = 0x10000,    // with 0..2: `extra` holds `count` order cells of 21 characters
  kBoxSell = 0x20000,
};
// Answers.
enum : int { kBoxFirst = 0, kBoxSecond = 1, kBoxClosed = 4 };

class TMessageBox {
 public:
  // Modal. owner may be null; text is cut to 1,023 characters, caption to
  // 255; pos null centres the box on the owner (on the screen without one).
  // extra: button texts (const wchar_t* const*) with kBoxCustom; 21-character
  // cells (const wchar_t*, label and value in turn) with kBoxBuy/kBoxSell.
  virtual int Show(VLForm* owner, const wchar_t* text, const wchar_t* caption, const POINT* pos, int style,
                   const void* extra, int count) = 0;  // 0

 protected:
  ~TMessageBox() = default;
};
using IMessageBox = TMessageBox;

// ---- Frames ------------------------------------------------------------------

// The content that a frame hosts.
class IBaseCtrl {
 public:
  virtual void SetSize(float width, float height) = 0;                       // 0
  virtual VLCtrl* GetCtrl() = 0;                                             // 1
  virtual void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) = 0;  // 2

 protected:
  ~IBaseCtrl() = default;
};

// Frame kinds (bits of CreateBaseFrm's kind).
enum : int {
  kFrameModal = 1,
  kFrameResizable = 2,
  kFrameHideOnClose = 4,  // the close button sends OnUserMsg(kFrameMsgHidden) and hides
  kFrameThreeButtons = 8,
  kFrameTopMost = 16,
};
inline constexpr unsigned int kFrameMsgHidden = 2024;
inline constexpr unsigned int kFrameMsgClose = 16;

class IBaseFrm {
 public:
  virtual void Show() = 0;                                       // 0 modal frames return when hidden
  virtual void Hide() = 0;                                       // 1
  virtual void Reset() = 0;                                      // 2
  virtual void SetPos(int x, int y) = 0;                         // 3
  virtual void SetSize(int width, int height) = 0;               // 4
  virtual void GetPos(int* x, int* y) = 0;                       // 5
  virtual void GetSize(int* width, int* height) = 0;             // 6
  virtual void SetTitle(const wchar_t* title) = 0;               // 7 at most 127 characters
  virtual bool SetClient(IBaseCtrl* client) = 0;                 // 8 false when one is set
  virtual void RemoveClient() = 0;                               // 9
  virtual void SetTitleCtrl(IBaseCtrl* title) = 0;               // 10
  virtual void RemoveTitleCtrl() = 0;                            // 11
  virtual void ToggleMaximised() = 0;                            // 12
  virtual void Destroy() = 0;                                    // 13 frees the frame, client and title
  virtual bool IsShow() = 0;                                     // 14
  // Any thread; delivered to the client's and title's OnUserMsg.
  virtual bool PostUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) = 0;  // 15
  virtual void SetBackColor(const float* rgba4) = 0;             // 16
  virtual void SetMinSize(int width, int height) = 0;            // 17 default 100 x 100

 protected:
  ~IBaseFrm() = default;
};

// ---- Choosers ----------------------------------------------------------------

// Save-file chooser; mode '1' has no extension list. filter: extensions
// separated by ';' (".csv;.txt"). Returns the chosen path (empty when
// cancelled) in `out`, at most `size` characters with the terminator.
class TSaveFileSel {
 public:
  virtual void Show(wchar_t* out, int size, VLForm* owner, const wchar_t* defaultName, const wchar_t* filter,
                    char mode) = 0;  // 0

 protected:
  ~TSaveFileSel() = default;
};

// Open-file chooser, titled with FuncPanels' text 262 and the suffix.
class TOpenFile {
 public:
  virtual void Show(wchar_t* out, int size, VLForm* owner, const wchar_t* titleSuffix, const wchar_t* filter) = 0;  // 0

 protected:
  ~TOpenFile() = default;
};
using IOpenFile = TOpenFile;

// Contract selection dialog: a tree (levels 1 to 3), a contract list and a
// chosen list. Events: 0 tree selection or find text, 1 OK, 2 add, 3 remove,
// 4, 5 and 11 list buttons, 6 double click in the list, 7 in the chosen
// list, 8 click in a list, 12 show-codes toggled (tree emptied), 13 tab.
class ISelContract;
typedef void (*SelContractCallback)(void* data, ISelContract* dialog, int event);
class ISelContract {
 public:
  virtual void SetTitle(const wchar_t* title) = 0;                                               // 0
  virtual void AddTreeNode(const wchar_t* text, const char* key, int level) = 0;                 // 1
  virtual void EndTree() = 0;                                                                    // 2
  virtual void ClearList() = 0;                                                                  // 3
  virtual void ClearChosen() = 0;                                                                // 4
  virtual bool GetSelectedNode(char* key, int size, int* level) = 0;                             // 5
  virtual bool GetParentKey(char* key, int size) = 0;                                            // 6
  virtual void AddListItem(const wchar_t* text, std::uint64_t value, const char* code) = 0;      // 7
  virtual void AddChosenItem(const wchar_t* text, std::uint64_t value, const char* code, bool isSpread) = 0;  // 8
  virtual int GetSelectedListItems(SelContractItem* out, int max) = 0;                           // 9
  virtual int GetSelectedChosenItems(SelContractItem* out, int max) = 0;                         // 10
  virtual void RemoveSelectedChosen() = 0;                                                       // 11
  virtual int GetListItems(SelContractItem* out, int max) = 0;                                   // 12
  virtual int GetChosenItems(SelContractItem* out, int max) = 0;                                 // 13
  virtual void SetStatusText(const wchar_t* text) = 0;                                           // 14
  virtual void SelectListItem(int index) = 0;                                                    // 15
  virtual int GetCurrentListIndex() = 0;                                                         // 16
  virtual void SetEventCallback(void* data, SelContractCallback callback) = 0;                   // 17
  virtual void ShowModal() = 0;                                                                  // 18
  virtual void SelectChosenItems(const int* indexes, int count) = 0;                             // 19
  virtual int Reserved20() = 0;                                                                  // 20
  virtual bool GetShowCodes() = 0;                                                               // 21
  virtual void SetTab(int tab) = 0;                                                              // 22
  virtual int GetTab() = 0;                                                                      // 23

 protected:
  ~ISelContract() = default;
};

// Trade contract chooser pop-up: tree on the left, rows on the right (kind 0,
// 356 x 327) or tree only (kind != 0, 222 x 327). Events: 0 node selected,
// 8 row chosen (then 10 and close), 9 node chosen or Tab, 10 closing. A set
// *hide hides the chooser.
class ITradeSelContract;
typedef void (*TradeSelCallback)(void* owner, ITradeSelContract* chooser, int event, bool* hide);
class ITradeSelContract {
 public:
  virtual void AddNode(const wchar_t* text, const char* data, int level, bool flag) = 0;         // 0
  virtual void EndTree() = 0;                                                                    // 1
  virtual void ClearList() = 0;                                                                  // 2
  virtual bool GetSelectedNode(char* data, int size, int* level) = 0;                            // 3 level may be null
  virtual bool GetSelectedParent(char* data, int size) = 0;                                      // 4
  virtual void AddListRow(const wchar_t* text, std::uint64_t data, const char* flag) = 0;        // 5
  virtual bool GetSelectedRow(SelContractItem* out) = 0;                                         // 6
  virtual void SetCallback(void* owner, TradeSelCallback callback) = 0;                          // 7
  virtual void ShowAt(int x, int y) = 0;                                                         // 8

 protected:
  ~ITradeSelContract() = default;
};

// Contract-choice dialog of the contract picker. Events: 0 tree selection,
// 1 OK, 6 double click on a row, 8 click in the list; after 1 or 6 the
// dialog closes while *allowClose stays true.
class IAppendKLine;
typedef void (*AppendKLineCallback)(void* owner, IAppendKLine* dialog, std::uint8_t event, bool* allowClose);
class IAppendKLine {
 public:
  virtual void SetTitle(const wchar_t* title) = 0;                                               // 0 at most 120
  virtual void AddTreeItem(const wchar_t* label, const char* key, int level) = 0;                // 1
  virtual void RebuildTree() = 0;                                                                // 2
  virtual void ClearList() = 0;                                                                  // 3
  virtual bool GetTreeSelection(char* key, int size, int* level) = 0;                            // 4
  virtual bool GetTreeSelectionParent(char* key, int size) = 0;                                  // 5
  virtual void AddListItem(const wchar_t* label, std::uint64_t value, const char* key) = 0;      // 6
  virtual bool GetListSelection(SelContractItem* out) = 0;                                       // 7
  virtual void SetEventCallback(void* owner, AppendKLineCallback callback) = 0;                  // 8
  virtual bool GetOptionFlag() = 0;                                                              // 9
  virtual bool IsShowChecked() = 0;                                                              // 10
  virtual void DoModal() = 0;                                                                    // 11

 protected:
  ~IAppendKLine() = default;
};

// ---- Grid and colour dialogs -------------------------------------------------

class IColumnConfig;
typedef void (*ColumnConfigCallback)(void* owner, IColumnConfig* dialog);
class IColumnConfig {
 public:
  virtual void SetTitle(const wchar_t* title) = 0;                                               // 0
  virtual void SetColumns(const PlateColumn* columns, int count) = 0;                            // 1
  virtual int GetColumnCount() = 0;                                                              // 2
  virtual void SetReceiver(void* owner, ColumnConfigCallback callback) = 0;                      // 3 on OK
  virtual bool GetColumn(int index, PlateColumn* out) = 0;                                       // 4
  virtual int Reserved5() = 0;                                                                   // 5
  virtual bool AppliesToAllPlates() = 0;                                                         // 6
  virtual void Show() = 0;                                                                       // 7

 protected:
  ~IColumnConfig() = default;
};

class IChooseColor;
typedef void (*ChooseColorCallback)(void* owner, IChooseColor* dialog);
class IChooseColor {
 public:
  virtual void SetColour(std::uint32_t rgb) = 0;                                                 // 0
  virtual void SetReceiver(void* owner, ChooseColorCallback callback) = 0;                       // 1 on OK
  virtual std::uint32_t GetColour() = 0;                                                         // 2
  virtual void Show() = 0;                                                                       // 3

 protected:
  ~IChooseColor() = default;
};

// Quote skin dialog, modal. `sets` is QuoteBoard's block of colour sets
// (QuoteColourSet each, kSkinSet... below), `count` its size in bytes; the
// dialog edits the dark set when `dark`, else the light set, and writes it
// in place on OK only (true); the defaults are offered when the block
// holds them.
class IQuoteSkin {
 public:
  virtual bool Show(void* sets, int count, bool dark) = 0;                                       // 0

 protected:
  ~IQuoteSkin() = default;
};

// ---- Plate dialogs -----------------------------------------------------------

// Plate entry editor, modal. Modes: 0 check list, 1 self-plate editor (at
// most 20 entries), 2 pick one, 3 check list. Counts are clamped to 0..255
// (a larger count is logged). GetEntries hands back (out null: counts):
// mode 0 the checked entries, 1 and 3 all, 2 none; the callback runs on OK,
// before ShowModal returns.
class ICustomPlate;
typedef void (*CustomPlateCallback)(void* data, ICustomPlate* dialog);
class ICustomPlate {
 public:
  virtual void SetMode(int mode) = 0;                                                            // 0
  virtual void SetTitle(const wchar_t* title) = 0;                                               // 1 at most 120
  virtual void SetEntries(const SelfPlateEntry* entries, int count) = 0;                         // 2
  virtual void SetCallback(CustomPlateCallback callback, void* data) = 0;                        // 3
  virtual int GetEntries(SelfPlateEntry* out, int max) = 0;                                      // 4
  virtual bool GetPicked(SelfPlateEntry* out) = 0;                                               // 5
  virtual void ShowModal() = 0;                                                                  // 6

 protected:
  ~ICustomPlate() = default;
};

class IContractNotes;
typedef void (*ContractNotesCallback)(void* owner, IContractNotes* dialog);
class IContractNotes {
 public:
  virtual void SetText(const wchar_t* text) = 0;                                                 // 0
  virtual void SetTitle(const wchar_t* title) = 0;                                               // 1
  virtual void GetNote(wchar_t* out41) = 0;                                                      // 2 at most 40 + NUL
  virtual void SetCallback(void* owner, ContractNotesCallback callback) = 0;                     // 3
  virtual void Show() = 0;                                                                       // 4

 protected:
  ~IContractNotes() = default;
};

typedef void (*OptionStrategyCallback)(void* context, int strategyId);
class IOptionStrategyDlg {
 public:
  virtual void Show() = 0;                                                                       // 0
  virtual void SetCallback(void* context, OptionStrategyCallback callback) = 0;                  // 1

 protected:
  ~IOptionStrategyDlg() = default;
};

// ---- Chart dialogs -----------------------------------------------------------

typedef void (*CustomPeriodSelectFn)(const CustomPeriodEntry* chosen);
typedef void (*CustomPeriodApplyFn)(const CustomPeriodEntry* list, int count);
class ICustomPeriod {
 public:
  virtual void SetTitle(const wchar_t* title) = 0;                                               // 0 at most 120
  virtual void SetId(int id) = 0;                                                                // 1
  virtual int GetId() = 0;                                                                       // 2
  virtual void AddPeriods(const CustomPeriodEntry* periods, int count) = 0;                      // 3
  virtual void SetOnSelect(CustomPeriodSelectFn callback) = 0;                                   // 4
  virtual void SetOnApply(CustomPeriodApplyFn callback) = 0;                                     // 5 at most 5, 1..1440
  virtual void ShowModal() = 0;                                                                  // 6

 protected:
  ~ICustomPeriod() = default;
};

class IModifyParam;
typedef void (*ModifyParamApplyFn)(void* context, IModifyParam* dialog);
typedef void (*ModifyParamEditFn)(void* context, int flag);
class IModifyParam {
 public:
  virtual void SetTitle(const wchar_t* title) = 0;                                               // 0
  virtual void SetParams(const IndicatorParamSet* params) = 0;                                   // 1
  virtual void GetParams(IndicatorParamSet* out) = 0;                                            // 2
  virtual void SetApplyCallback(void* context, ModifyParamApplyFn callback) = 0;                 // 3
  virtual void SetEditCallback(void* context, ModifyParamEditFn callback) = 0;                   // 4
  virtual bool ShowModal() = 0;                                                                  // 5

 protected:
  ~IModifyParam() = default;
};

typedef void (*DrawToolsCallback)(void* owner, int flag);
class IDrawTools {
 public:
  virtual void ToggleShow() = 0;                                                                 // 0
  virtual int GetSelectedTool() = 0;                                                             // 1 -1 none
  virtual void SetSelectedTool(int tool) = 0;                                                    // 2
  virtual void SetPenDefaults(int width, int colour, int lineType) = 0;                          // 3
  virtual int GetPenWidth() = 0;                                                                 // 4
  virtual int GetColour() = 0;                                                                   // 5
  virtual int GetIcon() = 0;                                                                     // 6
  virtual int GetLineType() = 0;                                                                 // 7
  virtual void SetValues(const int* values, int count) = 0;                                      // 8
  virtual void SetCallback(void* owner, DrawToolsCallback callback) = 0;                         // 9

 protected:
  ~IDrawTools() = default;
};

class ILineTypeSel;
typedef void (*LineTypeSelCallback)(void* owner, ILineTypeSel* dialog);
class ILineTypeSel {
 public:
  virtual void Init(int width, int colour, std::uint8_t a, std::uint8_t b, int lineStyle) = 0;   // 0
  virtual bool ShowModal() = 0;                                                                  // 1
  virtual void SetCallback(void* owner, LineTypeSelCallback callback) = 0;                       // 2 on confirm
  virtual int GetWidth() = 0;                                                                    // 3
  virtual int GetColour() = 0;                                                                   // 4
  virtual std::uint8_t GetByte() = 0;                                                            // 5
  virtual int GetLineStyle() = 0;                                                                // 6

 protected:
  ~ILineTypeSel() = default;
};

class IIntervalStatistics;
typedef void (*IntervalStatCallback)(void* owner, IIntervalStatistics* dialog, int first, int last);
class IIntervalStatistics {
 public:
  virtual void SetTitle(const wchar_t* title) = 0;                                               // 0 at most 120
  virtual void SetCallback(void* owner, IntervalStatCallback callback) = 0;                      // 1
  // The record shown: the callback rewrites it, the dialog then repaints.
  virtual IntervalStatRecord* GetRecord() = 0;                                                   // 2
  // Modal; shows a copy of the record.
  virtual bool ShowModal(const IntervalStatRecord* record) = 0;                                  // 3

 protected:
  ~IIntervalStatistics() = default;
};

class ISelectionDate {
 public:
  virtual void SetTitle(const wchar_t* title) = 0;                                               // 0
  virtual bool ShowModal(SYSTEMTIME* out) = 0;                                                   // 1 year, month, day

 protected:
  ~ISelectionDate() = default;
};

class ISelectIcon;
typedef void (*SelectIconCallback)(void* owner, ISelectIcon* picker);
class ISelectIcon {
 public:
  virtual int GetIcon() = 0;                                                                     // 0
  virtual void SetCallback(void* owner, SelectIconCallback callback) = 0;                        // 1
  virtual void ShowAt(int x, int y) = 0;                                                         // 2

 protected:
  ~ISelectIcon() = default;
};

class ITextInput;
typedef void (*TextInputCallback)(void* owner, ITextInput* dialog);
class ITextInput {
 public:
  virtual bool GetChecked() = 0;                                                                 // 0
  virtual void SetPos(int x, int y) = 0;                                                         // 1
  virtual void GetText(wchar_t* out, unsigned int max) = 0;                                      // 2
  virtual void SetCallback(void* owner, TextInputCallback callback) = 0;                         // 3
  virtual bool ShowModal() = 0;                                                                  // 4

 protected:
  ~ITextInput() = default;
};

class IDrawToolsSetting;
typedef void (*DrawToolsSettingCallback)(void* owner, IDrawToolsSetting* dialog);
class IDrawToolsSetting {
 public:
  virtual bool Show() = 0;                                                                       // 0
  virtual void SetCallback(void* owner, DrawToolsSettingCallback callback) = 0;                  // 1
  // `list` is a std::vector<DrawToolEntry>*, filled with every tool.
  virtual void GetTools(void* list) = 0;                                                         // 2
  virtual void SetShownTools(const int* toolTypes, int count) = 0;                               // 3

 protected:
  ~IDrawToolsSetting() = default;
};

// Control-point dialog: every change of the bar index or of the value text
// calls back with the chosen bar index; the callback rewrites the record
// (op 2), which the dialog then shows.
class IGriperSetting;
typedef void (*GriperSettingCallback)(void* owner, IGriperSetting* dialog, int barIndex);
class IGriperSetting {
 public:
  virtual void SetTitle(const wchar_t* title) = 0;                                               // 0
  virtual void SetCallback(void* owner, GriperSettingCallback callback) = 0;                     // 1
  // The record shown; the caller fills it before op 3.
  virtual ControlPointRecord* GetRecord() = 0;                                                   // 2
  virtual void Show() = 0;                                                                       // 3 modal

 protected:
  ~IGriperSetting() = default;
};

// Shape manager (one dialog reused until closed): rows of 665 bytes; its
// buttons call back with '0' (remove the row on true), '1' (empty the list
// on true) and '2'.
class IShapeManager;
typedef bool (*ShapeManagerCallback)(void* owner, IShapeManager* dialog, char code);
class IShapeManager {
 public:
  virtual void SetList(const ShapeKeyEntry* rows, int count) = 0;                                // 0
  virtual void SetCallback(void* owner, ShapeManagerCallback callback) = 0;                      // 1
  virtual const ShapeKeyEntry* GetCurrentRow() = 0;                                              // 2 null: none
  virtual void Show() = 0;                                                                       // 3 modeless

 protected:
  ~IShapeManager() = default;
};

class ILinePreference;
typedef void (*LinePreferenceCallback)(void* owner, ILinePreference* dialog);
class ILinePreference {
 public:
  // ratios: a std::vector<RatioLine>* (copied; null for none).
  virtual void Init(const ShapeSettings* record, const void* ratios) = 0;                        // 0
  virtual bool ShowModal() = 0;                                                                  // 1
  virtual void SetCallback(void* owner, LinePreferenceCallback callback) = 0;                    // 2
  virtual int GetWidth() = 0;                                                                    // 3
  virtual int GetColour() = 0;                                                                   // 4
  virtual bool GetShowPrice() = 0;                                                               // 5
  virtual void GetRatios(void* out) = 0;                                                         // 6 std::vector<RatioLine>*
  virtual int GetLineStyle() = 0;                                                                // 7
  virtual bool GetFilled() = 0;                                                                  // 8
  virtual bool GetTextFrame() = 0;                                                               // 9
  virtual bool GetExtend() = 0;                                                                  // 10
  virtual void GetText(wchar_t* out, unsigned int max) = 0;                                      // 11

 protected:
  ~ILinePreference() = default;
};

typedef void (*ModifyPriceCallback)(void* owner, void* dialog);
class IModifyPrice {
 public:
  virtual void Init(double price, int precision, double tick, std::int64_t quantity) = 0;        // 0
  virtual void SetCallback(void* owner, ModifyPriceCallback callback) = 0;                       // 1
  virtual double GetPrice() = 0;                                                                 // 2
  virtual std::int64_t GetQuantity() = 0;                                                        // 3
  virtual bool ShowModal() = 0;                                                                  // 4 true: ended unconfirmed

 protected:
  ~IModifyPrice() = default;
};

// ---- Panels ------------------------------------------------------------------

// Tick statistics (one dialog for the process; a later CreateTickStatistics
// closes it for its former owner, whose close callback runs, and clears the
// callbacks). SetTicks copies the rows under the dialog's lock and posts
// them; every callback runs on the UI thread. A closed dialog ignores calls
// until it is created again. The range callback gets the interval's times
// and may write their dates; its value is the number of rows in it.
typedef void (*TickStatFlagFn)(void* user, int flag);
typedef void (*TickStatRangeFn)(void* user, SYSTEMTIME* start, SYSTEMTIME* end, std::int64_t value);
class ITickStatistics {
 public:
  virtual void SetTitle(const wchar_t* title) = 0;                                               // 0 at most 120
  virtual void SetCloseCallback(void* user, TickStatFlagFn callback) = 0;                        // 1
  virtual void SetRangeCallback(void* user, TickStatRangeFn callback) = 0;                       // 2
  virtual void SetQueryCallback(void* user, TickStatFlagFn callback) = 0;                        // 3
  virtual void SetFuturesFlag(std::int32_t flag) = 0;                                            // 4
  virtual void SetTotalQty(std::int64_t quantity) = 0;                                           // 5
  // Any thread.
  virtual void SetTicks(const TickStatRow* rows, int count, int flag) = 0;                       // 6
  virtual void Show() = 0;                                                                       // 7

 protected:
  ~ITickStatistics() = default;
};

// Review training (one dialog for the process; a later CreateReviewTraining
// closes it for its former owner, who gets event 4). Events: 0 start date
// changed, 1 play, 2 pause, 4 closed, 5..8 the order buttons, 9 trade
// parameters, 10 statistic, 11 seek released, 12 preview moved. Order rows
// are QuoteHubApi.h's TReviewOrder.
class IReviewTrainingDlg;
typedef void (*ReviewTrainingCallback)(void* user, IReviewTrainingDlg* dialog, int event);
class IReviewTrainingDlg {
 public:
  virtual void SetProgress(int percent) = 0;                                                     // 0
  virtual void SetDate(std::uint32_t yyyymmdd) = 0;                                              // 1
  virtual void SetCallback(void* user, ReviewTrainingCallback callback) = 0;                     // 2
  virtual int GetQuantity() = 0;                                                                 // 3
  virtual int GetIntervalMs() = 0;                                                               // 4
  virtual double GetTradeValue() = 0;                                                            // 5
  virtual int GetTradeKind() = 0;                                                                // 6
  virtual std::uint32_t GetStartDate() = 0;                                                      // 7
  virtual void OnReplayFinished() = 0;                                                           // 8
  virtual void ShowNoData() = 0;                                                                 // 9
  virtual void SetProfit(double profit) = 0;                                                     // 10
  virtual void AddOrder(const void* row54) = 0;                                                  // 11
  virtual void ClearOrders() = 0;                                                                // 12
  virtual void SetContractName(const wchar_t* name) = 0;                                         // 13
  virtual bool IsPlaying() = 0;                                                                  // 14
  virtual int Reserved15() = 0;                                                                  // 15
  virtual int GetProgress() = 0;                                                                 // 16
  virtual int GetPreviewProgress() = 0;                                                          // 17
  virtual void SetSeekTime(std::uint64_t value) = 0;                                             // 18
  // `out` is a std::vector of 54-byte rows.
  virtual void GetOrders(void* out) = 0;                                                         // 19
  virtual void Show() = 0;                                                                       // 20
  virtual void Close() = 0;                                                                      // 21

 protected:
  ~IReviewTrainingDlg() = default;
};

// ---- quote dialogs ----
// Constants of the quote dialogs (skin, plates, periods, option strategies).

// The skin block: the dark set, the light set, then their defaults.
inline constexpr int kSkinSetSize = 243;
inline constexpr int kSkinDarkSet = 0, kSkinLightSet = 1, kSkinDarkDefaults = 2, kSkinLightDefaults = 3;
// The size setting's range (QuoteColourSet::SizeSetting).
inline constexpr int kSkinSizeMin = 20, kSkinSizeMax = 50;

// ICustomPlate: the self-plate editor's limit and every mode's.
inline constexpr int kSelfPlateMax = 20;
inline constexpr int kPlateEntriesMax = 255;

// ICustomPeriod: kinds 0 seconds, 1 minutes, 2 days, 3 hours; at most five
// periods of 1 to 1440 units (hours at most 24).
inline constexpr int kCustomPeriodMax = 5;
inline constexpr int kCustomPeriodCountMax = 1440;
inline constexpr int kCustomPeriodHoursMax = 24;

// The option strategies IOptionStrategyDlg offers, in the option grid's
// catalogue order; the callback gets one of these ids.
inline constexpr int kOptionStrategyCount = 17;
inline constexpr int kOptionStrategyIds[kOptionStrategyCount] = {16, 0, 4, 5, 1, 10, 8, 11, 9,
                                                                  2, 3, 7, 6, 12, 13, 14, 15};

// ---- Browser -----------------------------------------------------------------

class IExplorer {
 public:
  // Null when created already or the owner has no form.
  virtual VLCtrl* Create() = 0;                                                                  // 0
  virtual void SetRect(float x, float y, float width, float height) = 0;                         // 1
  virtual void Navigate(const wchar_t* url) = 0;                                                 // 2
  virtual void NavigateWithData(const wchar_t* url, const char* data) = 0;                       // 3
  virtual void Show(bool show) = 0;                                                              // 4

 protected:
  ~IExplorer() = default;
};

// ---- The factory -------------------------------------------------------------

// Slot order is the plug-in interface; a slot a caller finds unused answers
// null (or false).
class IFuncFactory {
 public:
  virtual TMessageBox* GetMessageBox() = 0;                                                      // 0
  virtual IColumnConfig* CreateColumnConfig(VLForm* owner) = 0;                                  // 1
  virtual ISelContract* CreateContractSel(VLForm* owner) = 0;                                    // 2
  virtual ITradeSelContract* CreateTradeSelContract(VLForm* owner, int kind) = 0;                // 3
  virtual IBaseFrm* CreateBaseFrm(VLForm* owner, int kind) = 0;                                  // 4
  virtual IModifyParam* CreateModifyParam(VLForm* owner) = 0;                                    // 5
  virtual ICustomPeriod* GetCustomPeriodDlg(VLForm* owner) = 0;                                  // 6
  virtual IAppendKLine* CreateAppendKLine(std::uint8_t mode, bool presetContract, bool secondBoxTicked,
                                          VLForm* owner, std::uint8_t altTitle) = 0;             // 7
  virtual IDrawTools* GetDrawToolsDlg(VLForm* owner) = 0;                                        // 8
  virtual bool HasDrawToolsDlg() = 0;                                                            // 9
  virtual ILineTypeSel* CreateLineTypeSel(VLForm* owner) = 0;                                    // 10
  virtual TSaveFileSel* GetSaveFileSel() = 0;                                                    // 11
  virtual IOptionStrategyDlg* GetOptionStrategyDlg(VLForm* owner) = 0;                           // 12
  virtual IIntervalStatistics* CreateIntervalStatistics(VLForm* owner) = 0;                      // 13
  virtual ISelectionDate* CreateSelectionDate(VLForm* owner) = 0;                                // 14
  virtual IExplorer* CreateExplorer(VLCtrl* owner) = 0;                                          // 15
  virtual IContractNotes* CreateContractNotes(VLForm* owner) = 0;                                // 16
  virtual ICustomPlate* CreateCustomPlate(VLForm* owner) = 0;                                    // 17
  virtual ISelectIcon* CreateSelectIcon(VLForm* owner) = 0;                                      // 18
  virtual ITextInput* CreateTextInput(VLForm* owner) = 0;                                        // 19
  virtual ITickStatistics* CreateTickStatistics(VLForm* owner) = 0;                              // 20
  virtual IDrawToolsSetting* CreateDrawToolsSetting(VLForm* owner) = 0;                          // 21
  virtual IGriperSetting* CreateGriperSetting(VLForm* owner) = 0;                                // 22
  virtual IShapeManager* CreateShapeManager(VLForm* owner) = 0;                                  // 23
  virtual TOpenFile* GetOpenFile() = 0;                                                          // 24
  // The icon font ("iconfont", the installation's config/iconfont.ttf),
  // weight 400, "en-us"; one object per size, kept for the process.
  virtual platform::gfx::TextFormat* GetTextFormat(float size) = 0;                              // 25
  virtual platform::gfx::TextFormat* GetTextFormatEx(int weight, float size) = 0;                // 26
  virtual IQuoteSkin* CreateQuoteSkin(VLForm* owner) = 0;                                        // 27
  virtual ILinePreference* CreateLinePreference(VLForm* owner) = 0;                              // 28
  virtual void* Reserved29() = 0;                                                                // 29
  virtual IChooseColor* CreateChooseColor(VLForm* owner) = 0;                                    // 30
  virtual IModifyPrice* CreateModifyPrice(VLForm* owner) = 0;                                    // 31
  virtual IReviewTrainingDlg* CreateReviewTraining(VLForm* owner, std::uint8_t mode) = 0;       // 32

 protected:
  ~IFuncFactory() = default;
};

}  // namespace korvane
