// TModal, the base of the order panels' choosers and small dialogs: a
// pop-up form over the panel's form with one content control, a 30-unit
// title bar (icon, title, close glyph), dragging, and a modal or a plain
// showing. TabButton, a one-row strip of equally wide tabs with optional
// glyphs and their tips.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "KitColors.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCTextPanel.h"

namespace korvane::kit {

class TPainter;
class TTipForm;

class TModal : public VCCallback {
 public:
  TModal();
  // Leaves the pop-up to Close; its content stops calling this object.
  virtual ~TModal();
  TModal(const TModal&) = delete;
  TModal& operator=(const TModal&) = delete;

  bool Create(VLForm* owner, const wchar_t* title, int width, int height);
  void SetSize(int width, int height);
  virtual bool ShowModal();
  virtual void Show(bool show);
  virtual void Close();

  VLForm* Popup() const { return popup_; }
  VCBaseCtrl* Content() const { return content_; }
  const D2D_RECT_F& CloseRect() const { return closeRect_; }
  bool CloseHover() const { return closeHover_; }

  D3DCOLORVALUE TitleColor{0.5294f, 0.4039f, 0.6471f, 1};
  KitColors Colors;
  std::wstring Title;
  std::uint16_t IconGlyph = 0xE604;
  int TitleHeight = 30;
  // The close glyph's rectangle: (width - left, top, width - right, bottom).
  D2D_RECT_F CloseInsets{23, 7, 8, 22};
  // Create centres the pop-up on the cursor's monitor, its task bars left
  // out when set (TradeViews places all its pop-ups so).
  bool ExcludeTaskbar = false;
  // Show raises the pop-up above its owner's forms (TradeViews' pop-ups
  // float over the trading forms).
  bool ShowOnTop = false;

 protected:
  virtual void OnPaint(void* sender, void* renderTarget);
  virtual void OnSize(void* content, float width, float height) {}
  virtual void OnMouseMove(void* sender, unsigned short keys, int x, int y);
  virtual void OnMouseLeave(void* sender);
  virtual void OnMouseUp(void* sender, unsigned short keys, int x, int y);
  virtual void DrawContent(TPainter& painter, float width, float height) {}
  virtual void CreateContent(VCBaseCtrl* content) {}
  // The pop-up form Create makes (a plain form; a dialog may bring its own).
  virtual VLForm* NewPopup(VLForm* owner) { return new VLForm(owner); }

 private:
  void OnDragBegin(void* sender, int dx, int dy, int x, int y, char& dragging);
  void OnDragOver(void* sender, int x, int y);
  void OnContentSize(void* sender, float width, float height);
  bool InClose(int x, int y) const;
  void Unhook();
  D2D_RECT_F CloseRectFor(float width) const;

  VLForm* popup_ = nullptr;
  VCBaseCtrl* content_ = nullptr;
  VLForm* owner_ = nullptr;
  int anchorX_ = 0, anchorY_ = 0;
  D2D_RECT_F closeRect_{};
  bool closeHover_ = false;
};

class TabButton;
using TabSelect = void (*)(void* owner, int index);

class TabButton : public VCPanel, public VCCallback {
 public:
  struct Appearance {
    D3DCOLORVALUE unused1{}, unused2{};
    D3DCOLORVALUE glyph{};
    D3DCOLORVALUE glyphSelected{};
    std::uint16_t code = 0;
    std::wstring tip;
  };
  struct Item {
    std::wstring text;
    void* data = nullptr;
    bool shown = true;
  };

  TabButton();
  ~TabButton() override;
  void AddTab(int id, const wchar_t* text, void* data);
  void SetTab(int id, const Appearance& appearance);
  void* GetTabData(int index) const;
  int GetShownCount() const;
  void SetShown(int id, bool shown);
  int Selected() const { return selected_; }
  const std::map<int, Item>& Tabs() const { return items_; }

  void* Owner = nullptr;
  TabSelect OnSelect = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;

 private:
  void OnClickTab(void* sender, unsigned short keys, int x, int y);
  std::map<int, Appearance> appearances_;
  std::map<int, Item> items_;
  int selected_ = 0;
  TTipForm* tip_ = nullptr;
  bool tipShown_ = false;
};

}  // namespace korvane::kit
