// Reading an answer's rows and writing the hub's fixed text fields, for the
// adapter's answer handlers.
#pragma once
#include <string>
#include <string_view>

#include "GatewayText.h"
#include "t2/t2sdkWrapper.h"

namespace ufx::rows {

// Every field text of a received row, empty when absent.
inline std::string Text(CWrapperUnPackerInterface* u, const char* name) {
  const char* v = u != nullptr ? u->GetStr(name) : nullptr;
  return v != nullptr ? v : "";
}
inline bool Has(CWrapperUnPackerInterface* u, const char* name) { return u != nullptr && u->GetStr(name) != nullptr; }
inline char Char(CWrapperUnPackerInterface* u, const char* name) {
  const std::string t = Text(u, name);
  return t.empty() ? '\0' : t[0];
}

// Runs f on every row of every dataset; gives the last dataset's row count
// and the last "position_str" a row carried (untouched when none had one).
template <class F>
int EachRow(CWrapperUnPackerInterface* u, std::string* position, F f) {
  int last = 0;
  if (u == nullptr) return 0;
  const int sets = u->GetDatasetCount();
  for (int i = 0; i < sets; ++i) {
    u->SetCurrentDatasetByIndex(i);
    last = u->GetRowCount();
    for (u->First(); !u->IsEOF(); u->Next()) {
      if (Has(u, "position_str")) *position = Text(u, "position_str");
      f();
    }
  }
  return last;
}

template <size_t N>
std::string FieldText(const char (&f)[N]) {
  return std::string(gateway::field_text(f));
}

// The side and hedge letters of the counter's codes.
inline char SideOf(char bs) { return bs == '1' ? 'B' : bs == '2' ? 'S' : 'N'; }
inline char HedgeOf(char h) { return h == '0' ? 'T' : h == '1' ? 'B' : h == '2' ? 'S' : 'N'; }

// Paging texts by query.
enum Paging : int {
  kPContracts = 0,
  kPSpreads = 1,
  kPSettlePrices = 2,
  kP338331 = 3,
  kPTransfers = 4,
  kPFees = 5,
  kPMargins = 6,
  kPPositions = 7,
  kPOrders = 8,
  kPFills = 9,
  kPExercises = 10,
  kPQuotes = 11,
  kPOffsets = 12,
  kPCombPositions = 13,
  kPCombOrders = 14,
};

template <size_t N>
void Copy(char (&field)[N], std::string_view text) {
  gateway::copy_field(field, text);
}

}  // namespace ufx::rows
