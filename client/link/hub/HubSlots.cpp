// The IClientLink slots of quote hub pages, charts and review.
#include "DataManager.h"
#include "HubPart.h"

namespace clientlink {

int TDataManagerApi::ReviewOrder(double price, std::uint64_t time, std::int32_t qty, std::uint8_t kind) {
  NotYet("ReviewOrder");
  return -1;
}

int TDataManagerApi::HubSubscribeQuote(const char* codes, int n) {
  NotYet("HubSubscribeQuote");
  return -1;
}

int TDataManagerApi::HubUnsubscribeQuote(const char* codes, int n) {
  NotYet("HubUnsubscribeQuote");
  return -1;
}

int TDataManagerApi::CreatePage(const void* pageId22) {
  NotYet("CreatePage");
  return -1;
}

int TDataManagerApi::FreePage(const void* pageId22) {
  NotYet("FreePage");
  return -1;
}

int TDataManagerApi::ResetPages(std::uint8_t value) {
  NotYet("ResetPages");
  return -1;
}

int TDataManagerApi::SetPageFields(const char* key, std::uint32_t length, const void* fields) {
  NotYet("SetPageFields");
  return -1;
}

int TDataManagerApi::SetPageContracts(const char* key, std::uint32_t n, const void* rows106) {
  NotYet("SetPageContracts");
  return -1;
}

int TDataManagerApi::SetOptionPage(const char* key, std::uint32_t n, const void* series225) {
  NotYet("SetOptionPage");
  return -1;
}

int TDataManagerApi::SetOptionPageContracts(const char* key, const char* text1, const char* text2) {
  NotYet("SetOptionPageContracts");
  return -1;
}

int TDataManagerApi::SortPage(const char* key, std::uint8_t value, int n, const char* codes) {
  NotYet("SortPage");
  return -1;
}

int TDataManagerApi::SubscribeKLine(const void* record145) {
  NotYet("SubscribeKLine");
  return -1;
}

int TDataManagerApi::UnsubscribeKLine(const void* record122) {
  NotYet("UnsubscribeKLine");
  return -1;
}

int TDataManagerApi::GetDealStat(const void* record122) {
  NotYet("GetDealStat");
  return -1;
}

int TDataManagerApi::SubscribeTimeLine(const void* record135) {
  NotYet("SubscribeTimeLine");
  return -1;
}

int TDataManagerApi::UnsubscribeTimeLine(const void* record122) {
  NotYet("UnsubscribeTimeLine");
  return -1;
}

int TDataManagerApi::SubscribeDealTicks(const void* record134) {
  NotYet("SubscribeDealTicks");
  return -1;
}

int TDataManagerApi::UnsubscribeDealTicks(const void* record122) {
  NotYet("UnsubscribeDealTicks");
  return -1;
}

int TDataManagerApi::SendQuoteHub5600(const char* code, std::int32_t value, std::uint64_t a, std::uint64_t b, const char* key) {
  NotYet("SendQuoteHub5600");
  return -1;
}

int TDataManagerApi::PanelTicks(const char* key, std::uint8_t code) {
  NotYet("PanelTicks");
  return -1;
}

int TDataManagerApi::SendQuoteHub530C(const char* code, std::uint8_t value) {
  NotYet("SendQuoteHub530C");
  return -1;
}

int TDataManagerApi::SendQuoteHub5506(std::uint8_t value, const char* key, std::uint8_t code) {
  NotYet("SendQuoteHub5506");
  return -1;
}

int TDataManagerApi::HubSubscribeHisQuoteFrom(const char* text, std::uint64_t from) {
  NotYet("HubSubscribeHisQuoteFrom");
  return -1;
}

int TDataManagerApi::HubGetHisQuoteFrom(const char* text, std::uint64_t a, std::uint64_t b, std::uint32_t* sequence) {
  NotYet("HubGetHisQuoteFrom");
  return -1;
}

int TDataManagerApi::StartReview(const char* a, const char* b, std::uint8_t value) {
  NotYet("StartReview");
  return -1;
}

int TDataManagerApi::StopReview() {
  NotYet("StopReview");
  return -1;
}

int TDataManagerApi::PrepareReview(std::uint64_t value) {
  NotYet("PrepareReview");
  return -1;
}

int TDataManagerApi::SendReview5B06(std::int32_t a, std::int32_t b, double value) {
  NotYet("SendReview5B06");
  return -1;
}

int TDataManagerApi::StartReplay() {
  NotYet("StartReplay");
  return -1;
}

int TDataManagerApi::PauseReview() {
  NotYet("PauseReview");
  return -1;
}

int TDataManagerApi::GetReviewBarCount() {
  NotYet("GetReviewBarCount");
  return -1;
}

int TDataManagerApi::SendReview5B12(std::uint32_t a, std::uint8_t b) {
  NotYet("SendReview5B12");
  return -1;
}

int TDataManagerApi::GetReviewStat() {
  NotYet("GetReviewStat");
  return -1;
}

}  // namespace clientlink
