/*
 * Creates trade views by number through a table of maker functions and enters them in the data
 * view. RegisterViewMakers fills the table, so it has to run before CreateView can serve those
 * types. CreateView looks up the maker under the lock, calls it outside the lock and registers the
 * result, and DestroyView takes a view out of the data view again. The list-style dialog takes a
 * separate path: it is shown and saved inside CreateView and yields no view.
 */
#include "Factory.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <mutex>

#include "DataView.h"
#include "DisplayLang.h"
#include "Format.h"
// Funds and settings pages
#include "FundInfo.h"
#include "FundSummary.h"
#include "ListStyleCfg.h"
#include "ParamPages.h"
#include "SpreadViews.h"  // Spread views
// Strategy orders
#include "StrategicInfo.h"
#include "StrategicLog.h"

namespace tradeviews {

namespace {

std::mutex g_makerLock;  // guards the two makers below
ListStylePageMaker g_styleMaker = nullptr;
// Keyed by view type. A missing entry and a stored null maker are treated alike: CreateView logs
// the type and returns null.
std::map<int, ViewMaker> g_viewMakers;

// Types whose view registers with the data view (the two tabs register
// their inner lists themselves).
bool RegistersItself(int type) { return type == 0 || type == 3; }

void RunListStyleWindow() {
  ListStylePageMaker maker;
  {
    // The pointer is copied and the lock released before the maker runs. The mutex is not
    // recursive, so a maker that called a setter while it was held would block itself.
    std::lock_guard<std::mutex> guard(g_makerLock);
    maker = g_styleMaker;
  }
  DisplayGlobals& g = GetDisplayGlobals();
  if (maker == nullptr) {
    LogOnce("the list-style settings page");
    return;
  }
  if (g.funcPanels == nullptr || g.mainShell == nullptr) return;
  korvane::IBaseFrm* frame = g.funcPanels->CreateBaseFrm(g.mainShell->GetMainForm(), 1);
  if (frame == nullptr) return;
  // The open pop-up already while the page is made: its buttons end it.
  TDataView& dataView = GetDataView();
  dataView.popup = frame;
  IListStylePage* page = maker();
  // Both failures undo the same steps: the shared popup pointer is cleared before the frame is
  // destroyed, so it never refers to a destroyed frame.
  if (page == nullptr || !frame->SetClient(page)) {
    dataView.popup = nullptr;
    frame->Destroy();
    return;
  }
  frame->SetSize(468, 313);
  frame->SetTitle(GetDisplayLang().SelfDefineText(372).c_str());
  RECT area{};
  GetCursorMonitorRect(&area);
  // Centres the 468 by 313 window in the rectangle of the monitor under the cursor. With an area
  // of 0 to 1920 by 0 to 1040 it lands at x = 726 and y = 363. The size is repeated from SetSize,
  // so both places must change together.
  frame->SetPos(area.left + (area.right - area.left - 468) / 2, area.top + (area.bottom - area.top - 313) / 2);
  // Confirmed is read right after this call, so the flow relies on Show returning once the user
  // has finished with the window.
  frame->Show();
  // Saved only when the user confirmed: a cancelled window changes nothing.
  if (page->Confirmed()) {
    ListStyle styles[2];
    page->GetStyles(styles);
    SaveListStyleConfig(styles);
  }
  // Cleared only if it still refers to this frame, so a value set by other code while the window
  // was up is kept.
  if (dataView.popup == frame) dataView.popup = nullptr;
  frame->Destroy();
}

// Funds and settings pages
template <class T>
TDataInfo* MakePage(int, std::uint8_t keepLight, korvane::GridClickCallback, std::uint8_t) {
  // Adapts a page constructor to the ViewMaker signature. These pages take keepLight alone; the
  // type, the callback and the stand-alone flag are dropped.
  return new T(keepLight);
}

}  // namespace

void RegisterViewMakers() {
  // Funds and settings pages
  SetViewMaker(korvane::kViewFunds, &MakePage<TFundInfo>);
  SetViewMaker(korvane::kViewLotParam, &MakePage<TLotParam>);
  SetViewMaker(korvane::kViewCoverCommodity, &MakePage<TCoverCommodity>);
  SetViewMaker(korvane::kViewFundSummary, &MakePage<TFundSummary>);
  SetListStylePageMaker(&MakeListStylePage);
}

void SetListStylePageMaker(ListStylePageMaker maker) {
  std::lock_guard<std::mutex> guard(g_makerLock);
  g_styleMaker = maker;
}

void SetViewMaker(int viewType, ViewMaker maker) {
  std::lock_guard<std::mutex> guard(g_makerLock);
  // Inserts or overwrites, so the last maker set for a type wins.
  g_viewMakers[viewType] = maker;
}

korvane::ITradeView* TDisplayFactory::CreateView(int viewType, std::uint8_t keepLight,
                                                 korvane::GridClickCallback callback, std::uint8_t standAlone) {
  if (viewType > 22 || viewType < 0 || viewType == 4 || viewType == 5) return nullptr;
  // Handled before the table lookup, so it needs no entry there. Null is the normal result for
  // this type, not a sign of failure.
  if (viewType == korvane::kViewListStyleDialog) {
    RunListStyleWindow();
    return nullptr;
  }
  ViewMaker maker = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_makerLock);
    auto found = g_viewMakers.find(viewType);
    if (found != g_viewMakers.end()) maker = found->second;
  }
  if (maker == nullptr) {
    LogOnce("trade view type " + std::to_string(viewType));
    return nullptr;
  }
  TDataInfo* view = maker(viewType, keepLight, callback, standAlone);
  if (view == nullptr) return nullptr;
  if (!RegistersItself(viewType)) GetDataView().AddView(view);
  return view;
}

void TDisplayFactory::DestroyView(int viewType, korvane::ITradeView* view) {
  // Accepts the same types as CreateView: 0 to 22 without 4 and 5.
  if (view == nullptr || viewType < 0 || viewType > 22 || viewType == 4 || viewType == 5) return;
  // A view that is not a TDataInfo is ignored. The object is cast once more below, so RemoveView
  // must leave it alive.
  if (auto* info = dynamic_cast<TDataInfo*>(view)) GetDataView().RemoveView(info);
  // Strategy orders: the log view inside goes with its view.
  if (auto* strategies = dynamic_cast<TStrategicInfo*>(view)) GetDataView().RemoveView(strategies->LogView());
}

void TDisplayFactory::ShowSpreadHoldModify(const char* contract, const char* text) {
  RunSpreadHoldModify(contract, text);
}

bool TDisplayFactory::FundSummaryText(const void* fundRow460, wchar_t* out, int outSize) {
  if (out == nullptr || outSize <= 0) return true;
  const std::wstring text = FormatFundSummary(fundRow460);
  // One place is kept for the terminator: with outSize 10, a text of 15 characters is cut to 9.
  // The result is true in either case, so callers cannot detect the cut from it.
  const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(outSize) - 1);
  std::wmemcpy(out, text.data(), n);
  out[n] = L'\0';
  return true;
}

}  // namespace tradeviews
