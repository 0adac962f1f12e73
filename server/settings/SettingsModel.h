// The settings model: the six settings blocks, the seven lists and the
// user-defined spreads in memory, loaded once from the settings document,
// changed through ISettingsStore, announced to the registered listeners and
// written back section by section.
//
// Threads: changes come from ServiceHost's settings dispatcher, the quote
// source's thread adds and removes spreads, and other plug-ins read from
// their own threads. modelMutex_ guards the model and is held only for
// copies; it is never held while calling a listener or the quote source
// (which calls back under its own lock), and readers never wait on the disk.
// A writer takes documentMutex_, copies its section under modelMutex_ and
// writes the file holding only documentMutex_ (order: document, then model).
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/SettingsStoreApi.h>
#include <korvane/VornApi.h>

#include "ConfigDocument.h"
#include "SettingsSections.h"

namespace settingsstore {

struct ModelSetup {
  std::string configFolder;  // holds SettingsStore.Default.pri and .pub
  std::string baseDataFile;  // the declared-volume base-data file
  bool package185 = false;   // the installation's package is "000185"
  bool marketMaker = false;  // a market-maker installation: no declared volumes
};

class SettingsModel {
 public:
  explicit SettingsModel(LogSink log);

  void Setup(ModelSetup setup);
  void SetQuoteSource(korvane::IVornApi* feed) { quoteSource_.store(feed); }

  bool RegisterListener(void* listener, int kind);
  bool UnregisterListener(void* listener, int kind);

  // Loads the document once; every call then announces everything.
  void LoadAll();
  void AnnounceAll();

  bool GetBlock(int type, void* out);
  bool SetConfigBlock(const void* record, int type);
  void GetConfigRows(korvane::IDataContainer* out, int type);
  bool SetConfigRows(const void* first, int count, int stride, int type);
  bool DeleteConfigRows(const void* first, int count, int stride, int type);
  // Lists 1 to 4 by name; with fallback the "Default" row, else zeros. Without
  // fallback an unknown name leaves `out` as it is.
  void GetNamedRow(int type, const char* name, void* out, bool fallback);
  int GetDeclaredVol(const char* name, void* out);
  int AddSpreads(const void* first, int count, bool save);
  int GetSpreadCount();
  int GetSpreads(void* out, int capacity);
  bool DeleteSpread(const char* key, bool save);

 private:
  struct Listeners {
    std::vector<korvane::IConfigTradeInteract*> trade;
    std::vector<korvane::IConfigSpreadInteract*> spread;
    std::vector<korvane::IConfigListInteract*> list;
  };
  Listeners CopyListeners();
  void NotifyBlock(int type, const Bytes& block);
  void NotifyList(int type);
  void SaveBlockSection(int type);
  void SaveListSection(int type);
  void SaveSpreadSection();
  std::vector<const std::uint8_t*> ListRows(int type);  // modelMutex_ held

  LogSink log_;
  ModelSetup setup_;

  std::mutex documentMutex_;  // guards document_, opened_ and the file
  ConfigDocument document_;
  bool opened_ = false;

  std::mutex modelMutex_;  // guards everything below it
  Bytes blocks_[kBlockTypes];
  std::map<std::string, Bytes> keyed_[kKeyedLists];
  std::vector<korvane::TBatchGroupRow> groups_;
  std::vector<korvane::TDeclaredVolRow> declared_;  // load order; a name's first record counts
  std::vector<korvane::TSpreadConfig> spreads_;

  std::mutex listenerMutex_;  // guards listeners_
  Listeners listeners_;

  std::atomic<korvane::IVornApi*> quoteSource_{nullptr};
};

}  // namespace settingsstore
