// The quote hub's pushes and answers: every count and record is checked
// against the frame's body before use, lists of several frames are gathered
// per page key, and everything is handed to the category-2 subscribers.
#include <cstring>
#include <string>

#include "HubPart.h"
#include "LinkCore.h"

namespace clientlink {

namespace {

using korvane::IQuoteDataCenterSpi;

// Size of the key field that opens most bodies, so the first field after the key sits at offset
// 21.
constexpr std::uint32_t kKeySize = 21;

// Copies the bytes instead of casting the pointer, since body fields lie at odd offsets such as 21
// or 37 where a direct load could be misaligned. The caller must have checked that sizeof(T) bytes
// are there, and T has to be trivially copyable.
template <class T>
T Read(const std::uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// The text of a fixed field, never read past the field.
std::string FieldText(const std::uint8_t* p, std::size_t size) {
  // strnlen stops at the first zero byte or at the field's end, so a field filled to its last byte
  // without a terminator still gives a string of exactly size characters.
  const char* c = reinterpret_cast<const char*>(p);
  return std::string(c, strnlen(c, size));
}

// The smaller of the two sizes keeps a short frame from being read past its end: a body of 10
// bytes gives a key of at most 10 characters.
std::string KeyOf(const TFrame& frame) { return FieldText(frame.body, std::min<std::uint32_t>(kKeySize, frame.bodySize)); }

}  // namespace

// The size is a minimum, not an exact match: a longer body passes and its extra bytes are ignored.
bool THubPart::CheckSize(const TFrame& frame, std::uint32_t size) {
  if (frame.bodySize >= size) return true;
  core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 数据长度:%u 应为:%u", frame.Id(), frame.bodySize, size);
  return false;
}

// Only itemsAt is compared with the body before the count is read, so a caller must keep countAt +
// 4 <= itemsAt, as with 22 and 26 or 21 and 25. When the second check fails *n has already been
// set, so it may be used only after a true result.
bool THubPart::CheckList(const TFrame& frame, std::uint32_t countAt, std::uint32_t itemsAt, std::uint32_t itemSize,
                         std::uint32_t* n) {
  if (frame.bodySize < itemsAt) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 数据长度:%u", frame.Id(), frame.bodySize);
    return false;
  }
  *n = Read<std::uint32_t>(frame.body + countAt);
  // The product is taken in 64 bits because the count comes from the wire: 268435456 items of 16
  // bytes would wrap to 0 in 32 bits and pass. A count of 0 passes here and stands for an empty
  // list.
  if (itemsAt + std::uint64_t(*n) * itemSize > frame.bodySize) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 记录数:%u 记录大小:%u 数据长度:%u", frame.Id(), *n, itemSize,
                    frame.bodySize);
    return false;
  }
  return true;
}

// Binds each message id to a member function. The lambdas keep this, so the part has to outlive
// any dispatch through the table.
void THubPart::RegisterHandlers() {
  TDispatchTable& d = core_.Dispatch();
  auto on = [&](std::uint16_t id, void (THubPart::*handler)(const TFrame&)) {
    // The bodies carry their own counts; each handler checks its lengths.
    d.Register(id, [this, handler](const TFrame& f) { (this->*handler)(f); }, TBodyCheck::Own);
  };
  // These two ids share one handler and differ only in the bool, which the helper above can't
  // pass, so they are registered directly.
  d.Register(0x500C, [this](const TFrame& f) { OnCells(f, false); }, TBodyCheck::Own);
  d.Register(0x5014, [this](const TFrame& f) { OnCells(f, true); }, TBodyCheck::Own);
  on(0x5015, &THubPart::OnOptionPageInfo);
  on(0x5016, &THubPart::OnOptionRows);
  on(0x501A, &THubPart::OnPageItems);
  on(0x501B, &THubPart::OnPageData501B);
  on(0x510A, &THubPart::OnPageNotice);
  on(0x5201, &THubPart::OnGridRows);
  on(0x5402, &THubPart::OnKLine);
  on(0x5403, &THubPart::OnKLineSnapshot);
  on(0x5404, &THubPart::OnTimeLine);
  on(0x5406, &THubPart::OnHisQuoteFromRsp);
  on(0x5502, &THubPart::OnDealStat);
  on(0x5503, &THubPart::OnDealTicks);
  on(0x5507, &THubPart::OnHubData5507);
  on(0x5508, &THubPart::OnHubData5508);
  // OnReviewAnswer switches on the id again, so an id added here needs its own case there or its
  // frames are dropped without a log line.
  for (std::uint16_t id : {0x5B0D, 0x5B0F, 0x5B11, 0x5B13}) on(id, &THubPart::OnReviewAnswer);
  on(0x5B20, &THubPart::OnReviewState);
  on(0x5B21, &THubPart::OnReviewList);
  on(0x5B22, &THubPart::OnReviewList);
  on(0x5B23, &THubPart::OnReviewNtf5B23);
}

