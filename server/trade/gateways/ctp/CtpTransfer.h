// The five builders that turn CTP bank-futures transfer structures into the
// hub's TBankTransfer and report it through IRawTradeSpi::OnBankTransfer.
#pragma once
#include <string>
#include <string_view>

#include "korvane/RawTradeApi.h"
#include "ctp/CtpTraderApi.h"

namespace ctp {

// Where a builder reports: the adapter, its hub callback and login sign.
struct TransferSink {
  korvane::IRawTradeApi* adapter = nullptr;
  korvane::IRawTradeSpi* spi = nullptr;
  std::string sign;
};

// Initiator 'B' for a trade code beginning with '1', else 'F'; direction 'I'
// when its sixth character is '1', else 'O'.
void transfer_from_serial(const TransferSink& sink, const CThostFtdcTransferSerialField* serial, bool last);
void transfer_from_rsp(const TransferSink& sink, const CThostFtdcRspTransferField* answer, char initiator,
                       char direction);
void transfer_from_repeal(const TransferSink& sink, const CThostFtdcRspRepealField* answer, char initiator,
                          char direction);
// The request kinds report even without a structure (no record, the error).
void transfer_from_req_repeal(const TransferSink& sink, const CThostFtdcReqRepealField* request,
                              const CThostFtdcRspInfoField* info, char direction);
void transfer_from_req(const TransferSink& sink, const CThostFtdcReqTransferField* request,
                       const CThostFtdcRspInfoField* info, char direction, bool last);

// Fills a bank-futures transfer request from the hub's: trade code 202001 in
// ('I') or 202002 out, the account, amount and both passwords (the caller
// wipes them once the request is sent).
void fill_transfer_request(const korvane::TBankTransferReq& transfer, std::string_view brokerNo,
                           CThostFtdcReqTransferField& request);

}  // namespace ctp
