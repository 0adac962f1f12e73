// The optimisation's combinations: counted, split over the workers and
// keyed as the manager stores their results, against StrategyHost's own
// enumeration of a slice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "optimize/Combinations.h"

namespace {

using korvane::OptimizeResult;
using korvane::OptimizeTask;
using namespace korvane::quantlink;

// One parameter's range. In these tests type 0 is an integer, 1 a real and 2 a text.
struct P {
  std::uint8_t type;
  double start, end, step;
};
// Two parameter indexes and the letter of the relation that must hold between their values, first
// against second.
struct C {
  std::uint32_t a, b;
  char relation;
};

// Spreads each range over the task's parallel arrays, where index i means the same parameter in
// all of them. Nothing checks the length against those arrays, so callers must stay within their
// size.
OptimizeTask Task(const std::vector<P>& params, const std::vector<C>& constraints = {}) {
  OptimizeTask t{};
  t.ParamCount = static_cast<std::uint32_t>(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    t.Params[i].ValueType = params[i].type;
    t.Start[i] = params[i].start;
    t.End[i] = params[i].end;
    t.Step[i] = params[i].step;
  }
  t.ConstraintCount = static_cast<std::uint32_t>(constraints.size());
  for (std::size_t i = 0; i < constraints.size(); ++i) {
    t.Constraints[i].First = constraints[i].a;
    t.Constraints[i].Second = constraints[i].b;
    t.Constraints[i].Relation = constraints[i].relation;
  }
  return t;
}

// The 93 of the first case: 5 has four smaller values in 1 to 10, 10 has nine, and the eight
// values from 15 to 50 have all ten, so 4 + 9 + 80. The other rows fix the edges: bounds that give
// no value, steps of zero or less, and constraints that cannot be judged.
TEST(QuantLinkOptimize, CountsTheValidCombinations) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    OptimizeTask task;
    std::uint32_t count;
  } cases[] = {
      {"two ranges, value[0] < value[1]", Task({{0, 1, 10, 1}, {0, 5, 50, 5}}, {{0, 1, 'l'}}), 93},
      {"no constraint", Task({{0, 1, 10, 1}, {0, 5, 50, 5}}), 100},
      {"step 0: the start alone", Task({{0, 3, 9, 0}}), 1},
      {"start above the end: none", Task({{0, 9, 3, 1}}), 0},
      {"a negative step reads as 0", Task({{0, 3, 9, -1}}), 1},
      {"NaN bounds give no value", Task({{1, nan, 9, 1}}), 0},
      {"NaN end", Task({{1, 0, nan, 1}}), 0},
      {"a text parameter: three passes alike", Task({{2, 0, 2, 1}}), 3},
      {"a text parameter's constraint is StrategyHost's", Task({{2, 0, 2, 1}, {0, 1, 3, 1}}, {{0, 1, 'l'}}), 9},
      {"an unknown relation rejects all", Task({{0, 1, 3, 1}, {0, 1, 3, 1}}, {{0, 1, 'x'}}), 0},
      {"equality", Task({{0, 1, 3, 1}, {0, 1, 3, 1}}, {{0, 1, 'N'}}), 3},
      {"a parameter past the thirty", Task({{0, 1, 3, 1}}, {{0, 30, 'G'}}), 0},
      {"no parameters", Task({}), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CountValidCombinations(c.task), c.count) << c.name;
}

// A count equal to kMaxCombinations is therefore a ceiling and not an exact number: the second
// task has no valid combination at all and still reports it.
TEST(QuantLinkOptimize, CountsStopAtTheirCaps) {
  // 10^8 combinations, all valid: capped at ten million.
  EXPECT_EQ(CountValidCombinations(Task({{0, 1, 10000, 1}, {0, 1, 10000, 1}})), kMaxCombinations);
  // All rejected: twenty million rejections give ten million.
  EXPECT_EQ(CountValidCombinations(Task({{0, 1, 10000, 1}, {0, 1, 10000, 1}}, {{0, 1, 'x'}})), kMaxCombinations);
}