// key, u8 redraw, u32 n, n × 16-byte cells from 26.
void THubPart::OnCells(const TFrame& frame, bool option) {
  std::uint32_t n = 0;
  // Two cells need a body of at least 26 + 2 × 16 = 58 bytes.
  if (!CheckList(frame, 22, 26, sizeof(korvane::TGridCell), &n)) return;
  const std::string key = KeyOf(frame);
  const bool flag = frame.body[21] != 0;
  // The cells are not copied. They stay in the frame's body and the lambda captures locals by
  // reference, so this depends on Notify calling the subscribers before it returns; a subscriber
  // that wants the data later must copy it.
  const std::uint8_t* cells = frame.body + 26;
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter, [&](IQuoteDataCenterSpi* spi) {
    if (option) spi->OnOptionCells(key.c_str(), cells, n, flag);
    else spi->OnGridCells(key.c_str(), cells, n, flag);
  });
}

void THubPart::OnOptionPageInfo(const TFrame& frame) {
  if (!CheckSize(frame, kKeySize + sizeof(korvane::TOptionPageInfo))) return;
  const std::string key = KeyOf(frame);
  // Copied into a real struct because the record starts at offset 21 of the body, where a
  // TOptionPageInfo pointer might be misaligned.
  korvane::TOptionPageInfo info;
  std::memcpy(&info, frame.body + kKeySize, sizeof info);
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter,
                                    [&](IQuoteDataCenterSpi* spi) { spi->OnOptionPageInfo(key.c_str(), &info); });
}

// key, u32 n, n × 108-byte rows from 25.
void THubPart::OnOptionRows(const TFrame& frame) {
  std::uint32_t n = 0;
  if (!CheckList(frame, 21, 25, sizeof(korvane::TOptionRow), &n)) return;
  const std::string key = KeyOf(frame);
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter,
                                    [&](IQuoteDataCenterSpi* spi) { spi->OnOptionRows(key.c_str(), frame.body + 25, n); });
}

// One item a frame: key, the 169-byte item (its u32 at 165 counts the
// 29-byte sub-records that follow from 190).
void THubPart::OnPageItems(const TFrame& frame) {
  std::uint32_t n = 0;
  // With a 21-byte key the count is at 186 and the sub-records start at 190, so an item with three
  // of them needs 190 + 3 × 29 = 277 bytes.
  if (!CheckList(frame, kKeySize + 165, kKeySize + kPageItemSize, kPageSubRecordSize, &n)) {
    // A refused frame leaves a gap in its series, so what was gathered for the key is dropped
    // rather than joined to later frames. This needs the whole key field; a shorter body could
    // name a wrong page. The other gathering handlers do the same.
    if (frame.bodySize >= kKeySize) pageItems_.Drop(KeyOf(frame));
    return;
  }
  const std::string key = KeyOf(frame);
  // The last-frame mark goes in with the data. An empty result means there is nothing to hand over
  // for this frame; otherwise done owns the gathered items, and the pointers given to subscribers
  // end with this call.
  auto done = pageItems_.Add(key, frame.body + kKeySize, frame.body + kKeySize + kPageItemSize, n, frame.IsLast());
  if (!done) return;
  const std::uint32_t count = done->ReportedCount();
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter, [&](IQuoteDataCenterSpi* spi) {
    spi->OnPageItems(key.c_str(), done->slots.data(), count);
  });
}

