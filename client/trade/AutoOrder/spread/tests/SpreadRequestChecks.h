// What the spread tabs' request cases read of the fakes: the confirmation
// switch of configuration block 0, the 887-byte records InsertSpreadOrder
// took, the message boxes shown and the texts and fields they compare.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "FakeClientLink.h"
#include "FakeFuncPanels.h"
#include "Texts.h"

namespace spread_request_test {

// Block 0's byte 85: ask before a spread order goes.
inline void Confirming(fakes::FakeClientLink& link, bool on) {
  unsigned char block[92] = {};
  block[85] = on ? 1 : 0;
  link.SetConfigBlock(0, block, sizeof block);
}
inline std::vector<std::string> SentSpreadOrders(const fakes::FakeClientLink& link) {
  return link.OrderRequests("InsertSpreadOrder");
}
inline std::wstring LastBoxText(const fakes::FakeFuncPanels& funcs) {
  const std::vector<std::wstring> boxes = funcs.BoxTexts();
  return boxes.empty() ? L"" : boxes.back();
}
inline std::wstring LangText(unsigned n) { return autoorder::GetLangText(n); }
template <class T>
T FieldAt(const std::string& bytes, std::size_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

}  // namespace spread_request_test
