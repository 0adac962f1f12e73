// QuoteBoard's side of FuncPanels' shape-manager window: it lists every
// stored drawing key with its contract, period and first kinds, and carries
// out the window's buttons (delete a key's drawings, delete all, go to a
// key) on the chart it was last opened for. One link for the plug-in's
// life: the window (which may stay open after any chart ends) always has a
// live owner; a chart that ends is forgotten, and events then answer false.
// UI thread.
#pragma once
#include <string>

#include "ShapeStore.h"
#include "korvane/FuncPanelsApi.h"

namespace quoteboard {

class KLineControl;

// The parts of a shape key "<contract>_<period value>_<period kind>_<chart
// kind>" split at its first three '_' (the period value read as a decimal
// integer where it begins); a part whose separators are missing keeps the
// caller's value. The contract part is cut to 100 characters.
void ParseShapeKey(const std::string& key, std::string& contract, int& periodValue, char& periodKind,
                   char& chartKind);

class ShapeManagerLink {
 public:
  static ShapeManagerLink& Instance();

  // Binds the chart and shows the window (modeless) with this link as its
  // callback's owner.
  void Open(KLineControl* control);
  // One row per key whose contract ClientLink knows and whose first 15
  // shapes hold a live one, in key order; handed to the window.
  void Fill(const KeyShapeMap& store);
  // The chart ends: the link no longer acts on it.
  void Forget(const KLineControl* control);
  // The window's button callback ('0' delete the chosen key's drawings, '1'
  // delete all, '2' go to the chosen key).
  static bool OnEvent(void* link, korvane::IShapeManager* dialog, char code);

  KLineControl* control() const { return control_; }
  // Builds the rows without a window (what Fill hands over).
  static std::vector<korvane::ShapeKeyEntry> Rows(const KeyShapeMap& store);

 private:
  ShapeManagerLink() = default;
  bool Act(korvane::IShapeManager* dialog, char code);
  korvane::IShapeManager* dialog_ = nullptr;
  KLineControl* control_ = nullptr;
};

}  // namespace quoteboard
