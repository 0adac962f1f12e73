// What reaches the chart from outside its own input: the user messages the
// relay delivers (bars arrived, settings changed, the editor saved, review
// trade points), the refresh request, and the small queries the facade,
// the holder, the series and the drawing tools make of the chart.
#include <cstdio>
#include <cstring>

#include "BoardContext.h"
#include "BoardLog.h"
#include "ChartFacade.h"
#include "IndicatorParamStore.h"
#include "IndicatorSeries.h"
#include "KLineControl.h"
#include "QuoteSkin.h"
#include "RelayIds.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/IndicatorHubApi.h"
#include "korvane/MainShellApi.h"

namespace quoteboard {

// Turns message ids into work on the facade, the panes and the drawings, and answers small
// questions about the chart's state from the axis, the main series and the facade. Message
// handling stops when there is no facade, while the queries fall back to defaults such as period
// 'M' with length 1. Several paths meet in RebuildIndicators, which removes indicators and adds
// them again, so keys and group pointers taken before it must not be used after it. The skin
// dialog ends in the same rebuild and then in RequestRefresh.
void KLineControl::OnMsg(unsigned id, const void* data) {
  if (!pChart_) return;
  switch (id) {
    case kMsgChartContract: {
      // A hidden chart leaves before the flag is read, so a pending cross-to-price request stays
      // pending for a later message.
      if (!IsVisible()) return;
      const std::uint8_t flag = data ? *static_cast<const std::uint8_t*>(data) : 0;
      pChart_->RecalcIndicators(flag != 0);
      // The request is consumed once: clearing the pending flag here keeps the next message with
      // flag 0 from placing the cursor again.
      if (flag == 0 && input_.bCrossToPricePending) {
        input_.bCrossToPricePending = false;
        input_.bPlaceCursorAtPrice = true;
      }
      drawLayer_->MarkAllDirty();
      RedrawLater();
      return;
    }
    case kMsgEditorResponse:
      // The editor saved: the parameters and the catalogue are read again.
      IndicatorParamStore::Instance().Load();
      if (korvane::IndicatorHubAPI* hub = ChartIndicatorHub()) hub->ReloadCatalog();
      return;
    case kMsgEditorAll:
      RebuildIndicators();
      // An open parameter dialog shows the rebuilt group's values.
      for (auto& pane : vArea_) {
        if (!pane->paramDialogOpen) continue;
        // Keys are collected after the rebuild because each rebuilt group was removed and added
        // anew; the dialog takes the first one.
        std::vector<int> keys;
        pane->CollectIndicatorKeys(keys);
        if (!keys.empty()) pane->FillParamDialog(pane->FindIndicator(keys.front()));
      }
      if (pChart_) pChart_->ChartChanged(false);
      return;
    case kMsgChartRefresh:
      pChart_->ReloadData();
      pChart_->RecalcIndicators(false);
      // Storing comes before loading, otherwise reading the stored shapes back would drop those
      // drawn since the last store.
      StoreShapes();
      LoadShapes();
      return;
    case kMsgChartHistory:
      pChart_->ShowSignals();
      RedrawLater();
      return;
    default:
      OnQuantMessage(id, data);  // Layouts, trade points and quant
      return;
  }
}

void KLineControl::RequestRefresh(bool reload) {
  if (!pChart_) return;
  // A single chart just sends the command, with the reload wish as its text; the multi-chart path
  // stores the shapes itself and does not use the reload argument.
  if (!pChart_->IsMultiChart()) {
    pChart_->SendCommand("RefreshKline", reload ? "bReload" : "", false);
    return;
  }
  StoreShapes();
  pChart_->RefreshKline();
}

void KLineControl::GetShapeKey(char* out, int size) {
  if (!out || size <= 0) return;
  // Emptied first, so a caller gets an empty string when MakeKey fails.
  out[0] = 0;
  char key[121] = {};
  const int value = pChart_ ? pChart_->GetPeriodValue() : 1;
  const char period = pChart_ ? pChart_->GetPeriodKind() : 'M';
  if (!axis_.MakeKey(key, sizeof key, value, period)) return;
  // At most 201 bytes are written, terminator included; a size of 10 leaves room for nine
  // characters and a longer key is cut.
  const int limit = size < 201 ? size : 201;
  std::snprintf(out, static_cast<std::size_t>(limit), "%s_%c", key, axis_.kind);
}

std::uint64_t KLineControl::FirstVisibleTime() const { return axis_.FirstVisibleTime(); }
std::uint64_t KLineControl::LastVisibleTime() const { return axis_.LastVisibleTime(); }

CCandleSeries* KLineControl::MainAreaSeries() const { return vArea_.empty() ? nullptr : mainSeries_; }

void KLineControl::GetCross(int* x, int* y) const {
  if (x) *x = input_.nCrossX;
  if (y) *y = input_.nCrossY;
}

// The caller's buffer must hold 96 bytes, the part of the bar copied. The index is clamped to the
// bars held: with 50 bars, a lastBar of 60 reads bar 49 and a lastBar of -3 reads bar 0.
bool KLineControl::LastVisibleBar(void* out96) const {
  if (!out96 || !mainSeries_ || mainSeries_->bars().GetCount() == 0) return false;
  const int last = static_cast<int>(mainSeries_->bars().GetCount()) - 1;
  const int index = axis_.lastBar < 0 ? 0 : (axis_.lastBar > last ? last : axis_.lastBar);
  std::memcpy(out96, &mainSeries_->bars().GetAt(static_cast<unsigned>(index)), 96);
  return true;
}

char KLineControl::PeriodKind() { return pChart_ ? pChart_->GetPeriodKind() : 'M'; }
int KLineControl::PeriodLength() { return pChart_ ? pChart_->GetPeriodValue() : 1; }
bool KLineControl::PeriodNatural() { return pChart_ && pChart_->GetNatural(); }

int KLineControl::PeriodId() {
  // The axis kind decides before the facade is asked, so 'D' and 'T' charts have an id even
  // without a facade.
  if (axis_.kind == 'D') return 202;
  if (axis_.kind == 'T') return 203;
  return pChart_ ? pChart_->GetPeriodId() : 0;
}

std::uint64_t KLineControl::HistoryBeginTime() const {
  if (IsReviewSecondFlag()) return axis_.tradeDates[0];
  if (!mainSeries_ || mainSeries_->bars().GetCount() == 0) return 0;
  return mainSeries_->bars().GetAt(0).DateTimeStamp;
}

int KLineControl::EffectiveDayCount() const {
  // A day count of 0 is a state of its own, reached by zooming in from one day, and is passed on
  // unchanged instead of becoming 1.
  if (axis_.kind == 'D' && (axis_.days == 0 || axis_.days >= 2)) return axis_.days;
  return 1;
}

bool KLineControl::IsHistoryDateChart() const { return bHisTLine_ && axis_.tradeDates[0] != 0; }

// The review's free scrolling (its replay renumbers no bars).
bool KLineControl::IsReviewSecondFlag() const { return review_ && review_->active() && review_->mode() != 0; }

int KLineControl::IconChoice() { return pChart_ ? pChart_->IconChoice() : 0; }

// ---- Skin -----------------------------------------------------------------------------------

void KLineControl::OnSkinEvent() {
  QuoteSkinConfig::Instance().ApplyActive();
  RebuildIndicators();
  RedrawLater();
}

void KLineControl::EditSkin() {
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!panels || !shell) return;
  korvane::IQuoteSkin* dialog = panels->CreateQuoteSkin(shell->GetMainForm());
  if (!dialog) return;
  QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  // Entries 0 and 1 are the sets read back after the dialog; 2 and 3 hand it the defaults. The
  // size passed to Show is in bytes, not in sets.
  korvane::QuoteColourSet sets[4] = {skin.dark(), skin.light(), QuoteSkinConfig::DarkDefaults(),
                                     QuoteSkinConfig::LightDefaults()};
  if (!dialog->Show(sets, static_cast<int>(sizeof(sets)), shell->GetSkinId() != 0)) return;
  skin.dark() = sets[0];
  skin.light() = sets[1];
  skin.ApplyActive();
  skin.Save();
  if (pChart_)
    if (korvane::QChartSpi* owner = pChart_->spi()) owner->OnSkinChanged();
  RebuildIndicators();
  RedrawLater();
  RequestRefresh(true);
}

}  // namespace quoteboard
