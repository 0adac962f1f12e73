// The grid order window's request: one click on the ladder or a market
// button filled by the order-type panel's kind, the window's lists and its
// quantity, or refused with the text that says why.
#include <cstring>
#include <functional>
#include <string>

#include "ClickTraderFixture.h"
#include "GridRequest.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/PipeRecords.h"

namespace clicktest {
namespace {

using clicktrader::OrderTypeParams;
using clicktrader::TGridOrderState;

// state_ describes a window whose request is accepted as it stands. A test row copies it and
// changes only what the row is about, so rows cannot affect one another.
class GridRequestTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    korvane::TLoginInfo login{};
    login.IsReady = 1;
    link_.SetUserLogin("U1", "S1", login);
    // The login has to be stored by now: state_.user borrows the record the link hands back, so
    // the link must outlive the state, and nothing here frees it.
    const void* record = nullptr;
    link_.Api()->GetUsers("U1", "S1", &record, 1, false);
    state_.user = static_cast<const korvane::TUserRecord*>(record);
    state_.contract = "DCE|F|m|2401";
    // 501 + 125 gives "#626", the validity text that the rows below expect to become ValidType
    // '0'.
    state_.validityText = L"#" + std::to_wstring(501 + 125);
    state_.quantityText = L"2";
    // With tick and denominator both 1, expected prices follow by plain addition: an offset of 3
    // moves 100 to 103.
    state_.format.tick = 1;
    state_.format.denominator = 1;
    link_.AddContract("DCE|F|m|2401", 'F');
    // The 'Z' contract is there for the attached order that must be refused with 323; the 'F' one
    // accepts it.
    link_.AddContract("SHFE|Z|cu|2401", 'Z');
  }
  TGridOrderState state_;
};

// The quotes lie around the usual click at 100: the last price 101 is above it, the bid 99 below
// it, and the ask is zero, so a condition on 'A' finds no quote and gives 290. A buy at 100
// therefore yields condition 'L' against the last price and 'G' against the bid.
korvane::TGridClickRec Click(std::uint32_t kind, char direction, double price) {
  korvane::TGridClickRec c{};
  c.kind = kind;
  c.direction = direction;
  c.price = price;
  c.last = {1, 101};
  c.bid = {1, 99};
  c.ask = {0, 0};
  return c;
}

