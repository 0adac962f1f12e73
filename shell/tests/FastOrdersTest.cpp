// The fast order window's checks and quick operations as the stand-in
// serves them, over a scripted quote, commodity, settings and hub: the
// price of each kind on the tick and inside the limits, the size from the
// default quantity and the ratio, the automatic offset against what is
// held, the back-hand's two orders, the refusals' UTF-8 texts and the
// cancels and closes of the quick operations.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <korvane/ContractKey.h>

#include "FastOrders.h"

namespace {

// The contract in text form. The scripted quote answers for this exact string only, and the
// default quantities and most working orders are keyed by it too.
constexpr char kFastCopper[] = "SHFE|F|CU|2309";

// The five values of a placed order that the tests compare. Prices are compared exactly, which
// works because the expected prices are whole numbers.
struct FastPlaced {
  char direct, offset, type;
  double price;
  std::int32_t qty;
  bool operator==(const FastPlaced& o) const {
    return direct == o.direct && offset == o.offset && type == o.type && price == o.price && qty == o.qty;
  }
};
// GoogleTest finds this by argument-dependent lookup and prints it when a comparison fails: a buy
// to close 2 at 101 reads "BC2 101x2" rather than as raw bytes.
void PrintTo(const FastPlaced& p, std::ostream* os) {
  *os << p.direct << p.offset << p.type << " " << p.price << "x" << p.qty;
}

// Each test gets a new fixture, so the recording vectors start empty. A test scripts the world by
// setting fields, calls `fast`, then reads `placed`, `cancelled` and `logged`.
class FastOrdersServed : public ::testing::Test {
 protected:
  // The lambdas capture `this` and read the fields when called, not when built, so a test can
  // change the quote, holdings or switches between two checks on the same `fast`.
  standin::FastOrders::Sources Sources() {
    standin::FastOrders::Sources s;
    s.quote = [this](const std::string& contract, standin::FastQuote& out) {
      if (!hasQuote || contract != kFastCopper) return false;
      out = quote;
      return true;
    };
    s.commodity = [this](const korvane::TOrderInsert&, double& t, char& cover) {
      t = tick;
      cover = coverMode;
      return true;
    };
    // A contract without an entry yields 0, which stands for "no default set"; the size then falls
    // back to 1.
    s.defaultQty = [this](const std::string& contract) {
      const auto found = defaults.find(contract);
      return found != defaults.end() ? found->second : 0;
    };
    // Only the bare user number has holdings; the same goes for working orders below. A number
    // still wrapped in carets would find nothing.
    s.positions = [this](const std::string& user, const std::string&) {
      return user == "10001" ? held : std::vector<standin::FastPosition>{};
    };
    s.working = [this](const std::string& user) {
      return user == "10001" ? working : std::vector<standin::FastWorkingOrder>{};
    };
    // An id of 0 means refused, and a refused order is not recorded, so `placed` holds accepted
    // orders only. Accepted ids start at 7001 and so can't be mistaken for a refusal.
    s.place = [this](const korvane::TOrderInsert& o) {
      if (refuse) return 0;
      placed.push_back({o.Direct, o.Offset, o.OrderType, o.OrderPrice, o.OrderQty});
      return std::int32_t(7000 + placed.size());
    };
    s.cancel = [this](std::int32_t id) {
      cancelled.push_back(id);
      return 0;
    };
    s.clearPosCancel = [this] { return clearPosCancel; };
    s.openQtyType = [this] { return openQtyType; };
    s.log = [this](const std::string& line) { logged.push_back(line); };
    return s;
  }
  // OrderQty stays 0 from the zeroed record, so the quantity in `placed` has to come from the
  // check itself. The contract goes in as a key, while the quote source expects the text form, so
  // pricing also depends on the conversion back.
  static korvane::TOrderInsert Order(char direct, char offset = 'N', double price = 0) {
    korvane::TOrderInsert o{};
    std::strcpy(o.UserNo, "10001");
    std::strcpy(o.Sign, "SIM");
    korvane::ContractTextToKey(kFastCopper, o.Contract);
    o.OrderWay = 'F';
    o.OrderType = '2';
    o.Direct = direct;
    o.Offset = offset;
    o.Hedge = 'T';
    o.OrderPrice = price;
    return o;
  }
  // The sign and contract match those of Order(), so only direction and quantity decide whether a
  // position counts for an order.
  standin::FastPosition Held(char direct, std::int32_t qty, std::int32_t earlier = 0) {
    standin::FastPosition p;
    p.sign = "SIM";
    p.contract = kFastCopper;
    p.direct = direct;
    p.qty = qty;
    p.earlier = earlier;
    return p;
  }

