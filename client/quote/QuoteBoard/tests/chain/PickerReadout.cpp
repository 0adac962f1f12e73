// The contract picker seen from outside the plug-in, as the quote grids'
// read-outs are (Readout.cpp): an end-to-end test's probe runs one choice
// and reads the tree its dialog shows. UI thread only, as the picker is.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ContractPicker.h"
#include "Utf8Codec.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/PluginApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/VornLib.h"
#include "korvane/vorn/VCTreeCtrl.h"

namespace {

// The one choice running, while its dialog is up.
quoteboard::ContractPicker* g_runningPicker = nullptr;

VCTreeCtrl* PickerTreeCtrl(VLCtrl* ctrl) {
  if (ctrl == nullptr) return nullptr;
  if (auto* tree = dynamic_cast<VCTreeCtrl*>(ctrl)) return tree;
  VLCtrl* kids[64];
  const int n = ctrl->GetChildCtrls(kids, 64);
  for (int i = 0; i < n && i < 64; ++i)
    if (VCTreeCtrl* found = PickerTreeCtrl(kids[i])) return found;
  return nullptr;
}

// The labels of a tree's nodes below `node`, depth first, as drawn.
void PickerShownLabels(VCTreeNode* node, std::vector<std::string>* out) {
  for (unsigned i = 0; node != nullptr && i < node->GetChildCount(); ++i) {
    VCTreeNode* child = node->GetChild(static_cast<int>(i));
    if (child == nullptr) continue;
    wchar_t name[256] = {};
    child->GetName(name, 256);
    name[255] = 0;
    out->push_back(korvane::common::WideToUtf8String(name));
    PickerShownLabels(child, out);
  }
}

}  // namespace

// Runs one choice of the contract picker over `owner` (mode 0, the option
// buttons shown): `shown` is called with 1 once the dialog is filled and
// about to run modally (0 without a dialog), then the modal run goes on
// until the dialog closes. Answers 1 after a run, 0 without a dialog.
KORVANE_EXPORT int QuoteBoardPickerRun(VLForm* owner, void (*shown)(int)) {
  if (g_runningPicker != nullptr) {
    if (shown) shown(0);
    return 0;
  }
  quoteboard::PickerResult result{1, nullptr};
  quoteboard::ContractPicker picker(&result, owner, 0, 0);
  if (!picker.HasDialog()) {
    if (shown) shown(0);
    return 0;
  }
  picker.Show();
  g_runningPicker = &picker;
  if (shown) shown(1);
  picker.DoModal();
  g_runningPicker = nullptr;
  return 1;
}

// The running picker's tree: "nodes=<n> <level>:<key>:<label>,..." with
// each item the picker gave the dialog, in order, and the label the
// dialog's tree shows at that place ("?" where it shows none); -1 without a
// running picker.
KORVANE_EXPORT int QuoteBoardPickerTree(char* out, int size) {
  if (out == nullptr || size <= 0 || g_runningPicker == nullptr) return -1;
  std::vector<std::string> labels;
  auto* form = dynamic_cast<VLForm*>(g_runningPicker->Dialog());
  VCTreeCtrl* tree = form != nullptr ? PickerTreeCtrl(form->GetInline()) : nullptr;
  if (tree != nullptr) PickerShownLabels(tree->GetRootNode(), &labels);
  std::string text = "nodes=" + std::to_string(labels.size()) + " ";
  const auto& items = g_runningPicker->TreeItems();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(items[i].level) + ":" + items[i].key + ":" + (i < labels.size() ? labels[i] : "?");
  }
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

// The running picker's dialog form (for input aimed at it); null without
// a running picker.
KORVANE_EXPORT VLForm* QuoteBoardPickerForm() {
  return g_runningPicker != nullptr ? dynamic_cast<VLForm*>(g_runningPicker->Dialog()) : nullptr;
}
