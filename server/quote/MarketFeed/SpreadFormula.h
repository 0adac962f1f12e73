// The formula of a self-defined spread: an arithmetic expression over the
// leg letters A to D and decimal numbers with + - * / and parentheses,
// compiled once to postfix order and evaluated for every leg update.
#pragma once
#include <deque>

namespace marketfeed {

struct SpreadToken {
  enum Kind { kOperator = 0, kNumber = 1, kLeg = 2 };
  char op = 0;        // kOperator: ( ) * + - /
  double value = 0;   // kNumber
  char leg = 0;       // kLeg: 'A' to 'D'
  Kind kind = kOperator;
};
using SpreadTokens = std::deque<SpreadToken>;

// Appends the tokens of the formula; false on a character that fits no
// token (a blank, a lower-case letter, a letter after D, a letter or number
// not followed by an operator or the end) or when no token came out. Tokens
// read before an error stay appended.
bool TokenizeSpreadFormula(SpreadTokens& tokens, const char* formula);
// Consumes tokens into postfix order (shunting-yard; * and / bind tighter,
// equal operators associate to the left). A ')' without its '(' is dropped.
void ToPostfix(SpreadTokens& tokens, SpreadTokens& postfix);
// Evaluates with legs[0..3] for A to D. False for an operator without two
// values, a division by exactly 0 or nothing left; result is then untouched.
bool EvalSpreadFormula(const SpreadTokens& postfix, double* result, const double legs[4]);
// The formula with every letter A to D replaced by that leg's code, cut to
// 100 characters.
bool SubstituteSpreadLegs(const char* formula, const char legCodes[4][101], char out[101]);

}  // namespace marketfeed
