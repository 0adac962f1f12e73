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
  bool cursorSync() const { return bCursorSync_; }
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
  // The key the drawing layer's own shapes were loaded under (empty: none
  // loaded yet); they go back there.
  std::string loadedShapeKey_;
  // The store's shapes the layer was given at that load.
  std::vector<ShapeWeak> loadedShapes_;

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
  const TradeLineTables& tradeLines() const { return lines_; }
  const korvane::TChartSnapshot& snapshot() const { return snapshot_; }
  int hiddenBars() const { return reviewHidden_; }
  bool painted() const { return bPainted_.load(); }
  bool countdownRunning() const { return bCountdown_.load() != 0; }
  std::int64_t countdownBase() const { return nCountdownBase_.load(); }
  bool crossShown() const { return crossShown_; }
  int crossX() const { return nCrossX_; }
  int crossY() const { return nCrossY_; }
  std::int32_t strategyId() const { return nStrategyId_; }
  // The quant chart's title: its strategy's name (UTF-8) and id.
  void SetStrategyTitle(std::int32_t id, const char* utf8Name);
  bool linkage() const { return bLinkage_; }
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
  int selectedArea() const { return nSelectedArea_; }
  void SetSelectedArea(int i) { nSelectedArea_ = i; }
  void ToggleReverse();
  bool reverse() const { return bReverse_; }
  void ApplyReverse();

  // ---- Picture state the panes and tests read or set ----
  const D2D_RECT_F& titleRect() const { return rcTitle_; }
  const D2D_RECT_F& linkButtonRect() const { return rcLinkButton_; }
  const D2D_RECT_F& titleTextRect() const { return rcTitleText_; }
  const D2D_RECT_F& periodBoxRect() const { return rcPeriodBox_; }
  const D2D_RECT_F& timeAxisRect() const { return rcXAxis_; }
  const D2D_RECT_F& leftAxisRect() const { return rcLeftAxis_; }
  const D2D_RECT_F& rightAxisRect() const { return rcRightAxis_; }
  const D2D_RECT_F& plotRect() const { return rcPlot_; }
  const D2D_RECT_F& historyShade() const { return rcHistoryShade_; }
  bool showYAxis() const { return bShowYAxis_; }
  bool showXAxis() const { return bShowXAxis_; }
  void SetShowAxes(bool values, bool times) {
    bShowYAxis_ = values;
    bShowXAxis_ = times;
  }
  void SetCross(bool shown, int x, int y) {
    crossShown_ = shown;
    nCrossX_ = x;
    nCrossY_ = y;
  }
  void SetPlotButtonDown(bool down) { bPlotButtonDown_ = down; }
  void SetMeasureAnchor(float x, float y) {
    fMeasureX_ = x;
    fMeasureY_ = y;
  }
  void SetMousePos(float x, float y) {
    fMouseX_ = x;
    fMouseY_ = y;
  }
  void SetCrossValues(const std::wstring& value, const std::wstring& value2) {
    szCrossValue_ = value.substr(0, 50);
    szCrossValue2_ = value2.substr(0, 50);
  }
  const std::wstring& crossTime() const { return szCrossTime_; }
  const std::wstring& crossValue() const { return szCrossValue_; }
  const std::wstring& crossValue2() const { return szCrossValue2_; }
  void AddHoverItem(const HoverItem& item) { vHoverItems_.push_back(item); }
  void SetHoverItem(int index) { nHoverItem_ = index; }
  // The tip box of the hovered mark (a painting step, open for tests).
  void PaintHoverBox(D2dPainter& painter) { DrawHoverBox(painter); }
  // The box the hover tip was last drawn in (empty when none).
  const D2D_RECT_F& hoverBox() const { return rcHoverBox_; }
  int style() const { return KStyle_; }
  void SetStyle(int style);
  // Price-gap marks of every candle chart of the plug-in on or off (the
  // chart menu's command 256).
  void ToggleDisplayGaps();
  int overlayType() const { return nOverlayType_; }
  void SetOverlayType(std::uint8_t type) { nOverlayType_ = type; }
  void SetAxisDragDelta(int pixels) { nAxisDragDelta_ = pixels; }
  int axisDragDelta() const { return nAxisDragDelta_; }
  // Paints into an image target (tests, the benchmark): the same steps as OnDraw.
  void PaintTo(platform::gfx::RenderTarget* target, bool full);

  // ---- PriceSeriesHost ----
  const korvane::TChartSnapshot& SeriesSnapshot() const override { return snapshot_; }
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

  D2D_RECT_F rcTitle_{}, rcLinkButton_{}, rcTitleText_{}, rcPeriodBox_{}, rcXAxis_{}, rcLeftAxis_{},
      rcLeftAxisInner_{}, rcRightAxis_{}, rcRightAxisInner_{}, rcPlot_{}, rcPlotCopy_{}, rcHistoryShade_{};
  std::vector<std::unique_ptr<ChartArea>> vArea_;
  int nSelectedArea_ = 0;
  int nSplitterDrag_ = -1;
  bool bPlotButtonDown_ = false;
  bool bZoomBox_ = false;
  bool bRangeStat_ = false;
  bool bRangeShown_ = false;
  bool bRangeMenuPending_ = false;
  int nRangeBeginX_ = 0;
  int nRangeEndX_ = 0;
  bool bReverse_ = false;
  bool bShowYAxis_ = true;
  bool bShowXAxis_ = true;
  bool bLogAxis_ = false;
  bool bCrossFollowsMouse_ = true;
  bool bPlaceCursorAtBar_ = false;
  bool bPlaceCursorAtPrice_ = false;
  std::uint64_t nCursorTime_ = 0;
  int KStyle_ = 0;
  int nTradeLineMode_ = 0;
  int nAxisDragDelta_ = 0;
  std::wstring szCrossTime_, szCrossValue_, szCrossValue2_;
  std::vector<HoverItem> vHoverItems_;
  int nHoverItem_ = -1;
  float fMouseX_ = -1, fMouseY_ = -1;
  float fMeasureX_ = -1, fMeasureY_ = -1;
  D2D_RECT_F rcHoverBox_{};

  QChartControl* pChart_;
  BarAxis axis_;
  std::map<std::int32_t, std::unique_ptr<CCandleSeries>> mapSeries_;
  CCandleSeries* mainSeries_ = nullptr;
  std::int32_t nNextSeriesId_ = 0;
  bool bQuant_;
  bool bHisTLine_ = false;
  bool bCursorSync_ = false;
  bool bLinkage_ = false;
  bool bShowDrawings_ = true;
  bool bShowConditionLines_ = true;
  bool bShowMainIndicators_ = true;
  std::int32_t nStrategyId_ = 0;
  char szStrategyName_[51] = {};
  bool crossShown_ = false;
  int nCrossX_ = 0;
  int nCrossY_ = 0;
  struct OverlayEntry {
    std::uint8_t type;
    const korvane::TContractEntry* contract;
  };
  std::map<std::string, OverlayEntry> mapOverlay_;
  std::uint8_t nOverlayType_ = 1;
  korvane::TChartSnapshot snapshot_{};
  TradeLineTables lines_;
  std::vector<korvane::CltHisQuoteData> allBars_;  // the holder's bars, before the review's cut
  int reviewHidden_ = 0;
  std::unique_ptr<ReviewTrainingCtrl> review_;
  std::atomic<std::uint8_t> bCountdown_{0};
  std::atomic<std::int64_t> nCountdownBase_{0};
  std::atomic<std::int64_t> nCountdownTicks_{0};
  std::atomic<std::uint8_t> bCountdownPending_{0};
  std::atomic<std::uint8_t> bPainted_{0};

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
  int tradeLineMode() const { return nTradeLineMode_; }
  const char* lineUser() const { return szLineUser_; }
  const char* lineSign() const { return szLineSign_; }
  double alertPrice() const { return fAlertPrice_; }
  bool logAxis() const { return bLogAxis_; }
  bool crossFollowsMouse() const { return bCrossFollowsMouse_; }
  bool placeCursorPending() const { return bPlaceCursorAtBar_; }
  bool rangeSelecting() const { return bZoomBox_ && bRangeStat_; }
  bool rangeDone() const { return bRangeShown_; }
  bool areaMaximised() const { return bAreaMaximised_; }
  int splitterDrag() const { return nSplitterDrag_; }
  bool dragged() const { return bDragged_; }
  std::int64_t countdownTicks() const { return nCountdownTicks_.load(); }
  void SetLinkage(bool on) { bLinkage_ = on; }
  bool linkTipShown() const { return pTip_ != nullptr; }
  int linkTipText() const { return nTipText_; }
  int hoverItem() const { return nHoverItem_; }
  // A running review that does not scroll freely refuses offsets that
  // would show its hidden bars.
  bool ReviewAllowsOffset(int offset) const;
  void SetAllowTimeSharing(bool allow) { bAllowTimeSharing_ = allow; }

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
  bool bDragged_ = false;
  bool bCrossOnRelease_ = false;
  bool bLegendHit_ = false;
  bool bDragArmed_ = false;
  bool bAxisDrag_ = false;
  bool bAreaMaximised_ = false;
  bool bAllowTimeSharing_ = true;
  int nDragBaseOffset_ = 0;
  int nDragLastX_ = 0;
  int nRightDrag_ = 0;
  int nAxisDragLastY_ = 0;
  int nDragLineY_ = 0;
  double fAlertPrice_ = 0;
  char szLineUser_[21] = {};
  char szLineSign_[21] = {};
  QTipWindow* pTip_ = nullptr;  // closes itself
  int nTipText_ = 0;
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
  // After a jump to the newest bar: the next bars put the cross-hair on
  // the last price.
  void SetCrossToPricePending() { bCrossToPricePending_ = true; }
  bool placeCursorAtPrice() const { return bPlaceCursorAtPrice_; }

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
  bool bCrossToPricePending_ = false;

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
  int pointDialogIndex() const { return nPointDialogIndex_; }
  void EditToolDefaults();
  // The tool bar's drawing tool, taken only while the chart is shown.
  void SetToolBarTool(int tool);
  // The host saves its state: the shapes changed.
  void NotifyLayoutChanged();

 private:
  int nPointDialogIndex_ = 0;  // the point the control-point dialog edits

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
  const std::vector<std::vector<PaneIndicatorEntry>>& appliedIndicators() const { return appliedIndicators_; }
  std::size_t overlayCount() const { return mapOverlay_.size(); }
  // The price series of an id (0 the main one), null when none.
  const CCandleSeries* PriceSeries(std::int32_t id) const {
    auto it = mapSeries_.find(id);
    return it == mapSeries_.end() ? nullptr : it->second.get();
  }
  std::size_t priceSeriesCount() const { return mapSeries_.size(); }
  bool hasOverlayFor(const std::string& mainContract) const { return mapOverlay_.count(mainContract) != 0; }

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
  const std::vector<HoverItem>& hoverItems() const { return vHoverItems_; }

 private:
  // The quant messages of the relay (2026-2029, 2047, 2050); false for
  // another id.
  bool OnQuantMessage(unsigned id, const void* data);
  struct FrameSink;
  std::unique_ptr<FrameSink> frameSink_;  // registered with MainShell for its life
  std::map<char, int> mapAreaOfKey_;
  std::vector<std::vector<PaneIndicatorEntry>> appliedIndicators_;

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
  // The 200-byte line-order request of a placement at the cursor's row.
  void FillLineOrderRecord(char (&out)[200]) const;
  // The 180-byte request of a dragged position line at `newPrice`.
  void FillPositionLineRecord(const PositionLine& line, double newPrice, char (&out)[180]) const;
  const TradeLineRows& tradeRows() const { return tradeRows_; }
  int dragLineY() const { return nDragLineY_; }
  std::uint32_t dragConditionId() const { return nDragConditionId_; }
  bool draggingStop() const { return dragStop_.has_value(); }
  bool draggingPosition() const { return dragPosition_.has_value(); }
  bool alertRowHit() const { return bAlertRowHit_; }
  // The hints the last paint raised: lines above or below the shown range.
  bool positionsOutOfRange() const { return bPositionsOut_; }
  bool stopsOutOfRange() const { return bStopsOut_; }
  bool conditionsOutOfRange() const { return bConditionsOut_; }

  // ---- Range statistics and the zoom box ----
  void FinishRangeSelection();
  bool ComputeRangeStat(int a, int b);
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
  const RangeStatBlock& rangeStat() const { return rangeStat_; }
  void FillIntervalRecord(korvane::IntervalStatRecord& out) const;
  static void OnRangeStatChanged(void* owner, korvane::IIntervalStatistics* dialog, int first, int last);
  int rangeBeginX() const { return nRangeBeginX_; }
  int rangeEndX() const { return nRangeEndX_; }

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

  TradeLineRows tradeRows_;
  std::uint32_t nDragConditionId_ = 0;
  // Copies of the dragged lines: the holder may refill the tables meanwhile.
  std::optional<StopLine> dragStop_;
  std::optional<PositionLine> dragPosition_;
  bool bAlertRowHit_ = false;
  bool bPositionsOut_ = false, bStopsOut_ = false, bConditionsOut_ = false;
  RangeStatBlock rangeStat_;
  korvane::IntervalStatRecord intervalRecord_{};
};

}  // namespace quoteboard
