// The working state of the parameter-setting dialog, without its windows:
// the strategy's parameters with their ranges and selection flags, the
// relations between them, the edits the table accepts or refuses, and the
// optimisation block collected from it for QuantLink. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "korvane/QuantLinkApi.h"

namespace quantdesk {

struct StrategyEntry;

inline constexpr int kMaxOptimiseParams = 30;
inline constexpr int kMaxRelations = 30;
inline constexpr std::uint32_t kCountLimit = 9999999;  // QuantLink answers 10,000,000 beyond

class ParamSetup {
 public:
  enum Column : int { kStartColumn = 3, kEndColumn = 4, kStepColumn = 5 };

  // Fills the table from the entry's configuration (none, or more than 30
  // parameters: an empty table) and makes the initial relations.
  void Load(const StrategyEntry* entry);

  int ParamCount() const { return count_; }
  const korvane::StrategyParam& Param(int i) const { return params_[i]; }
  static bool IsNumeric(const korvane::StrategyParam& p) { return p.ValueType == 0 || p.ValueType == 1; }
  // The parameter's value: the int32, the double, 0 for other types.
  static double ValueOf(const korvane::StrategyParam& p);
  // The indices of the numeric parameters, in parameter order: the table's
  // rows and the relation lists' items.
  std::vector<int> NumericParams() const;

  double Start(int i) const { return start_[i]; }
  double End(int i) const { return end_[i]; }
  double Step(int i) const { return step_[i]; }
  bool Selected(int i) const { return selected_[i]; }
  void ToggleSelected(int i);

  // The cell texts of parameter i: the name (column 1), the value (2), the
  // start, end and step (3 to 5).
  std::wstring NameText(int i) const;
  std::wstring CellText(int i, int column) const;
  // An edited start, end or step: 0 accepted, or the refusing text (306).
  int ApplyEdit(int i, int column, const std::wstring& text);

  // ---- Relations ----
  const std::vector<korvane::ParamConstraint>& Relations() const { return relations_; }
  // 0 added, or the refusing text: 270 full, 271 a parameter with itself,
  // 272 already listed.
  int AddRelation(int left, int right, char op);
  void RemoveRelation(int index);
  bool useRelations = true;
  // "=", ">", ">=", "<", "<=" and their letters, in the operator list's order.
  static const wchar_t* OperatorText(char op);
  static char OperatorAt(int index);
  std::wstring RelationText(const korvane::ParamConstraint& r) const;

  // The block QuantLink gets: the table, unselected parameters held at
  // their value, the relations when they are used, and the parallel count.
  void Collect(korvane::OptimizeRequest& out, std::uint32_t parallel) const;
  // Asks QuantLink for the number of combinations (0 without parameters or
  // QuantLink) and keeps it.
  std::uint32_t Recount(korvane::IQuantApi* quant, std::uint32_t parallel);
  std::uint32_t Count() const { return combinations_; }

 private:
  void MakeInitialRelations();

  int count_ = 0;
  korvane::StrategyParam params_[kMaxOptimiseParams]{};
  double start_[kMaxOptimiseParams]{}, end_[kMaxOptimiseParams]{}, step_[kMaxOptimiseParams]{};
  bool selected_[kMaxOptimiseParams]{};
  std::vector<korvane::ParamConstraint> relations_;
  std::uint32_t combinations_ = 0;
};

// A double parameter's text: fixed-point with as many decimals as the value
// shows with six significant digits.
std::wstring DoubleParamText(double v);

}  // namespace quantdesk
