// The IClientLink slots of price alerts, market radar and the shared-service requests.
#include "DataManager.h"
#include "AlertPart.h"

namespace clientlink {

int TDataManagerApi::PriceAlertAdd(const void* alert351) {
  NotYet("PriceAlertAdd");
  return -1;
}

int TDataManagerApi::PriceAlertDel(const char* key) {
  NotYet("PriceAlertDel");
  return -1;
}

int TDataManagerApi::PriceAlertQry() {
  NotYet("PriceAlertQry");
  return -1;
}

int TDataManagerApi::DeleteAlertMessages(const wchar_t* key) {
  NotYet("DeleteAlertMessages");
  return -1;
}

int TDataManagerApi::QryAlertMessages() {
  NotYet("QryAlertMessages");
  return -1;
}

int TDataManagerApi::SendPriceAlert5A20(const char* key) {
  NotYet("SendPriceAlert5A20");
  return -1;
}

int TDataManagerApi::Req6500(const char* a, const char* b, const char* c, std::uint8_t flag) {
  NotYet("Req6500");
  return -1;
}

int TDataManagerApi::Req6503() {
  NotYet("Req6503");
  return -1;
}

int TDataManagerApi::Req6510(const char* text) {
  NotYet("Req6510");
  return -1;
}

int TDataManagerApi::Req6513() {
  NotYet("Req6513");
  return -1;
}

int TDataManagerApi::Req6520(const char* a, const char* b, const char* c, std::uint8_t x, std::uint8_t y) {
  NotYet("Req6520");
  return -1;
}

int TDataManagerApi::Req6523() {
  NotYet("Req6523");
  return -1;
}

int TDataManagerApi::Req6530(const char* a, const char* b, const char* c, const char* d, std::uint8_t x, std::int32_t flags) {
  NotYet("Req6530");
  return -1;
}

int TDataManagerApi::Req6533(const char* text) {
  NotYet("Req6533");
  return -1;
}

int TDataManagerApi::Req6540(const char* a, const char* b, const void* items101, int n) {
  NotYet("Req6540");
  return -1;
}

int TDataManagerApi::Req6543(const void* items101, int n) {
  NotYet("Req6543");
  return -1;
}

int TDataManagerApi::Req6550(std::int32_t value) {
  NotYet("Req6550");
  return -1;
}

int TDataManagerApi::Req6570() {
  NotYet("Req6570");
  return -1;
}

int TDataManagerApi::Req6572() {
  NotYet("Req6572");
  return -1;
}

int TDataManagerApi::Req6800(const void* record24) {
  NotYet("Req6800");
  return -1;
}

int TDataManagerApi::Req6802(std::uint8_t x, const char* a, const char* b, const char* c) {
  NotYet("Req6802");
  return -1;
}

int TDataManagerApi::Req6804(std::uint8_t x, const char* a, const char* b, const char* c) {
  NotYet("Req6804");
  return -1;
}

int TDataManagerApi::Req6806(std::uint8_t x, const char* a, const char* b, const char* c) {
  NotYet("Req6806");
  return -1;
}

int TDataManagerApi::SendPriceAlert5A15(const char* a, const char* b, const void* data5050) {
  NotYet("SendPriceAlert5A15");
  return -1;
}

int TDataManagerApi::SendPriceAlert5A19(const char* a, const char* b) {
  NotYet("SendPriceAlert5A19");
  return -1;
}

int TDataManagerApi::SendPriceAlert5A17(const void* record195) {
  NotYet("SendPriceAlert5A17");
  return -1;
}

}  // namespace clientlink