// key, u32 n, n × 21-byte records from 25.
void THubPart::OnPageData501B(const TFrame& frame) {
  std::uint32_t n = 0;
  if (!CheckList(frame, 21, 25, korvane::kChartMarkSize, &n)) return;
  const std::string key = KeyOf(frame);
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter, [&](IQuoteDataCenterSpi* spi) {
    spi->OnPageData501B(key.c_str(), frame.body + 25, n);
  });
}

// text char[101], key char[21] at 101, u8 code at 122.
void THubPart::OnPageNotice(const TFrame& frame) {
  // 123 is the end of the last field: 101 for the text, 21 for the key and 1 for the code.
  if (!CheckSize(frame, 123)) return;
  const std::string text = FieldText(frame.body, 101);
  // The key is not at the start of this body, so KeyOf would return the beginning of the text
  // instead.
  const std::string key = FieldText(frame.body + 101, kKeySize);
  const std::uint8_t code = frame.body[122];
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter,
                                    [&](IQuoteDataCenterSpi* spi) { spi->OnPageNotice(code, key.c_str(), text.c_str()); });
}

// key, u8 flag, u32 n at 22, n × 109-byte rows from 26; gathered.
void THubPart::OnGridRows(const TFrame& frame) {
  std::uint32_t n = 0;
  if (!CheckList(frame, 22, 26, sizeof(korvane::TSortRow), &n)) {
    if (frame.bodySize >= kKeySize) gridRows_.Drop(KeyOf(frame));
    return;
  }
  const std::string key = KeyOf(frame);
  // The frame has no value field, so 0 is passed for it. The flag goes to the gatherer but is not
  // among the arguments the subscribers get.
  auto done = gridRows_.Add(key, frame.body[21], 0, frame.body + 26, n, frame.IsLast());
  if (!done) return;
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter, [&](IQuoteDataCenterSpi* spi) {
    spi->OnGridRows(key.c_str(), done->items.data(), done->count);
  });
}

// key, u8 flag, i32 value, u32 n at 26, n × 96-byte bars from 30; gathered.
void THubPart::OnKLine(const TFrame& frame) {
  std::uint32_t n = 0;
  // The extra i32 moves the count to 26 and the bars to 30, so three bars need 30 + 3 × 96 = 318
  // bytes.
  if (!CheckList(frame, 26, 30, sizeof(korvane::CltHisQuoteData), &n)) {
    if (frame.bodySize >= kKeySize) kLines_.Drop(KeyOf(frame));
    return;
  }
  const std::string key = KeyOf(frame);
  auto done = kLines_.Add(key, frame.body[21], Read<std::int32_t>(frame.body + 22), frame.body + 30, n, frame.IsLast());
  if (!done) return;
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter, [&](IQuoteDataCenterSpi* spi) {
    // Flag and value come from the gathered series, not directly from the frame that completed it.
    spi->OnKLine(key.c_str(), done->value, done->flag != 0, done->items.data(), done->count);
  });
}

void THubPart::OnKLineSnapshot(const TFrame& frame) {
  // The check uses the wire size and the copy below the struct's size, so the two have to stay
  // equal when either changes.
  if (!CheckSize(frame, kKeySize + korvane::kChartSnapshotSize)) return;
  const std::string key = KeyOf(frame);
  korvane::TChartSnapshot snapshot;
  std::memcpy(&snapshot, frame.body + kKeySize, sizeof snapshot);
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter,
                                    [&](IQuoteDataCenterSpi* spi) { spi->OnKLineSnapshot(key.c_str(), &snapshot); });
}

// key, u8 flag, u32 n at 22, n × 72-byte points from 26; gathered.
void THubPart::OnTimeLine(const TFrame& frame) {
  std::uint32_t n = 0;
  if (!CheckList(frame, 22, 26, sizeof(korvane::TTimeLinePoint), &n)) {
    if (frame.bodySize >= kKeySize) timeLines_.Drop(KeyOf(frame));
    return;
  }
  const std::string key = KeyOf(frame);
  auto done = timeLines_.Add(key, frame.body[21], 0, frame.body + 26, n, frame.IsLast());
  if (!done) return;
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter, [&](IQuoteDataCenterSpi* spi) {
    // This flag is a letter, unlike the K-line one: only 'Y' gives true, and a byte of 1 gives
    // false.
    spi->OnTimeLine(key.c_str(), done->flag == 'Y', done->items.data(), done->count);
  });
}

