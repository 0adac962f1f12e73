// The chart control: the drawing surface of one chart (K-line, time-sharing,
// tick or forex), owned by the window tree it is placed in and driven by its
// facade (QChartControl). It holds the horizontal coordinate model, the price
// series, the trade-line tables and review training; the facade's data
// holder feeds it on the UI thread when it paints. Either of control and
// facade may end first: each unlinks the other.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BarAxis.h"
#include "ChartArea.h"
#include "ChartConfigListener.h"
#include "ChartDrawLayer.h"
#include "KLineContract.h"
#include "MsgRelay.h"
#include "PriceSeries.h"
#include "ReviewTraining.h"
#include "TradeLines.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/QuoteBoardApi.h"
#include "korvane/QuoteHubApi.h"
#include "korvane/QuantLinkApi.h"  // Layouts, trade points and quant

namespace platform::gfx {
class RenderTarget;
}

// Indicators
namespace korvane {
struct IndicatorParamSet;
struct TLineOrderReq;
struct TLineOpReq;
}

class VCMenu;

namespace quoteboard {

class QChartControl;
class QTipWindow;
class QMenuForm;
class KLineDealTimer;
class EditorResponseWatcher;

// One record of a mark's tip, written by the panes while they paint: rows
// separated by '#', the first a title when there are two or more.
struct HoverItem {
  std::wstring text;
  D2D_RECT_F rect{};  // Layouts, trade points and quant: where the mark was drawn
};

// Pane height shares after panes are added or removed: pane 0 gets
// 1 - 0.25 x 1.2^(n-1), the others share the rest; a single pane 1.0.
std::vector<double> PaneShares(int panes);

class KLineControl : public QBaseCtrl,
                     public IMsgCtrl,
                     public IReviewChart,
                     public BarAxisOwner,
                     public PriceSeriesHost {
  // Defined by the tests alone: it sets state the chart otherwise reaches
  // only through its data holder, the timer or a mouse drag.
  friend struct KLineControlTestAccess;

 public:
  // The figures of a finished range selection.
  struct RangeStatBlock {
    char contract[101] = {};
    char periodKind = 0;
    int decimals = 0, denominator = 1;
    int lo = 0, hi = 0, count = 0, firstBar = 0, lastBar = 0;
    int rising = 0, falling = 0, flat = 0;
    std::uint64_t firstTime = 0, lastTime = 0;
    double open = 0, high = 0, low = 0, close = 0;
    std::uint64_t volume = 0;
    std::int64_t openInterestChange = 0;
    double average = 0, changeRatio = 0, amplitudeRatio = 0, change = 0, amplitude = 0;
  };
 private:
  // ---- The chart's state, by concern. Declared first, it outlives the
  // parts below (panes, series, drawing layer, menus) while they end. ----

  // Where the parts of the control lie: computed by Layout (the history
  // shade by painting), and the pane boundaries being worked on.
  struct LayoutState {
    D2D_RECT_F rcTitle{}, rcLinkButton{}, rcTitleText{}, rcPeriodBox{}, rcXAxis{}, rcLeftAxis{}, rcLeftAxisInner{},
        rcRightAxis{}, rcRightAxisInner{}, rcPlot{}, rcPlotCopy{}, rcHistoryShade{};
    int nSelectedArea = 0;
    int nSplitterDrag = -1;  // the pane boundary being dragged
    bool bAreaMaximised = false;
    // The indicators the last applied layout text named, pane by pane.
    std::vector<std::vector<PaneIndicatorEntry>> appliedIndicators;
  } layout_;

  // How the chart is shown: the layout text's switches and the menu's toggles.
  struct OptionState {
    bool bReverse = false;
    bool bShowYAxis = true;
    bool bShowXAxis = true;
    bool bLogAxis = false;
    int KStyle = 0;  // the drawing style handed to every price series
    std::uint8_t nOverlayType = 1;
    bool bCursorSync = false;  // cursor moves reported to the facade's owner
    bool bLinkage = false;
    bool bShowMainIndicators = true;
    bool bAllowTimeSharing = true;
  } options_;

  // What the data holder fed the chart, the overlays kept per contract and
  // the bar countdown (the countdown and paint flags are read off the UI
  // thread: atomic).
  struct OverlayEntry {
    std::uint8_t type;
    const korvane::TContractEntry* contract;
  };
  struct DataState {
    std::int32_t nNextSeriesId = 0;
    std::map<std::string, OverlayEntry> mapOverlay;
    korvane::TChartSnapshot snapshot{};
    std::vector<korvane::CltHisQuoteData> allBars;  // the holder's bars, before the review's cut
    int reviewHidden = 0;
    std::atomic<std::uint8_t> bCountdown{0};
    std::atomic<std::int64_t> nCountdownBase{0};
    std::atomic<std::int64_t> nCountdownTicks{0};
    std::atomic<std::uint8_t> bCountdownPending{0};
  } data_;

  // Keyboard and mouse: the cross-hair, drags of the plot and the value
  // axis, the measuring anchor and the link button's tip.
  struct InputState {
    bool crossShown = false;
    int nCrossX = 0, nCrossY = 0;
    bool bCrossFollowsMouse = true;
    bool bPlaceCursorAtBar = false, bPlaceCursorAtPrice = false;
    std::uint64_t nCursorTime = 0;
    bool bCrossOnRelease = false;
    bool bCrossToPricePending = false;
    bool bPlotButtonDown = false;
    bool bDragged = false;
    bool bLegendHit = false;
    bool bDragArmed = false;
    bool bAxisDrag = false;
    int nDragBaseOffset = 0;
    int nDragLastX = 0;
    int nRightDrag = 0;
    int nAxisDragLastY = 0;
    int nAxisDragDelta = 0;  // handed to every pane's range computation
    float fMouseX = -1, fMouseY = -1;
    float fMeasureX = -1, fMeasureY = -1;
    QTipWindow* pTip = nullptr;  // closes itself
    int nTipText = 0;
  } input_;

  // The zoom box and range statistics.
  struct RangeState {
    bool bZoomBox = false;
    bool bRangeStat = false;
    bool bRangeShown = false;
    bool bRangeMenuPending = false;
    int nRangeBeginX = 0;
    int nRangeEndX = 0;
    RangeStatBlock rangeStat;
    korvane::IntervalStatRecord intervalRecord{};
  } range_;

  // What painting leaves for the next steps and the tests: the cursor's
  // texts, the marks' tip records and the painted flag.
  struct PaintState {
    std::wstring szCrossTime, szCrossValue, szCrossValue2;
    std::vector<HoverItem> vHoverItems;
    int nHoverItem = -1;
    D2D_RECT_F rcHoverBox{};
    std::atomic<std::uint8_t> bPainted{0};
  } paint_;

  // The drawn shapes: shown or not, and where the layer's own came from.
  struct DrawingState {
    bool bShowDrawings = true;
    // The key the drawing layer's own shapes were loaded under (empty: none
    // loaded yet); they go back there.
    std::string loadedShapeKey;
    // The store's shapes the layer was given at that load.
    std::vector<ShapeWeak> loadedShapes;
    int nPointDialogIndex = 0;  // the point the control-point dialog edits
  } drawings_;

  // Trade lines: the mode AutoOrder switched, the tables the holder hands
  // over, the rows the last paint placed and a drag under way.
  struct TradeLineState {
    int nTradeLineMode = 0;
    bool bShowConditionLines = true;
    TradeLineTables lines;
    TradeLineRows tradeRows;
    int nDragLineY = 0;
    std::uint32_t nDragConditionId = 0;
    // Copies of the dragged lines: the holder may refill the tables meanwhile.
    std::optional<StopLine> dragStop;
    std::optional<PositionLine> dragPosition;
    bool bAlertRowHit = false;
    bool bPositionsOut = false, bStopsOut = false, bConditionsOut = false;
    double fAlertPrice = 0;
    char szLineUser[21] = {};
    char szLineSign[21] = {};
  } trade_;

  // A quant chart's title and the panes its plots were given.
  struct QuantState {
    std::int32_t nStrategyId = 0;
    char szStrategyName[51] = {};
    std::map<char, int> mapAreaOfKey;  // the pane of each plot key
  } quant_;

 public:
  KLineControl(QChartControl* facade, bool quant);
  ~KLineControl() override;
  KLineControl(const KLineControl&) = delete;
  KLineControl& operator=(const KLineControl&) = delete;

  // The facade is going: nothing of it is reached afterwards.
  void UnlinkFacade();
  QChartControl* facade() const { return pChart_; }

  // ---- Contract and price series ----
  void SetContractRecord(const korvane::TContractEntry* contract, char kind);
  void SetContractText(const char* id, char kind);
  // The price series for a contract: its id, or -1 for no contract or one
  // already shown. Id 0 is the main series.
  int AddPriceSeries(const korvane::TContractEntry* contract, char kind);
  void ClearPriceSeries();
  void ReleaseSeries();
  void ResetContract();
  void FeedOverlayBars(const korvane::CltHisQuoteData* bars, int count, std::int32_t id);
  // The overlay contract remembered for the shown contract (time-sharing).
  void SetOverlayContract(std::uint8_t type, const korvane::TContractEntry* contract);
  void RemoveOverlayContract();
  void RestoreOverlay();

  // ---- Time-sharing and history ----
  void SetHisTLine(bool flag);
  void SetHistoryDate(std::int32_t date);
  // The day block of the snapshot (five trading dates, newest first) into
  // the axis, with each day's trading minutes from ClientLink.
  void ApplyDayBlock(const korvane::TChartSnapshot& snapshot);
  // Today as the chart counts it: the snapshot's trading date, else the
  // local date (yyyymmdd).
  std::int32_t TradingDate() const;

  // ---- Cross-hair and scrolling ----
  void ShowSyncedCursor(std::uint64_t time, int date, double value, int shown);
  void SetCursorSync(bool on);
  bool cursorSync() const { return options_.bCursorSync; }
  void PageToNewer();
  void ScrollOlderByThird();

  // ---- Data ----
  void TakeFeed(HolderFeed&& feed);
  void SetReviewTrades(const korvane::TReviewTrade* trades, int count);
  void SetCountdownPending(bool pending);
  void RunCountdown();
  void StopCountdown();

  // ---- Overlays (ChartOverlays.cpp) ----
  // The overlays to lay again after a switch to chart kind `kind`: on a
  // time-sharing chart the one kept for the main contract (its overlay
  // type taken), on others every price series but the main one.
  std::vector<const korvane::TContractEntry*> CollectOverlayContracts(char kind);
  // Command 222: the contract picker chooses the overlay.
  void PickOverlayContract();

  // Shape core and sets
  // The drawing layer's live shapes go into mapKeyShapes under the chart's
  // shape key; nothing without a contract.
  void StoreShapes();
  // The drawing layer gets the key's own shapes and, as the settings say,
  // copies of those drawn on longer and shorter periods of the contract.
  void LoadShapes();
  // What LoadShapes gives the layer: copies of the shapes of longer and
  // shorter periods (as the settings say), then the key's own, each bound
  // to its pane when the chart has it.
  ShapeList ShapesToShow();
  // Drawing files: zone 1 reads the plug-in's JSON drawing file, any other
  // zone that zone's older binary file (facade operation 20).
  void LoadDrawObjects(std::uint64_t zone);
  // Reads the JSON drawing file: the keys it holds get its shapes, the gap
  // marks and the history time-sharing indicator its settings.
  void LoadDrawObjectFile();
  // Stores this chart's shapes, then writes every key's to the JSON file in
  // one step (facade operation 21). A file that did not parse is set aside
  // first. False when nothing was written.
  bool SaveDrawObjectFile();
  static std::string DrawObjectFilePath();
  static std::string ZoneDrawObjectFilePath(std::uint64_t zone);
  // The control-point dialog's record for a point of the selected shape:
  // its bar's time, indexes and prices and the point's value.
  void FillBarInfo(korvane::ControlPointRecord& out, const ShapePoint& point);
  // Moves the point the control-point dialog edits to bar `index` and the
  // record's value, and refreshes the record. Defined with the dialog.
  void ApplyPointEdit(int index, korvane::ControlPointRecord* record);
  // The control-point dialog's callback; the owner is the chart that opened
  // the (modal) dialog.
  static void OnBarInfoRequest(void* owner, korvane::IGriperSetting* dialog, int index) {
    auto* chart = static_cast<KLineControl*>(owner);
    if (!chart || !dialog) return;
    if (korvane::ControlPointRecord* record = dialog->GetRecord()) chart->ApplyPointEdit(index, record);
  }

 private:

 public:

  // ---- Review training (IReviewChart) ----
  void GetContractId(char* out21) override;
  bool GetCursorBar(void* out96) override;
  std::uint32_t GetStartTime() override;
  void SetStartBar(int hiddenBars) override;
  void ReloadData() override;
  void AddTradePoints() override;     // Layouts, trade points and quant
  void RemoveTradePoints() override;
  void ClearSignals() override;
  void GetPanelPageKey(char* out21) override;
  const korvane::TContractEntry* GetContract() override;
  VLForm* GetChartForm() override { return GetOwnerForm(); }
  ReviewTrainingCtrl& review() { return *review_; }
  bool ReviewRunning() const { return review_ && review_->active(); }

  // ---- BarAxisOwner ----
  char AxisPeriodKind() override;
  int AxisPeriodValue() override;
  bool AxisNatural() override;

  // ---- UI thread ----
  void OnMessage(unsigned int id, const void* block) override;
  void OnResized() override;
  // Tells the holder what its reader thread needs of this chart.
  void SyncHolderState();

  char chartKind() const { return axis_.kind; }
  bool quant() const { return bQuant_; }
  bool hisTLine() const { return bHisTLine_; }
  BarAxis& axis() { return axis_; }
  CCandleSeries* mainSeries() const { return mainSeries_; }
  const TradeLineTables& tradeLines() const { return trade_.lines; }
  const korvane::TChartSnapshot& snapshot() const { return data_.snapshot; }
  int hiddenBars() const { return data_.reviewHidden; }
  bool painted() const { return paint_.bPainted.load(); }
  bool countdownRunning() const { return data_.bCountdown.load() != 0; }
  std::int64_t countdownBase() const { return data_.nCountdownBase.load(); }
  bool crossShown() const { return input_.crossShown; }
  int crossX() const { return input_.nCrossX; }
  int crossY() const { return input_.nCrossY; }
  std::int32_t strategyId() const { return quant_.nStrategyId; }
  // The quant chart's title: its strategy's name (UTF-8) and id.
  void SetStrategyTitle(std::int32_t id, const char* utf8Name);
  bool linkage() const { return options_.bLinkage; }
  // Lays the plot out for the control's size (the painting's first step).
  void Layout();

  // ---- Panes ----
  static constexpr int kMaxPanes = 7;
  // Appends an indicator pane (at most seven panes: beyond, text 136 is
  // shown and nothing changes).
  void AddArea(bool announce, bool resetShares);
  // Removes the selected indicator pane, else the last one.
  void RemoveArea();
  void ResetShares();
  int AreaCount() const { return static_cast<int>(vArea_.size()); }
  ChartArea* Area(int i) const { return i >= 0 && i < AreaCount() ? vArea_[static_cast<std::size_t>(i)].get() : nullptr; }
  int selectedArea() const { return layout_.nSelectedArea; }
  void ToggleReverse();
  bool reverse() const { return options_.bReverse; }
  void ApplyReverse();

  // ---- Picture state the panes and tests read or set ----
  const D2D_RECT_F& titleRect() const { return layout_.rcTitle; }
  const D2D_RECT_F& linkButtonRect() const { return layout_.rcLinkButton; }
  const D2D_RECT_F& titleTextRect() const { return layout_.rcTitleText; }
  const D2D_RECT_F& periodBoxRect() const { return layout_.rcPeriodBox; }
  const D2D_RECT_F& timeAxisRect() const { return layout_.rcXAxis; }
  const D2D_RECT_F& leftAxisRect() const { return layout_.rcLeftAxis; }
  const D2D_RECT_F& rightAxisRect() const { return layout_.rcRightAxis; }
  const D2D_RECT_F& plotRect() const { return layout_.rcPlot; }
  const D2D_RECT_F& historyShade() const { return layout_.rcHistoryShade; }
  bool showYAxis() const { return options_.bShowYAxis; }
  bool showXAxis() const { return options_.bShowXAxis; }
  void SetCrossValues(const std::wstring& value, const std::wstring& value2) {
    paint_.szCrossValue = value.substr(0, 50);
    paint_.szCrossValue2 = value2.substr(0, 50);
  }
  const std::wstring& crossTime() const { return paint_.szCrossTime; }
  const std::wstring& crossValue() const { return paint_.szCrossValue; }
  const std::wstring& crossValue2() const { return paint_.szCrossValue2; }
  void AddHoverItem(const HoverItem& item) { paint_.vHoverItems.push_back(item); }
  // The box the hover tip was last drawn in (empty when none).
  const D2D_RECT_F& hoverBox() const { return paint_.rcHoverBox; }
  int style() const { return options_.KStyle; }
  void SetStyle(int style);
  // Price-gap marks of every candle chart of the plug-in on or off (the
  // chart menu's command 256).
  void ToggleDisplayGaps();
  int overlayType() const { return options_.nOverlayType; }
  int axisDragDelta() const { return input_.nAxisDragDelta; }
  // Paints into an image target (tests, the benchmark): the same steps as OnDraw.
  void PaintTo(platform::gfx::RenderTarget* target, bool full);

  // ---- PriceSeriesHost ----
  const korvane::TChartSnapshot& SeriesSnapshot() const override { return data_.snapshot; }
  bool SeriesPastDay() const override { return bHisTLine_ && axis_.tradeDates[0] != 0; }
  bool SeriesHasMain() const override { return mainSeries_ != nullptr; }

 protected:
  void OnDraw(void* renderTarget, char full) override;

 private:
  KLineContract* Holder() const;
  void ShowHiddenLayersOnKindChange(char kind);
  // ---- Painting steps (ChartPainting.cpp, ChartTitle.cpp) ----
  void Paint(D2dPainter& painter, bool full);
  void UpdateCrossTime();
  void DrawTitle(D2dPainter& painter);
  void DrawLinkIcon(D2dPainter& painter);
  void DrawFrames(D2dPainter& painter);
  void DrawAreas(D2dPainter& painter);
  void DrawCrossHair(D2dPainter& painter);
  void DrawMeasureBox(D2dPainter& painter);
  void DrawRangeLines(D2dPainter& painter);
  void DrawHoverBox(D2dPainter& painter);
  void LayoutPanes();

  // ---- The parts the control owns (the drawing layer, menus, timer and
  // watchers follow with their code), in the order they are made; the
  // destructor lets go of the panes, the series and the review itself. ----
  std::vector<std::unique_ptr<ChartArea>> vArea_;  // pane 0 the main pane
  QChartControl* pChart_;                         // the facade, null once it is gone
  BarAxis axis_;
  std::map<std::int32_t, std::unique_ptr<CCandleSeries>> mapSeries_;  // id 0 the main series
  CCandleSeries* mainSeries_ = nullptr;
  bool bQuant_;
  bool bHisTLine_ = false;
  std::unique_ptr<ReviewTrainingCtrl> review_;

  // Keys, wheel, mouse and commands (ChartKeys.cpp, ChartMouse.cpp,
  // ChartCommands.cpp). The toolkit's callbacks are public so that the
  // facade and tests can drive them as the window does.
 public:
  void OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) override;
  void OnMouseWheel(unsigned short keys, short delta) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseDbClk(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;
  void OnKillFocus() override;
  void OnShow() override;
  void OnTimer() override;
  // One cross-hair step; one zoom step keeping the cross-hair on its bar
  // (fromInput: a key or the wheel; fromWheel: the wheel).
  void MoveCursorLeft();
  void MoveCursorRight();
  void ZoomOutKeepCursor(bool fromInput, bool fromWheel);
  void ZoomInKeepCursor(bool fromInput, bool fromWheel);
  // Tells the owner where the cross-hair is (cursor synchronisation).
  void ReportCursor();
  // F8: the next enabled period of the cycle.
  void NextPeriod();
  void JumpToDate();
  void JumpToNewest();
  void EscapeKey();
  void ShowCommodityInfo();
  // The bus command `command` with the key code as its text.
  void ForwardKey(const char* command, unsigned key);
  void ToggleLogAxis();
  void OnMenuCommand(int menu, int id);
  void OnRightButton(int x, int y);
  // The trade-line modes AutoOrder switches ("A", "B", "D", "E").
  bool SetTradeLineMode(const char* letter, const char* text);
  void RaisePriceAlert();
  // Starts the script editor for an indicator (null: none).
  void LaunchEditor(const wchar_t* indicator);
  void PressLeft(int x, int y);
  void ReleaseLeft(int x, int y);
  // The upper pane of a draggable boundary at y, else -1.
  int SplitterAt(int x, int y) const;
  IChartDrawLayer& drawLayer() { return *drawLayer_; }
  void SetDrawLayer(std::unique_ptr<IChartDrawLayer> layer);
  int tradeLineMode() const { return trade_.nTradeLineMode; }
  const char* lineUser() const { return trade_.szLineUser; }
  const char* lineSign() const { return trade_.szLineSign; }
  double alertPrice() const { return trade_.fAlertPrice; }
  bool logAxis() const { return options_.bLogAxis; }
  bool crossFollowsMouse() const { return input_.bCrossFollowsMouse; }
  bool placeCursorPending() const { return input_.bPlaceCursorAtBar; }
  bool rangeSelecting() const { return range_.bZoomBox && range_.bRangeStat; }
  bool rangeDone() const { return range_.bRangeShown; }
  bool areaMaximised() const { return layout_.bAreaMaximised; }
  int splitterDrag() const { return layout_.nSplitterDrag; }
  bool dragged() const { return input_.bDragged; }
  std::int64_t countdownTicks() const { return data_.nCountdownTicks.load(); }
  bool linkTipShown() const { return input_.pTip != nullptr; }
  int linkTipText() const { return input_.nTipText; }
  int hoverItem() const { return paint_.nHoverItem; }
  // A running review that does not scroll freely refuses offsets that
  // would show its hidden bars.
  bool ReviewAllowsOffset(int offset) const;

 private:
  bool ShiftHeld() const;
  bool CtrlHeld() const;
  bool AltHeld(char sys) const;
  // A pen is being chosen or placed (the draw-tools dialog's tool or the
  // tool-bar's pending one).
  bool PenActive() const;
  bool CursorReady() const;
  void StepCursor(bool left, bool ctrl, bool shift, bool alt);
  void ZoomKeepCursor(bool out, bool fromInput, bool fromWheel);
  bool ScrollAllowed(int offset) const;
  // The cross-hair shown on the index-th visible bar, the pointer on it.
  void PlaceCross(int index);
  korvane::QChartSpi* Owner() const;
  void SnapToBar(float& x, float& y);
  void SwitchPlate(int n);
  void MovePointerToCross();
  void SwitchContract(bool next);
  void EnterKey();
  void ToggleStatusFlag(bool& flag, int statusText);
  void AfterPaneChange();
  void MoveDrag(unsigned short keys, int x, int y);
  void HoverAt(int x, int y);
  void CloseLinkTip();
  void EndTradeLineDrawing();
  void EndRangeSelection();
  void EndSplitterDrag();
  void SetSessionDays(int days);
  void ChangeChartCount(int count, bool restore);
  std::string ChartContractId() const;

  std::unique_ptr<IChartDrawLayer> drawLayer_;  // the chart's DrawLayer, made with the chart
  ChartConfigListener configListener_{this};
  // Menus, events and draw tools
 public:
  // ---- Menus (ChartMenus.cpp): each is built from scratch when it opens ----
  // The main context menu into mainMenu() (the right button shows it).
  virtual void ShowContextMenu();
  // The shape menu into mainMenu(): only unlock for a locked shape, no
  // "delete all" for a copy from another period.
  void BuildShapeMenu(bool locked, bool copy);
  void ShowShapeMenu();
  // The small menu of a trade line under a right click: 'A' a price-alert
  // row, 'C' a condition-order line, 'S' a stop line.
  void BuildTradeLineMenu(char line);
  // The range menu after a range selection, shown at a control point.
  void ShowRangeMenu(int x, int y);
  // The period pop-up at a screen point; its choice arrives at OnPeriodChosen.
  void ShowPeriodMenu(int screenX, int screenY);
  void OnPeriodChosen(const unsigned* id);
  VCMenu* mainMenu() const { return menuMain_.get(); }
  // menuMain, every level sending its choice to OnMenuCommand, shown at a
  // control point (not shown when the chart is on no form).
  void ShowMainMenuAt(int x, int y);
  struct MenuReceiver;
  QMenuForm* periodMenu() const { return pPeriodMenu_; }
  struct PeriodMenuReceiver;

  // ---- Events and queries (ChartEvents.cpp) ----
  void OnMsg(unsigned id, const void* data);
  void RequestRefresh(bool reload);
  // The chart's shape key, "<BarAxis key>_<chart kind>" (at most 200).
  void GetShapeKey(char* out, int size);
  std::uint64_t FirstVisibleTime() const;
  std::uint64_t LastVisibleTime() const;
  CCandleSeries* MainAreaSeries() const;
  void GetCross(int* x, int* y) const;
  bool LastVisibleBar(void* out96) const;
  char PeriodKind();
  int PeriodLength();
  bool PeriodNatural();
  int PeriodId();
  std::uint64_t HistoryBeginTime() const;
  int EffectiveDayCount() const;
  bool IsHistoryDateChart() const;
  bool IsReviewRunning() const { return ReviewRunning(); }
  bool IsReviewSecondFlag() const;
  int IconChoice();
  bool placeCursorAtPrice() const { return input_.bPlaceCursorAtPrice; }

  // ---- Helpers kept for the chart's life ----
  KLineDealTimer* dealTimer() const { return pDealTimer_; }
  EditorResponseWatcher& editorWatch() { return *editorWatch_; }

 private:
  std::unique_ptr<MenuReceiver> menuReceiver_;  // outlives menuMain_
  std::unique_ptr<VCMenu> menuMain_;
  QMenuForm* pPeriodMenu_ = nullptr;  // not owned: the pop-up deletes itself
  std::unique_ptr<PeriodMenuReceiver> periodReceiver_;
  KLineDealTimer* pDealTimer_ = nullptr;  // a child control: the toolkit deletes it with the chart
  std::unique_ptr<EditorResponseWatcher> editorWatch_;

  // Indicators (ChartIndicators.cpp, IndicatorMenu.cpp)
 public:
  // A fresh indicator key from the counter every chart of the plug-in
  // shares (drawn also for an invalid pane); the group goes to pane `pane`
  // when it exists.
  int AddIndicatorSeries(const std::wstring& name, int count, const float* params, int pane);
  // Computes every indicator object of the facade over the bars (mode: only
  // the bars not yet computed) and hands the results to the panes.
  void RecalcIndicators(bool mode, const korvane::CltHisQuoteData* bars, int count);
  // The option values of an indicator key are emptied in every pane.
  void ClearOptionValues(int key);
  // The option values of each kind-7 indicator, one point per bar.
  void FeedOptionGreeks(const korvane::TTimeLinePoint* records, int recordCount, const korvane::CltHisQuoteData* bars,
                        int barCount);
  void RemoveIndicatorEverywhere(int key);
  void RemoveAllIndicators();
  // Every group removed and added again with its name, pane and parameters.
  void RebuildIndicators();
  // A history time-sharing chart shows the one indicator history charts
  // share (its others removed), in the pane the facade resolves for it.
  void ApplyHisTLineIndex();
  void AddIndicatorByName(const wchar_t* name);
  void UpdateIndicatorParams(int key, const korvane::IndicatorParamSet& block);
  bool ReloadIfNeeded();
  // The parameter dialog's confirmed values: into the indicator object of
  // the key, then the data reloaded and recomputed.
  void ApplyIndicatorParams(int key, const korvane::IndicatorParamSet& block);
  void RemoveAreaIndicators();
  void RefreshDrawings(bool rebuild);
  // The indicator menu of a pane's legend, built from the catalogue and
  // shown at a screen point (not shown when the chart is on no form).
  void ShowIndicatorMenu(bool mainPane, int screenX, int screenY);
  void OnIndicatorMenuCommand(int id);
  VCMenu* indicatorMenu() const { return menuIndicator_.get(); }
  // The name an indicator-menu id stands for (empty when none).
  std::wstring IndicatorMenuName(int id) const;
  bool SeriesBarColour(int index, std::uint32_t* colour) const override;
  struct IndicatorMenuReceiver;

 private:
  void OpenAreaParamDialog();
  std::unique_ptr<IndicatorMenuReceiver> indicatorReceiver_;  // outlives menuIndicator_
  std::unique_ptr<VCMenu> menuIndicator_;
  std::map<int, std::wstring> indicatorMenuNames_;

  // Pens and drawing layer
 public:
  // A point onto the nearest price of the bar under it (Ctrl with a pen).
  void SnapPointToBar(float& x, float& y) { SnapToBar(x, y); }
  // The plug-in's shapes of a key become the given list.
  void SetKeyShapes(const std::string& key, ShapeList shapes);
  // Every drawing of every key erased (the shape manager's "delete all").
  void RemoveAllDrawings();
  // The drawings of one key erased.
  void RemoveKeyDrawings(const std::string& key);
  // The shape manager's "go to": the contract by its text (looked up through
  // ClientLink, else given as the text) with the period and chart kind
  // (a time-sharing key asks for minutes), then the host is told.
  void OpenContract(const char* contract, char periodKind, int periodValue, char chartKind);
  // Command 234: the shape manager's window, bound to this chart and filled
  // from the store.
  void OpenShapeManager();
  // Asks, then erases this chart's drawings (command 204, the facade).
  void DeleteAllDrawings();
  // The control-point dialog of point h of the chosen shape.
  void ShowPointDialog(int h);
  int pointDialogIndex() const { return drawings_.nPointDialogIndex; }
  void EditToolDefaults();
  // The tool bar's drawing tool, taken only while the chart is shown.
  void SetToolBarTool(int tool);
  // The host saves its state: the shapes changed.
  void NotifyLayoutChanged();

 private:

  // Layouts, trade points and quant
 public:
  // ---- Layout text (LayoutText.cpp) ----
  // The chart's arrangement as one compact JSON object, never longer than
  // size - 1 bytes: what does not fit goes, overlays first, then the last
  // panes (their counts lowered).
  void GetLayoutText(char* out, int size);
  // Applies a layout text; a part of a wrong type is skipped alone.
  void ApplyLayoutText(const char* text, unsigned length);
  // The indicators the last applied layout named, pane by pane (what was
  // handed to the facade).
  const std::vector<std::vector<PaneIndicatorEntry>>& appliedIndicators() const { return layout_.appliedIndicators; }
  std::size_t overlayCount() const { return data_.mapOverlay.size(); }
  // The price series of an id (0 the main one), null when none.
  const CCandleSeries* PriceSeries(std::int32_t id) const {
    auto it = mapSeries_.find(id);
    return it == mapSeries_.end() ? nullptr : it->second.get();
  }
  std::size_t priceSeriesCount() const { return mapSeries_.size(); }
  bool hasOverlayFor(const std::string& mainContract) const { return data_.mapOverlay.count(mainContract) != 0; }

  // ---- Quant strategies (QuantStrategy.cpp) ----
  void SetQuantContract(std::int32_t strategyId, const char* contract, char periodKind, int periodValue, bool announce);
  void ShowStrategy(const korvane::StrategyStatus& status);
  void ShowStrategyById(std::int32_t id);
  bool RefreshIfContract(const char* contract, char periodKind);
  // Every pane fetches the strategy's signals for the bars held.
  bool FeedQuantSignals(const char* contract, bool flag);
  bool RefreshQuantData(const char* contract);
  void AddQuantPlot(const korvane::QuantPlotRecord& plot);
  void AddQuantTradePoints(const korvane::QuantPlotRecord& plot);
  // Commands 224 (the strategy's first bar to the left) and 225 (newest).
  void ScrollToStrategyStart(bool fromNewest);
  // Commands 126-199: the strategy whose id is the text of item id - 126
  // of the strategy sub-menu (item 125 of the main menu).
  void ShowMenuStrategy(int id);
  // ---- Skin (ChartEvents.cpp) ----
  // MainShell's skin event: the theme's colour set applied, the indicators
  // rebuilt so their colours follow, a redraw.
  void OnSkinEvent();
  // Command 239: the quote skin dialog; confirmed, the sets are applied and
  // saved, the owner told, the indicators rebuilt.
  void EditSkin();
  void RegisterFrameSink();
  void UnregisterFrameSink();

  // The pane a quant plot key was given (-1: none yet).
  int PaneOfKey(char key) const;
  bool mainPriceMarker() const { return !vArea_.empty() && vArea_[0]->showPriceMarker; }
  const std::vector<HoverItem>& hoverItems() const { return paint_.vHoverItems; }

 private:
  // The quant messages of the relay (2026-2029, 2047, 2050); false for
  // another id.
  bool OnQuantMessage(unsigned id, const void* data);
  struct FrameSink;
  std::unique_ptr<FrameSink> frameSink_;  // registered with MainShell for its life

  // Trade lines (TradeLinePaint.cpp, TradeLineInput.cpp) and range
  // statistics (RangeStat.cpp)
 public:
  // The candidates of a press at row y (a move: without the weights).
  struct LinePick {
    int condition = -1, position = -1, stop = -1;  // indexes into the tables
    bool alert = false;
  };
  LinePick PickLines(int x, int y, bool press) const;
  // A price change of a dragged or edited condition order (isCondition) or
  // stop order, or only its resumption (unchanged).
  void ModifyTradeLinePrice(std::uint32_t orderNo, double newPrice, bool isCondition, bool unchanged,
                            std::int32_t quantity);
  // Commands 252 and 253: the price dialog of the line under the right click.
  void EditOrderPrice();
  void EditStopPrice();
  static void OnPriceDialogDone(void* owner, void* dialog);
  // The line-order request of a placement at the cursor's row.
  void FillLineOrderRecord(korvane::TLineOrderReq& out) const;
  // The request of a dragged position line at `newPrice`.
  void FillPositionLineRecord(const PositionLine& line, double newPrice, korvane::TLineOpReq& out) const;
  const TradeLineRows& tradeRows() const { return trade_.tradeRows; }
  int dragLineY() const { return trade_.nDragLineY; }
  std::uint32_t dragConditionId() const { return trade_.nDragConditionId; }
  bool draggingStop() const { return trade_.dragStop.has_value(); }
  bool draggingPosition() const { return trade_.dragPosition.has_value(); }
  bool alertRowHit() const { return trade_.bAlertRowHit; }
  // The hints the last paint raised: lines above or below the shown range.
  bool positionsOutOfRange() const { return trade_.bPositionsOut; }
  bool stopsOutOfRange() const { return trade_.bStopsOut; }
  bool conditionsOutOfRange() const { return trade_.bConditionsOut; }

  // ---- Range statistics and the zoom box ----
  void FinishRangeSelection();
  bool ComputeRangeStat(int a, int b);
  const RangeStatBlock& rangeStat() const { return range_.rangeStat; }
  void FillIntervalRecord(korvane::IntervalStatRecord& out) const;
  static void OnRangeStatChanged(void* owner, korvane::IIntervalStatistics* dialog, int first, int last);
  int rangeBeginX() const { return range_.nRangeBeginX; }
  int rangeEndX() const { return range_.nRangeEndX; }

 private:
  void DrawTradeLines(D2dPainter& painter);
  void DrawDragLine(D2dPainter& painter);
  bool PressTradeLines(int x, int y);
  // A move during a trade-line drag or mode; false when none claims it.
  bool MoveTradeLines(int x, int y);
  bool HoverTradeLine(int x, int y);
  bool ReleaseTradeLines(int x, int y);
  void CancelConditionLine();
  void CancelStopLine();
  void SuspendLine(std::uint32_t orderNo, bool spread);
  void ResumeLine(std::uint32_t orderNo, bool spread);
  void HoldLine(std::uint32_t orderNo, bool spread, bool hold);
  bool RunPriceDialog(korvane::IModifyPrice* dialog, double price, std::int64_t quantity);
  bool InMainPane(int x, int y) const;
  double ValueAtRow(int y) const;
  double RequestReference(bool withSettlement, bool* found) const;
  int BarAtX(int x) const;

};

}  // namespace quoteboard
