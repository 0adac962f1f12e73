// The drawing files: the JSON file every chart's shapes are kept in between
// runs (with the gap marks and the history time-sharing indicator), and the
// older binary file of a frame zone, read only.
#include <algorithm>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BoardContext.h"
#include "BoardLog.h"
#include "ChartGlobals.h"
#include "DrawObjectFormat.h"
#include "KLineControl.h"
#include "ShapeFactory.h"
#include "ShapeStore.h"
#include "Utf8Codec.h"
#include "korvane/LangPackApi.h"
#include "platform/Profile.h"

namespace quoteboard {
namespace {

// Carries shapes between the drawing files and mapKeyShapes, the chart's lists of shapes by key.
// Loading parses a file into entries, has the factory build a live shape from each usable record,
// replaces the lists of the keys concerned and then refreshes the layer. Saving goes the other
// way: the layer's shapes are stored into the map first, then all keys are written out as one
// text. The JSON file is read and written, the zone file just read.
bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// Deleted is not carried over, so the caller must leave erased shapes out. The text length is
// capped at kShapeTextMax in case no terminator comes before it.
ShapeRecord RecordOf(const TShape& shape) {
  ShapeRecord r;
  r.Type = shape.Type;
  r.Color = shape.Color;
  r.Icon = shape.Icon;
  r.PenWid = shape.PenWid;
  r.LineType = shape.LineType;
  for (const ShapePoint& g : shape.vGriper) r.vGriper.push_back({g.Tm, g.X, g.Y});
  r.ShowPrice = shape.ShowPrice != 0;
  r.Text.assign(shape.Text, wcsnlen(shape.Text, kShapeTextMax));
  r.ChartId = shape.ChartId;
  r.TxtFrame = shape.TxtFrame != 0;
  r.IsLock = shape.IsLock != 0;
  r.vRadios = shape.vRadios;
  r.StrKey = shape.StrKey;
  r.bFilled = shape.bFilled != 0;
  r.bExtend = shape.bExtend != 0;
  return r;
}

// A "<file>.broken-<time>" name no other file has.
std::string BrokenName(const std::string& path) {
  char stamp[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = path + ".broken-" + stamp;
  std::error_code ignored;
  // A second file within the same second gets "-2", the next "-3". If the existence test itself
  // fails it reports false, which ends the loop with the current name.
  for (int n = 2; std::filesystem::exists(name, ignored); ++n) name = path + ".broken-" + stamp + "-" + std::to_string(n);
  return name;
}

// The entries' records become live shapes of the keys they name: only those
// with gripers on a pane this chart has and of a kind the factory makes.
// A key that gets at least one shape has its list replaced.
void TakeEntries(KLineControl& chart, const std::vector<DrawObjectEntry>& entries, bool withExtend) {
  bool any = false;
  for (const DrawObjectEntry& entry : entries) {
    ShapeList made;
    for (const ShapeRecord& r : entry.shapes) {
      // With 3 panes, ChartId 0 to 2 pass and 3 is left out, as no pane could show it.
      if (r.vGriper.empty() || r.ChartId < 0 || r.ChartId >= chart.AreaCount()) continue;
      std::vector<ShapePoint> gripers;
      for (const ShapeRecord::Griper& g : r.vGriper) gripers.push_back(ShapePoint{g.Tm, g.X, g.Y});
      ShapePtr shape = ShapeFactory::Instance().CreateShape(r.Type, gripers, r.Color, r.PenWid, r.TxtFrame, r.IsLock,
                                                            r.LineType, r.vRadios);
      if (!shape) continue;
      shape->Icon = r.Icon;
      // Cleared first, so a shorter text is followed by zeros.
      std::wmemset(shape->Text, 0, 256);
      std::wmemcpy(shape->Text, r.Text.data(), std::min(r.Text.size(), kShapeTextMax));
      shape->StrKey = r.StrKey;
      shape->ShowPrice = r.ShowPrice ? 1 : 0;
      shape->bFilled = r.bFilled ? 1 : 0;
      // The zone file's reader passes false, and the shape then keeps the bExtend the factory gave
      // it.
      if (withExtend) shape->bExtend = r.bExtend ? 1 : 0;
      shape->ChartId = r.ChartId;
      made.push_back(std::move(shape));
    }
    // When no record of a key could be used, the list already held for it stays.
    if (made.empty()) continue;
    chart.SetKeyShapes(entry.key, std::move(made));
    any = true;
  }
  // Once, after the last key, so the layer shows the lists as they now stand.
  if (any) chart.LoadShapes();
}

}  // namespace

std::string KLineControl::DrawObjectFilePath() {
  return ProgramFolder() + "/config/QuoteFrames/QuoteFrames.DrawObject.pri";
}

std::string KLineControl::ZoneDrawObjectFilePath(std::uint64_t zone) {
  std::wstring lang = L"CHS";
  // A missing language pack or a null name keeps the default.
  if (Context().langPack && Context().langPack->GetLangName()) lang = Context().langPack->GetLangName();
  // The language name is part of a file name: letters only ("CHS", "CHT",
  // "ENU"), else the default.
  if (lang.empty() || lang.size() > 8 ||
      !std::all_of(lang.begin(), lang.end(), [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }))
    lang = L"CHS";
  // The cast keeps the low 32 bits of the zone: 4294967298 becomes 2 in the name.
  return ProgramFolder() + "/config/MainShell/QuoteFrames.DrawObject." +
         std::to_string(static_cast<std::uint32_t>(zone)) + "ll." + korvane::common::WideToUtf8String(lang) + ".pri";
}

// Zone 1 stands for the JSON file; any other zone is looked up as a binary file, and a missing one
// is passed over in silence.
void KLineControl::LoadDrawObjects(std::uint64_t zone) {
  if (zone == 1) {
    LoadDrawObjectFile();
    return;
  }
  const std::string path = ZoneDrawObjectFilePath(zone);
  std::string bytes;
  if (!ReadWhole(path, bytes)) return;
  std::vector<DrawObjectEntry> entries;
  // False does not discard the work: the entries read before the break are still taken below.
  if (!ReadZoneDrawObjects(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), entries))
    LogOnce(("zone-draw-short-" + path).c_str(), "chart: %s ends inside an entry; the shapes before it are read",
            path.c_str());
  TakeEntries(*this, entries, false);
}

void KLineControl::LoadDrawObjectFile() {
  const std::string path = DrawObjectFilePath();
  std::string text;
  // An empty file counts as no file and is not reported as broken.
  if (!ReadWhole(path, text) || text.empty()) return;
  DrawObjectFile file;
  if (!ReadDrawObjectText(text, file)) {
    LogOnce("draw-file-broken", "chart: %s is not a drawing file; it is set aside at the next save", path.c_str());
    return;
  }
  if (file.droppedRecords > 0)
    Log("chart: %d record(s) of %s of a wrong type left out", file.droppedRecords, path.c_str());
  TakeEntries(*this, file.entries, true);
  // Both values are optional: one absent from the file leaves the current global setting
  // untouched.
  if (file.displayGaps) Charts().displayGaps = *file.displayGaps;
  if (file.hisTLineIndex) Charts().hisTLineIndex = *file.hisTLineIndex;
}

// True means that the file was replaced. With no keys at all it returns false and leaves the file
// on disk as it is.
bool KLineControl::SaveDrawObjectFile() {
  // Has to come first, since shapes drawn after the last store are still in the layer and not in
  // the map.
  StoreShapes();
  if (mapKeyShapes.empty()) return false;
  std::vector<DrawObjectEntry> entries;
  for (const auto& [key, shapes] : mapKeyShapes) {
    DrawObjectEntry entry{key, {}};
    for (const ShapePtr& shape : shapes)
      if (shape && !shape->Deleted) entry.shapes.push_back(RecordOf(*shape));
    // A key whose shapes are all erased is still handed on, with an empty list.
    entries.push_back(std::move(entry));
  }
  int leftOut = 0;
  const std::string text =
      WriteDrawObjectText(entries, Charts().displayGaps, Charts().hisTLineIndex, &leftOut);
  const std::string path = DrawObjectFilePath();
  if (leftOut > 0) Log("chart: %d key(s) or shape key(s) not valid UTF-8 left out of %s", leftOut, path.c_str());
  std::error_code ignored;
  // An error here can be ignored because a folder that is really missing makes the write below
  // fail and be logged.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  // A file that does not parse may still be all a user has: it is kept
  // aside, never overwritten.
  std::string old;
  DrawObjectFile probe;
  // The old file is parsed just to learn whether it is readable; its contents are not merged.
  if (ReadWhole(path, old) && !old.empty() && !ReadDrawObjectText(old, probe)) {
    const std::string aside = BrokenName(path);
    // Stopping here keeps the old file: going on would replace the very contents that could not be
    // moved away.
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
      Log("chart: %s does not parse and cannot be set aside; the drawings are not saved", path.c_str());
      return false;
    }
    Log("chart: %s did not parse; set aside as %s", path.c_str(), aside.c_str());
  }
  std::string error;
  if (!platform::ReplaceFileContents(path, text, &error)) {
    Log("chart: drawings not saved: %s", error.c_str());
    return false;
  }
  // Puts the shapes stored at the start back on the chart.
  LoadShapes();
  return true;
}

}  // namespace quoteboard
