// The spread-formula evaluator over the trial leg values the spread
// definition dialog checks a formula with, and the spread key it builds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SpreadFormula.h"

namespace autoorder_spread_formula_test {

using autoorder::SpreadTokens;

// Four different values in the order A to D, so a leg read from the wrong place changes the
// result.
constexpr double kTrialLegs[4] = {1.1, 1.2, 1.3, 1.4};

enum class Outcome { kValue, kFailsToEvaluate, kFailsToTokenize };

struct FormulaCase {
  const char* formula;
  Outcome outcome;
  // Compared only for kValue; the rows that fail carry a 0 nobody reads.
  double value;
};

// The whole road the dialog takes: tokens, postfix, value.
Outcome RunFormula(const char* formula, double& value) {
  SpreadTokens infix, postfix;
  if (!autoorder::TokenizeFormula(infix, formula)) return Outcome::kFailsToTokenize;
  autoorder::FormulaToPostfix(infix, postfix);
  // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and so do not
  // compile in a function that returns one.
  EXPECT_TRUE(infix.empty()) << formula;
  return autoorder::EvaluatePostfix(postfix, value, kTrialLegs) ? Outcome::kValue : Outcome::kFailsToEvaluate;
}

TEST(AutoOrderSpreadFormula, TrialLegValuesThroughTokensPostfixAndEvaluation) {
  // The expected values do the same arithmetic in C++ doubles, with the same precedence and
  // grouping. A/(B-B) fails on its zero divisor. A*-B becomes A * B - in postfix, where '*' finds
  // only one operand. (A-B fails on the '(' left at the end of the list, which finds only the one
  // difference.
  const FormulaCase cases[] = {
      {"A-B", Outcome::kValue, 1.1 - 1.2},
      {"(A+B)*2", Outcome::kValue, (1.1 + 1.2) * 2},
      {"A-B*2", Outcome::kValue, 1.1 - 1.2 * 2},
      {"A-B-C", Outcome::kValue, 1.1 - 1.2 - 1.3},
      {"2*A-3*B", Outcome::kValue, 2 * 1.1 - 3 * 1.2},
      {"A/B+D", Outcome::kValue, 1.1 / 1.2 + 1.4},
      {"A/(B-B)", Outcome::kFailsToEvaluate, 0},
      {"-A", Outcome::kFailsToEvaluate, 0},
      {"A*-B", Outcome::kFailsToEvaluate, 0},
      {"(A-B", Outcome::kFailsToEvaluate, 0},
      {"AB", Outcome::kFailsToTokenize, 0},
      {"A2", Outcome::kFailsToTokenize, 0},
      {"2A", Outcome::kFailsToTokenize, 0},
      {"A B", Outcome::kFailsToTokenize, 0},
      {"a-b", Outcome::kFailsToTokenize, 0},
      {"E-A", Outcome::kFailsToTokenize, 0},
      {"", Outcome::kFailsToTokenize, 0},
      // A ')' that closes nothing never reaches the conversion.
      {"A-B)", Outcome::kFailsToTokenize, 0},
      {"A-B)+C", Outcome::kFailsToTokenize, 0},
      {")", Outcome::kFailsToTokenize, 0},
      {"(A))-(B", Outcome::kFailsToTokenize, 0},
      {"(A)-(B)", Outcome::kValue, 1.1 - 1.2},
      {"1.2.3", Outcome::kValue, 1.2},
      {"A*1.5.5", Outcome::kValue, 1.1 * 1.5},
  };
  for (const FormulaCase& c : cases) {
    // No row expects -999, so a success that never wrote the value would show in the comparison.
    double value = -999;
    EXPECT_EQ(RunFormula(c.formula, value), c.outcome) << '"' << c.formula << '"';
    if (c.outcome == Outcome::kValue) EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.formula << '"';
  }
  double value = 0;
  ASSERT_EQ(RunFormula("A-B", value), Outcome::kValue);
  // 1.1 and 1.2 have no exact binary form, so their difference is only close to -0.1 and needs a
  // tolerance.
  EXPECT_NEAR(value, -0.1, 1e-15);
  ASSERT_EQ(RunFormula("(A+B)*2", value), Outcome::kValue);
  EXPECT_NEAR(value, 4.6, 1e-15);
}

TEST(AutoOrderSpreadFormula, TokensCarryTheirKindAndOnlyTheirOwnField) {
  SpreadTokens tokens;
  ASSERT_TRUE(autoorder::TokenizeFormula(tokens, "2.5*C-(D)"));
  // The seven are 2.5, '*', C, '-', '(', D and ')', which gives the indexes used below.
  ASSERT_EQ(tokens.size(), 7u);
  EXPECT_EQ(tokens[0].kind, autoorder::kSpreadTokenNumber);
  EXPECT_EQ(tokens[0].value, 2.5);
  // Fields that do not belong to the token's kind keep the zero they were initialized with.
  EXPECT_EQ(tokens[0].op, 0);
  EXPECT_EQ(tokens[1].kind, autoorder::kSpreadTokenOperator);
  EXPECT_EQ(tokens[1].op, '*');
  EXPECT_EQ(tokens[2].kind, autoorder::kSpreadTokenLeg);
  EXPECT_EQ(tokens[2].leg, 'C');
  EXPECT_EQ(tokens[2].value, 0);
  EXPECT_EQ(tokens[4].op, '(');
  EXPECT_EQ(tokens[6].op, ')');
  // Equal priorities group to the left; the postfix of A-B+C.
  SpreadTokens infix, postfix;
  ASSERT_TRUE(autoorder::TokenizeFormula(infix, "A-B+C"));
  autoorder::FormulaToPostfix(infix, postfix);
  std::string order;
  for (const auto& t : postfix) order += t.kind == autoorder::kSpreadTokenLeg ? t.leg : t.op;
  // The '+' pushes out the waiting '-' before it goes on the stack. Grouping to the right would
  // give ABC+-, which is A-(B+C).
  EXPECT_EQ(order, "AB-C+");
  EXPECT_EQ(autoorder::LegIndex('A'), 0);
  EXPECT_EQ(autoorder::LegIndex('D'), 3);
  // 0 stands for A and for every character that is no leg, so the index alone does not tell
  // whether a leg was given.
  EXPECT_EQ(autoorder::LegIndex('x'), 0);
  EXPECT_EQ(autoorder::OperatorPriority('('), -1);
  EXPECT_EQ(autoorder::OperatorPriority('/'), 1);
  EXPECT_EQ(autoorder::OperatorPriority('+'), 0);
}

TEST(AutoOrderSpreadFormula, TheSpreadKeyPutsEachLegsIdInPlaceOfItsLetter) {
  // Each id has room for 100 characters and a terminator. Legs C and D stay empty, as no row names
  // them.
  char legs[4][101] = {};
  std::strcpy(legs[0], "X");
  std::strcpy(legs[1], "Y");
  char key[101];
  struct Row {
    const char* formula;
    const char* key;
  };
  const Row rows[] = {{"A-B", "X-Y"}, {"2*A-3*B", "2*X-3*Y"}, {"(A+B)/2", "(X+Y)/2"}, {"", ""}};
  for (const Row& row : rows) {
    // The filling leaves no zero byte in the buffer, so a matching string shows that the function
    // wrote its own terminator.
    std::memset(key, '#', sizeof key);
    EXPECT_EQ(autoorder::BuildSpreadKey(row.formula, legs, key), 1);
    EXPECT_STREQ(key, row.key);
  }
  // Two 60-character ids: cut to 100 characters and terminated.
  std::memset(legs[0], 'P', 60);
  std::memset(legs[1], 'Q', 60);
  legs[0][60] = legs[1][60] = '\0';
  std::memset(key, '#', sizeof key);
  EXPECT_EQ(autoorder::FormulaToSpreadKey("A-B", legs, key), 1);
  EXPECT_EQ(std::strlen(key), 100u);
  // 60 characters of the first id, the '-' and 39 of the second make 100, so the cut falls inside
  // the second id.
  EXPECT_EQ(std::string(key), std::string(60, 'P') + "-" + std::string(39, 'Q'));
}

}  // namespace autoorder_spread_formula_test
