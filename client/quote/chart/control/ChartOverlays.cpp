// A second contract laid over the chart's prices: the one the picker
// chooses (command 222), the one a time-sharing chart keeps per main
// contract, and the list laid again after a period or day switch. UI thread.
#include "ChartFacade.h"
#include "ContractPicker.h"
#include "KLineControl.h"

namespace quoteboard {

std::vector<const korvane::TContractEntry*> KLineControl::CollectOverlayContracts(char kind) {
  std::vector<const korvane::TContractEntry*> list;
  if (kind == 'D' || axis_.kind == 'D') {
    if (axis_.IsSpread()) return list;
    auto it = data_.mapOverlay.find(axis_.Code());
    if (it == data_.mapOverlay.end() || !it->second.contract) return list;
    options_.nOverlayType = it->second.type;
    list.push_back(it->second.contract);
    return list;
  }
  for (const auto& [id, series] : mapSeries_)
    if (id != 0 && series && series->contract) list.push_back(series->contract);
  return list;
}

void KLineControl::PickOverlayContract() {
  if (!pChart_) return;
  const bool timeSharing = axis_.kind == 'D';
  PickerResult result{};
  if (timeSharing) {
    const auto current = CollectOverlayContracts('D');
    result.optionFlag = options_.nOverlayType;
    result.contract = current.empty() ? nullptr : current.front();
  }
  ContractPicker picker(&result, GetOwnerForm(), timeSharing ? 1 : 0, 0);
  picker.Show();
  picker.DoModal();
  if (result.contract && (!timeSharing || picker.GetResultFlag())) {
    options_.nOverlayType = result.optionFlag;
    pChart_->SetOverlayContract(result.contract, 0);
    if (timeSharing) SetOverlayContract(options_.nOverlayType, result.contract);
  } else if (timeSharing) {
    RemoveOverlayContract();
    pChart_->RemoveOverlays();
  }
  RedrawLater();
}

}  // namespace quoteboard
