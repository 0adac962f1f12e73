// The bases of ClickTrader's client areas, panels and pages: TClient (a
// frame's content registered with the dispatcher under its client id),
// TBaseOrder (an order panel's state and its ClientLink UI sink), and the
// objects the entry creates before their full forms exist: the click-order
// window's client area and title.
#pragma once
#include <cstdint>
#include <string>

#include "BaseProc.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/VornLib.h"

namespace korvane {
struct TUserRecord;
}

namespace clicktrader {

struct TAccountChoice;

class TClient : public korvane::IBaseCtrl, public VCBaseCtrl, public korvane::kit::baseproc {
 public:
  // Registered with the dispatcher from construction to destruction.
  explicit TClient(int id);
  ~TClient() override;
  TClient(const TClient&) = delete;
  TClient& operator=(const TClient&) = delete;

  void SetSize(float width, float height) override { VCBaseCtrl::SetSize(width, height); }
  VLCtrl* GetCtrl() override { return this; }
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override {}
  virtual void SetFrame(korvane::IBaseFrm* frame) { frame_ = frame; }
  korvane::IBaseFrm* GetFrame() override { return frame_; }
  int ClientId() const { return clientId_; }

 protected:
  // Toolkit messages posted to the control itself.
  void OnUserMsg(unsigned int msg, std::uint64_t p1, std::uint64_t p2) override {}
  // Leaves the dispatcher at once. A client that other threads post to
  // calls it first in its destructor, so no delivery reaches it while its
  // own parts are torn down.
  void Leave();

 private:
  int clientId_;
  bool registered_ = true;
  korvane::IBaseFrm* frame_ = nullptr;
};

// Price format of a commodity (filled by GetPriceFormat).
struct TPriceFormat {
  std::uint8_t paired = 0;
  std::uint8_t fraction = 0;
  char coverMode = 0;
  double tick = 0;
  std::uint32_t denominator = 0;
  std::uint8_t hongKong = 0;
  std::uint8_t spot = 0;
};

class TBaseOrder : public korvane::ICommonUISpi {
 public:
  TBaseOrder() = default;
  virtual ~TBaseOrder() = default;
  // Called by the order panels after a contract is chosen.
  virtual void OnQuoteChanged(const korvane::TContractEntry* contract) {}
  virtual void ShowLimitPrices(const korvane::TContractEntry* contract) {}
  virtual void OnOrderState() {}

  std::uint32_t directionFlag = 0;
  char hedge = 'T';
  char closeDirection = 'B';
  std::string contract;
  TPriceFormat priceFormat;
  const korvane::TUserRecord* user = nullptr;
  const TAccountChoice* account = nullptr;
};

}  // namespace clicktrader

// The click-order window's title bar, which builds on TClient.
#include "MouseTitle.h"