// text char[21], u64, u64, i32 result at 37.
void THubPart::OnHisQuoteFromRsp(const TFrame& frame) {
  // 41 is the end of the result field: 21 + 8 + 8 + 4.
  if (!CheckSize(frame, 41)) return;
  const std::string text = KeyOf(frame);
  const auto a = Read<std::uint64_t>(frame.body + 21);
  const auto b = Read<std::uint64_t>(frame.body + 29);
  const auto result = Read<std::int32_t>(frame.body + 37);
  const std::uint32_t sequence = frame.Sequence();
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter, [&](IQuoteDataCenterSpi* spi) {
    spi->OnHisQuoteFromRsp(text.c_str(), a, b, result, sequence);
  });
}

void THubPart::OnDealStat(const TFrame& frame) {
  if (!CheckSize(frame, kKeySize + korvane::kDealStatSize)) return;
  const std::string key = KeyOf(frame);
  // The subscribers get a pointer to this copy, which starts at the beginning of its own
  // allocation and not at offset 21 of the body. It is freed when the handler returns.
  std::vector<std::uint8_t> stat(frame.body + kKeySize, frame.body + kKeySize + korvane::kDealStatSize);
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter,
                                    [&](IQuoteDataCenterSpi* spi) { spi->OnDealStat(key.c_str(), stat.data()); });
}

// key, u8 gather, u8 flag, i32 value, u32 n at 27, n × 28-byte ticks from 31.
// The header's record count is the total over all frames, so only the
// body's own count is used.
void THubPart::OnDealTicks(const TFrame& frame) {
  std::uint32_t n = 0;
  if (!CheckList(frame, 27, 31, korvane::kDealTickSize, &n)) {
    if (frame.bodySize >= kKeySize) dealTicks_.Drop(KeyOf(frame));
    return;
  }
  const std::string key = KeyOf(frame);
  // This byte decides the path: zero hands the frame over at once, anything else collects it with
  // others of the same key.
  const bool gather = frame.body[21] != 0;
  const bool flag = frame.body[22] != 0;
  const auto value = Read<std::int32_t>(frame.body + 23);
  // The direct path doesn't touch the gatherer, so a series already open for this key stays as it
  // is. The items point into the frame, and the false argument tells subscribers that the list was
  // not gathered.
  if (!gather) {
    core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter, [&](IQuoteDataCenterSpi* spi) {
      spi->OnDealTicks(key.c_str(), frame.body + 31, n, false, flag, value);
    });
    return;
  }
  // Flag and value are not stored with the series, hence the zeros. Subscribers get the ones read
  // from the frame that completed it; those of earlier frames are not used.
  auto done = dealTicks_.Add(key, 0, 0, frame.body + 31, n, frame.IsLast());
  if (!done) return;
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter, [&](IQuoteDataCenterSpi* spi) {
    spi->OnDealTicks(key.c_str(), done->items.data(), done->count, true, flag, value);
  });
}

// key, u32 n, n × 40-byte items from 25; gathered (the header's record
// count is the total).
void THubPart::OnHubData5507(const TFrame& frame) {
  std::uint32_t n = 0;
  // Two items need 25 + 2 × 40 = 105 bytes. A frame that fails drops the series open for its key.
  if (!CheckList(frame, 21, 25, korvane::kPriceLevelSize, &n)) {
    if (frame.bodySize >= kKeySize) hubData5507_.Drop(KeyOf(frame));
    return;
  }
  const std::string key = KeyOf(frame);
  auto done = hubData5507_.Add(key, 0, 0, frame.body + 25, n, frame.IsLast());
  if (!done) return;
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter, [&](IQuoteDataCenterSpi* spi) {
    spi->OnHubData5507(key.c_str(), done->items.data(), done->count);
  });
}

