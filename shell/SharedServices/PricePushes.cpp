#include "PricePushes.h"

#include <algorithm>
#include <cstring>

#include "TextFields.h"

namespace standin {

namespace {

void PutSlot(korvane::TContractPriceSlot& slot, bool present, double value) {
  slot = {};
  if (!present) return;
  slot.Present = 1;
  slot.Value = value;
}

// A position's floating profit at the last price: nothing without one.
double Profit(bool hasLast, double last, double average, std::uint32_t qty, double size, bool isLong) {
  if (!hasLast || qty == 0) return 0;
  return (isLong ? last - average : average - last) * qty * size;
}

// The hub keeps a commodity without open and close under speculation.
char PositionHedge(char hedge) { return hedge == 'B' ? 'B' : 'T'; }

}  // namespace

void TakeSnapshotPrice(const korvane::TQuoteSnapshot& snapshot, int id, double& value, bool& has) {
  has = snapshot.Fields[id].Set != 0;
  if (has) std::memcpy(&value, snapshot.Fields[id].Value, 8);
}

korvane::TPositionPrices PricePushes::BuildPositionPrices(const korvane::TPositionPrices& request,
                                                          const PushPrices& p, const PushPosition& position) {
  korvane::TPositionPrices r{};
  std::memcpy(&r, &request, offsetof(korvane::TPositionPrices, Price1));
  PutSlot(r.Price1, p.hasBid, p.bid);
  PutSlot(r.Price2, p.hasAsk, p.ask);
  PutSlot(r.LastPrice, p.hasLast, p.last);
  PutSlot(r.SellPrice, p.hasBid, p.bid);
  PutSlot(r.BuyPrice, p.hasAsk, p.ask);
  r.LongQty = position.figures.longQty;
  r.LongPrice = position.figures.longAvg;
  r.LongProfit = position.longProfit;
  r.ShortQty = position.figures.shortQty;
  r.ShortPrice = position.figures.shortAvg;
  r.ShortProfit = position.shortProfit;
  return r;
}

korvane::TContractPrices PricePushes::BuildContractPrices(const korvane::TContractPrices& request,
                                                          const PushPrices& p) {
  korvane::TContractPrices r{};
  std::memcpy(r.ContractNo, request.ContractNo, sizeof r.ContractNo);
  PutSlot(r.Slots[0], p.hasLast, p.last);
  PutSlot(r.Slots[1], p.hasBid, p.bid);
  PutSlot(r.Slots[2], p.hasAsk, p.ask);
  return r;
}

TStopPosition PricePushes::BuildStopPosition(const TStopPosition& request, const PushPrices& p,
                                             const PushPosition& position) {
  TStopPosition r{};
  std::memcpy(&r, &request, kStopPositionRequestSize);
  r.PriceValid = p.hasLast ? 1 : 0;
  r.LastPrice = p.hasLast ? p.last : 0;
  const bool isShort = request.Direct == 'S';
  r.PositionQty = isShort ? position.figures.shortQty : position.figures.longQty;
  r.AvgPrice = isShort ? position.figures.shortAvg : position.figures.longAvg;
  return r;
}

void PricePushes::StartPositionPrices(const std::string& user, const std::string& sign, const std::string& contract,
                                      std::uint8_t hedge) {
  positionRequest_ = {};
  PutField(positionRequest_.UserNo, user);
  PutField(positionRequest_.Sign, sign);
  PutField(positionRequest_.ContractNo, contract);
  positionRequest_.Hedge = static_cast<char>(hedge);
  Start(kPositionPrices, {FieldText(positionRequest_.UserNo, 21), FieldText(positionRequest_.Sign, 21),
                          FieldText(positionRequest_.ContractNo, 101), static_cast<char>(hedge)});
}

void PricePushes::StartContractPrices(const std::string& contract) {
  contractRequest_ = {};
  PutField(contractRequest_.ContractNo, contract);
  Start(kContractPrices, {"", "", FieldText(contractRequest_.ContractNo, 101), 0});
}

void PricePushes::StartStopPosition(const void* request) {
  stopRequest_ = {};
  std::memcpy(&stopRequest_, request, kStopPositionRequestSize);
  Start(kStopPosition, {FieldText(stopRequest_.UserNo, 21), FieldText(stopRequest_.Sign, 21),
                        FieldText(stopRequest_.ContractNo, 101), stopRequest_.Hedge});
}

void PricePushes::Start(Kind kind, const Request& request) {
  const std::string was = running_[kind] ? requests_[kind].contract : std::string();
  running_[kind] = true;
  requests_[kind] = request;
  Watch(request.contract, true);
  Watch(was, false);
  Push(kind);
}

void PricePushes::End(Kind kind) {
  if (!running_[kind]) return;
  running_[kind] = false;
  Watch(requests_[kind].contract, false);
  requests_[kind] = {};
}

void PricePushes::Watch(const std::string& contract, bool on) {
  if (contract.empty()) return;
  int& count = watched_[contract];
  const bool change = on ? ++count == 1 : --count == 0;
  if (count <= 0) watched_.erase(contract);
  korvane::IVornApi* feed = sources_.feed ? sources_.feed() : nullptr;
  if (!change || feed == nullptr) return;
  char keys[1][101] = {};
  std::memcpy(keys[0], contract.data(), std::min<std::size_t>(contract.size(), 100));
  if (on)
    feed->SubscribeQuote(keys, 1, this);
  else
    feed->UnsubscribeQuote(keys, 1, this);
}

void PricePushes::OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange*) {
  if (contract == nullptr) return;
  std::string code = FieldText(contract->ContractNo, sizeof contract->ContractNo);
  defer_([this, code] { OnContractChange(code); });
}

