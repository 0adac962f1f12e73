// The click-order window's title bar (client 1): the title, an account
// chooser with its lock, an information glyph whose tip describes the
// chosen account's login, the chosen account's fund line and the glyph
// that toggles the window's reduced form. The fund line comes from a
// private fund table the title keeps in the trade ledger, filtered to the
// chosen account and one currency; TradeViews turns its first row into
// text. Dragging the title moves the window.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Bases.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/TradeTabApi.h"

namespace korvane::kit {
class TTipForm;
}
namespace platform::gfx {
class TextFormat;
}

namespace clicktrader {

class TLegelCombox;

inline constexpr std::size_t kFundRowSize = 460;
using TFundRow = std::array<std::uint8_t, kFundRowSize>;

// The currency a login sign's funds are shown in: "Base", "CNY" or "RMB"
// when the sign lists it (in that order of preference), else the first
// listed; empty when the sign lists none.
std::string ChooseCurrency(const char* sign);

class TMouseTitle final : public TClient, public korvane::ITradeViewsSpi {
 public:
  explicit TMouseTitle(const std::wstring& caption);
  ~TMouseTitle() override;

  const std::wstring& Caption() const { return caption_; }

  // Frame messages: 1130, 1132, 1347 re-list the accounts, 1147 re-colours,
  // 1346 takes the fund row in, 1366 asks the changed table again, 2024 (0)
  // closes the chooser's list.
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;
  // 1039 from the chooser; 1327 (l: the wide user text) from a linked window.
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  void SetFrame(korvane::IBaseFrm* frame) override;

  // ClientLink's thread.
  void OnTableClear(const char* table) override;
  void OnTableData(const char* table, std::int32_t first, std::uint32_t count, korvane::IDataContainer* rows,
                   std::int32_t total) override;
  void OnTableChanged(const char* table, std::uint32_t kind, korvane::IDataContainer* rows) override;

  // Re-lists the accounts, keeping the chosen one by its user number and
  // sign (a group by its number).
  void RefreshAccounts();

  // What the title shows, for its owner and tests.
  const char* TableName() const { return openReq_.TableName; }
  const TAccountChoice* ChosenAccount() const { return chosen_; }
  TLegelCombox* Chooser() const { return chooser_; }
  bool Locked() const { return locked_; }
  bool HasFundRow() const { return fundRow_.has_value(); }
  // The UI thread's copy of the table's row 0.
  std::optional<TFundRow> FundRowCopy() const { return fundRow_; }
  // The fund line as drawn now; empty without a row or in the reduced form.
  std::wstring FundText() const;
  // The tip of the information glyph, from the chosen account's current login.
  std::wstring AccountInfoText() const;
  D2D_RECT_F LockRect() const { return lockRect_; }
  D2D_RECT_F InfoRect() const { return infoRect_; }
  D2D_RECT_F CompactRect() const { return compactRect_; }
  D2D_RECT_F FundRect() const { return fundRect_; }
  // How a fund line of this text is laid in a rectangle of that width: the
  // title's text size, one line, and how much of the text is drawn (whole
  // items only; the whole text when it fits).
  struct FundFit {
    platform::gfx::TextFormat* format = nullptr;
    std::size_t length = 0;
  };
  static FundFit FitFundLine(const std::wstring& text, float width);

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void MsgDragBegin(int dx, int dy, int x, int y, char& dragging) override;
  void MsgDragOver(int x, int y) override;
  void MsgDragEnd(int x, int y) override;
  void MsgSize(float w, float h) override;

 private:
  // The rows of the last delivery, written on ClientLink's thread.
  struct Delivery {
    std::vector<TFundRow> rows;  // grown, never shrunk
    std::int32_t first = 0;
    std::uint32_t count = 0;
    std::int32_t total = 0;
  };

  void UpdateRow(const char* table, std::int32_t first, std::uint32_t count, korvane::IDataContainer* rows,
                 std::int32_t total);
  void TakeFundRow();
  void ChooseEntry(const TAccountChoice* entry);
  void BuildUserFilterText(const korvane::TUserRecord* user);
  void SendQuery();
  void FitChooser();
  void ApplyChooserColours();
  void Layout();
  // The frame sizes its title bar without telling it: the layout follows
  // the size at each drawing and mouse message.
  void FollowSize();
  void OpenFundSummarySettings();
  void HideTip();
  bool IsCompact() const;

  std::wstring caption_;
  bool opened_ = false;
  korvane::TTableOpenReq openReq_{};
  korvane::TTableQryReq queryReq_{};
  bool registered_ = false;

  mutable std::mutex rowsLock_;  // guards delivery_ and frame_ between ClientLink's thread and the UI
  Delivery delivery_;
  korvane::IBaseFrm* postTarget_ = nullptr;

  std::optional<TFundRow> fundRow_;  // UI thread: row 0 of the table, copied after 1346

  const TAccountChoice* chosen_ = nullptr;
  TLegelCombox* chooser_ = nullptr;
  korvane::kit::TTipForm* tip_ = nullptr;
  bool tipShown_ = false;
  bool locked_ = false;
  bool hoverCompact_ = false, hoverLock_ = false, hoverInfo_ = false;
  D2D_RECT_F compactRect_{}, lockRect_{}, infoRect_{}, fundRect_{};
  float bound_ = 0;
  float laidWidth_ = -1, laidHeight_ = -1;
  int pressX_ = 0, pressY_ = 0;
  bool dragging_ = false;
};

}  // namespace clicktrader
