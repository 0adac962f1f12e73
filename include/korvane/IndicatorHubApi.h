// IndicatorHub: the client plug-in that runs the charts' indicator scripts,
// fetched as "IndicatorHub" "9.5.1.1". It lists its catalogue of indicators
// (IIndexInfo), makes one calculation object per indicator a chart shows
// (IIndexObject) and computes the current object over the bars it was
// given, leaving plot records the chart draws. Callers make catalogue
// queries, reloads and calculations from one thread; a calculation runs
// synchronously in the caller's thread.
//
// The records that cross this interface are declared here once, packed,
// with their sizes asserted.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/VornApi.h"

namespace korvane {

inline constexpr const wchar_t* kIndicatorHubName = L"IndicatorHub";
inline constexpr const wchar_t* kIndicatorHubVersion = L"9.5.1.1";

#pragma pack(push, 1)

// One parameter of a catalogue entry: its name and up to four numbers in
// the catalogue's order (the charts take Values[0] as the default and
// Values[1] as the value that stands in for a default of 0).
struct IndexParam {
  char16_t Name[11];
  float Values[4];
};
static_assert(sizeof(IndexParam) == 38);
static_assert(offsetof(IndexParam, Values) == 22);

// One point of a plot record, one per bar. Bytes 12-31 by the record's kind:
// 2 colour, Hollow (1: not filled), second value at 17; 3 colour, second
// value at 16; 5 the other end's bar (absolute) at 12, colour at 16, second
// value at 20, width at 28; 6 icon number at 16; 7 colour, second number at
// 16; 9 UTF-8 text. A NaN Value: nothing at this bar.
struct PlotPoint {
  std::int32_t Reserved0;
  double Value;
  std::uint8_t Extra[20];
};
static_assert(sizeof(PlotPoint) == 32);
static_assert(offsetof(PlotPoint, Extra) == 12);

// One drawn item of an indicator: a line, columns, sticks, segments, icons,
// dots or texts (Kind 1, 2, 3, 5, 6, 7, 9), with one point per bar.
struct PlotRecord {
  char16_t Name[21];
  std::int32_t Kind;
  std::int32_t Colour;  // 0xRRGGBB; 0: the chart's palette
  std::int32_t Width;
  std::uint8_t Special;  // 1 for the names "POS" and "ZC"
  PlotPoint* Points;
  std::int32_t PointCount;
  std::int32_t Misses;  // plot calls that gave no usable value
};
static_assert(sizeof(PlotRecord) == 71);
static_assert(offsetof(PlotRecord, Kind) == 42 && offsetof(PlotRecord, Special) == 54 &&
              offsetof(PlotRecord, Points) == 55 && offsetof(PlotRecord, PointCount) == 63 &&
              offsetof(PlotRecord, Misses) == 67);

#pragma pack(pop)

// The results of an indicator object: its plot records and the last bar
// computed. In-process only.
struct IndexResults {
  PlotRecord* Records;
  std::int32_t Count;
  std::int32_t CurrentBar;
};

// A catalogue entry. Entries belong to the catalogue and live to the end of
// the process; callers keep plain pointers. A user indicator the user's
// catalogue marks invalid leaves the list and FindIndex on a reload but stays
// allocated: objects made of it compute nothing (their runs return 1).
class IIndexInfo {
 public:
  virtual void SetName(const wchar_t* name) = 0;                 // 0
  virtual void GetName(wchar_t* out21) = 0;                      // 1
  virtual void SetDescription(const wchar_t* text) = 0;          // 2
  virtual void GetDescription(wchar_t* out101) = 0;              // 3
  virtual void SetType(int type) = 0;                            // 4
  // 3, 4, 5 group the menus (5 a user indicator); 7 has no script (option
  // values the chart draws itself).
  virtual int GetType() = 0;                                     // 5
  virtual int GetParamCount() = 0;                               // 6
  virtual void SetParams(const IndexParam* in, int count) = 0;   // 7
  virtual void GetParams(IndexParam* out, int count) = 0;        // 8
  virtual bool IsHot() = 0;                                      // 9
  virtual bool IsMain() = 0;                                     // 10
  virtual void SetHot(bool hot) = 0;                             // 11

 protected:
  ~IIndexInfo() = default;
};

// One indicator placed on one chart. Its parameter array is the first data
// member after the interface: the chart writes the values in place before
// a calculation. The bars given to SetBars are not copied and must stay
// unchanged until the calculation returns. The bar lists a script reads
// exist only during a run: outside one (a script module's top level while
// it is imported) KorvaneCore's bar-list getters, CurrentBar and its plot
// and series functions answer None; its colours, ContractNo, Tick,
// BarInterval and BarType answer as during a run.
class IIndexObject {
 public:
  virtual IndexResults* GetResults() = 0;                                  // 0
  virtual IIndexInfo* GetInfo() = 0;                                       // 1
  virtual void SetBars(const CltHisQuoteData* bars, int count, bool tick) = 0;  // 2
  virtual void SetContractNo(const char* text) = 0;                        // 3
  virtual void SetPeriod(char kind, int interval) = 0;                     // 4

  float Params[6] = {};

 protected:
  ~IIndexObject() = default;
};
static_assert(sizeof(IIndexObject) == 32);

class IndicatorHubAPI {
 public:
  virtual int GetIndexCount() = 0;                               // 0
  // Writes every entry pointer in catalogue order: `out` holds at least
  // GetIndexCount() pointers.
  virtual int GetIndexList(IIndexInfo** out) = 0;                // 1
  // The first entry whose name equals the text exactly (case-sensitive).
  virtual IIndexInfo* FindIndex(const wchar_t* name) = 0;        // 2
  virtual int GetMainIndexCount() = 0;                           // 3
  virtual int GetShownIndexCount() = 0;                          // 4: entries not IsMain
  // Null for an entry that is not one of the catalogue's.
  virtual IIndexObject* NewIndexObject(IIndexInfo* info) = 0;    // 5
  // Deleting the current object leaves no object current.
  virtual void DeleteIndexObject(IIndexObject* object) = 0;      // 6
  // Only a live object of this hub becomes current; anything else leaves
  // none current, and the calculations then return 1.
  virtual void SetCurrentObject(IIndexObject* object) = 0;       // 7
  virtual void ReloadCatalog() = 0;                              // 8
  // 1 done (or nothing to do), 0 the script failed. Once the interpreter
  // was finalised (QuantLink's unloading), 1 and nothing is computed.
  virtual int Calculate() = 0;                                   // 9
  virtual int CalculateNew() = 0;                                // 10

 protected:
  ~IndicatorHubAPI() = default;
};

}  // namespace korvane
