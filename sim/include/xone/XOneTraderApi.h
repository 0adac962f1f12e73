// The X-One trader API as XOneGateway calls it: the callback interface
// CThostFtdcTraderSpi and the request interface CThostFtdcTraderApi with its
// factory, in namespace XOneTradePlatform. The gateway and the stand-in
// library (libxonetraderapi.so) share this header, so the virtual-method
// order (XOneMessages.def) only changes together with both.
#pragma once
#include "xone/XOneFields.h"

#define XONE_API_EXPORT __attribute__((visibility("default")))

namespace XOneTradePlatform {

enum THOST_TE_RESUME_TYPE { THOST_TERT_RESTART = 0, THOST_TERT_RESUME = 1, THOST_TERT_QUICK = 2, THOST_TERT_NONE = 3 };

class CThostFtdcTraderSpi {
 public:
  virtual void OnFrontConnected() {}
  // nReason: 0x1001 read failure, 0x1002 write failure, 0x2003 bad frame.
  virtual void OnFrontDisconnected(int nReason) {}
  virtual void OnHeartBeatWarning(int nTimeLapse) {}
  virtual void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
#define XONE_REQ(name, record)
#define XONE_REQNOID(name, record)
#define XONE_RSP(name, record) \
  virtual void name(record* pRecord, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
#define XONE_RTN(name, record) virtual void name(record* pRecord) {}
#define XONE_ERRRTN(name, record) virtual void name(record* pRecord, CThostFtdcRspInfoField* pRspInfo) {}
#include "xone/XOneMessages.def"
#undef XONE_REQ
#undef XONE_REQNOID
#undef XONE_RSP
#undef XONE_RTN
#undef XONE_ERRRTN

 protected:
  virtual ~CThostFtdcTraderSpi() = default;
};

class XONE_API_EXPORT CThostFtdcTraderApi {
 public:
  // Makes an API object; its log is "<flowPrefix>.log". A null prefix gives
  // no object.
  static CThostFtdcTraderApi* CreateFtdcTraderApi(const char* pszFlowPath = "");
  static const char* GetApiVersion();

  // Ends the object (from one of its own callbacks too: it then ends once
  // that callback has returned).
  virtual void Release() = 0;
  // Starts connecting; callbacks then come on the object's own thread.
  virtual void Init() = 0;
  virtual int Join() = 0;
  virtual const char* GetTradingDay() = 0;
  // "tcp://h:p", "tcp6://[h]:p", "ssl://h:p"; the first front, then the
  // second. A front of port 0 is never dialled.
  virtual void RegisterFront(char* pszFrontAddress) = 0;
  virtual void RegisterNameServer(char* pszNsAddress) = 0;
  virtual void RegisterFensUserInfo(CThostFtdcFensUserInfoField* pFensUserInfo) = 0;
  virtual void RegisterSpi(CThostFtdcTraderSpi* pSpi) = 0;
  virtual void SubscribePrivateTopic(THOST_TE_RESUME_TYPE nResumeType) = 0;
  virtual void SubscribePublicTopic(THOST_TE_RESUME_TYPE nResumeType) = 0;

  // Every request answers 0 when sent, -1 without a front, -2 when too many
  // requests wait to be sent.
#define XONE_REQ(name, record) virtual int name(record* pRecord, int nRequestID) = 0;
#define XONE_REQNOID(name, record) virtual int name(record* pRecord) = 0;
#define XONE_RSP(name, record)
#define XONE_RTN(name, record)
#define XONE_ERRRTN(name, record)
#include "xone/XOneMessages.def"
#undef XONE_REQ
#undef XONE_REQNOID
#undef XONE_RSP
#undef XONE_RTN
#undef XONE_ERRRTN

 protected:
  virtual ~CThostFtdcTraderApi() = default;
};

}  // namespace XOneTradePlatform

// The terminal-information collector (libdfitc_collect.so): writes a short
// description of this machine into buffer within *length bytes and sets
// *length to its byte count; answers 0, or non-zero (writing nothing) when
// it does not fit.
extern "C" XONE_API_EXPORT int Dfitc_GetSystemInfo(char* buffer, int* length, int flags);
