// The two read-only pop-up windows QuoteBoard builds on FuncPanels' base
// frame (kind 14): the commodity information (F10) window, which shows the
// descriptive record the server keeps for a commodity, and the review
// report window with the statistic of a review-training session. Both are
// made on first use and then only shown, hidden and refilled (UI thread).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/QuoteHubApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/VornLib.h"

class VCMenu;

namespace quoteboard {

inline constexpr std::size_t kF10Size = 4307;

class CommodityInfoFrm;

class CommodityInfoCtrl final : public VLCtrl, public korvane::IBaseCtrl, public korvane::IClientEventSpi {
 public:
  explicit CommodityInfoCtrl(CommodityInfoFrm* frame);
  ~CommodityInfoCtrl() override;

  // IBaseCtrl
  void SetSize(float width, float height) override { VLCtrl::SetSize(width, height); }
  VLCtrl* GetCtrl() override { return this; }
  void OnUserMsg(unsigned int, std::int64_t, std::int64_t) override {}
  // ClientLink's thread: a record arrived; taken only when it is this key's.
  void OnNotify(std::uint8_t kind, const void* data) override;

  // Clears the record, keeps the key and asks ClientLink for it.
  void Load(const std::string& key);
  std::string key();
  std::array<std::uint8_t, kF10Size> record();
  // Row i's text (at most its slot, never past it).
  static std::wstring RowText(const std::uint8_t* record, int row);

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) override;

 private:
  CommodityInfoFrm* frame_;
  std::mutex lock_;  // guards key_ and record_: ClientLink's thread writes them
  std::string key_;
  std::array<std::uint8_t, kF10Size> record_{};
};

class CommodityInfoFrm final : public korvane::IFrameEvent {
 public:
  // The window, made on first use; null without FuncPanels or MainShell.
  static CommodityInfoFrm* Instance();
  bool CreateCtrl();
  void Toggle();
  // commodityType 'Z' (an index) asks for the futures commodity's record.
  void ShowContract(const char* contractText, char commodityType);
  int OnFrameEvent(int event, int64_t a, int64_t b) override;

  korvane::IBaseFrm* frame() const { return frame_; }
  CommodityInfoCtrl* ctrl() const { return ctrl_.get(); }
  ~CommodityInfoFrm();

 private:
  explicit CommodityInfoFrm(korvane::IBaseFrm* frame) : frame_(frame) {}
  void SetBackground();
  korvane::IBaseFrm* frame_;
  std::unique_ptr<CommodityInfoCtrl> ctrl_;
};

// The review report: twenty rows of the session statistic; its one-item
// context menu saves the report.
class ReviewReportCtrl final : public VLCtrl, public korvane::IBaseCtrl, public VCCallback {
 public:
  ReviewReportCtrl();
  ~ReviewReportCtrl() override;
  void SetSize(float width, float height) override { VLCtrl::SetSize(width, height); }
  VLCtrl* GetCtrl() override { return this; }
  void OnUserMsg(unsigned int, std::int64_t, std::int64_t) override {}

  void SetReport(const korvane::TReviewStat& stat) { report_ = stat; }
  const korvane::TReviewStat& report() const { return report_; }
  // Command 1 of the context menu: saves through the session's owner, or
  // the statistic alone when no session is running.
  void Save();

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;

 private:
  void MenuCommand(void* sender, unsigned int id);
  korvane::TReviewStat report_{};
  std::unique_ptr<VCMenu> menu_;
};

class ReviewReport {
 public:
  // The holder, made on first use over `owner`; later calls return it.
  static ReviewReport* Open(VLForm* owner);
  void CreateCtrl();
  void Show();
  void SetReport(const korvane::TReviewStat& stat);
  korvane::IBaseFrm* frame() const { return frame_; }
  ReviewReportCtrl* ctrl() const { return ctrl_.get(); }
  ~ReviewReport();

 private:
  ReviewReport(korvane::IBaseFrm* frame, VLForm* owner) : frame_(frame), owner_(owner) {}
  korvane::IBaseFrm* frame_;
  VLForm* owner_;
  std::unique_ptr<ReviewReportCtrl> ctrl_;
};

// Opens (or brings forward) the report window with a statistic.
void ShowReviewReport(VLForm* owner, const korvane::TReviewStat& stat);
// Opens F10 for a contract text: Instance, CreateCtrl, Toggle, ShowContract.
void OpenCommodityInfo(const char* contractText, char commodityType);
// The information of a contract's commodity (a SUMO contract: its option
// commodity's); nothing without a contract or commodity.
void OpenCommodityInfoOf(const korvane::TContractEntry* contract);
// Ends both windows (the plug-in's end, and between tests).
void FreeInfoWindows();

}  // namespace quoteboard
