// The IClientLink slots of quote hub pages, charts and review.
#include "DataManager.h"
#include "HubPart.h"

namespace clientlink {

int TDataManagerApi::ReviewOrder(double price, std::uint64_t time, std::int32_t qty, std::uint8_t kind) {
  return Hub().ReviewOrder(price, time, qty, kind);
}

int TDataManagerApi::HubSubscribeQuote(const char* codes, int n) {
  return Hub().HubSubscribeQuote(codes, n);
}

int TDataManagerApi::HubUnsubscribeQuote(const char* codes, int n) {
  return Hub().HubUnsubscribeQuote(codes, n);
}

int TDataManagerApi::CreatePage(const void* pageId22) {
  return Hub().CreatePage(pageId22);
}

int TDataManagerApi::FreePage(const void* pageId22) {
  return Hub().FreePage(pageId22);
}

int TDataManagerApi::ResetPages(std::uint8_t value) {
  return Hub().ResetPages(value);
}

int TDataManagerApi::SetPageFields(const char* key, std::uint32_t length, const void* fields) {
  return Hub().SetPageFields(key, length, fields);
}

int TDataManagerApi::SetPageContracts(const char* key, std::uint32_t n, const void* rows106) {
  return Hub().SetPageContracts(key, n, rows106);
}

int TDataManagerApi::SetOptionPage(const char* key, std::uint32_t n, const void* series225) {
  return Hub().SetOptionPage(key, n, series225);
}

int TDataManagerApi::SetOptionPageContracts(const char* key, const char* text1, const char* text2) {
  return Hub().SetOptionPageContracts(key, text1, text2);
}

int TDataManagerApi::SortPage(const char* key, std::uint8_t value, int n, const char* codes) {
  return Hub().SortPage(key, value, n, codes);
}

int TDataManagerApi::SubscribeKLine(const void* record145) {
  return Hub().SubscribeKLine(record145);
}

int TDataManagerApi::UnsubscribeKLine(const void* record122) {
  return Hub().UnsubscribeKLine(record122);
}

int TDataManagerApi::GetDealStat(const void* record122) {
  return Hub().GetDealStat(record122);
}

int TDataManagerApi::SubscribeTimeLine(const void* record135) {
  return Hub().SubscribeTimeLine(record135);
}

int TDataManagerApi::UnsubscribeTimeLine(const void* record122) {
  return Hub().UnsubscribeTimeLine(record122);
}

int TDataManagerApi::SubscribeDealTicks(const void* record134) {
  return Hub().SubscribeDealTicks(record134);
}

int TDataManagerApi::UnsubscribeDealTicks(const void* record122) {
  return Hub().UnsubscribeDealTicks(record122);
}

int TDataManagerApi::SendQuoteHub5600(const char* code, std::int32_t value, std::uint64_t a, std::uint64_t b, const char* key) {
  return Hub().SendQuoteHub5600(code, value, a, b, key);
}

int TDataManagerApi::PanelTicks(const char* key, std::uint8_t code) {
  return Hub().PanelTicks(key, code);
}

int TDataManagerApi::SendQuoteHub530C(const char* code, std::uint8_t value) {
  return Hub().SendQuoteHub530C(code, value);
}

int TDataManagerApi::SendQuoteHub5506(std::uint8_t value, const char* key, std::uint8_t code) {
  return Hub().SendQuoteHub5506(value, key, code);
}

int TDataManagerApi::HubSubscribeHisQuoteFrom(const char* text, std::uint64_t from) {
  return Hub().HubSubscribeHisQuoteFrom(text, from);
}

int TDataManagerApi::HubGetHisQuoteFrom(const char* text, std::uint64_t a, std::uint64_t b, std::uint32_t* sequence) {
  return Hub().HubGetHisQuoteFrom(text, a, b, sequence);
}

int TDataManagerApi::StartReview(const char* a, const char* b, std::uint8_t value) {
  return Hub().StartReview(a, b, value);
}

int TDataManagerApi::StopReview() {
  return Hub().StopReview();
}

int TDataManagerApi::PrepareReview(std::uint64_t value) {
  return Hub().PrepareReview(value);
}

int TDataManagerApi::SendReview5B06(std::int32_t a, std::int32_t b, double value) {
  return Hub().SendReview5B06(a, b, value);
}

int TDataManagerApi::StartReplay() {
  return Hub().StartReplay();
}

int TDataManagerApi::PauseReview() {
  return Hub().PauseReview();
}

int TDataManagerApi::GetReviewBarCount() {
  return Hub().GetReviewBarCount();
}

int TDataManagerApi::SendReview5B12(std::uint32_t a, std::uint8_t b) {
  return Hub().SendReview5B12(a, b);
}

int TDataManagerApi::GetReviewStat() {
  return Hub().GetReviewStat();
}

}  // namespace clientlink
