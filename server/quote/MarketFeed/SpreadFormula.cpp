#include "SpreadFormula.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace marketfeed {

namespace {

bool IsOperator(char c) { return c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/'; }
bool IsLeg(char c) { return c >= 'A' && c <= 'D'; }

int Precedence(char op) {
  switch (op) {
    case '*': case '/': return 1;
    case '(': case ')': return -1;
    default: return 0;
  }
}

SpreadToken Operator(char op) {
  SpreadToken t;
  t.kind = SpreadToken::kOperator;
  t.op = op;
  return t;
}

}  // namespace

bool TokenizeSpreadFormula(SpreadTokens& tokens, const char* formula) {
  if (formula == nullptr) return false;
  const char* p = formula;
  while (*p != 0) {
    if (IsOperator(*p)) {
      tokens.push_back(Operator(*p));
      ++p;
    } else if (IsLeg(*p)) {
      SpreadToken t;
      t.kind = SpreadToken::kLeg;
      t.leg = *p;
      tokens.push_back(t);
      ++p;
      if (*p != 0 && !IsOperator(*p)) return false;
    } else {
      const char* end = p;
      while ((*end >= '0' && *end <= '9') || *end == '.') ++end;
      SpreadToken t;
      t.kind = SpreadToken::kNumber;
      t.value = std::atof(std::string(p, end).c_str());
      if (*end != 0 && !IsOperator(*end)) return false;
      tokens.push_back(t);
      p = end;
    }
  }
  return !tokens.empty();
}

void ToPostfix(SpreadTokens& tokens, SpreadTokens& postfix) {
  std::vector<SpreadToken> stack;
  while (!tokens.empty()) {
    const SpreadToken t = tokens.front();
    tokens.pop_front();
    if (t.kind != SpreadToken::kOperator) {
      postfix.push_back(t);
      continue;
    }
    if (stack.empty() || t.op == '(') {
      if (t.op != ')') stack.push_back(t);  // a ')' on an empty stack closes nothing
      continue;
    }
    if (t.op == ')') {
      while (!stack.empty() && stack.back().op != '(') {
        postfix.push_back(stack.back());
        stack.pop_back();
      }
      if (!stack.empty()) stack.pop_back();  // its '('; none: the ')' is dropped
      continue;
    }
    while (!stack.empty() && Precedence(stack.back().op) >= Precedence(t.op)) {
      postfix.push_back(stack.back());
      stack.pop_back();
    }
    stack.push_back(t);
  }
  while (!stack.empty()) {
    postfix.push_back(stack.back());
    stack.pop_back();
  }
}

bool EvalSpreadFormula(const SpreadTokens& postfix, double* result, const double legs[4]) {
  std::vector<double> stack;
  for (const SpreadToken& t : postfix) {
    if (t.kind == SpreadToken::kNumber) {
      stack.push_back(t.value);
    } else if (t.kind == SpreadToken::kLeg) {
      stack.push_back(legs[t.leg - 'A']);
    } else {
      if (stack.empty()) return false;
      const double right = stack.back();
      stack.pop_back();
      if (stack.empty()) return false;
      const double left = stack.back();
      stack.pop_back();
      switch (t.op) {
        case '+': stack.push_back(left + right); break;
        case '-': stack.push_back(left - right); break;
        case '*': stack.push_back(left * right); break;
        case '/':
          if (right == 0) return false;
          stack.push_back(left / right);
          break;
        default: break;  // a parenthesis left over takes both values with it
      }
    }
  }
  if (stack.empty()) return false;
  if (result != nullptr) *result = stack.back();
  return true;
}

bool SubstituteSpreadLegs(const char* formula, const char legCodes[4][101], char out[101]) {
  std::string text;
  for (const char* p = formula != nullptr ? formula : ""; *p != 0; ++p) {
    if (IsLeg(*p))
      text.append(legCodes[*p - 'A'], strnlen(legCodes[*p - 'A'], 100));
    else
      text.push_back(*p);
  }
  if (text.size() > 100) text.resize(100);
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace marketfeed