TEST_F(GridRequestTest, EachKindFillsItsFields) {
  // Rows are filled by position. A refused row ends after result; the fields it leaves out are
  // zero and are not compared.
  struct Case {
    const char* name;
    korvane::TGridClickRec click;
    std::function<void(OrderTypeParams&, TGridOrderState&)> arrange;
    int result;
    char orderWay, orderType, strategy, condition, validType;
    // A limit stop keeps the clicked price as its trigger and moves the order price by the offset,
    // up for a buy and down for a sell: 100 and 3 give 103 or 97. The market stop has price 0 and
    // only the trigger. In the row with price mode 'L' the price is the offset alone, 2, while the
    // trigger stays at 100.
    double price, trigger;
    // 0x100 goes with autoOffset and 0x40 with the attached order. A market order that closes
    // loses 0x100 while a limit order that closes keeps it; both then have way 'p' instead of 'w'.
    std::uint32_t flags;
  };
  // k is captured by value, because the returned function runs after this call has ended.
  auto kind = [](int k) { return [k](OrderTypeParams& p, TGridOrderState&) { p.orderType = k; }; };
  // The two modes differ on the same click: a buy at 100 under a last price of 101 goes out as a
  // plain limit order without a trigger in mode 0, but as strategy 'D' with condition 'L' and
  // trigger 100 in mode 1. The quantity rows show that the whole text has to be a number: "12a" is
  // refused like "abc", not read as 12.
  const Case cases[] = {
      {"limit", Click(0, 'B', 100), kind(0), 0, 'p', '2', 'N', 'N', '0', 100, 0, 0},
      {"limit with flag A", Click(0, 'B', 100), [](auto& p, auto&) { p.brimdel = true; }, 0, 'p', '2', 'A', 'N', '0',
       100, 0, 0},
      {"limit opening itself", Click(0, 'B', 100), [](auto& p, auto&) { p.autoOffset = true; }, 0, 'w', '2', 'N', 'N',
       '0', 100, 0, 0x100},
      {"limit stop buy", Click(0, 'B', 100), [](auto& p, auto&) { p.orderType = 1, p.priceOffset = 3; }, 0, 'p', '4',
       'N', 'N', '0', 103, 100, 0},
      {"limit stop sell", Click(0, 'S', 100), [](auto& p, auto&) { p.orderType = 1, p.priceOffset = 3; }, 0, 'p', '4',
       'N', 'N', '0', 97, 100, 0},
      {"market stop", Click(0, 'B', 100), kind(2), 0, 'p', '3', 'N', 'N', '0', 0, 100, 0},
      {"condition met, mode 0", Click(0, 'B', 100),
       [](auto& p, auto&) { p.orderType = 3, p.triggerSource = 'L', p.priceMode = 'A'; }, 0, 'p', '2', 'N', 'N', '0',
       100, 0, 0},
      {"condition met, mode 1", Click(0, 'B', 100),
       [](auto& p, auto&) { p.orderType = 3, p.triggerSource = 'L', p.priceMode = 'A', p.metMode = 1, p.priceOffset = 2; },
       0, 'p', '2', 'D', 'L', '0', 102, 100, 0},
      {"sell above the last, mode 1", Click(0, 'S', 105),
       [](auto& p, auto&) { p.orderType = 3, p.triggerSource = 'L', p.priceMode = 'A', p.metMode = 1; }, 0, 'p', '2',
       'D', 'G', '0', 105, 105, 0},
      {"buy above the bid", Click(0, 'B', 100),
       [](auto& p, auto&) { p.orderType = 3, p.triggerSource = 'B', p.priceMode = 'L', p.priceOffset = 2; }, 0, 'p', '2',
       'D', 'G', '0', 2, 100, 0},
      {"no ask", Click(0, 'B', 100), [](auto& p, auto&) { p.orderType = 3, p.triggerSource = 'A'; }, 290},
      {"time condition", Click(0, 'B', 100), kind(4), 0, 'p', '2', 'D', 'N', '0', 100, 0, 0},
      {"attached", Click(0, 'B', 100), [](auto& p, auto&) { p.orderType = 5, p.attachedKind = 'S', p.attachedOffset = 4; },
       0, 'p', '2', 'N', 'N', '0', 100, 0, 0x40},
      {"attached on a commodity without it", Click(0, 'B', 100),
       [](auto& p, auto& s) { p.orderType = 5, s.contract = "SHFE|Z|cu|2401"; }, 323},
      {"iceberg", Click(0, 'B', 100), [](auto& p, auto&) { p.orderType = 6, p.valueA = 7, p.valueB = 3; }, 0, 'p', '9',
       'N', 'N', '0', 100, 0, 0},
      {"shadow", Click(0, 'B', 100), kind(7), 0, 'p', 'A', 'N', 'N', '0', 100, 0, 0},
      {"market", Click(2, 'S', 0), kind(0), 0, 'p', '1', 'N', 'N', '0', 0, 0, 0},
      {"market opening itself", Click(2, 'S', 0), [](auto& p, auto&) { p.autoOffset = true; }, 0, 'w', '1', 'N', 'N', '0',
       0, 0, 0x100},
      {"market closing", Click(2, 'S', 0),
       [](auto& p, auto& s) { p.autoOffset = true, s.offsetShown = true, s.offsetIndex = 1; }, 0, 'p', '1', 'N', 'N', '0',
       0, 0, 0},
      {"limit closing keeps 0x100", Click(0, 'B', 100),
       [](auto& p, auto& s) { p.autoOffset = true, s.offsetShown = true, s.offsetIndex = 1; }, 0, 'p', '2', 'N', 'N',
       '0', 100, 0, 0x100},
      {"quantity 0", Click(0, 'B', 100), [](auto&, auto& s) { s.quantityText = L"0"; }, 102},
      {"quantity abc", Click(0, 'B', 100), [](auto&, auto& s) { s.quantityText = L"abc"; }, 102},
      {"quantity 12a", Click(0, 'B', 100), [](auto&, auto& s) { s.quantityText = L"12a"; }, 102},
      {"login not ready", Click(0, 'B', 100), [](auto&, auto& s) { s.user = nullptr; }, clicktrader::kGridClickDropped},
  };
  for (const Case& c : cases) {
    OrderTypeParams params;
    // Nine bytes take the eight characters and the closing zero. Each row gets the time, though
    // only the time condition's row looks for it.
    std::memcpy(params.time, "09:30:00", 9);
    TGridOrderState state = state_;
    c.arrange(params, state);
    // Zeroed anew for each row, so that no check can pass on a value left by the row before.
    korvane::TOrderInsertExReq r{};
    ASSERT_EQ(clicktrader::BuildGridRequest(c.click, state, params, r), c.result) << c.name;
    if (c.result != 0) continue;
    EXPECT_EQ(r.Insert.OrderWay, c.orderWay) << c.name;
    EXPECT_EQ(r.Insert.OrderType, c.orderType) << c.name;
    EXPECT_EQ(r.Insert.StrategyType, c.strategy) << c.name;
    EXPECT_EQ(r.Insert.TriggerCondition, c.condition) << c.name;
    EXPECT_EQ(r.Insert.ValidType, c.validType) << c.name;
    EXPECT_DOUBLE_EQ(r.Insert.OrderPrice, c.price) << c.name;
    EXPECT_DOUBLE_EQ(r.Insert.TriggerPrice, c.trigger) << c.name;
    EXPECT_EQ(r.OrderFlags, c.flags) << c.name;
    EXPECT_EQ(r.SendFlags, 0x10u) << c.name;
    EXPECT_EQ(r.Value429, 0u) << c.name;
    EXPECT_EQ(r.Insert.OrderQty, 2) << c.name;
    EXPECT_STREQ(r.Insert.UserNo, "U1");
    EXPECT_STREQ(r.Insert.Sign, "S1");
    EXPECT_EQ(r.Insert.AddOneIsValid, 'D');
    const std::string name = c.name;
    // The fields below are checked by byte offset, so moving anything in the request's layout
    // breaks them. Numbers are copied out with memcpy because offsets such as 285 and 373 are not
    // aligned for their types.
    const auto* bytes = reinterpret_cast<const char*>(&r);
    if (name == "condition met, mode 1") {
      EXPECT_EQ(bytes[225], 'L');  // the trigger source
      EXPECT_EQ(bytes[295], 'A');  // the order price mode
    }
    if (name == "time condition") {
      EXPECT_STREQ(bytes + 296, "09:30:00");
      EXPECT_EQ(bytes[295], 'A');
    }
    // valueB lies before valueA; 3 and 7 differ, so a swap of the two would show.
    if (name == "iceberg") {
      std::uint32_t b = 0, a = 0;
      std::memcpy(&b, bytes + 285, 4);
      std::memcpy(&a, bytes + 289, 4);
      EXPECT_EQ(a, 7u);
      EXPECT_EQ(b, 3u);
    }
    // The count is at 365, the kind at 369 and the price at 373. That price is the order price
    // less the offset: 100 - 4 = 96.
    if (name == "attached") {
      std::uint32_t count = 0;
      double price = 0;
      std::memcpy(&count, bytes + 365, 4);
      std::memcpy(&price, bytes + 373, 8);
      EXPECT_EQ(count, 1u);
      EXPECT_EQ(bytes[369], 'S');
      EXPECT_DOUBLE_EQ(price, 96);  // a stop below a buy
      EXPECT_EQ(bytes[405], 'P');
    }
  }
}

