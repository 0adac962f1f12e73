/*
 * Turns the repair tab's input into a spread order request and sends it; the shared spread tab
 * helpers begin the order, fill its legs and run the send, and this code adds the repair fields
 * between them.
 */
#include "RepairOrderRequest.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "korvane/ClientLinkApi.h"

namespace autoorder {

namespace {

constexpr std::size_t kRepairNumberChars = 50;

// Reads at most 50 characters, so an empty edit gives 0. A larger number stops at the 32-bit limit
// instead of wrapping: 4294967296 becomes 4294967295, not 0.
std::uint32_t RepairNumberOf(const std::wstring& text) {
  const unsigned long long v = std::wcstoull(text.substr(0, kRepairNumberChars).c_str(), nullptr, 10);
  return std::uint32_t(std::min<unsigned long long>(v, 0xFFFFFFFFull));
}

}  // namespace

int BuildRepairOrder(korvane::IClientLink* link, const RepairOrderInput& in, korvane::TSpreadOrder& out) {
  korvane::TSpreadDefEntry def{};
  if (const int failure = BeginSpreadTabOrder(link, in, def, out)) return failure;
  out.SpreadMode = kRepairSpreadMode;
  out.SecondQty = 0;
  out.OrderQty = SpreadTabQty(in.quantity);
  if (out.OrderQty == 0) return 115;
  out.RepairOrderNo = RepairNumberOf(in.orderNo);
  out.OrderNum = 1;
  return FillSpreadTabLegs(link, in, def, true, out);
}

bool SendRepairOrder(const RepairOrderInput& in, korvane::TSpreadOrder* sent) {
  return SendSpreadTabOrder(
      in, [&](korvane::IClientLink* link, korvane::TSpreadOrder& order) { return BuildRepairOrder(link, in, order); },
      sent);
}

}  // namespace autoorder
