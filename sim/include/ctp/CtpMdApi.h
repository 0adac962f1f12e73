// The CTP market-data API as the quote source calls it. The current build
// (thostmduserapi_se) calls CThostFtdcMdSpi and pushes the 568-byte depth
// record; the 6.3 build (thostmduserapi_se_63) calls the same callbacks in
// the slot order of CThostFtdcMdSpi63 (no multicast-instrument answer) and
// pushes CThostFtdcDepthMarketDataField63. Both export the same factory; a
// 6.3 caller registers its CThostFtdcMdSpi63 through RegisterSpi with a cast.
#pragma once
#include "ctp/CtpFields.h"

#ifndef CTP_API_EXPORT
// Gives the factory and version functions default visibility, so a library built with hidden
// symbols still exports them and the factory can be looked up by name. A build that defines the
// macro first keeps its own value.
#define CTP_API_EXPORT __attribute__((visibility("default")))
#endif

// The library calls these by table slot, not by name, so their order is the contract. Counting
// from 0, OnRtnDepthMarketData is slot 11; a function added or moved above it makes the library
// run another callback with the wrong arguments. The empty bodies let a receiver override just
// what it uses.
class CThostFtdcMdSpi {
 public:
  virtual void OnFrontConnected() {}
  virtual void OnFrontDisconnected(int nReason) {}
  virtual void OnHeartBeatWarning(int nTimeLapse) {}
  virtual void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Takes slot 5 and so moves each later callback one slot on from its place in CThostFtdcMdSpi63:
  // OnRspError is slot 6 here and slot 5 there.
  virtual void OnRspQryMulticastInstrument(CThostFtdcMulticastInstrumentField* pMulticastInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // SubscribeMarketData takes no request number, so match this answer by the instrument in the
  // record, not by nRequestID.
  virtual void OnRspSubMarketData(CThostFtdcSpecificInstrumentField* pSpecificInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUnSubMarketData(CThostFtdcSpecificInstrumentField* pSpecificInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspSubForQuoteRsp(CThostFtdcSpecificInstrumentField* pSpecificInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUnSubForQuoteRsp(CThostFtdcSpecificInstrumentField* pSpecificInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // The record belongs to the library and lasts for the call; copy what is needed before
  // returning.
  virtual void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* pDepthMarketData) {}
  virtual void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* pForQuoteRsp) {}

 protected:
  // Protected, so the library cannot delete a receiver through this type: whoever made it keeps
  // ownership. Declared last, its table entries come after the callbacks.
  virtual ~CThostFtdcMdSpi() = default;
};

// The callback table of the 6.3 build.
class CThostFtdcMdSpi63 {
 public:
  virtual void OnFrontConnected() {}
  virtual void OnFrontDisconnected(int nReason) {}
  virtual void OnHeartBeatWarning(int nTimeLapse) {}
  virtual void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspSubMarketData(CThostFtdcSpecificInstrumentField* pSpecificInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUnSubMarketData(CThostFtdcSpecificInstrumentField* pSpecificInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspSubForQuoteRsp(CThostFtdcSpecificInstrumentField* pSpecificInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  virtual void OnRspUnSubForQuoteRsp(CThostFtdcSpecificInstrumentField* pSpecificInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {}
  // Slot 10 here. In CThostFtdcMdSpi slot 10 is OnRspUnSubForQuoteRsp, so a receiver of the wrong
  // kind would be handed a depth record as if it were a subscription answer.
  virtual void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField63* pDepthMarketData) {}
  virtual void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* pForQuoteRsp) {}

 protected:
  virtual ~CThostFtdcMdSpi63() = default;
};

class CTP_API_EXPORT CThostFtdcMdApi {
 public:
  static CThostFtdcMdApi* CreateFtdcMdApi(const char* pszFlowPath = "", const bool bIsUsingUdp = false,
                                          const bool bIsMulticast = false);
  static const char* GetApiVersion();

  virtual void Release() = 0;
  // Register the front and the receiver before this call, since callbacks can start as soon as it
  // runs.
  virtual void Init() = 0;
  // Not for use inside a callback: the thread it waits for would be the one running it.
  virtual int Join() = 0;
  virtual const char* GetTradingDay() = 0;
  virtual void RegisterFront(char* pszFrontAddress) = 0;
  virtual void RegisterNameServer(char* pszNsAddress) = 0;
  virtual void RegisterFensUserInfo(CThostFtdcFensUserInfoField* pFensUserInfo) = 0;
  // The two receiver classes are unrelated types, so passing a CThostFtdcMdSpi63 takes a
  // reinterpret_cast, and nothing checks that the loaded build matches it.
  virtual void RegisterSpi(CThostFtdcMdSpi* pSpi) = 0;
  virtual int SubscribeMarketData(char* ppInstrumentID[], int nCount) = 0;
  virtual int UnSubscribeMarketData(char* ppInstrumentID[], int nCount) = 0;
  virtual int SubscribeForQuoteRsp(char* ppInstrumentID[], int nCount) = 0;
  virtual int UnSubscribeForQuoteRsp(char* ppInstrumentID[], int nCount) = 0;
  virtual int ReqUserLogin(CThostFtdcReqUserLoginField* pReqUserLoginField, int nRequestID) = 0;
  virtual int ReqUserLogout(CThostFtdcUserLogoutField* pUserLogout, int nRequestID) = 0;
  // Comes last before the destructor, so it shifts no other request. Its answer is
  // OnRspQryMulticastInstrument, for which CThostFtdcMdSpi63 has no slot.
  virtual int ReqQryMulticastInstrument(CThostFtdcQryMulticastInstrumentField* pQryMulticastInstrument, int nRequestID) = 0;

 protected:
  virtual ~CThostFtdcMdApi() = default;
};

// The Itanium C++ ABI name of CreateFtdcMdApi for dlsym: each name follows its length (15 and 15),
// then PKc, b, b stand for const char*, bool, bool. Changing a parameter type changes the name.
// Default arguments are not part of it, so a call through the looked-up pointer must pass all
// three.
#define CTP_MD_FACTORY_SYMBOL "_ZN15CThostFtdcMdApi15CreateFtdcMdApiEPKcbb"