  // Last, bid and ask are all different, so a price taken from the wrong side shows up at once.
  standin::FastQuote quote = [] {
    standin::FastQuote q;
    q.last = 100, q.bid = 99, q.ask = 101;
    q.hasLast = q.hasBid = q.hasAsk = true;
    return q;
  }();
  bool hasQuote = true;
  double tick = 1;
  char coverMode = 'C';
  std::map<std::string, std::int32_t> defaults;
  std::vector<standin::FastPosition> held;
  std::vector<standin::FastWorkingOrder> working;
  bool refuse = false, clearPosCancel = false;
  int openQtyType = 0;
  std::vector<FastPlaced> placed;
  std::vector<std::int32_t> cancelled;
  std::vector<std::string> logged;
  // Declared last, so the fields its sources read are initialised before it is built.
  standin::FastOrders fast{Sources()};
};

// Ticks move a buy up and a sell down: counterparty buy is ask 101 + 2 = 103, while own-side sell
// with -1 goes from 101 up to 102. With a limit of 104, 101 + 5 = 106 is held at 104. A limit of 0
// means none.
TEST_F(FastOrdersServed, TheKindAndTicksPriceTheOrderOnTheTickInsideTheLimits) {
  struct Row {
    const char* name;
    char direct;
    std::int32_t kind, ticks;
    double limitUp, price, given;
    char type;
  } rows[] = {
      {"last", 'B', 0, 0, 0, 100, 0, '2'},
      {"counterparty buy two ticks up", 'B', 1, 2, 0, 103, 0, '2'},
      {"own side sell one tick less down", 'S', 2, -1, 0, 102, 0, '2'},
      {"counterparty sell", 'S', 1, 0, 0, 99, 0, '2'},
      {"market", 'B', 3, 0, 0, 0, 0, '1'},
      {"the given price, on the tick", 'B', 4, 0, 0, 4998, 4998.2, '2'},
      {"held at the upper limit", 'B', 1, 5, 104, 104, 0, '2'},
  };
  for (const Row& r : rows) {
    placed.clear();
    quote.limitUp = r.limitUp;
    const auto out = fast.Check(Order(r.direct, 'O', r.given), r.kind, r.ticks, false, false, 1, false);
    ASSERT_EQ(out.code, 0) << r.name << ": " << out.text;
    ASSERT_EQ(placed.size(), 1u) << r.name;
    EXPECT_EQ(placed[0].price, r.price) << r.name;
    EXPECT_EQ(placed[0].type, r.type) << r.name;
    EXPECT_EQ(out.values.OrderPrice, r.price) << r.name;
  }
  quote.limitUp = 0;
  quote.limitDown = 98;
  placed.clear();
  // The sell starts from bid 99, and four ticks down would be 95, below the lower limit of 98.
  EXPECT_EQ(fast.Check(Order('S', 'O'), 1, 4, false, false, 1, false).code, 0);
  EXPECT_EQ(placed.at(0).price, 98) << "held at the lower limit";
}

TEST_F(FastOrdersServed, TheDefaultQuantityTimesTheRatioSizesTheOrder) {
  defaults[kFastCopper] = 3;
  // 3 × 1.5 = 4.5, which becomes 5.
  EXPECT_EQ(fast.Check(Order('B', 'O'), 0, 0, false, false, 1.5, false).code, 0);
  defaults.clear();
  EXPECT_EQ(fast.Check(Order('B', 'O'), 0, 0, false, false, 1, false).code, 0);
  EXPECT_EQ(fast.Check(Order('B', 'O'), 0, 0, false, false, 0.1, false).code, 0);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].qty, 5);
  EXPECT_EQ(placed[1].qty, 1) << "no default: 1";
  EXPECT_EQ(placed[2].qty, 1) << "at least 1";
}

