// Trade tables: the open, query, configure, modify and export requests, and
// the rows the server answers or pushes, handed to the trade-view
// subscribers as row lists that point into the received frame.
#include <algorithm>
#include <cstring>
#include <vector>

#include <korvane/DataContainer.h>

#include "LinkCore.h"
#include "TablePart.h"

namespace clientlink {

using namespace tables;

namespace {

// A fixed-width text field: at most size - 1 characters, zero-filled.
void CopyText(std::uint8_t* field, std::size_t size, const char* text) {
  // The whole field is cleared first, so the bytes after a short text are zero and a null text
  // leaves an empty field. Stopping at size - 1 keeps the last byte zero: a 25-character name in a
  // 21-byte field arrives as its first 20. size must be at least 1, or the subtraction wraps.
  std::memset(field, 0, size);
  if (text) std::memcpy(field, text, strnlen(text, size - 1));
}

// Body fields sit at odd offsets such as 21 and 25, where a cast pointer would be a misaligned
// read; memcpy avoids that. The caller must already know that sizeof(T) bytes are there.
template <class T>
T ReadAt(const std::uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The table name at the start of a body, always terminated.
struct TTableName {
  // Copies a fixed number of bytes, so each handler checks the body length before it builds one of
  // these.
  explicit TTableName(const std::uint8_t* body) {
    std::memcpy(text, body, kTableNameSize);
    text[kTableNameSize] = '\0';
  }
  char text[kTableNameSize + 1];
};

}  // namespace

// ---- requests

int TTablePart::SendTableRecord(std::uint16_t id, const void* record, std::uint32_t size) {
  // A null record goes out as zeros.
  return core_.Send({.kind = 'T', .id = id, .pipe = 5, .body = record, .bodySize = size,
                     .recordSize = static_cast<std::uint16_t>(size), .recordCount = 1});
}

// The number in the parameter name is the byte count read from a non-null record; the buffer's
// real length cannot be checked here. The same holds for the three senders below.
int TTablePart::OpenTable(const void* record32) { return SendTableRecord(0x4000, record32, 32); }

int TTablePart::ModifyTable(const void* record32) { return SendTableRecord(0x4007, record32, 32); }

int TTablePart::SendTable4200(const void* record22) { return SendTableRecord(0x4200, record22, 22); }

int TTablePart::SendTable4220(const void* record25) { return SendTableRecord(0x4220, record25, 25); }

// The kind selects the request id through its table entry and also stays in the body: kind 7 goes
// out as 0x4108. A null query or a kind without an entry gives -1 and nothing is sent.
int TTablePart::QryTable(const korvane::TTableQryReq* query) {
  if (!query) return -1;
  const TTableKind* kind = FindTableKind(query->Kind);
  if (!kind) return -1;
  korvane::TTableQryReq body{};
  body.Kind = query->Kind;
  // The caller's field may be full, without a terminator. By way of this zeroed, longer buffer
  // CopyText keeps 20 of 21 characters, and bytes that stood behind the end of a shorter name are
  // not sent along.
  char name[kTableNameSize + 1] = {};
  std::memcpy(name, query->Table, kTableNameSize);
  CopyText(reinterpret_cast<std::uint8_t*>(body.Table), sizeof body.Table, name);
  body.Param1 = query->Param1;
  body.Param2 = query->Param2;
  return SendTableRecord(kind->request, &body, sizeof body);
}

int TTablePart::SetTableConfig(const char* table, std::uint32_t n, const void* rows105) {
  if (n > 0 && !rows105) return -1;
  const auto* rows = static_cast<const std::uint8_t*>(rows105);
  // One buffer for a full batch serves all frames. The name is written once, count and rows are
  // overwritten on each turn, and bodySize keeps rows left from the batch before out of a shorter
  // frame.
  std::vector<std::uint8_t> body(kTableConfigHead + std::size_t{kTableConfigRowsPerFrame} * kTableConfigRowSize);
  CopyText(body.data(), kTableNameSize, table);
  // Every frame of one configuration carries the same request id; the
  // server gathers them until the frame without continuation. The last
  // frame always carries fewer than 500 rows (none when n is a multiple).
  const std::uint32_t sequence = core_.NextSequence();
  // 1001 rows give 1001 / 500 + 1 = 3 frames of 500, 500 and 1 rows; 500 rows give 2, of 500 and
  // 0. Dropping the empty one would leave the configuration open, since a full frame is marked as
  // continued.
  const std::uint32_t frames = n / kTableConfigRowsPerFrame + 1;
  for (std::uint32_t k = 0; k < frames; ++k) {
    const std::uint32_t first = k * kTableConfigRowsPerFrame;
    // k is at most n / 500, so first never passes n and the unsigned subtraction cannot wrap.
    const std::uint32_t count = std::min(kTableConfigRowsPerFrame, n - first);
    const std::int32_t count32 = static_cast<std::int32_t>(count);
    std::memcpy(body.data() + kTableNameSize, &count32, 4);
    if (count > 0) std::memcpy(body.data() + kTableConfigHead, rows + std::size_t{first} * kTableConfigRowSize,
                               std::size_t{count} * kTableConfigRowSize);
    // bodySize includes the 25 bytes of name and count, so a single row makes 130 bytes, while
    // recordSize and recordCount describe the rows alone.
    const int result = core_.Send({.kind = 'T', .id = 0x4002, .pipe = 5, .body = body.data(),
                                   .bodySize = kTableConfigHead + count * kTableConfigRowSize,
                                   .recordSize = kTableConfigRowSize,
                                   .recordCount = static_cast<std::uint16_t>(count),
                                   .more = static_cast<std::uint8_t>(count == kTableConfigRowsPerFrame ? 1 : 0),
                                   .sequence = sequence});
    // The caller learns of a lost batch; later batches would only reach the
    // server as a configuration with a hole in it.
    if (result != 0) {
      core_.LogFormat("表格列设置发送失败 %.20s 第%u帧 结果:%d", table ? table : "", k, result);
      return result;
    }
  }
  return 0;
}

int TTablePart::ExportTable(const char* table, const char* text, std::uint8_t flag) {
  // 21 bytes of name, 2048 of text and the flag make 2070. A longer text is cut to 2047 characters
  // without an error.
  std::vector<std::uint8_t> body(kTableNameSize + kExportTextSize + 1);
  CopyText(body.data(), kTableNameSize, table);
  CopyText(body.data() + kTableNameSize, kExportTextSize, text);
  body[kTableNameSize + kExportTextSize] = flag;
  return SendTableRecord(0x4210, body.data(), static_cast<std::uint32_t>(body.size()));
}

int TTablePart::SetServerFlag610E(const std::uint8_t* flag) {
  if (!flag) return 0;
  return SendTableRecord(kServerFlagId, flag, 1);
}

// ---- answers and pushes

void TTablePart::RegisterTableHandlers() {
  TDispatchTable& dispatch = core_.Dispatch();
  // Answers say their row count in the body, not in the header.
  for (const TTableKind& kind : kTableKinds) {
    // An answer id of 0 means the kind has no answer to register; without the skip a handler would
    // be set for id 0.
    if (kind.answer == 0) continue;
    // Copied so that the lambda holds the value itself. OnTableRows has no other source for the
    // row size of these answers.
    const std::uint32_t rowSize = kind.rowSize;
    dispatch.Register(kind.answer, [this, rowSize](const TFrame& f) { OnTableRows(f, rowSize); }, TBodyCheck::Own);
  }
  dispatch.Register(kExtraTableAnswer, [this](const TFrame& f) { OnTableRows(f, kExtraTableRowSize); },
                    TBodyCheck::Own);
  // Both pushes take their row size from the frame header, so none is bound here.
  for (std::uint16_t id : {std::uint16_t(0x4221), std::uint16_t(0x4222)})
    dispatch.Register(id, [this](const TFrame& f) { OnTablePush(f); }, TBodyCheck::Own);
  dispatch.Register(0x4006, [this](const TFrame& f) { OnTableReset(f); }, TBodyCheck::Own);
  dispatch.Register(0x4140, [this](const TFrame& f) { OnTableRecord(f, kTableNtf4140Size); }, TBodyCheck::Own);
  dispatch.Register(0x4146, [this](const TFrame& f) { OnTableRecord(f, kTableNtf4146Size); }, TBodyCheck::Own);
}

// The head holds the name at 0, the total at 21, the echoed value at 25 and the row count at 29;
// the rows follow it.
void TTablePart::OnTableRows(const TFrame& frame, std::uint32_t rowSize) {
  if (frame.bodySize < kTableAnswerHead) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 数据长度:%u", frame.Id(), frame.bodySize);
    return;
  }
  const std::uint32_t count = ReadAt<std::uint32_t>(frame.body + 29);
  // The product needs 64 bits: 0x04000000 rows of 64 bytes would come to 0 in 32 bits and pass.
  // The subtraction cannot wrap because the head length was checked above.
  if (std::uint64_t{count} * rowSize > frame.bodySize - kTableAnswerHead) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 记录数:%u 记录大小:%u 数据长度:%u", frame.Id(), count, rowSize,
                    frame.bodySize);
    return;
  }
  const TTableName name(frame.body);
  const std::int32_t total = ReadAt<std::int32_t>(frame.body + 21);
  const std::int32_t echo = ReadAt<std::int32_t>(frame.body + 25);
  korvane::TDataContainer rows;
  rows.Reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) rows.Add(frame.body + kTableAnswerHead + std::size_t{i} * rowSize);
  // The name and the container are locals captured by reference, so the callbacks must run before
  // this method returns. An answer with no rows is still announced, with count 0.
  core_.Notify<korvane::ITradeViewsSpi>(korvane::kSpiTradeViews, [&](korvane::ITradeViewsSpi* spi) {
    spi->OnTableData(name.text, echo, count, &rows, total);
  });
}

