// A trader stand-in driven as the CTP gateways drive it: loaded from
// dist/sim, factory looked up by its decorated name, callbacks recorded.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "RecordingSpi.h"
#include "SimFrontProcess.h"
#include "Wire.h"

namespace simtest {

template <class Api, class Spi>
class BasicTraderClient {
 public:
  using Factory = Api* (*)(const char*);

  BasicTraderClient(const std::string& library, const char* symbol) : flow_(MakeTempDir()) {
    std::string error;
    auto factory = reinterpret_cast<Factory>(LoadStandIn(library, symbol, &error));
    EXPECT_NE(factory, nullptr) << error;
    if (factory == nullptr) return;
    api = factory(flow_.c_str());
    api->RegisterSpi(&spi);
    api->SubscribePrivateTopic(THOST_TERT_RESTART);
    api->SubscribePublicTopic(THOST_TERT_RESTART);
  }
  ~BasicTraderClient() {
    if (api) {
      api->RegisterSpi(nullptr);
      api->Release();
    }
    RemoveTree(flow_);
  }

  bool Connect(const std::string& address) {
    std::string a = address;
    api->RegisterFront(a.data());
    api->Init();
    return spi.log.Next("OnFrontConnected", nullptr);
  }

  // Logs in and answers the login answer; error receives its ErrorID.
  Event Login(const std::string& user, const std::string& password = "sim123456", const std::string& broker = "9999") {
    CThostFtdcReqUserLoginField r{};
    sim::CopyText(r.BrokerID, broker);
    sim::CopyText(r.UserID, user);
    sim::CopyText(r.Password, password);
    sim::CopyText(r.UserProductInfo, "korvane");
    int id = ++requestId;
    EXPECT_EQ(api->ReqUserLogin(&r, id), 0);
    Event e;
    if (!spi.log.Next("OnRspUserLogin", &e, 15000, [&](const Event& x) { return x.requestId == id; })) {
      ADD_FAILURE() << "no login answer for " << user << " within 15 s";
      e.errorId = -1;  // no front answers with this id: the caller's check fails too
    }
    return e;
  }

  void Confirm(const std::string& user, const std::string& broker = "9999") {
    CThostFtdcSettlementInfoConfirmField c{};
    sim::CopyText(c.BrokerID, broker);
    sim::CopyText(c.InvestorID, user);
    int id = ++requestId;
    ASSERT_EQ(api->ReqSettlementInfoConfirm(&c, id), 0);
    Event e;
    ASSERT_TRUE(spi.log.Next("OnRspSettlementInfoConfirm", &e));
    ASSERT_EQ(e.errorId, 0);
  }

  Api* api = nullptr;
  Spi spi;
  int requestId = 0;

 private:
  std::string flow_;
};

using TraderClient = BasicTraderClient<CThostFtdcTraderApi, RecordingTraderSpi>;
using SoptTraderClient = BasicTraderClient<ctp_sopt::CThostFtdcTraderApi, RecordingSoptSpi>;

inline CThostFtdcInputOrderField MakeOrder(const std::string& user, const std::string& instrument, char direction,
                                           char offset, double price, int volume, int ref) {
  CThostFtdcInputOrderField o{};
  sim::CopyText(o.BrokerID, "9999");
  sim::CopyText(o.InvestorID, user);
  sim::CopyText(o.UserID, user);
  sim::CopyText(o.InstrumentID, instrument);
  char refText[16];
  std::snprintf(refText, sizeof refText, "%012d", ref);
  sim::CopyText(o.OrderRef, refText);
  o.OrderPriceType = '2';
  o.Direction = direction;
  o.CombOffsetFlag[0] = offset;
  o.CombHedgeFlag[0] = '1';
  o.LimitPrice = price;
  o.VolumeTotalOriginal = volume;
  o.TimeCondition = '3';
  o.VolumeCondition = '1';
  o.MinVolume = 1;
  o.ContingentCondition = '1';
  o.ForceCloseReason = '0';
  return o;
}

}  // namespace simtest