TEST_F(FastOrdersServed, AnAutomaticOffsetClosesWhatIsHeldOppositeAndACloseTakesNoMore) {
  defaults[kFastCopper] = 5;
  held = {Held('S', 2)};
  // The buy finds 2 short, so it turns into a close, and the default of 5 is cut to those 2. With
  // nothing held, the same order opens the full 5.
  const auto out = fast.Check(Order('B', 'N'), 1, 0, true, false, 1, false);
  EXPECT_EQ(out.code, 0) << out.text;
  EXPECT_EQ(out.values.Offset, 'C');
  EXPECT_EQ(out.values.OrderQty, 2);
  held.clear();
  EXPECT_EQ(fast.Check(Order('B', 'N'), 1, 0, true, false, 1, false).code, 0);
  held = {Held('B', 1)};
  EXPECT_EQ(fast.Check(Order('B', 'C'), 1, 0, false, false, 1, false).code, 1) << "nothing short to close";
  // With this cover mode the automatic offset is not resolved: the order keeps 'N' and its full 5.
  coverMode = 'N';
  EXPECT_EQ(fast.Check(Order('B', 'N'), 1, 0, true, false, 1, false).code, 0);
  const std::vector<FastPlaced> want = {{'B', 'C', '2', 101, 2}, {'B', 'O', '2', 101, 5}, {'B', 'N', '2', 101, 5}};
  EXPECT_EQ(placed, want);
}

// No default quantity is set, which alone would give 1, so the 2 in both orders comes from the
// position. With no position there is nothing to reverse, and the check refuses.
TEST_F(FastOrdersServed, ABackHandClosesTheWholePositionAndOpensTheSameTheOtherWay) {
  held = {Held('B', 2)};
  const auto out = fast.Check(Order('S', 'C'), 2, 0, false, false, 1, true);
  EXPECT_EQ(out.code, 0) << out.text;
  const std::vector<FastPlaced> want = {{'S', 'C', '2', 101, 2}, {'S', 'O', '2', 101, 2}};
  EXPECT_EQ(placed, want);
  EXPECT_EQ(out.values.Offset, 'C') << "the first placed order's values";
  held.clear();
  EXPECT_EQ(fast.Check(Order('S', 'C'), 2, 0, false, false, 1, true).code, 1);
}

TEST_F(FastOrdersServed, RefusalsCarryAUtf8TextAndTheUnservedFlagsAreLoggedOnce) {
  hasQuote = false;
  auto out = fast.Check(Order('B', 'O'), 1, 0, false, false, 1, false);
  EXPECT_EQ(out.code, 1);
  EXPECT_EQ(out.text, "\xe6\x97\xa0\xe8\xa1\x8c\xe6\x83\x85\xef\xbc\x8c\xe4\xb8\x8d\xe8\x83\xbd\xe5\xae\x9a\xe4\xbb\xb7");
  hasQuote = true;
  refuse = true;
  out = fast.Check(Order('B', 'O'), 1, 0, false, false, 1, false);
  EXPECT_EQ(out.code, 1);
  EXPECT_FALSE(out.text.empty());
  refuse = false;
  openQtyType = 2;
  // Both flags are raised twice, yet each may leave one log line only, as the counts below verify.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(fast.Check(Order('B', 'O'), 1, 0, false, true, 1, false).code, 0);
  std::size_t ctrl = 0, types = 0;
  for (const std::string& line : logged) {
    ctrl += line.find("Ctrl") != std::string::npos;
    types += line.find("types 1 and 2") != std::string::npos;
  }
  EXPECT_EQ(ctrl, 1u);
  EXPECT_EQ(types, 1u);
  EXPECT_EQ(placed.size(), 2u) << "sized as type 0";

  // The answer ServiceHost writes into 0x6154.
  hasQuote = false;
  // Filled beforehand, so the text found below must have been written by Answer.
  char text[201] = "x";
  korvane::TOrderCheckValues values{};
  std::uint8_t extra[90] = {};
  extra[4] = 0x10;
  EXPECT_EQ(fast.Answer(Order('B', 'O', 12), extra, 1, text, &values, 1, 0, 0, 0), 1);
  EXPECT_NE(std::string(text).find("\xe8\xa1\x8c\xe6\x83\x85"), std::string::npos);
  EXPECT_EQ(values.OrderPrice, 12) << "a refusal echoes the order";
}

