// The IClientLink slots of price alerts, market radar and the shared-service requests.
#include "AlertPart.h"
#include "DataManager.h"

namespace clientlink {

int TDataManagerApi::PriceAlertAdd(const void* alert351) { return Alert().PriceAlertAdd(alert351); }
int TDataManagerApi::PriceAlertDel(const char* key) { return Alert().PriceAlertDel(key); }
int TDataManagerApi::PriceAlertQry() { return Alert().PriceAlertQry(); }
int TDataManagerApi::DeleteAlertMessages(const wchar_t* key) { return Alert().DeleteAlertMessages(key); }
int TDataManagerApi::QryAlertMessages() { return Alert().QryAlertMessages(); }
int TDataManagerApi::SendPriceAlert5A20(const char* key) { return Alert().SendPriceAlert5A20(key); }

int TDataManagerApi::Req6500(const char* a, const char* b, const char* c, std::uint8_t flag) {
  return Alert().Req6500(a, b, c, flag);
}
int TDataManagerApi::Req6503() { return Alert().SendEmpty(0x6503, 1); }
int TDataManagerApi::Req6510(const char* text) { return Alert().Req6510(text); }
int TDataManagerApi::Req6513() { return Alert().SendEmpty(0x6513, 1); }
int TDataManagerApi::Req6520(const char* a, const char* b, const char* c, std::uint8_t x, std::uint8_t y) {
  return Alert().Req6520(a, b, c, x, y);
}
int TDataManagerApi::Req6523() { return Alert().SendEmpty(0x6523, 1); }
int TDataManagerApi::Req6530(const char* a, const char* b, const char* c, const char* d, std::uint8_t x,
                             std::int32_t flags) {
  return Alert().Req6530(a, b, c, d, x, flags);
}
int TDataManagerApi::Req6533(const char* text) { return Alert().Req6533(text); }
int TDataManagerApi::Req6540(const char* a, const char* b, const void* items101, int n) {
  return Alert().Req6540(a, b, items101, n);
}
int TDataManagerApi::Req6543(const void* items101, int n) { return Alert().Req6543(items101, n); }
int TDataManagerApi::Req6550(std::int32_t value) { return Alert().Req6550(value); }
int TDataManagerApi::Req6570() { return Alert().SendEmpty(0x6570, 0); }
int TDataManagerApi::Req6572() { return Alert().SendEmpty(0x6572, 0); }
int TDataManagerApi::Req6800(const void* record24) { return Alert().Req6800(record24); }
int TDataManagerApi::Req6802(std::uint8_t x, const char* a, const char* b, const char* c) {
  return Alert().Req6802(0, x, a, b, c);
}
int TDataManagerApi::Req6804(std::uint8_t x, const char* a, const char* b, const char* c) {
  return Alert().Req6802(1, x, a, b, c);
}
int TDataManagerApi::Req6806(std::uint8_t x, const char* a, const char* b, const char* c) {
  return Alert().Req6802(2, x, a, b, c);
}

int TDataManagerApi::SendPriceAlert5A15(const char* a, const char* b, const void* data5050) {
  return Alert().SendPriceAlert5A15(a, b, data5050);
}
int TDataManagerApi::SendPriceAlert5A19(const char* a, const char* b) { return Alert().SendPriceAlert5A19(a, b); }
int TDataManagerApi::SendPriceAlert5A17(const void* record195) { return Alert().SendPriceAlert5A17(record195); }

}  // namespace clientlink
