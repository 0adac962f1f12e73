// Callback objects for the trader stand-ins that record every callback in
// an EventLog: RecordingTraderSpi (futures builds) and RecordingSoptSpi
// (stock-option build).
#pragma once
#include "EventLog.h"
#include "ctp/CtpSoptTraderApi.h"
#include "ctp/CtpTraderApi.h"

namespace simtest {

#define SIM_RECORD_BODY                                                                                \
  EventLog log;                                                                                        \
  void OnFrontConnected() override { log.AddPlain("OnFrontConnected", 0); }                            \
  void OnFrontDisconnected(int reason) override { log.AddPlain("OnFrontDisconnected", reason); }       \
  void OnRspError(CThostFtdcRspInfoField* i, int id, bool last) override {                             \
    log.Add<int>("OnRspError", nullptr, i, id, last);                                                  \
  }
#define CTP_REQ(name, record, builds)
#define SIM_RSP(name, record) \
  void name(record* r, CThostFtdcRspInfoField* i, int id, bool last) override { log.Add(#name, r, i, id, last); }
#define SIM_RTN(name, record) \
  void name(record* r) override { log.Add(#name, r, nullptr, 0, true); }
#define SIM_ERRRTN(name, record) \
  void name(record* r, CThostFtdcRspInfoField* i) override { log.Add(#name, r, i, 0, true); }

#define SIM_IF_ALL(x) x
#define SIM_IF_ALLNOID(x)
#define SIM_IF_MD(x)
#define CTP_RSP(name, record, builds) SIM_IF_##builds(SIM_RSP(name, record))
#define CTP_RTN(name, record, builds) SIM_IF_##builds(SIM_RTN(name, record))
#define CTP_ERRRTN(name, record, builds) SIM_IF_##builds(SIM_ERRRTN(name, record))

#define SIM_IF_FUT(x) x
#define SIM_IF_SOPT(x)
class RecordingTraderSpi : public CThostFtdcTraderSpi {
 public:
  SIM_RECORD_BODY
#include "CtpMessages.def"
};
#undef SIM_IF_FUT
#undef SIM_IF_SOPT

#define SIM_IF_FUT(x)
#define SIM_IF_SOPT(x) x
class RecordingSoptSpi : public ctp_sopt::CThostFtdcTraderSpi {
 public:
  SIM_RECORD_BODY
#include "CtpMessages.def"
};
#undef SIM_IF_FUT
#undef SIM_IF_SOPT

#undef CTP_REQ
#undef CTP_RSP
#undef CTP_RTN
#undef CTP_ERRRTN
#undef SIM_IF_ALL
#undef SIM_IF_ALLNOID
#undef SIM_IF_MD
#undef SIM_RSP
#undef SIM_RTN
#undef SIM_ERRRTN
#undef SIM_RECORD_BODY

}  // namespace simtest