TEST_F(GridRequestTest, TheListsGiveOffsetHedgeAndValidity) {
  struct Case {
    const char* name;
    int offsetIndex;
    // Held quantities count only when this equals the state's contract, DCE|F|m|2401.
    std::string dataContract;
    std::int64_t shortQty, longQty;
    char direction, offset;
  };
  // Index 0 opens, 1 closes and 2 decides by the position. A buy looks at the short side: 3 held
  // gives 'C', nothing held gives 'O', and 3 held on 2405 gives 'O' again, as they belong to
  // another contract. A sell looks at the long side.
  const Case cases[] = {
      {"open", 0, "", 0, 0, 'B', 'O'},
      {"close", 1, "", 0, 0, 'B', 'C'},
      {"automatic, short held", 2, "DCE|F|m|2401", 3, 0, 'B', 'C'},
      {"automatic, nothing held", 2, "DCE|F|m|2401", 0, 0, 'B', 'O'},
      {"automatic, another contract", 2, "DCE|F|m|2405", 3, 0, 'B', 'O'},
      {"automatic sell, long held", 2, "DCE|F|m|2401", 0, 4, 'S', 'C'},
  };
  for (const Case& c : cases) {
    TGridOrderState state = state_;
    state.offsetShown = true;
    state.offsetIndex = c.offsetIndex;
    state.dataContract = c.dataContract;
    state.shortQty = c.shortQty;
    state.longQty = c.longQty;
    korvane::TOrderInsertExReq r{};
    ASSERT_EQ(clicktrader::BuildGridRequest(Click(0, c.direction, 100), state, {}, r), 0) << c.name;
    EXPECT_EQ(r.Insert.Offset, c.offset) << c.name;
  }
  struct Valid {
    int text;
    char letter;
  };
  // The letter follows the text's number, not its order: 400 becomes "#901" and gives '5', while
  // 128 becomes "#629" and gives '1'.
  for (const Valid v : {Valid{125, '0'}, Valid{126, '4'}, Valid{127, '3'}, Valid{400, '5'}, Valid{128, '1'}}) {
    TGridOrderState state = state_;
    state.validityText = L"#" + std::to_wstring(501 + v.text);
    // The hedge list is shown while the offset list is not, which proves the two independent: 'B'
    // from one, 'N' from the other.
    state.hedgeShown = true;
    state.hedgeIndex = 1;
    korvane::TOrderInsertExReq r{};
    ASSERT_EQ(clicktrader::BuildGridRequest(Click(0, 'B', 100), state, {}, r), 0);
    EXPECT_EQ(r.Insert.ValidType, v.letter) << v.text;
    EXPECT_EQ(r.Insert.Hedge, 'B');
    EXPECT_EQ(r.Insert.Offset, 'N');  // the offset list is hidden
  }
}

}  // namespace
}  // namespace clicktest
