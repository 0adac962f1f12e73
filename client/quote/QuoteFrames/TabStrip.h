// The quote frame's vertical plate-class tab strip and its news page (an
// embedded browser FuncPanels makes). UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "korvane/FuncPanelsApi.h"
#include "korvane/VornLib.h"

namespace quoteframes {

inline constexpr int kNewsGroup = 8;

struct TabRecord {
  std::wstring caption;  // at most 50 characters
  int x = 2;
  int y = 0;
  bool selected = false;
  int group = 0;
};

class QTabCtrl final : public VLCtrl {
 public:
  // Told when a tab is picked by the mouse (the quote frame).
  class Listener {
   public:
    virtual void OnTabPicked(int group) = 0;

   protected:
    ~Listener() = default;
  };

  QTabCtrl(float tabWidth, float tabHeight) : tabWidth_(tabWidth), tabHeight_(tabHeight) {}
  void SetListener(Listener* listener) { listener_ = listener; }
  void AddTab(int group, const wchar_t* caption);
  void SelectTab(int group);
  void ClearTabs();
  int currentGroup() const { return currentGroup_; }
  // The group of the marked tab, 0 when none is marked.
  int SelectedGroup() const;
  const std::vector<TabRecord>& tabs() const { return tabs_; }
  // The mouse-down handling (also for tests).
  void Click(unsigned short keys, int x, int y) { OnMouseDown(keys, x, y); }

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;

 private:
  float tabWidth_;
  float tabHeight_;
  std::vector<TabRecord> tabs_;
  int currentGroup_ = 0;
  Listener* listener_ = nullptr;
};

class QNewsCtrl final : public VLCtrl {
 public:
  QNewsCtrl();
  korvane::IExplorer* browser() const { return browser_; }
  // The page address for the current theme and package code; empty without
  // a base address or with one that is not http or https.
  static std::wstring NewsAddress();
  // Whether the settings give a news server (the news tab is offered only
  // then: without one the page would stay blank).
  static bool HasAddress();
  // Creates the browser's window when needed and navigates it.
  void LoadNews();
  void ShowBrowser(bool show);

 private:
  korvane::IExplorer* browser_ = nullptr;
  bool windowMade_ = false;
};

}  // namespace quoteframes
