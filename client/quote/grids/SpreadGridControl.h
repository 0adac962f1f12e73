// The grid of the "SELFSPREAD" plate: the user's spreads as 52-pixel cards
// (name, detail, bid and ask blocks; the default) or as the self grid's
// table, under a tool strip with the new-spread and view buttons. It keeps
// the plate in step with the spread definitions on the server: ClientLink's
// add and delete notices (its reader thread) come to the UI thread through
// the relay. UI thread otherwise.
#pragma once
#include <cstdint>

#include "MsgRelay.h"
#include "QMenuForm.h"
#include "SelfGridControl.h"
#include "korvane/ClientLinkApi.h"

namespace quoteboard {

class SpreadGridControl final : public SelfGridControl,
                                public QMenuSpi,
                                public korvane::IConfigSpi,
                                public IMsgCtrl {
 public:
  explicit SpreadGridControl(GridOwner* owner);
  ~SpreadGridControl() override;

  void SetNameBlockWidth(int width) override { nameBlockWidth_ = width; }
  bool GetNameBlockWidth(int* out) const override;
  // A spread row's text, or a spread commodity's contract number.
  bool GetSelectedContractText(char* out101) const override;
  // A spread row asks first and deletes the definition on the first button.
  void DeleteSelectedContract() override;

  // ClientLink's reader thread: only posts.
  void OnSpreadConfigResult(const void* data, std::uint8_t kind, std::uint32_t error) override;
  void OnMessage(unsigned int id, const void* block) override;
  void OnMenuItem(const QMenuItem* item) override;
  void OnMenuClose() override {}

  void LayoutRects() override;
  void OnResized() override;
  void OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) override;
  void OnMouseWheel(unsigned short keys, short delta) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseDbClk(unsigned short keys, int x, int y) override;

  int displayMode() const { return displayMode_; }
  int selectedBlock() const { return selectedBlock_; }
  int detailBlockWidth() const { return detailBlockWidth_; }
  int nameBlockWidth() const { return nameBlockWidth_; }
  const D2D_RECT_F& modeButtonRect() const { return modeButtonRect_; }
  // The view pop-up while it is open (it deletes itself once closed).
  const QMenuForm* modeMenu() const { return modeMenu_; }
  const D2D_RECT_F& newSpreadButtonRect() const { return newSpreadButtonRect_; }
  const D2D_RECT_F& cardRowsRect() const { return cardRowsRect_; }
  // The x where a card's block begins (0 name, 1 detail, 2 bid, 3 ask).
  float BlockLeft(int block) const;
  // What the bid and ask blocks of the card in page row `pageRow` show.
  struct CardQuotes {
    std::wstring bid, bidQuantity, ask, askQuantity;
  };
  CardQuotes CardQuotesOf(int pageRow, const SelfGridRow& row) const;

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void BuildColumns(int width) override;
  void BuildRows(int height, std::set<std::string>& added, std::set<std::string>& removed) override;
  void BuildContextMenu() override;
  void CopyIncomingCells() override;
  void DrawBackground(D2dPainter& painter) override;
  void DrawHeader(D2dPainter& painter) override;
  void DrawRows(D2dPainter& painter) override;
  void DrawLoginPrompt(D2dPainter&) override {}

 private:
  bool Cards() const { return displayMode_ == 0; }
  void DrawToolStrip(D2dPainter& painter);
  void DrawCard(D2dPainter& painter, int pageRow, const SelfGridRow& row);
  std::wstring CardPrice(const SelfGridRow& row, const korvane::TGridCell& cell) const;
  std::wstring CardQuantity(const SelfGridRow& row, const korvane::TGridCell& cell) const;
  void SendCardLinkage(const SelfGridRow& row, int pageRow, int block);
  void OpenSpreadWindow(const char* text);
  void ShowModeMenu();
  POINT ScreenPoint(int x, int y);

  D2D_RECT_F toolStripRect_{}, newSpreadButtonRect_{}, modeTextRect_{}, modeButtonRect_{};
  D2D_RECT_F cardBackRect_{}, cardHeaderRect_{}, cardRowsRect_{};
  bool modeButtonHover_ = false;
  QMenuForm* modeMenu_ = nullptr;  // not owned: the pop-up deletes itself
  int displayMode_ = 0;
  int detailBlockWidth_ = 566;
  int nameBlockWidth_ = 78;
  int cardScrollX_ = 0;
  int selectedBlock_ = -1;
};

}  // namespace quoteboard
