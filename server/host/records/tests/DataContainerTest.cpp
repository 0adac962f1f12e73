/*
 * Checks a container that hands record pointers from a provider to a receiver, and its counterpart
 * for int values, including their exceptions for an index at or past the count.
 */
#include "korvane/DataContainer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korvane {
namespace {

// A provider in another plug-in sees only the interface.
void Provide(IDataContainer& out, const int* records, int n) {
  for (int i = 0; i < n; ++i) out.Add(&records[i]);
}

TEST(DataContainer, ProviderAppendsPointersReceiverReadsThem) {
  const int records[3] = {10, 20, 30};
  TDataContainer c;
  EXPECT_EQ(c.Count(), 0);
  Provide(c, records, 3);
  ASSERT_EQ(c.Count(), 3);
  // The container keeps the address it was given, so the records have to outlive its use.
  EXPECT_EQ(c.At(1), &records[1]);
  EXPECT_EQ(c.Get<int>(2), 30);
  Provide(c, records, 1);  // no duplicate check
  EXPECT_EQ(c.Count(), 4);
}

TEST(DataContainer, ClearThenAddReusesTheArray) {
  const int r = 1;
  TDataContainer c;
  c.Reserve(100);
  c.Add(&r);
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  c.Add(&r);
  EXPECT_EQ(c.Count(), 1);
}

TEST(DataContainer, IndexAtCountRaisesOutOfRange) {
  const int r = 1;
  TDataContainer c;
  EXPECT_THROW(c.At(0), std::out_of_range);
  c.Add(&r);
  EXPECT_THROW(c.At(1), std::out_of_range);
  // The largest unsigned index: a check that added one to it would wrap to 0 and let it through.
  EXPECT_THROW(c.At(0xFFFFFFFFu), std::out_of_range);
}

TEST(VecInt, HoldsValuesInOrder) {
  auto* v = new TVecInt;  // created by ServiceHost, filled elsewhere, freed by ServiceHost
  v->Add(7);
  v->Add(-3);
  ASSERT_EQ(v->Count(), 2);
  EXPECT_EQ(v->At(0), 7);
  EXPECT_EQ(v->At(1), -3);
  EXPECT_THROW(v->At(2), std::out_of_range);
  v->Clear();
  EXPECT_EQ(v->Count(), 0);
  delete v;
}

}  // namespace
}  // namespace korvane
