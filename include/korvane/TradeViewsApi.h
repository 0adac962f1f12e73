// TradeViews' view factory, fetched as "TradeViews" "9.5.0.1": other client
// plug-ins ask it for a trade view by type, place the view's control in
// their own windows, talk to it with view messages and hand it back when
// they close. UI thread only.
#pragma once
#include <cstddef>
#include <cstdint>

class VLCtrl;

namespace korvane {

inline constexpr const wchar_t* kTradeViewsName = L"TradeViews";
inline constexpr const wchar_t* kTradeViewsVersion = L"9.5.0.1";

struct TGridClickRec;  // ClickTraderApi.h

// View types of CreateView.
enum : int {
  kViewPositions = 0,
  kViewOrders = 1,
  kViewWorkingOrders = 2,
  kViewFills = 3,
  kViewFunds = 6,
  kViewConditionOrders = 7,
  kViewStopOrders = 8,
  kViewPositionDetail = 9,
  kViewComboQuotes = 10,
  kViewSpreadPositions = 11,
  kViewSpreadOrders = 12,
  kViewPriceLadder = 13,
  kViewStrategyOrders = 14,
  kViewLotParam = 15,
  kViewOverpriceParam = 16,
  kViewStoplossParam = 17,
  kViewPriceSeekParam = 18,
  kViewCoverCommodity = 19,
  kViewOrderLimit = 20,
  kViewListStyleDialog = 21,  // runs modally, returns null
  kViewFundSummary = 22,
};

// View messages (w, l as each says).
enum : unsigned int {
  kViewMsgUserText = 1144,          // ladder: l the user number text
  kViewMsgCancelSide = 1227,        // ladder: l 'B', 'S' or 'A'; orders view: act on the selection
  kViewMsgShowPositions = 1238,     // ladder: w the offset mode, l a TContractData
  kViewMsgRowHeightStep = 1239,     // ladder: l the step (height kept within 13..40)
  kViewMsgCentring = 1240,          // ladder: l 0..3
  kViewMsgSelectKey = 1242,         // l a row or null
  kViewMsgApplySkin = 1243,         // 0, 0
  kViewMsgSummaryUp = 1244,         // fund-summary list
  kViewMsgSummaryDown = 1245,
  kViewMsgSummarySave = 1246,
  kViewMsgMultiAccount = 1236,      // l bMultiAccountList
  kViewMsgAccount = 1225,           // l an account choice
  kViewMsgAddMenuItem = 1234,       // l a 56-byte item
  kViewMsgRemoveMenuItem = 1235,
  kViewMsgRunRowCommand = 1247,
};

#pragma pack(push, 1)
// An account filter as "SelfOrder" "FilterUser" hands it to the views and
// view message 1225 carries it: the command's text is the MainShell board id
// of a copy ("0": no filter), which each receiver copies out. kind 0 one
// account (user, sign), 1 a group, 2 the listed accounts.
struct TAccountFilterEntry {
  char User[21];
  char Sign[21];
};
static_assert(sizeof(TAccountFilterEntry) == 42);

struct TAccountFilterRecord {
  std::int32_t Kind;
  char User[21];
  char Sign[21];
  char Group[51];
  std::uint32_t Count;  // at most kAccountFilterMax
  TAccountFilterEntry Entries[256];
};
static_assert(sizeof(TAccountFilterRecord) == 101 + 256 * 42);
inline constexpr std::uint32_t kAccountFilterMax = 256;
inline constexpr std::size_t kAccountFilterHead = 101;  // the bytes before Entries
#pragma pack(pop)

// A menu entry another plug-in adds to a view's context menu (view message
// 1234; 1235 takes the entry of the same text away). The text "-" is a
// separator. The callback gets (command id, the entry's text, the record of
// the selected row or null) on the UI thread.
typedef void (*ViewMenuCallback)(int commandId, const wchar_t* text, const void* row);
struct TViewMenuItem {
  std::int32_t ViewKind;
  const wchar_t* Text;
  ViewMenuCallback Callback;
  std::int32_t RightsId;
};

extern "C" {
// The ladder's click callback: (owner, click), on the UI thread.
typedef void (*GridClickCallback)(void* owner, const TGridClickRec* click);
}

// The handle of a view: its message procedure. Slot order is the interface.
class ITradeView {
 public:
  virtual void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) = 0;  // 0
  // Answers a query into out (1237 on the position view: its selected row).
  virtual void GetMessageData(unsigned int msg, void** out) = 0;                        // 1
  virtual VLCtrl* GetCtrl() = 0;                                                         // 2
  virtual int Reserved3() = 0;                                                           // 3 returns 0

 protected:
  ~ITradeView() = default;
};

class ITradeViews {
 public:
  // keepLight: 1 from ClickTrader; callback (owner given with each click) only
  // for the ladder; standAlone only for the orders view. Null for an unknown
  // type and for the list-style dialog.
  virtual ITradeView* CreateView(int viewType, std::uint8_t keepLight, GridClickCallback callback,
                                 std::uint8_t standAlone) = 0;                                  // 0
  // Takes the view off the data view; the caller still destroys the view.
  virtual void DestroyView(int viewType, ITradeView* view) = 0;                                 // 1
  virtual void ShowSpreadHoldModify(const char* contract, const char* text) = 0;                // 2
  // The one-line summary of a 460-byte fund row, cut to outSize characters
  // with the terminator. true.
  virtual bool FundSummaryText(const void* fundRow460, wchar_t* out, int outSize) = 0;         // 3

 protected:
  ~ITradeViews() = default;
};

}  // namespace korvane
