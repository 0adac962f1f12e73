// TQuoteView: the base of the spread quote views. It owns the user's list of
// contract and spread keys and its file config/TradeViews.SelfSpread.pri,
// the context menu (new spread, edit spread, choose contracts, remove), the
// server quote page's record and its two cell buffers, and hands the list to
// the subclass (SetKeys) whenever the view is resized or the grid asks for
// rows. UI thread, except OnGridCells-style writers of the receive page,
// which take pageLock_.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "View.h"

class VCMenu;

namespace tradeviews {

// The server page: 64 rows x 64 fields of 16-byte cells.
inline constexpr std::size_t kQuotePageRows = 64;
inline constexpr std::size_t kQuotePageFields = 64;
inline constexpr std::size_t kQuoteCellSize = 16;
inline constexpr std::size_t kQuotePageBytes = kQuotePageRows * kQuotePageFields * kQuoteCellSize;

class TQuoteView : public TDataInfo {
 public:
  explicit TQuoteView(std::uint8_t keepLight);
  ~TQuoteView() override;

  // Added operations, in slot order after TDataInfo's.
  // A copy of a key list: flag 1 the list changed (the subclass makes it
  // the view's list), 0 a resize or a page request. Nothing in the base.
  virtual void SetKeys(std::vector<std::string> keys, int flag) {}
  // The file into the list; false (list kept) when it cannot be opened.
  virtual bool LoadKeys();
  // The list into the file, replaced in one step; false (logged) on failure.
  virtual bool SaveKeys();
  // At most the first 64 keys of the set, in its order; nothing for none.
  virtual void Subscribe(const std::set<std::string>& keys);
  virtual void Unsubscribe(const std::set<std::string>& keys);

  // The display core's 1149 delivery: the list, and back into SetKeys.
  std::vector<std::string> QuoteKeys() override { return keys_; }
  void Resubscribe(const std::vector<std::string>& keys, int flag) override { SetKeys(keys, flag); }

  void OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) override;
  // Menu commands 4, 5 and 41-44.
  void RunCommand(unsigned int id);

  const std::vector<std::string>& Keys() const { return keys_; }
  const std::set<std::string>& Subscribed() const { return subscribed_; }
  // The page's name: the view's own "tv" name, never its address.
  const char* PageKey() const { return reinterpret_cast<const char*>(pageRecord_ + 1); }
  VCMenu* Menu() const { return menu_.get(); }
  // The grid row (1-based) selected, or -1.
  int SelectedRow() const;
  static std::string KeyFile();

 protected:
  void MsgSize(float w, float h) override;
  // A quote view has no trade table: showing it asks for none.
  void MsgShow(char shown) override {}
  // 1149 to the data view: the list comes back through SetKeys(copy, 0).
  void PostResubscribe();
  // Sends keys 101 bytes each through ClientLink (subscribe or not).
  static void SendKeys(const std::set<std::string>& keys, std::size_t limit, bool subscribe);
  void RemoveSelected();
  // Command 43: the spread contract picker on a copy of the list; the
  // picked list (on OK) becomes the view's and is saved.
  void ChooseContracts();
  void ShowMenuAt(int x, int y);

  std::vector<std::string> keys_;       // GBK keys, row order
  std::set<std::string> subscribed_;    // the keys the subclass subscribed
  std::uint8_t pageRecord_[22] = {};    // kind, then the page name
  std::mutex pageLock_;                 // guards receivePage_ (and the copy into drawPage_)
  std::vector<std::uint8_t> receivePage_;
  std::vector<std::uint8_t> drawPage_;  // UI thread
  std::map<int, int> fieldMap_;         // column id -> field position
  std::unique_ptr<VCMenu> menu_;

 private:
  class MenuSink;
  std::unique_ptr<MenuSink> menuSink_;
};

}  // namespace tradeviews
