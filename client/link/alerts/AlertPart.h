// The part of ClientLink that serves price alerts, market radar and the
// shared-service requests: it frames the requests (alerts on 'Q', reply pipe
// 3; shared services on 'T', reply pipe 5) and hands the alert pushes to
// category 6 and the shared-service pushes to category 7. It keeps nothing.
#pragma once
#include <cstdint>

#include "LinkPart.h"

namespace clientlink {

struct TFrame;

class TAlertPart final : public TLinkPart {
 public:
  explicit TAlertPart(TLinkCore& core);

  // ---- price alerts and market radar (results: the pipe write, or -1 for
  // a refused argument with nothing sent)
  int PriceAlertAdd(const void* alert351);
  int PriceAlertDel(const char* key);
  int PriceAlertQry();
  int DeleteAlertMessages(const wchar_t* key);
  int QryAlertMessages();
  int SendPriceAlert5A20(const char* key);
  int SendPriceAlert5A15(const char* a, const char* b, const void* data5050);
  int SendPriceAlert5A19(const char* a, const char* b);
  int SendPriceAlert5A17(const void* record195);

  // ---- shared-service requests
  int Req6500(const char* a, const char* b, const char* c, std::uint8_t flag);
  int Req6510(const char* text);
  int Req6520(const char* a, const char* b, const char* c, std::uint8_t x, std::uint8_t y);
  int Req6530(const char* a, const char* b, const char* c, const char* d, std::uint8_t x, std::int32_t flags);
  int Req6533(const char* text);
  int Req6540(const char* a, const char* b, const void* items101, int n);
  int Req6543(const void* items101, int n);
  int Req6550(std::int32_t value);
  int Req6800(const void* record24);
  // kind 0, 1, 2: 0x6802, 0x6804, 0x6806.
  int Req6802(int kind, std::uint8_t x, const char* a, const char* b, const char* c);
  // A request without a body: 0x6503, 0x6513, 0x6523 say one record of 0
  // bytes, 0x6570 and 0x6572 none.
  int SendEmpty(std::uint16_t id, std::uint16_t recordCount);

 private:
  int SendAlert(std::uint16_t id, const void* body, std::uint32_t size, std::uint16_t recordSize,
                std::uint16_t recordCount);
  int SendShared(std::uint16_t id, const void* body, std::uint32_t size, std::uint16_t recordSize,
                 std::uint16_t recordCount);

  void RegisterHandlers();
  void OnPriceAlerts(const TFrame& frame);
  void OnPriceAlertsDeleted(const TFrame& frame);
  void OnAlertMessages(const TFrame& frame);
  void OnAlertMessagesRemoved(const TFrame& frame);
  void OnRadarNotice(const TFrame& frame);
  void OnCommonUINotice(const TFrame& frame);
  bool HasRecords(const TFrame& frame, std::uint16_t size);
  bool HasBody(const TFrame& frame, std::uint32_t size);
};

}  // namespace clientlink
