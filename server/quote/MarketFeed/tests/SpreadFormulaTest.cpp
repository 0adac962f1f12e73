// Self-defined spread formulas compiled and evaluated over their legs.
#include "QuoteBookFixture.h"

namespace {

using namespace mftest;

TEST(SpreadFormula, CompilesAndEvaluatesOverTheLegs) {
  // D is 0, so A/D fails to evaluate while A-D still gives 10.
  const double legs[4] = {10, 4, 1, 0};
  // Each row holds the formula, whether it tokenizes, whether it then evaluates, and its value.
  // Bad input can fail at either stage: "A B" yields no tokens, while "(A-B" tokenizes and fails
  // only in evaluation. An unmatched closing bracket is tolerated: "A-B)" is 10 - 4 = 6.
  const FormulaCase cases[] = {
      {"A-B", true, true, 6},           {"A-B*2", true, true, 2},      {"(A-B)*2", true, true, 12},
      {"A-B-C", true, true, 5},         {"(A+B)/2-C", true, true, 6},  {"2.5*A", true, true, 25},
      {"A*.5", true, true, 5},          {"(A)(B)", true, true, 4},     {"A-B)", true, true, 6},
      {"A/D", true, false, 0},          {"A-D", true, true, 10},       {"-A", true, false, 0},
      {"(A-B", true, false, 0},         {"A B", false, false, 0},      {"a-b", false, false, 0},
      {"A-E", false, false, 0},         {"", false, false, 0},         {"A2", false, false, 0},
  };
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.formula);
    SpreadTokens tokens, postfix;
    EXPECT_EQ(marketfeed::TokenizeSpreadFormula(tokens, c.formula), c.tokens);
    if (!c.tokens) continue;
    marketfeed::ToPostfix(tokens, postfix);
    // The conversion empties its input, so the tokens cannot be used again afterwards.
    EXPECT_TRUE(tokens.empty());
    double result = -1;
    EXPECT_EQ(marketfeed::EvalSpreadFormula(postfix, &result, legs), c.evaluates);
    EXPECT_DOUBLE_EQ(result, c.evaluates ? c.result : -1);  // untouched on failure
  }
  // The code puts the legs' codes in place of the letters, cut to 100.
  char codes[4][101] = {"DCE|F|M|2309", "DCE|F|M|2401", "", ""};
  char out[101];
  marketfeed::SubstituteSpreadLegs("(A-B)*2", codes, out);
  EXPECT_STREQ(out, "(DCE|F|M|2309-DCE|F|M|2401)*2");
  // Two 60-character codes and the minus make 121 characters, more than out can hold before its
  // terminator.
  std::string longCode(60, 'X');
  std::snprintf(codes[0], 101, "%s", longCode.c_str());
  marketfeed::SubstituteSpreadLegs("A-A", codes, out);
  EXPECT_EQ(std::strlen(out), 100u);
}

}  // namespace
