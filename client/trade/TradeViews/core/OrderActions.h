// Actions on order and position rows: confirming and cancelling a working
// order, building an order from a position and the close defaults. The
// checked sending itself is the data view's (TDataView::InsertOrder). UI
// thread.
#pragma once
#include <cstdint>

class VLForm;
namespace korvane {
struct TOrderInsertReq;
}

namespace tradeviews {

// Offsets in the 959-byte order row and the 457-byte position row.
inline constexpr std::size_t kOrderRowState = 357;
inline constexpr std::size_t kOrderRowId = 358;
inline constexpr std::size_t kOrderRowLocked = 773;

bool ConfirmOrderAction(VLForm* form, const void* orderRow, const wchar_t* question);
bool CancelOrderConfirmed(VLForm* form, const void* orderRow);
void MakeOrderReqFromPos(const void* positionRow, char offset, korvane::TOrderInsertReq* out);
int GetCloseOrderDefault(const korvane::TOrderInsertReq& request, int kind, int* out);

}  // namespace tradeviews
