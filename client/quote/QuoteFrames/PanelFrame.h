// The frame of class "PanelFrame": one quote panel alone, any number of
// them, each in a link group whose announced contracts it can follow. UI
// thread only.
#pragma once
#include <cstdint>

#include "QuoteFrameSpi.h"
#include "Wrappers.h"
#include "korvane/MainShellApi.h"
#include "korvane/VornLib.h"

namespace quoteframes {

class PanelFrame final : public VLCtrlZone, public VLCtrl, public QuoteFrameSPI {
 public:
  PanelFrame();
  ~PanelFrame() override;

  void SetZoneSize(float width, float height) override;
  void OnZoneEvent(void* host, int64_t, int64_t) override;
  const wchar_t* GetZoneName() override { return L"PanelFrame"; }
  VLCtrl* GetCtrl() override { return this; }

  bool LoadLayout(void* handle);
  void ApplyDefaults();
  // A group's "contractid=<key>;..." text: the linked panel takes the key.
  void FollowContract(const char* text);
  QPanelCtrl& panel() { return panel_; }

  void ShowGrid() override;
  void SaveLayout(std::uint8_t) override;
  bool QueryFrameState(VLCtrl*) override { return active_; }
  void SetFrameState(VLCtrl*, bool flag) override;
  int GetPanelLevels() override { return 1; }

 private:
  QPanelCtrl panel_;
  bool ready_ = false;
  bool active_ = false;
  korvane::FrameHost* host_ = nullptr;
};

// The factory MainShell calls for the class "PanelFrame": a new frame per call.
VLCtrlZone* CreatePanelFrame(void* owner, int group, void* layout, int flag);

}  // namespace quoteframes