void THubPart::OnHubData5508(const TFrame& frame) {
  // Checked against the wire size but copied by the struct's size, so here too both must agree.
  if (!CheckSize(frame, kKeySize + korvane::kDealSummarySize)) return;
  const std::string key = KeyOf(frame);
  korvane::TDealSummary summary;
  std::memcpy(&summary, frame.body + kKeySize, sizeof summary);
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter,
                                    [&](IQuoteDataCenterSpi* spi) { spi->OnHubData5508(key.c_str(), &summary); });
}

// Answers to the review requests; they name no page, so the text is empty.
void THubPart::OnReviewAnswer(const TFrame& frame) {
  switch (frame.Id()) {
    case 0x5B0D: {  // the server's one-integer answer; its low byte is the result
      // One byte is enough for the check, since nothing beyond the first is read.
      if (!CheckSize(frame, 1)) return;
      const std::uint8_t result = frame.body[0];
      core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter,
                                        [&](IQuoteDataCenterSpi* spi) { spi->OnReviewOrderRsp("", result); });
      return;
    }
    case 0x5B0F: {
      if (!CheckSize(frame, korvane::kReviewStatSize)) return;
      // The record is passed in place, without the copy OnDealStat makes, so the pointer is good
      // only during the callback.
      core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter,
                                        [&](IQuoteDataCenterSpi* spi) { spi->OnReviewStat("", frame.body); });
      return;
    }
    case 0x5B11: {
      if (!CheckSize(frame, 4)) return;
      const auto count = Read<std::uint32_t>(frame.body);
      core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter,
                                        [&](IQuoteDataCenterSpi* spi) { spi->OnReviewBarCount("", count); });
      return;
    }
    case 0x5B13: {
      // The fields are packed: the u32 takes bytes 0 to 3 and the u64 follows at 4 without
      // padding, 12 bytes in all.
      if (!CheckSize(frame, 12)) return;
      const auto a = Read<std::uint32_t>(frame.body);
      const auto b = Read<std::uint64_t>(frame.body + 4);
      core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter,
                                        [&](IQuoteDataCenterSpi* spi) { spi->OnReviewRsp5B13("", a, b); });
      return;
    }
    default:
      return;
  }
}

void THubPart::OnReviewState(const TFrame& frame) {
  // The key and one u32 make 25 bytes.
  if (!CheckSize(frame, kKeySize + 4)) return;
  const std::string key = KeyOf(frame);
  const auto state = Read<std::uint32_t>(frame.body + kKeySize);
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter,
                                    [&](IQuoteDataCenterSpi* spi) { spi->OnReviewState(key.c_str(), state); });
}

// 0x5B21 trade points (26 bytes) and 0x5B22 orders (54 bytes): key, u32 n,
// items from 25; each frame is delivered as it comes.
void THubPart::OnReviewList(const TFrame& frame) {
  // The id picks both the item size and the callback, and the two must match. Two trade points
  // need 25 + 2 × 26 = 77 bytes, two orders 25 + 2 × 54 = 133.
  const bool trades = frame.Id() == 0x5B21;
  std::uint32_t n = 0;
  if (!CheckList(frame, 21, 25, trades ? korvane::kReviewTradeSize : korvane::kReviewOrderSize, &n)) return;
  const std::string key = KeyOf(frame);
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter, [&](IQuoteDataCenterSpi* spi) {
    if (trades) spi->OnReviewTrades(key.c_str(), frame.body + 25, n);
    else spi->OnReviewOrders(key.c_str(), frame.body + 25, n);
  });
}

void THubPart::OnReviewNtf5B23(const TFrame& frame) {
  // The 8 bytes after the key are one double, copied bit for bit from offset 21, so the smallest
  // accepted body is 29 bytes.
  if (!CheckSize(frame, kKeySize + 8)) return;
  const std::string key = KeyOf(frame);
  const auto value = Read<double>(frame.body + kKeySize);
  core_.Notify<IQuoteDataCenterSpi>(korvane::kSpiQuoteDataCenter,
                                    [&](IQuoteDataCenterSpi* spi) { spi->OnReviewNtf5B23(key.c_str(), value); });
}

}  // namespace clientlink
