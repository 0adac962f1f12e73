/*
 * Holds the parameter table and relations behind the dialog and turns them into the request that
 * QuantLink counts and runs. Load resets everything, copies the strategy's parameters, derives a
 * default range around each value and proposes relations from the order of the values. Edits then
 * change ranges, selection flags and relations in place, and Collect reads all of them into a
 * fresh block. The combination count isn't updated by edits: it stays at the last answer until
 * Recount is called.
 */
#include "ParamSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "Helpers.h"
#include "StrategyManager.h"

namespace quantdesk {

namespace {

struct OperatorName {
  char letter;
  const wchar_t* text;
};
// The position in this table is the item number in the operator list, and the letter is what a
// relation stores, so reordering the rows changes what OperatorAt returns for a given item.
constexpr OperatorName kOperators[5] = {{'N', L"="}, {'g', L">"}, {'G', L">="}, {'l', L"<"}, {'L', L"<="}};

std::wstring Printed(const wchar_t* format, double v) {
  wchar_t buf[64];
  std::swprintf(buf, 64, format, v);
  return buf;
}

}  // namespace

// Prints in two steps: the first builds the format itself, so two decimals give "%.2f", and the
// second applies it to the value.
std::wstring DoubleParamText(double v) {
  wchar_t format[16];
  std::swprintf(format, 16, L"%%.%df", CountStreamDecimals(v));
  return Printed(format, v);
}

double ParamSetup::ValueOf(const korvane::StrategyParam& p) {
  if (p.ValueType == 0) {
    std::int32_t v;
    // Value is raw storage whose meaning depends on ValueType, so its bytes are copied into a
    // variable of the right type instead of being read through a cast pointer.
    std::memcpy(&v, &p.Value, sizeof v);
    return v;
  }
  if (p.ValueType == 1) {
    double v;
    std::memcpy(&v, &p.Value, sizeof v);
    return v;
  }
  return 0;
}

void ParamSetup::Load(const StrategyEntry* entry) {
  count_ = 0;
  std::memset(params_, 0, sizeof params_);
  std::fill(std::begin(start_), std::end(start_), 0.0);
  std::fill(std::begin(end_), std::end(end_), 0.0);
  std::fill(std::begin(step_), std::end(step_), 0.0);
  std::fill(std::begin(selected_), std::end(selected_), false);
  relations_.clear();
  combinations_ = 0;
  if (!entry || entry->config.ParamCount > std::uint32_t(kMaxOptimiseParams)) return;
  count_ = int(entry->config.ParamCount);
  std::memcpy(params_, entry->config.Param, sizeof params_);
  for (int i = 0; i < count_; ++i) {
    const double v = ValueOf(params_[i]);
    if (params_[i].ValueType == 0) {
      // Integer ranges stay whole: 10 gives 5 to 15, and 7 gives floor(3.5) = 3 to 7 + 4 = 11,
      // both in steps of 1. A double of 2.0 gives 1.0 to 3.0 in steps of 0.2.
      start_[i] = std::floor(v * 0.5);
      end_[i] = v + std::trunc(v - start_[i]);
      step_[i] = 1;
    } else {
      start_[i] = v * 0.5;
      end_[i] = v * 1.5;
      step_[i] = v * 0.1;
    }
    // Only the first six parameters start out selected. The index counts parameters of every type,
    // not table rows.
    selected_[i] = i < 6;
  }
  MakeInitialRelations();
}

// Sorts the parameters by value and links neighbours with "<", so the strategy's present values
// satisfy the relations proposed. The sort is stable, so equal values keep their parameter order.
// Pairs with a parameter that isn't numeric are skipped, as its value of 0 is only a placeholder.
void ParamSetup::MakeInitialRelations() {
  std::vector<int> order(static_cast<std::size_t>(count_));
  for (int i = 0; i < count_; ++i) order[std::size_t(i)] = i;
  std::stable_sort(order.begin(), order.end(),
                   [this](int a, int b) { return ValueOf(params_[a]) < ValueOf(params_[b]); });
  for (std::size_t j = 1; j < order.size() && relations_.size() < std::size_t(kMaxRelations); ++j) {
    const int prev = order[j - 1], cur = order[j];
    if (!IsNumeric(params_[prev]) || !IsNumeric(params_[cur])) continue;
    const double vp = ValueOf(params_[prev]), vc = ValueOf(params_[cur]);
    if (vp < vc) {
      relations_.push_back({std::uint32_t(prev), std::uint32_t(cur), 'l'});
    } else if (vp == vc) {
      // Equal neighbours can't be linked by "<", so this looks further back for a smaller value,
      // from position j - 2 down to 1. For sorted values 1, 2, 3, 3 the last one is compared with
      // the 2 at position 1 and linked to it.
      for (std::size_t k = j - 1; k-- > 1;) {
        const int back = order[k];
        if (IsNumeric(params_[back]) && ValueOf(params_[back]) < vc) {
          relations_.push_back({std::uint32_t(back), std::uint32_t(cur), 'l'});
          break;
        }
      }
    }
  }
}

std::vector<int> ParamSetup::NumericParams() const {
  std::vector<int> out;
  for (int i = 0; i < count_; ++i)
    if (IsNumeric(params_[i])) out.push_back(i);
  return out;
}

void ParamSetup::ToggleSelected(int i) {
  if (i >= 0 && i < count_) selected_[i] = !selected_[i];
}

std::wstring ParamSetup::NameText(int i) const {
  if (i < 0 || i >= count_) return {};
  // Passes the type byte and the key behind it as one run of bytes, so KeyType has to stay
  // directly in front of Key.
  return FormatParamValue(&params_[i].KeyType, 1 + sizeof params_[i].Key);
}

std::wstring ParamSetup::CellText(int i, int column) const {
  if (i < 0 || i >= count_) return {};
  const bool isInt = params_[i].ValueType == 0;
  double v = 0;
  switch (column) {
    case 1:
      return NameText(i);
    case 2:
      v = ValueOf(params_[i]);
      break;
    case kStartColumn:
      v = start_[i];
      break;
    case kEndColumn:
      v = end_[i];
      break;
    case kStepColumn:
      v = step_[i];
      break;
    default:
      return {};
  }
  // Truncating a small negative number gives -0.0, which would print as "-0"; the comparison
  // replaces it with plain zero.
  if (isInt) return Printed(L"%.0f", std::trunc(v) == 0 ? 0.0 : std::trunc(v));
  return DoubleParamText(v);
}

// Parses by the parameter's type, so "2.7" becomes 2 for an integer and stays 2.7 otherwise, and
// text without a leading number counts as 0. A negative or NaN value is refused before anything is
// written, which keeps the old one. An unknown parameter or column changes nothing and also
// returns 0.
int ParamSetup::ApplyEdit(int i, int column, const std::wstring& typed) {
  if (i < 0 || i >= count_ || column < kStartColumn || column > kStepColumn) return 0;
  const std::wstring text = typed.substr(0, 20);
  double v = 0;
  if (params_[i].ValueType != 0) {
    v = std::wcstod(text.c_str(), nullptr);
  } else {
    v = double(std::wcstol(text.c_str(), nullptr, 10));
  }
  if (v < 0 || std::isnan(v)) return 306;
  double* target = column == kStartColumn ? start_ : column == kEndColumn ? end_ : step_;
  target[i] = v;
  return 0;
}

int ParamSetup::AddRelation(int left, int right, char op) {
  if (relations_.size() >= std::size_t(kMaxRelations)) return 270;
  if (left == right) return 271;
  // Only an exact repeat is refused: the same two parameters with another operator, or in the
  // opposite order, count as a new relation.
  for (const auto& r : relations_)
    if (int(r.First) == left && int(r.Second) == right && r.Relation == op) return 272;
  relations_.push_back({std::uint32_t(left), std::uint32_t(right), op});
  return 0;
}

void ParamSetup::RemoveRelation(int index) {
  if (index >= 0 && std::size_t(index) < relations_.size()) relations_.erase(relations_.begin() + index);
}

const wchar_t* ParamSetup::OperatorText(char op) {
  for (const auto& o : kOperators)
    if (o.letter == op) return o.text;
  return L"?";
}

char ParamSetup::OperatorAt(int index) { return index >= 0 && index < 5 ? kOperators[index].letter : 'N'; }

std::wstring ParamSetup::RelationText(const korvane::ParamConstraint& r) const {
  std::wstring text = NameText(int(r.First)) + OperatorText(r.Relation) + NameText(int(r.Second));
  if (text.size() > 120) text.resize(120);
  return text;
}

void ParamSetup::Collect(korvane::OptimizeRequest& out, std::uint32_t parallel) const {
  // Zeroing the whole block matters beyond tidiness: the constraint count stays 0 when relations
  // are switched off, and unused entries hold no leftover stack bytes.
  std::memset(&out, 0, sizeof out);
  korvane::OptimizeTask& task = out.Task;
  task.ParamCount = std::uint32_t(count_);
  std::memcpy(task.Params, params_, sizeof params_);
  for (int i = 0; i < count_; ++i) {
    double first = start_[i], last = end_[i], step = step_[i];
    // An unselected parameter is pinned to its current value with a step of 0, while its edited
    // range stays in the table for when it is selected again.
    if (!selected_[i]) {
      first = last = ValueOf(params_[i]);
      step = 0;
    }
    // The bits of a double are copied for integer parameters as well, unlike Value, which keeps
    // the parameter's own type.
    std::memcpy(&task.Start[i], &first, sizeof first);
    std::memcpy(&task.End[i], &last, sizeof last);
    std::memcpy(&task.Step[i], &step, sizeof step);
  }
  if (useRelations) {
    task.ConstraintCount = std::uint32_t(relations_.size());
    // AddRelation and MakeInitialRelations both stop at kMaxRelations, so this loop writes at most
    // 30 entries.
    for (std::size_t r = 0; r < relations_.size(); ++r) std::memcpy(&task.Constraints[r], &relations_[r], sizeof relations_[r]);
  }
  out.MaxWorkers = parallel;
}

std::uint32_t ParamSetup::Recount(korvane::IQuantApi* quant, std::uint32_t parallel) {
  korvane::OptimizeRequest block;
  Collect(block, parallel);
  combinations_ = count_ != 0 && quant ? quant->CountCombinations(&block) : 0;
  return combinations_;
}

}  // namespace quantdesk
