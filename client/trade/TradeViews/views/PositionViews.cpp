/*
 * Builds the position, fill and option views and hands their makers to the factory as function
 * pointers, so a view comes into being when its maker is called and not at start-up. Makers for
 * view types take the keep-light flag and return a bare data view; makers for frames take a link
 * group, name the zone and attach a link handler before returning it. Nothing is kept here between
 * calls: a maker allocates a new object and gives its raw pointer to the caller.
 */
#include "PositionViews.h"

#include "DataView.h"
#include "Factory.h"
#include "Globals.h"
#include "HoldInfo.h"
#include "HoldMenu.h"
#include "HoldTab.h"
#include "MatchTab.h"
#include "OptionTab.h"
#include "Startup.h"
#include "ThemeControls.h"
#include "korvane/MainShellApi.h"

namespace tradeviews {

namespace {

constexpr int kPositionDetailContainer = 11;

TDataInfo* MakeFillsTab(int, std::uint8_t keepLight, korvane::GridClickCallback, std::uint8_t) {
  return new TMatchTab(keepLight, false);
}

// UpdateRows runs before the view is returned and gets the address of the parameter container, not
// a copy.
TDataInfo* MakePositionDetail(int, std::uint8_t keepLight, korvane::GridClickCallback, std::uint8_t) {
  auto* view = new THoldInfo(THoldInfo::kDetails, keepLight);
  view->UpdateRows(&GetParamContainers().container[kPositionDetailContainer]);
  return view;
}

TDataInfo* MakePositionsTab(int, std::uint8_t keepLight, korvane::GridClickCallback, std::uint8_t) {
  return new THoldTab(keepLight, false);
}

VLCtrlZone* MakeHoldTabFrame(int group) {
  auto* view = new THoldTab(0, true);
  view->PrepareViews();
  view->SetZoneName(L"HoldTab");
  view->SetLinkGroup(group, &LinkHandlerViews);
  return view;
}

korvane::IBaseCtrl* MakeHoldMenu(int kind, const void* row, std::uint8_t keepLight, void* positionView) {
  return new THoldMenu(kind, row, keepLight, static_cast<korvane::IBaseFrm*>(GetDataView().popup));
}

VLCtrlZone* MakeMatchTabFrame(int group) {
  auto* view = new TMatchTab(0, true);
  view->PrepareLists(true);
  view->SetZoneName(L"MatchTab");
  view->SetLinkGroup(group, &LinkHandlerViews);
  return view;
}

VLCtrlZone* MakeOptionTabFrame(int group) {
  auto* view = new TOptionTabView();
  view->SetZoneName(L"OptionTab");
  view->SetLinkGroup(group, &LinkHandlerOptionTab);
  // Without a shell the command is skipped and the view is still returned.
  if (korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell)
    shell->SendCommand(static_cast<TView*>(view), "OptionTab", "SysUser", "");
  return view;
}

}  // namespace

void RegisterPositionViews() {
  SetViewMaker(korvane::kViewPositions, &MakePositionsTab);
  SetViewMaker(korvane::kViewFills, &MakeFillsTab);
  SetViewMaker(korvane::kViewPositionDetail, &MakePositionDetail);
  SetFrameMaker(995, &MakeHoldTabFrame);
  SetFrameMaker(996, &MakeMatchTabFrame);
  SetHoldMenuPageMaker(&MakeHoldMenu);
  SetFrameMaker(997, &MakeOptionTabFrame);
}

}  // namespace tradeviews