void TTablePart::OnTablePush(const TFrame& frame) {
  // A header count of 0 ends the push without a log line; the number of rows handed on comes from
  // the body.
  if (frame.RecordCount() == 0) return;
  const std::uint32_t rowSize = frame.RecordSize();
  if (frame.bodySize < kTablePushHead) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 数据长度:%u", frame.Id(), frame.bodySize);
    return;
  }
  const std::int32_t count = ReadAt<std::int32_t>(frame.body + 25);
  // The sign is tested before the cast, which would turn -1 into a huge number. With a row size of
  // 0 the product would be 0 for whatever count, and the loop would add that many rows at one
  // address.
  if (count < 0 || (count > 0 && rowSize == 0) || std::uint64_t(count) * rowSize > frame.bodySize - kTablePushHead) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 记录数:%d 记录大小:%u 数据长度:%u", frame.Id(), count, rowSize,
                    frame.bodySize);
    return;
  }
  const TTableName name(frame.body);
  const std::uint32_t kind = ReadAt<std::uint32_t>(frame.body + 21);
  korvane::TDataContainer rows;
  rows.Reserve(static_cast<std::uint32_t>(count));
  for (std::int32_t i = 0; i < count; ++i) rows.Add(frame.body + kTablePushHead + std::size_t(i) * rowSize);
  core_.Notify<korvane::ITradeViewsSpi>(korvane::kSpiTradeViews, [&](korvane::ITradeViewsSpi* spi) {
    spi->OnTableChanged(name.text, kind, &rows);
  });
}

void TTablePart::OnTableReset(const TFrame& frame) {
  if (frame.bodySize < kTableNameSize) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x4006 数据长度:%u", frame.bodySize);
    return;
  }
  const TTableName name(frame.body);
  core_.Notify<korvane::ITradeViewsSpi>(korvane::kSpiTradeViews,
                                        [&](korvane::ITradeViewsSpi* spi) { spi->OnTableClear(name.text); });
}

// size is a minimum, so a longer body passes too. The subscribers get a pointer to the body itself
// and no length with it.
void TTablePart::OnTableRecord(const TFrame& frame, std::uint32_t size) {
  if (frame.bodySize < size) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 数据长度:%u", frame.Id(), frame.bodySize);
    return;
  }
  const bool is4140 = frame.Id() == 0x4140;
  core_.Notify<korvane::ITradeViewsSpi>(korvane::kSpiTradeViews, [&](korvane::ITradeViewsSpi* spi) {
    if (is4140) {
      spi->OnTableNtf4140(frame.body);
    } else {
      spi->OnTableNtf4146(frame.body);
    }
  });
}

}  // namespace clientlink
