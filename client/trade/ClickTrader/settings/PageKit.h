// What the settings pages share: fields of a configuration block read and
// written by offset, edit texts read as numbers, the page colours applied
// to the page controls, the sends to ClientLink with their one failure
// message, and the modal FuncPanels frame a pop-up page runs in.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Bases.h"
#include "Factories.h"
#include "MouseLogic.h"
#include "korvane/TradeViewsApi.h"

namespace clicktrader {

using Bytes = std::vector<std::uint8_t>;

template <class T>
T FieldAt(const Bytes& block, int offset) {
  T value{};
  if (offset >= 0 && static_cast<std::size_t>(offset) + sizeof(T) <= block.size()) std::memcpy(&value, block.data() + offset, sizeof value);
  return value;
}
template <class T>
void PutField(Bytes& block, int offset, T value) {
  if (offset >= 0 && static_cast<std::size_t>(offset) + sizeof(T) <= block.size()) std::memcpy(block.data() + offset, &value, sizeof value);
}

// The settings block's copy of a configuration block (ClientLink's last report).
Bytes HeldBlock(int type);

std::wstring CtrlText(const VCPanel* ctrl);
// The leading (signed) decimal integer of a text; 0 when none (number
// edits read themselves so: TNumberEdit::Value).
std::int32_t LeadingInt(const std::wstring& text);
void SetIntText(VCPanel* ctrl, long long value);

// ("DLMode", n) position of a drop-down's current text: 0..4, 0 when none.
int ModeOf(const korvane::kit::TComBox* box);
// Selects the item showing ModeText(mode); keeps the selection when none does.
void SelectMode(korvane::kit::TComBox* box, int mode);

// The page colours of Part-wide use: labels, check boxes, drop-downs and
// edits on PageBack, and the action buttons (save, delete).
void ApplyPageLabel(VCPanel* label);
void ApplyPageCheck(korvane::kit::TCheck* check);
void ApplyPageInput(VCPanel* input);
void ApplyActionButton(VCButton* button);

// A send to ClientLink: 0 when it went. Any other result shows the one
// "not saved" message over `owner` (or, `quiet`, at shut-down, a log line)
// and the caller keeps its values for another try.
int SendBlock(int type, const Bytes& block, VLForm* owner, bool quiet = false);
int SaveRow(int listType, const void* row, VLForm* owner, bool quiet = false);
int DeleteRow(int listType, const void* row, VLForm* owner, bool quiet = false);

// A row's key from the commodity field's code: GBK, when it fits in 101
// bytes with its terminator; left empty otherwise.
void PutRowKey(char (&key)[101], const wchar_t* code);
inline bool RowKeyEmpty(const char (&key)[101]) { return key[0] == '\0'; }

// The message box with ("SelfDefine", 20) as its title.
void ShowPageMessage(VLForm* owner, int selfDefineText);

// Draws "+" centred between a drop-down and the edit after it.
void DrawPlusBetween(void* renderTarget, const VLCtrl* left, const VLCtrl* right, const D3DCOLORVALUE& colour);
// The icon font's glyph (index into its table) in a rectangle.
void DrawGlyph(void* renderTarget, int glyph, const D2D_RECT_F& r, const D3DCOLORVALUE& colour);
inline constexpr int kGlyphPicker = 9;  // U+E60B

// A TradeViews list embedded in a page: made hidden as the page's child
// (nothing without TradeViews), shown where the page places it, handed
// back to TradeViews when the page goes (its control goes with the page).
class TPageView {
 public:
  TPageView(VLCtrl* page, int viewType);
  ~TPageView();
  TPageView(const TPageView&) = delete;
  TPageView& operator=(const TPageView&) = delete;
  void Place(float x, float y, float w, float h);
  // View message (msg, data, object); nothing without a view.
  void Send(unsigned int msg, std::int64_t data, std::int64_t object = 0);
  // 1242: the row whose key the list selects at its next refresh, or none.
  void SelectRow(const void* row) { Send(1242, reinterpret_cast<std::int64_t>(row)); }
  korvane::ITradeView* view = nullptr;

 private:
  int type_;
};

// A page that lives in a modal FuncPanels frame: it frees itself when the
// frame closes. Registered with the dispatcher as the settings page.
class TPopupPage : public TClient, public TBaseOrder {
 public:
  TPopupPage() : TClient(kClientSettingsPage) {}
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;
};

// The content of a dialog frame that is not registered with the dispatcher;
// it frees itself when the frame closes.
class TAddClient : public korvane::IBaseCtrl, public VCBaseCtrl, public korvane::kit::baseproc {
 public:
  void SetSize(float width, float height) override { VCBaseCtrl::SetSize(width, height); }
  VLCtrl* GetCtrl() override { return this; }
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;
  void SetFrame(korvane::IBaseFrm* frame) { frame_ = frame; }
  korvane::IBaseFrm* GetFrame() override { return frame_; }

 private:
  korvane::IBaseFrm* frame_ = nullptr;
};

// A modal frame of that size over `owner` (MainShell's main form when null),
// titled and coloured (`back` null: the frame's own), placed at (x, y), or
// centred on the pointer's display (taskbar kept) when `place` is false.
// Null without FuncPanels.
korvane::IBaseFrm* MakePopupFrame(VLForm* owner, const std::wstring& title, int width, int height,
                                  const D3DCOLORVALUE* back, bool place = false, int x = 0, int y = 0);
// Runs the modal frame, then destroys it (and the page with it).
void RunPopupFrame(korvane::IBaseFrm* frame);

// Hands `page` to a new modal frame and runs it; without a frame the page
// is freed at once.
template <class Page>
void RunPopupPage(Page* page, const std::wstring& title, int width, int height, const D3DCOLORVALUE* back,
                  VLForm* owner = nullptr, bool place = false, int x = 0, int y = 0) {
  korvane::IBaseFrm* frame = MakePopupFrame(owner, title, width, height, back, place, x, y);
  if (frame == nullptr) {
    delete page;
    return;
  }
  page->SetFrame(frame);
  if (!frame->SetClient(page)) delete page;
  RunPopupFrame(frame);
}

}  // namespace clicktrader
