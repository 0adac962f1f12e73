// The part of ClientLink that serves the server's quote hub: requests for
// grid, option and chart pages, deal ticks and review training, and the
// pages' pushes and answers, which go to the category-2 subscribers (long
// lists gathered per page key first).
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "LinkPart.h"
#include "SeriesGather.h"

namespace clientlink {

struct TFrame;

class THubPart final : public TLinkPart {
 public:
  explicit THubPart(TLinkCore& core);

  // Requests; each returns the write result, -1 for a refused argument.
  int HubSubscribeQuote(const char* codes, int n);                                             // 79
  int HubUnsubscribeQuote(const char* codes, int n);                                           // 80
  int CreatePage(const void* pageId22);                                                        // 81
  int FreePage(const void* pageId22);                                                          // 82
  int ResetPages(std::uint8_t value);                                                          // 83
  int SetPageFields(const char* key, std::uint32_t length, const void* fields);                // 84
  int SetPageContracts(const char* key, std::uint32_t n, const void* rows106);                 // 85
  int SetOptionPage(const char* key, std::uint32_t n, const void* series225);                  // 86
  int SetOptionPageContracts(const char* key, const char* text1, const char* text2);           // 87
  int SortPage(const char* key, std::uint8_t value, int n, const char* codes);                 // 88
  int SubscribeKLine(const void* record145);                                                   // 89
  int UnsubscribeKLine(const void* record122);                                                 // 90
  int GetDealStat(const void* record122);                                                      // 91
  int SubscribeTimeLine(const void* record135);                                                // 92
  int UnsubscribeTimeLine(const void* record122);                                              // 93
  int SubscribeDealTicks(const void* record134);                                               // 94
  int UnsubscribeDealTicks(const void* record122);                                             // 95
  int SendQuoteHub5600(const char* code, std::int32_t value, std::uint64_t a, std::uint64_t b,
                       const char* key);                                                       // 192
  int PanelTicks(const char* key, std::uint8_t code);                                          // 202
  int SendQuoteHub530C(const char* code, std::uint8_t value);                                  // 209
  int SendQuoteHub5506(std::uint8_t value, const char* key, std::uint8_t code);                // 217
  int HubSubscribeHisQuoteFrom(const char* text, std::uint64_t from);                          // 246
  int HubGetHisQuoteFrom(const char* text, std::uint64_t a, std::uint64_t b, std::uint32_t* sequence);  // 261
  int StartReview(const char* a, const char* b, std::uint8_t value);                           // 269
  int StopReview();                                                                            // 270
  int PrepareReview(std::uint64_t value);                                                      // 271
  int SendReview5B06(std::int32_t a, std::int32_t b, double value);                            // 272
  int StartReplay();                                                                           // 273
  int PauseReview();                                                                           // 274
  int GetReviewBarCount();                                                                     // 275
  int SendReview5B12(std::uint32_t a, std::uint8_t b);                                         // 276
  int GetReviewStat();                                                                         // 277
  int ReviewOrder(double price, std::uint64_t time, std::int32_t qty, std::uint8_t kind);      // 56

  // The server accepted the client and its reply pipes exist (reader
  // thread): the pages asked for before that are created now.
  void OnAccessed();

  // Codes per SortPage frame; the most codes of one subscribe frame.
  static constexpr int kSortCodesPerFrame = 500;
  static constexpr int kMaxHubCodes = 1297;

 private:
  // One frame of kind 'Q' on reply pipe 3.
  int Send(std::uint16_t id, const void* body, std::uint32_t size, std::uint16_t recordSize,
           std::uint16_t recordCount = 1, std::uint32_t* sequence = nullptr);
  int SendZeroByte(std::uint16_t id);
  int SendCodes(std::uint16_t id, const char* codes, int n, const char* what);
  int SendPageList(std::uint16_t id, const char* key, std::uint32_t n, const void* items, std::uint32_t itemSize,
                   std::uint16_t recordSize, const char* what);
  int SendRecord(std::uint16_t id, const void* record, std::uint32_t size, const char* what);
  int SendPageId(std::uint16_t id, const void* pageId22, const char* what);
  // A key asked for again: what was gathered for it is stale and must not
  // be joined to the new answer.
  void DropStale(TSeriesGather& gather, std::string_view key, const char* what);
  void DropStalePage(std::string_view key);

  // Pushes and answers (reader threads).
  void RegisterHandlers();
  void OnCells(const TFrame& frame, bool option);
  void OnOptionPageInfo(const TFrame& frame);
  void OnOptionRows(const TFrame& frame);
  void OnPageItems(const TFrame& frame);
  void OnPageData501B(const TFrame& frame);
  void OnPageNotice(const TFrame& frame);
  void OnGridRows(const TFrame& frame);
  void OnKLine(const TFrame& frame);
  void OnKLineSnapshot(const TFrame& frame);
  void OnTimeLine(const TFrame& frame);
  void OnHisQuoteFromRsp(const TFrame& frame);
  void OnDealStat(const TFrame& frame);
  void OnDealTicks(const TFrame& frame);
  void OnHubData5507(const TFrame& frame);
  void OnHubData5508(const TFrame& frame);
  void OnReviewAnswer(const TFrame& frame);
  void OnReviewState(const TFrame& frame);
  void OnReviewList(const TFrame& frame);
  void OnReviewNtf5B23(const TFrame& frame);
  // A list frame: the u32 count at countAt and its items of itemSize bytes
  // from itemsAt must lie inside the body, else the frame is logged and
  // dropped (false).
  bool CheckList(const TFrame& frame, std::uint32_t countAt, std::uint32_t itemsAt, std::uint32_t itemSize,
                 std::uint32_t* n);
  bool CheckSize(const TFrame& frame, std::uint32_t size);

  TSeriesGather gridRows_;
  TSeriesGather kLines_;
  TSeriesGather timeLines_;
  TSeriesGather dealTicks_;
  TSeriesGather hubData5507_;
  TPageItemGather pageItems_;

  // Page ids (kind letter and key) whose creation could not be written yet:
  // a window's controls are made before ClientLink reaches ServiceHost, and
  // a page the server never heard of gets no data. Guarded by pagesMutex_,
  // which is held over each page write so that a page's creation and its
  // later requests leave in the order they were asked.
  std::mutex pagesMutex_;
  std::vector<std::array<char, 22>> unsentPages_;
};

}  // namespace clientlink