// In the first row 93 is split over 16 workers: 93 / 16 is 5, fifteen slices take 5 each, and the
// last takes its 5 plus the remainder of 13, which makes 18 from position 75. A maximum of 0
// workers still gives one slice, and no combinations give none.
TEST(QuantLinkOptimize, SlicesOverTheWorkers) {
  struct Case {
    std::uint32_t total, maxWorkers, threads;
    std::vector<WorkerSlice> slices;
  } cases[] = {
      {93, 32, 8,
       {{0, 5}, {5, 5}, {10, 5}, {15, 5}, {20, 5}, {25, 5}, {30, 5}, {35, 5}, {40, 5}, {45, 5}, {50, 5}, {55, 5},
        {60, 5}, {65, 5}, {70, 5}, {75, 18}}},
      {5, 16, 8, {{0, 5}}},
      {5, 0, 8, {{0, 5}}},
      {10, 2, 64, {{0, 5}, {5, 5}}},
      {0, 16, 8, {}},
  };
  for (const Case& c : cases) {
    const std::vector<WorkerSlice> got = SliceCombinations(c.total, c.maxWorkers, c.threads);
    // Has to be an ASSERT, since the loop below indexes the expected slices by the positions of
    // the actual ones.
    ASSERT_EQ(got.size(), c.slices.size()) << c.total << " over " << c.maxWorkers;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, c.slices[i].first) << i;
      EXPECT_EQ(got[i].count, c.slices[i].count) << i;
      sum += got[i].count;
    }
    EXPECT_EQ(sum, c.total);
  }
}

TEST(QuantLinkOptimize, SlicesHoldEveryValidCombinationOnce) {
  // Integer and real parameters with constraints: the slices, enumerated as
  // StrategyHost enumerates its range, cover the walk exactly.
  const OptimizeTask task = Task({{0, 1, 6, 1}, {1, 0.5, 3.0, 0.5}, {0, 2, 8, 2}}, {{0, 2, 'l'}, {1, 0, 'L'}});
  const std::uint32_t total = CountValidCombinations(task);
  // Asks for ten more than were counted, so that a walk longer than the count shows up as a size
  // mismatch.
  const std::vector<std::vector<double>> all = EnumerateCombinations(task, 0, total + 10);
  ASSERT_EQ(all.size(), total);
  std::vector<std::vector<double>> joined;
  for (const WorkerSlice& s : SliceCombinations(total, 32, 8)) {
    const auto rows = EnumerateCombinations(task, s.first, s.count);
    EXPECT_EQ(rows.size(), s.count);
    joined.insert(joined.end(), rows.begin(), rows.end());
  }
  // Compares order as well as content: a slice's `first` is a position among the valid
  // combinations, and the joined rows must follow the single walk.
  EXPECT_EQ(joined, all);
  // Checks the relations on the values themselves, independently of the count: 'l' is strictly
  // less, 'L' is less or equal.
  for (const auto& row : all) {
    EXPECT_LT(row[0], row[2]);
    EXPECT_LE(row[1], row[0]);
  }
}

// Value is filled by copying bytes, four for an integer and eight for anything else, so its first
// bytes hold what the type says. A text parameter given as 0 gets eight zero bytes, an empty text.
OptimizeResult Result(const std::vector<std::pair<std::uint8_t, double>>& values) {
  OptimizeResult r{};
  r.ParamCount = static_cast<std::uint32_t>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    r.Param[i].ValueType = values[i].first;
    if (values[i].first == 0) {
      const std::int32_t v = static_cast<std::int32_t>(values[i].second);
      std::memcpy(&r.Param[i].Value, &v, 4);
    } else {
      std::memcpy(&r.Param[i].Value, &values[i].second, 8);
    }
  }
  return r;
}

// Reals are printed with two decimals, so 0.101 and 0.104 share one key. An empty text leaves its
// place between the commas, which keeps the later values in position.
TEST(QuantLinkOptimize, ResultKeysPrintTheValues) {
  EXPECT_EQ(ResultKey(Result({{1, 0.101}})), "[0.10]");
  EXPECT_EQ(ResultKey(Result({{1, 0.104}})), "[0.10]");
  EXPECT_EQ(ResultKey(Result({{0, 10}, {1, 2.5}, {2, 0}, {0, -3}})), "[10,2.50,,-3]");
  EXPECT_EQ(ResultKey(Result({})), "[]");
  // Text order of the keys: "[10]" before "[2]".
  std::map<std::string, int> keys{{ResultKey(Result({{0, 2}})), 2}, {ResultKey(Result({{0, 10}})), 10}};
  // The comparison is by character, and '1' sorts before '2', so 10 comes first although it is the
  // larger number.
  EXPECT_EQ(keys.begin()->second, 10);
  // Thirty huge reals stay within 1,023 characters.
  std::vector<std::pair<std::uint8_t, double>> huge(30, {1, 1e300});
  // With two decimals 1e300 takes 304 characters, so thirty of them would need more than 9,000;
  // the key is cut at the limit.
  EXPECT_EQ(ResultKey(Result(huge)).size(), 1023u);
}

}  // namespace
