// The part of ClientLink that serves trade tables, configuration blocks and
// lists: it frames the table and settings requests, hands table rows to the
// trade-view subscribers, and keeps the last copy of every configuration
// block and list the server sent (answering the getters from those copies).
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>

#include "LinkPart.h"
#include "TableIds.h"

namespace clientlink {

struct TFrame;

class TTablePart final : public TLinkPart {
 public:
  explicit TTablePart(TLinkCore& core);

  // ---- trade tables (slots 96-102)
  int OpenTable(const void* record32);
  int QryTable(const korvane::TTableQryReq* query);
  // Rows go in frames of 500 under one request id; returns 0, the first
  // failing write's result (nothing more is sent after it), or -1 for a
  // refused argument.
  int SetTableConfig(const char* table, std::uint32_t n, const void* rows105);
  int ModifyTable(const void* record32);
  int SendTable4200(const void* record22);
  int ExportTable(const char* table, const char* text, std::uint8_t flag);
  int SendTable4220(const void* record25);
  int SetServerFlag610E(const std::uint8_t* flag);  // slot 120

  // ---- configuration blocks and lists (slots 103-110)
  int SetConfigBlock(std::uint8_t type, const void* block);
  int QryConfigBlock(std::uint8_t type);
  int SaveConfigList(std::uint8_t type, const void* rows, int n);
  int DeleteConfigRows(std::uint8_t type, const void* keys, int n);
  int QryConfigList(std::uint8_t type);
  int GetConfigBlock(std::uint8_t type, void* out);
  int GetConfigListCount(std::uint8_t type);
  int GetConfigList(std::uint8_t type, void* out, int max);

  // The kept row of a list for a key: lists 0-4 by key, list 6 the first row
  // whose leading text equals it; the key cut at its third '|' and then
  // "Default" are tried in turn. 1 when found (the row copied), else 0.
  int GetConfigValue(int type, const char* key, void* out);

 private:
  // A list as last answered: keyed rows (types 0-4) or a sequence (5, 6),
  // and the request id of the answer that filled it.
  struct TConfigList {
    std::map<std::string, std::string> keyed;
    std::vector<std::string> rows;
    std::uint32_t sequence = 0;
  };

  int SendTableRecord(std::uint16_t id, const void* record, std::uint32_t size);
  int SendConfig(std::uint16_t id, const void* body, std::uint32_t bodySize, std::uint16_t recordSize,
                 std::uint16_t recordCount);

  void RegisterTableHandlers();
  void RegisterConfigHandlers();
  void OnTableRows(const TFrame& frame, std::uint32_t rowSize);
  void OnTablePush(const TFrame& frame);
  void OnTableReset(const TFrame& frame);
  void OnTableRecord(const TFrame& frame, std::uint32_t size);
  void OnBlockPush(const TFrame& frame, int type);
  void OnListAnswer(const TFrame& frame, int type);
  bool FindRowLocked(int type, const std::string& key, void* out);

  // Guards every block image (kept in the link's local settings), the lists
  // and fastKeyHeld_; never held while a subscriber is called.
  std::mutex configMutex_;
  bool fastKeyHeld_ = false;  // a FastKeyCfg block has come from the server
  TConfigList lists_[tables::kListTypeCount];
};

}  // namespace clientlink
