// The contract selection menu: AutoOrder's side of FuncPanels' contract
// selection dialog. It fills the dialog's exchange tree and contract list
// from ClientLink's reference data, keeps the chosen list free of
// duplicates and hands the confirmed list to its owner. The radar settings
// and the trade state bar use it; each builds, runs and destroys one menu in
// a single handler. UI thread only.
#pragma once
#include <string>
#include <vector>

#include "korvane/FuncPanelsApi.h"

class VLForm;

namespace korvane {
class IClientLink;
struct TExchangeEntry;
}  // namespace korvane

namespace autoorder {

// What the menu's owner implements: the current list in, the confirmed list
// out.
class ICodeSelectSpi {
 public:
  // The chosen list the trader confirmed, in list order (count 0: empty).
  virtual void OnCodeSelected(const korvane::SelContractItem* items, int count) = 0;
  // The owner's contract texts from index start, at most max, each at most
  // 100 characters; how many were written.
  virtual int GetSelectedCodes(int start, char (*codes)[101], int max) = 0;

 protected:
  virtual ~ICodeSelectSpi() = default;
};

// An option series key's display text: the part after its last '|'; in
// English (language 1033) a part of 3 or 4 characters shows its month name
// and then its year digits ("2105" -> " MAY21", "605" -> " MAY6"; a month
// outside 01-12 leaves the year digits alone). The first form asks LangPack
// for the language.
std::wstring SeriesDisplayText(const char* seriesKey);
std::wstring SeriesDisplayText(const char* seriesKey, int languageId);

// The contract text of a list item: its code when it is code-only, else the
// code of its contract record (empty when it has neither).
std::string ItemContractText(const korvane::SelContractItem& item);

// Code lists of the radar's files, one code a line, read in pieces of at
// most pieceChars characters, each without its trailing line feed and
// carriage return (an empty line gives an empty code). A missing file gives
// none.
std::vector<std::string> ReadCodeLines(const std::string& path, int pieceChars);
// "<folder>/config/DavevudiDezid.RadarExchange.pub"; an empty folder is the
// host program's folder.
std::string RadarExchangeFile(const std::string& folder);

class CodeSelectMenu {
 public:
  // folder: the installation (empty: the host program's folder).
  CodeSelectMenu(VLForm* ownerForm, ICodeSelectSpi* owner, const std::string& folder = "");
  ~CodeSelectMenu();
  CodeSelectMenu(const CodeSelectMenu&) = delete;
  CodeSelectMenu& operator=(const CodeSelectMenu&) = delete;

  // Fills the dialog; false when FuncPanels gave none.
  bool Build();
  // Runs the dialog modally; returns when it closed.
  void Run();

  // The selector's events (its callback's event code).
  void OnSelEvent(int event);

  const std::vector<std::string>& Exchanges() const { return exchanges_; }
  const std::vector<std::string>& ChosenCodes() const { return chosenCodes_; }

 private:
  static void EventCallback(void* data, korvane::ISelContract* dialog, int event);
  void FillTree();
  int AddCommodityNodes(const char* exchange, int level, bool adding);
  void AddSeriesNodes(const char* commodity, int level);
  void FillContractList();
  int AddCommodityContracts(const char* commodity);
  void LoadChosen();
  void AddSelected();
  void AddAll();
  void RemoveSelected();
  void ClearChosen();
  void MoveSelectedToTop();
  void Confirm();
  void UpdateStatus();
  void AddFromList(const std::vector<korvane::SelContractItem>& items, bool stopAt500);
  std::wstring ContractName(const char* code) const;

  korvane::ISelContract* selector_ = nullptr;
  ICodeSelectSpi* owner_;
  korvane::IClientLink* link_;
  std::vector<std::string> exchanges_;
  std::vector<std::string> chosenCodes_;
};

}  // namespace autoorder
