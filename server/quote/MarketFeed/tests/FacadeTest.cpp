// The facade's source selection and subscriber hand-over, over recording
// sources.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "IVornApiStubs.h"
#include "VornExport.h"

namespace {

struct Spi : korvane::IVQuoteEventSpi {};
struct FuncSpi : korvane::IVQuoteFuncSpi {};

class Source : public korvane::stubs::IVornApiStub {
 public:
  explicit Source(char type) : type_(type) {}
  virtual ~Source() = default;
  std::int32_t RegisterSpi(korvane::IVQuoteEventSpi* s) override { return events.insert(s).second ? 1 : 0; }
  std::int32_t UnregisterSpi(korvane::IVQuoteEventSpi* s) override { return static_cast<int>(events.erase(s)); }
  std::int32_t RegisterFuncSpi(korvane::IVQuoteFuncSpi* s) override { return funcs.insert(s).second ? 1 : 0; }
  std::int32_t UnregisterFuncSpi(korvane::IVQuoteFuncSpi* s) override { return static_cast<int>(funcs.erase(s)); }
  std::int32_t SetCompany(char type, const char* company, std::uint16_t) override {
    companies.push_back(std::string(1, type) + company);
    return 0;
  }
  std::int32_t SwitchSource(char type, const char*, std::uint16_t) override {
    type_ = type;
    events.clear();
    return 0;
  }
  char GetSourceType() override { return type_; }
  std::int32_t Stop() override { return ++stops; }
  bool IsReady() override { return true; }

  std::set<korvane::IVQuoteEventSpi*> events;
  std::set<korvane::IVQuoteFuncSpi*> funcs;
  std::vector<std::string> companies;
  int stops = 0;

 private:
  char type_;
};

std::map<char, Source*>& Sources() {
  static std::map<char, Source*> sources;
  return sources;
}

// Source 0 is made on first use; others only when a test put them there.
korvane::IVornApi* Make(char type) {
  auto it = Sources().find(type);
  if (it != Sources().end()) return it->second;
  if (type != 0) return nullptr;
  return Sources()[0] = new Source(0);
}

class Facade : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& [type, s] : Sources()) delete s;
    Sources().clear();
  }
  marketfeed::TVornApiExport facade{&Make};
  Spi a, b;
  FuncSpi f;
};

TEST_F(Facade, NoSourceAnswersZeroAndKeepsTheSubscribers) {
  EXPECT_EQ(facade.RegisterSpi(&a), 1);
  EXPECT_EQ(facade.RegisterSpi(nullptr), 0);
  EXPECT_EQ(facade.RegisterFuncSpi(&f), 1);
  EXPECT_FALSE(facade.IsReady());
  EXPECT_EQ(facade.GetSourceType(), 0);
  // Type 3, and types whose source does not exist, select nothing.
  for (char type : {'\3', '\1', '\2', '\4', '\x7f'}) {
    EXPECT_EQ(facade.SetCompany(type, "C", 2052), 0);
    EXPECT_EQ(facade.Current(), nullptr);
  }
  EXPECT_EQ(facade.SetCompany(0, "0101", 2052), 0);
  Source* s0 = Sources()[0];
  ASSERT_NE(s0, nullptr);
  EXPECT_TRUE(facade.IsReady());
  EXPECT_EQ(s0->events.count(&a), 1u);  // handed over
  EXPECT_EQ(s0->funcs.count(&f), 1u);
  EXPECT_EQ(s0->companies, std::vector<std::string>{std::string(1, '\0') + "0101"});
}

TEST_F(Facade, SwitchingHandsTheRightSubscribersOver) {
  Sources()[1] = new Source(1);
  Sources()[4] = new Source(4);
  facade.RegisterSpi(&a);
  facade.SetCompany(1, "C1", 2052);
  Source* s1 = Sources()[1];
  facade.RegisterSpi(&b);
  facade.RegisterFuncSpi(&f);  // a source is current: it stays with it
  EXPECT_EQ(s1->events.size(), 2u);
  EXPECT_EQ(facade.SwitchSource(1, "C1", 2052), -1);
  EXPECT_EQ(facade.SwitchSource(4, "C4", 2052), 0);
  Source* s4 = Sources()[4];
  EXPECT_EQ(facade.Current(), s4);
  EXPECT_EQ(s4->events.size(), 2u);  // type 1 kept them remembered
  EXPECT_EQ(s4->funcs.count(&f), 0u);
  // Type 0 takes them and they are forgotten: a later type-4 start has none.
  facade.SwitchSource(0, "C0", 2052);
  EXPECT_EQ(Sources()[0]->events.size(), 2u);
  s4->events.clear();
  facade.SwitchSource(4, "C4", 2052);
  EXPECT_TRUE(s4->events.empty());
  // Type 3 leaves no source; Stop ends the current one.
  EXPECT_EQ(facade.SwitchSource(3, "", 2052), 0);
  EXPECT_EQ(facade.Current(), nullptr);
  facade.SetCompany(4, "C4", 2052);
  EXPECT_EQ(facade.Stop(), 0);
  EXPECT_EQ(s4->stops, 1);
  EXPECT_EQ(facade.Current(), nullptr);
  facade.SetCompany(4, "C4", 2052);
  EXPECT_EQ(facade.Current(), s4);  // the same object again
}

}  // namespace
