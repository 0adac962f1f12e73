// The spread-formula evaluator: a self-defined spread's formula over the
// legs A to D (A-B, 2*A-3*B, (A+B)*2 ...) read into tokens, put in postfix
// order by operator priority, evaluated for given leg values, and the
// spread's contract id built by putting each leg's id in place of its
// letter. Free functions without state; every failure is a false result
// and the caller shows its own text.
#pragma once
#include <deque>

namespace autoorder {

struct SpreadToken {
  char op = 0;        // ( ) * + - /  (kind 0)
  double value = 0;   // kind 1
  char leg = 0;       // 'A'..'D'     (kind 2)
  int kind = 0;       // 0 operator, 1 number, 2 leg
};

enum : int { kSpreadTokenOperator = 0, kSpreadTokenNumber = 1, kSpreadTokenLeg = 2 };

using SpreadTokens = std::deque<SpreadToken>;

bool IsOperator(char c);
bool IsParen(char c);
bool IsLegLetter(char c);
bool IsDigitChar(char c);
// 'B' 1, 'C' 2, 'D' 3, anything else 0.
int LegIndex(char c);
// '(' and ')' -1, '*' and '/' 1, anything else 0.
int OperatorPriority(char c);

// True when the whole text was read and gave at least one token. A ')'
// that closes no '(' fails here, so the conversion never looks below the
// bottom of its stack; an unclosed '(' tokenizes and fails in the
// evaluation.
bool TokenizeFormula(SpreadTokens& tokens, const char* formula);
// Empties the infix list and appends the postfix order to the output.
void FormulaToPostfix(SpreadTokens& infix, SpreadTokens& postfix);
// One step of the conversion for the operator c.
void PushOperator(char c, SpreadTokens& stack, SpreadTokens& output);
// Evaluates a copy of the postfix list; true and the result on success.
bool EvaluatePostfix(const SpreadTokens& postfix, double& result, const double legs[4]);
// The formula with each leg letter replaced by that leg's contract id, cut
// to 100 characters; always 1.
int BuildSpreadKey(const char* formula, const char legIds[4][101], char out[101]);
// The name the spread definition dialog's side knows it by.
inline int FormulaToSpreadKey(const char* formula, const char legIds[4][101], char out[101]) {
  return BuildSpreadKey(formula, legIds, out);
}

}  // namespace autoorder
