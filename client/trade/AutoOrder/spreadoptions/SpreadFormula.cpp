/*
 * Works out a spread formula's value in three passes and, apart from that, puts contract ids into
 * the same text. The tokenizer fills a list, the conversion drains it through an operator stack
 * into postfix order, and the evaluator runs that order over a stack of doubles. The order of the
 * passes matters, because the conversion relies on the tokenizer having refused a ')' without its
 * '('. Signs are binary only, so -A tokenizes and then fails for want of a left operand.
 */
#include "SpreadFormula.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace autoorder {

// strchr also finds the terminating zero of its string, so without the first test '\0' would count
// as an operator.
bool IsOperator(char c) { return c != '\0' && std::strchr("()*+-/", c) != nullptr; }
bool IsParen(char c) { return c == '(' || c == ')'; }
bool IsLegLetter(char c) { return c >= 'A' && c <= 'D'; }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

int LegIndex(char c) {
  switch (c) {
    case 'B': return 1;
    case 'C': return 2;
    case 'D': return 3;
    default: return 0;
  }
}

int OperatorPriority(char c) {
  if (IsParen(c)) return -1;
  if (c == '*' || c == '/') return 1;
  return 0;
}

namespace {

// The longest prefix of the run of digits and points that is a decimal
// number ("1.2.3" gives 1.2, an empty run 0).
double SpreadRunValue(const std::string& run) {
  std::size_t end = 0;
  bool point = false;
  while (end < run.size() && (IsDigitChar(run[end]) || (run[end] == '.' && !point))) {
    if (run[end] == '.') point = true;
    ++end;
  }
  return std::strtod(run.substr(0, end).c_str(), nullptr);
}

}  // namespace

bool TokenizeFormula(SpreadTokens& tokens, const char* formula) {
  if (formula == nullptr) return false;
  const std::size_t n = std::strlen(formula);
  int depth = 0;
  std::size_t i = 0;
  while (i < n) {
    SpreadToken token{};
    const char c = formula[i];
    if (IsOperator(c)) {
      if (c == '(') ++depth;
      // Checked at each ')' and not as a total at the end: (A))-(B has as many of one as of the
      // other, yet fails at its second ')'.
      if (c == ')' && --depth < 0) return false;
      token.kind = kSpreadTokenOperator;
      token.op = c;
      ++i;
    } else if (IsLegLetter(c)) {
      if (i + 1 < n && !IsOperator(formula[i + 1])) return false;
      token.kind = kSpreadTokenLeg;
      token.leg = c;
      ++i;
    } else {
      std::size_t end = i;
      while (end < n && (IsDigitChar(formula[end]) || formula[end] == '.')) ++end;
      // A space or a lower-case letter leaves end at i and fails here, so the loop cannot stall on
      // an empty run.
      if (end < n && !IsOperator(formula[end])) return false;
      token.kind = kSpreadTokenNumber;
      token.value = SpreadRunValue(std::string(formula + i, end - i));
      i = end;
    }
    // Appended without clearing the list first; a later failure leaves the tokens read so far in
    // it.
    tokens.push_back(token);
  }
  return !tokens.empty();
}

void PushOperator(char c, SpreadTokens& stack, SpreadTokens& output) {
  for (;;) {
    if (stack.empty()) {
      SpreadToken t{};
      t.op = c;
      stack.push_back(t);
      return;
    }
    if (!IsParen(c)) {
      // Equal priority pops too, which groups to the left: in A-B-C the first '-' goes out before
      // the second is pushed. A '(' has -1, below the arithmetic operators, so the popping stops
      // there.
      if (OperatorPriority(c) <= OperatorPriority(stack.back().op)) {
        output.push_back(stack.back());
        stack.pop_back();
        continue;
      }
      SpreadToken t{};
      t.op = c;
      stack.push_back(t);
      return;
    }
    if (c == '(') {
      SpreadToken t{};
      t.op = c;
      stack.push_back(t);
      return;
    }
    // ')': out to the matching '(' (the tokenizer saw one below).
    while (!stack.empty() && stack.back().op != '(') {
      output.push_back(stack.back());
      stack.pop_back();
    }
    if (!stack.empty()) stack.pop_back();
    return;
  }
}

void FormulaToPostfix(SpreadTokens& infix, SpreadTokens& postfix) {
  SpreadTokens stack;
  while (!infix.empty()) {
    const SpreadToken token = infix.front();
    infix.pop_front();
    if (token.kind == kSpreadTokenOperator) PushOperator(token.op, stack, postfix);
    else postfix.push_back(token);
  }
  while (!stack.empty()) {
    postfix.push_back(stack.back());
    stack.pop_back();
  }
}

bool EvaluatePostfix(const SpreadTokens& postfix, double& result, const double legs[4]) {
  const SpreadTokens list = postfix;
  std::deque<double> values;
  for (const SpreadToken& token : list) {
    if (token.kind == kSpreadTokenNumber) {
      values.push_back(token.value);
      continue;
    }
    if (token.kind == kSpreadTokenLeg) {
      values.push_back(legs[LegIndex(token.leg)]);
      continue;
    }
    if (values.empty()) return false;
    // The right operand was pushed last and comes off first; swapping the two would turn A-B into
    // B-A.
    const double right = values.back();
    values.pop_back();
    if (values.empty()) return false;
    const double left = values.back();
    values.pop_back();
    switch (token.op) {
      case '*': values.push_back(left * right); break;
      case '+': values.push_back(left + right); break;
      case '-': values.push_back(left - right); break;
      case '/':
        if (right == 0) return false;
        values.push_back(left / right);
        break;
      default: break;  // a parenthesis left in the list takes its operands
    }
  }
  if (values.empty()) return false;
  result = values.back();
  return true;
}

int BuildSpreadKey(const char* formula, const char legIds[4][101], char out[101]) {
  std::string key;
  if (formula != nullptr) {
    for (const char* p = formula; *p != '\0'; ++p) {
      if (IsLegLetter(*p)) key += std::string(legIds[LegIndex(*p)], strnlen(legIds[LegIndex(*p)], 100));
      else key += *p;
    }
  }
  // 100 characters and the terminator just fill the 101 bytes of out; a null formula gives an
  // empty string.
  const std::size_t n = key.size() < 100 ? key.size() : 100;
  std::memcpy(out, key.data(), n);
  out[n] = '\0';
  return 1;
}

}  // namespace autoorder