// Two conditions must hold together: OrderWay 'F' and bit 0x10 in byte 4 of the extra data.
TEST_F(FastOrdersServed, OnlyFastOrdersWithTheSendFlagAreServedHere) {
  std::uint8_t extra[90] = {};
  EXPECT_FALSE(standin::FastOrders::IsFastOrder(Order('B'), extra));
  extra[4] = 0x10;
  EXPECT_TRUE(standin::FastOrders::IsFastOrder(Order('B'), extra));
  korvane::TOrderInsert other = Order('B');
  other.OrderWay = 'k';
  EXPECT_FALSE(standin::FastOrders::IsFastOrder(other, extra));
}

// The operation is a bit value: 1 takes all orders, 2 buys, 4 sells, 8 opens, 16 closes, 32
// buy-opens and 64 buy-closes; 256 closes positions. An empty contract means every contract, so 4
// gives 12 and 13, but only 12 once the contract is named.
TEST_F(FastOrdersServed, QuickOperationsCancelTheirOrdersAndTheClearClosesAtTheOppositeBest) {
  working = {{11, kFastCopper, 'B', 'O', 1}, {12, kFastCopper, 'S', 'O', 2}, {13, "DCE|F|M|2309", 'S', 'C', 3},
             {14, kFastCopper, 'B', 'C', 4}};
  struct Row {
    std::uint32_t operation;
    const char* contract;
    std::vector<std::int32_t> ids;
  } rows[] = {
      {1, "", {11, 12, 13, 14}}, {2, "", {11, 14}}, {4, "", {12, 13}}, {8, "", {11, 12}},
      {16, "", {13, 14}},        {32, "", {11}},     {64, "", {14}},     {4, kFastCopper, {12}},
  };
  for (const Row& r : rows) {
    cancelled.clear();
    EXPECT_EQ(fast.QuickOperation(r.operation, "^10001^", r.contract), 0) << r.operation;
    EXPECT_EQ(cancelled, r.ids) << r.operation;
  }
  EXPECT_TRUE(placed.empty());

  cancelled.clear();
  // The long 2 is sold at bid 99 and the short 1 bought back at ask 101.
  held = {Held('B', 2, 2), Held('S', 1)};
  EXPECT_EQ(fast.QuickOperation(256, "^10001^", ""), 0);
  EXPECT_TRUE(cancelled.empty()) << "bClearPosCancel off";
  const std::vector<FastPlaced> closes = {{'S', 'C', '2', 99, 2}, {'B', 'C', '2', 101, 1}};
  EXPECT_EQ(placed, closes);
  placed.clear();
  // Now the clear also cancels working orders, but only those of the named contract: 13 belongs to
  // another one and stays.
  clearPosCancel = true;
  EXPECT_EQ(fast.QuickOperation(256, "^10001^", kFastCopper), 0);
  EXPECT_EQ(cancelled, (std::vector<std::int32_t>{11, 12, 14})) << "the contract's orders first";
  EXPECT_EQ(placed, closes);
}

}  // namespace
