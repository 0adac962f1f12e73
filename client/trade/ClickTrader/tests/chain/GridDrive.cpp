// The grid order window driven from outside the plug-in: the chain tests'
// probe reaches it through the page drive ("grid <command>"), in the chain
// tests' build of ClickTrader.so only. The window is the real one (its
// frame from FuncPanels, its ladder from TradeViews, its orders through
// ClientLink to the server); a click on the ladder is handed to the grid as
// the ladder hands it over. UI thread only. Answers as ChainAnswer.h
// writes them; empty for an unknown command.
//   "open <user> <contract> <order kind> [<stop kind> <ticks> <price type>]":
//     a window for the user's account and the contract, its order-type
//     panel giving that kind (0 limit, 2 market stop, 5 a limit with an
//     attached stop of that kind that many ticks away, fired at that price
//     type), quantity 1: "open" or "no account".
//   "data": "data <ask> <bid> <last> tick <tick>" once the contract's data
//     came, else "nodata".
//   "limit <B|S> <ticks>": a ladder click in the buy (sell) column that many
//     ticks below the ask (above the bid): "sent <price>".
//   "market <B|S>", "cancel <B|S|A>": the window's buttons: "pressed".
//   "state": "pending <requests waiting for their answer> quantity <text>".
//   "close": the window goes: "closed".
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "ChainAccounts.h"
#include "GridClient.h"
#include "GridOrder.h"
#include "MouseLogic.h"
#include "SearchCont.h"
#include "StrategyPanels.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/vorn/VCButton.h"
#include "platform/Codepage.h"

namespace clicktrader {
namespace {

// The order-type panel with the kind a case asks for.
class DrivenStrategy final : public TStrategyClient {
 public:
  DrivenStrategy(int kind, char stopKind, int stopTicks, char stopPriceType)
      : kind_(kind), stopKind_(stopKind), stopTicks_(stopTicks), stopPriceType_(stopPriceType) {}
  void GetParams(OrderTypeParams& out) override {
    out = OrderTypeParams{};
    out.orderType = kind_;
    std::memcpy(out.time, "00:00:00", 9);
    out.attachedKind = stopKind_;
    out.attachedOffset = stopTicks_;
    out.attachedPriceType = stopPriceType_;
  }

 private:
  int kind_;
  char stopKind_;
  int stopTicks_;
  char stopPriceType_;
};

TGridOrderClient* g_grid = nullptr;

std::string Price(double p) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", p);
  return text;
}

void CloseGrid() {
  if (g_grid == nullptr) return;
  korvane::IBaseFrm* frame = g_grid->GetFrame();
  g_grid = nullptr;
  if (frame != nullptr) frame->Destroy();
}

std::string OpenGrid(const std::string& user, const std::string& contract, int kind, char stopKind, int stopTicks,
                     char stopPriceType) {
  CloseGrid();
  const TAccountChoice* choice = ChainAccountOf(user);
  if (choice == nullptr) return "no account";
  g_grid = OpenGridOrderClient(80, 80, new DrivenStrategy(kind, stopKind, stopTicks, stopPriceType));
  if (g_grid == nullptr) return "no window";
  TGridClient* grid = g_grid->Grid();
  grid->SetUser(choice);
  grid->Search()->SetContract(contract.c_str());
  grid->Quantity()->SetText(L"1");
  return "open";
}

double Tick(const TGridClient& grid) {
  const TPriceFormat& f = grid.Format();
  double tick = f.tick;
  if (f.fraction != 0 && f.denominator != 0) tick /= double(f.denominator);
  return tick > 0 ? tick : 1;
}

korvane::TGridClickRec ClickOf(const korvane::TContractData& d, char direction, double price) {
  korvane::TGridClickRec click{};
  click.kind = 0;
  click.direction = direction;
  click.price = price;
  click.ask = {d.Ask.Present, d.Ask.Value};
  click.bid = {d.Bid.Present, d.Bid.Value};
  click.last = {d.Last.Present, d.Last.Value};
  return click;
}

std::string Data() {
  if (g_grid == nullptr) return "none";
  TGridClient& grid = *g_grid->Grid();
  grid.TakeContractData();
  const korvane::TContractData d = grid.ContractData();
  if (d.Ask.Present == 0 || d.Bid.Present == 0) return "nodata";
  return "data " + Price(d.Ask.Value) + " " + Price(d.Bid.Value) + " " + Price(d.Last.Value) + " tick " +
         Price(Tick(grid));
}

std::string Limit(char direction, int ticks) {
  if (g_grid == nullptr) return "none";
  TGridClient& grid = *g_grid->Grid();
  const korvane::TContractData d = grid.ContractData();
  if (d.Ask.Present == 0 || d.Bid.Present == 0) return "nodata";
  const double tick = Tick(grid);
  const double price = direction == 'B' ? d.Ask.Value - ticks * tick : d.Bid.Value + ticks * tick;
  const korvane::TGridClickRec click = ClickOf(d, direction, std::round(price / tick) * tick);
  TGridClient::OnLadderClick(static_cast<VLCtrl*>(&grid), &click);
  return "sent " + Price(click.price);
}

// A press and release in the button's middle, as the toolkit delivers them.
std::string Press(TGridClient::Button which) {
  if (g_grid == nullptr) return "none";
  VCButton* button = g_grid->Grid()->ButtonAt(which);
  float w = 0, h = 0;
  button->GetSize(w, h);
  button->DoMsgMouseDown(1, int(w / 2), int(h / 2));
  button->DoMsgMouseUp(1, int(w / 2), int(h / 2));
  return "pressed";
}

std::string State() {
  if (g_grid == nullptr) return "none";
  TGridClient& grid = *g_grid->Grid();
  wchar_t text[32] = {};
  grid.Quantity()->GetText(text, 32);
  return "pending " + std::to_string(grid.ReplyBox().PendingCount()) + " quantity " +
         platform::FromWide(text, platform::kCodePageUtf8);
}

}  // namespace

std::string DriveGrid(std::istringstream& in) {
  std::string verb;
  in >> verb;
  if (verb == "open") {
    std::string user, contract;
    int kind = 0, stopTicks = 0;
    char stopKind = 0, stopPriceType = 0;
    if (!(in >> user >> contract >> kind)) return {};
    in >> stopKind >> stopTicks >> stopPriceType;  // kind 5 only
    return OpenGrid(user, contract, kind, stopKind, stopTicks, stopPriceType);
  }
  if (verb == "data") return Data();
  if (verb == "limit") {
    char side = 0;
    int ticks = 0;
    if (!(in >> side >> ticks)) return {};
    return Limit(side, ticks);
  }
  if (verb == "market") {
    char side = 0;
    in >> side;
    return Press(side == 'S' ? TGridClient::SellMarket : TGridClient::BuyMarket);
  }
  if (verb == "cancel") {
    char side = 0;
    in >> side;
    return Press(side == 'B' ? TGridClient::CancelBuys : side == 'S' ? TGridClient::CancelSells : TGridClient::CancelAll);
  }
  if (verb == "state") return State();
  if (verb == "close") {
    CloseGrid();
    return "closed";
  }
  return {};
}

}  // namespace clicktrader
