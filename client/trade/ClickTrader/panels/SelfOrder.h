// TSelfOrder: the main window's self-defined order page ("SelfOrder", kind
// 5, an extended panel kept plain; "HorzOrder", kind 6, the horizontal
// panel). Below its 26-high title bar it hosts one panel; the title bar
// holds the link marker, the caption, the account chooser with its lock,
// the panel's title text and a caption button. The account chosen is told
// to the views of the page's link group with "SelfOrder" "FilterUser".
#pragma once
#include <cstdint>
#include <string>

#include "BaseProc.h"
#include "korvane/TradeViewsApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/VornLib.h"

namespace korvane {
class FrameHost;
}

namespace clicktrader {

struct TAccountChoice;
struct LinkCommand;
class ThreeBtnOrder;
class TLegelCombox;

// The pointer-free account filter of an account choice (null: an empty record).
korvane::TAccountFilterRecord MakeAccountFilter(const TAccountChoice* choice);

class TSelfOrder final : public VLCtrlZone, public VCBaseCtrl, public korvane::kit::baseproc {
 public:
  TSelfOrder(int kind, int linkGroup);
  ~TSelfOrder() override;

  // ---- Zone ----
  void SetZoneSize(float width, float height) override { VCBaseCtrl::SetSize(width, height); }
  void OnZoneEvent(void* host, std::int64_t value1, std::int64_t value2) override;
  const wchar_t* GetZoneName() override { return zoneName_.c_str(); }
  VLCtrl* GetCtrl() override { return this; }
  void SetZoneName(const std::wstring& name) { zoneName_ = name; }
  void RefreshAccounts();
  void SetAccount(const TAccountChoice* entry);

  // ---- baseproc: the chooser's 1039 and the command records 1325, 1327 ----
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;

  int Kind() const { return kind_; }
  std::uint32_t LinkGroup() const { return linkGroup_; }
  ThreeBtnOrder* Panel() const { return panel_; }
  TLegelCombox* Chooser() const { return chooser_; }
  const TAccountChoice* Account() const { return account_; }
  bool Locked() const { return locked_; }
  const std::wstring& Caption() const { return caption_; }
  const std::wstring& InfoText() const { return info_; }
  D2D_RECT_F LockArea() const { return lockArea_; }
  D2D_RECT_F CaptionButtonArea() const { return buttonArea_; }
  void ApplySkin();

 protected:
  void OnBindOwnerForm() override;
  void OnUserMsg(unsigned int msg, std::uint64_t w, std::uint64_t l) override;
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void MsgSize(float w, float h) override;

 private:
  void FillAccountList();
  void FitAccountBox();
  void SendFilterUser();
  D3DCOLORVALUE CaptionColour() const;

  std::wstring zoneName_;
  korvane::FrameHost* host_ = nullptr;
  int kind_;
  std::uint32_t linkGroup_;
  int titleHeight_ = 26;
  D2D_RECT_F buttonArea_{};
  bool buttonHover_ = false;
  std::wstring caption_;
  TLegelCombox* chooser_ = nullptr;
  const TAccountChoice* account_ = nullptr;
  std::wstring info_;
  D2D_RECT_F lockArea_{};
  bool locked_ = false;
  D2D_RECT_F markerArea_{5, 5, 20, 15};
  bool markerHover_ = false;
  int panelTop_ = 26;
  ThreeBtnOrder* panel_ = nullptr;
  VLForm* subscribed_ = nullptr;
  bool registered_ = false;
};

VLCtrlZone* CreateSelfOrderPanel(void* owner, int group, void* layout, int flag);
VLCtrlZone* CreateHorzOrderPanel(void* owner, int group, void* layout, int flag);

}  // namespace clicktrader