void PricePushes::OnContractChange(const std::string& contract) {
  for (int kind = 0; kind < 3; ++kind)
    if (running_[kind] && requests_[kind].contract == contract) Push(static_cast<Kind>(kind));
}

void PricePushes::OnPositionChange(const std::string& user, const std::string& contract) {
  for (const int kind : {kPositionPrices, kStopPosition})
    if (running_[kind] && requests_[kind].user == user && requests_[kind].contract == contract)
      Push(static_cast<Kind>(kind));
}

PushPrices PricePushes::PricesOf(const std::string& contract) {
  PushPrices out;
  korvane::IVornApi* feed = sources_.feed ? sources_.feed() : nullptr;
  korvane::TQuoteSnapshot s{};
  if (feed == nullptr || contract.empty() || feed->GetSnapshot(contract.c_str(), &s) <= 0) return out;
  TakeSnapshotPrice(s, korvane::kFieldLast, out.last, out.hasLast);
  TakeSnapshotPrice(s, korvane::kFieldBidPrice, out.bid, out.hasBid);
  TakeSnapshotPrice(s, korvane::kFieldAskPrice, out.ask, out.hasAsk);
  return out;
}

PushPosition PricePushes::PositionOf(const Request& request, const PushPrices& prices) {
  PushPosition out;
  if (request.user.empty() || !sources_.positions) return out;
  out.figures = sources_.positions(request.user, request.sign, request.contract, PositionHedge(request.hedge));
  double size = 1;
  korvane::IVornApi* feed = sources_.feed ? sources_.feed() : nullptr;
  const korvane::TContract* found = nullptr;
  if (feed != nullptr && feed->GetContracts("", request.contract.c_str(), &found, 1, false) >= 1 && found != nullptr &&
      found->Commodity != nullptr && found->Commodity->Core.ContractSize > 0)
    size = found->Commodity->Core.ContractSize;
  out.longProfit = Profit(prices.hasLast, prices.last, out.figures.longAvg, out.figures.longQty, size, true);
  out.shortProfit = Profit(prices.hasLast, prices.last, out.figures.shortAvg, out.figures.shortQty, size, false);
  return out;
}

void PricePushes::Push(Kind kind) {
  const Request& request = requests_[kind];
  const PushPrices prices = PricesOf(request.contract);
  switch (kind) {
    case kPositionPrices:
      if (pushes_.positionPrices)
        pushes_.positionPrices(BuildPositionPrices(positionRequest_, prices, PositionOf(request, prices)));
      break;
    case kContractPrices:
      if (pushes_.contractPrices) pushes_.contractPrices(BuildContractPrices(contractRequest_, prices));
      break;
    case kStopPosition:
      if (pushes_.stopPosition) pushes_.stopPosition(BuildStopPosition(stopRequest_, prices, PositionOf(request, prices)));
      break;
  }
}

}  // namespace standin
