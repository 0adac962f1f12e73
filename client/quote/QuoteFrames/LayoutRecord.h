// The layout record: the JSON object a frame keeps with MainShell between
// runs. Stored compact, keys in ascending byte order, every double quote
// written as a dollar sign (a dollar sign of a value is written \u0024
// first, so it survives the round trip; old records still load). Strings are
// GBK in memory and UTF-8 inside the JSON.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

class VLCtrlZone;

namespace quoteframes {

struct LayoutRecord {
  std::optional<std::int32_t> frame;
  std::optional<std::int32_t> kcType;
  std::optional<std::uint32_t> ksType;
  std::optional<std::int32_t> ktType;
  std::optional<bool> bNatural;
  std::optional<std::int32_t> panel;
  std::optional<bool> panelShowQuote;
  std::optional<std::string> contractid;  // at most 100 bytes
  std::optional<bool> optionAsc;
  std::optional<std::int32_t> filterType;
  std::optional<std::int32_t> gridtype;
  std::optional<std::string> plateno;  // at most 20 bytes
  std::optional<std::string> maincfg;  // at most 5119 bytes
  std::optional<std::uint64_t> zoneId;
  std::optional<bool> bLinkage;
  std::optional<std::int32_t> nameColWidth;  // "NameColWidth", the spread frame's
};

// The stored text of a record.
std::string FormatLayoutRecord(const LayoutRecord& record);
// Reads a stored text. False with the reason in *error for text that is not
// JSON or a key of the wrong type (the record is then left as it was).
// Numbers take their integral part, clamped to the key's range first.
bool ParseLayoutRecord(const char* stored, LayoutRecord& record, std::string* error);

// MainShell's copy of a frame's record by the factory's handle; false when
// there is none, and false with one log line when it does not read.
bool LoadLayoutRecord(void* handle, LayoutRecord& record);
// Hands the record to MainShell for the frame; a text of 8000 bytes or more
// is not stored (logged).
bool StoreLayoutRecord(VLCtrlZone* frame, const LayoutRecord& record);

}  // namespace quoteframes
