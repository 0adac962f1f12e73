// Drawings kept between runs: the shape record (its JSON object and the old
// binary versions, cut anywhere), the drawing file on real charts and real
// files (what a save writes and a load gives back, the old zone files, bad
// records and broken files), and a save killed half-way.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChartGlobals.h"
#include "DrawLayer.h"
#include "DrawObjectFormat.h"
#include "LineRatioMaps.h"
#include "ShapeManagerLink.h"
#include "Utf16Field.h"
#include "ShapeFixtures.h"
#include "ShapeRecord.h"

namespace boardtest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using quoteboard::DrawObjectEntry;
using quoteboard::ShapeRecord;
using namespace shapetest;

// Gives the file's bytes unchanged. A file that cannot be opened leaves the stream at its end, so
// the result is an empty string and no error.
std::string ReadDrawFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Makes the parent folders first, since an ofstream creates a file but no directories. Old content
// is truncated, and the temporary stream closes at the end of the statement, so the text is
// complete on disk when this returns.
void PutDrawFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// For texts the reader must accept. It uses EXPECT because ASSERT cannot stand in a function that
// returns a value. Refused records are tested by calling ReadShapeJson directly.
ShapeRecord ReadRecordText(const std::string& text) {
  ShapeRecord r;
  EXPECT_TRUE(quoteboard::ReadShapeJson(json::parse(text), r)) << text;
  return r;
}

// An old binary record of a version with its gripers at the version's offset.
std::string OldShapeRecord(int version, int type, const std::vector<ShapeRecord::Griper>& gripers, std::uint8_t byte24 = 0,
                         const std::u16string& text = u"", int chartId = 0) {
  // Offset of the first griper; each step is the size of the fields a version adds. Version 5 adds
  // 2 bytes (541 to 543), version 6 adds a 4-byte count, 80 bytes of ratios and 20 flag bytes (543
  // + 104 = 647), version 7 adds 201 bytes (848).
  const std::size_t g = version <= 4 ? 541 : version == 5 ? 543 : version == 6 ? 647 : 848;
  // The zero fill matters: fields the version does not have stay zero, and the strings copied in
  // below get their terminator from it. A griper takes 20 bytes, so the record ends exactly at the
  // last one.
  std::string b(g + 20 * gripers.size(), '\0');
  // Six 32-bit numbers fill bytes 0 to 23: version, type, color, pen width, icon and griper count.
  // The fixed color, width and icon are the ones OldBinaryVersions expects back.
  const std::int32_t head[6] = {version, type, 0x3366CC, 3, 7, static_cast<std::int32_t>(gripers.size())};
  std::memcpy(b.data(), head, sizeof head);
  b[24] = static_cast<char>(byte24);
  // Two bytes per UTF-16 unit. The cap of 255 units ends the text at 25 + 510 = 535, which leaves
  // a zero unit before the chart id at 537.
  if (version >= 3) std::memcpy(b.data() + 25, text.data(), std::min<std::size_t>(text.size(), 255) * 2);
  if (version >= 4) std::memcpy(b.data() + 537, &chartId, 4);
  // The zero at 541 makes TxtFrame read as false from version 5 on. Records of versions 1 to 4
  // have no such byte and are expected to give true.
  if (version >= 5) b[541] = 0, b[542] = 1;
  // The ratio count, the floats from 547 and one check flag per ratio from 627. Only the first
  // flag is set, so a reader that mixes the two ratios up is noticed.
  if (version >= 6) {
    const std::int32_t m = 2;
    const float ratios[2] = {0.382f, 0.618f};
    std::memcpy(b.data() + 543, &m, 4);
    std::memcpy(b.data() + 547, ratios, sizeof ratios);
    b[627] = 1;
  }
  // The key is exactly 20 characters and is copied without a terminator; the next byte of the zero
  // fill ends it.
  if (version >= 7) std::memcpy(b.data() + 647, "SHFE|F|CU|2309_5_M_K", 20);
  // The file order is time (8 bytes), price (8), then X (4), packed. The struct is initialised as
  // Tm, X, Y, so the fields are copied one by one and not as a block.
  for (std::size_t i = 0; i < gripers.size(); ++i) {
    std::memcpy(b.data() + g + 20 * i, &gripers[i].Tm, 8);
    std::memcpy(b.data() + g + 20 * i + 8, &gripers[i].Y, 8);
    std::memcpy(b.data() + g + 20 * i + 16, &gripers[i].X, 4);
  }
  return b;
}

// Like ReadRecordText, for binary records that must be accepted. Refused and cut records go
// straight to ReadBinaryShapeRecord.
ShapeRecord ReadOldRecord(const std::string& bytes) {
  ShapeRecord r;
  EXPECT_TRUE(quoteboard::ReadBinaryShapeRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), r));
  return r;
}

// Four bytes in the byte order of the machine, as the counts and lengths in a zone file are laid
// out.
std::string ZoneI32(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A zone file's bytes: a count, then keys of 61 bytes with their records.
std::string OldZoneFile(const std::vector<std::pair<std::string, std::vector<std::string>>>& entries) {
  std::string out = ZoneI32(static_cast<std::int32_t>(entries.size()));
  for (const auto& [key, records] : entries) {
    // Pads the key with zeros to its fixed 61 bytes. A longer key would be cut here without
    // notice.
    std::string k = key;
    k.resize(61, '\0');
    out += k + ZoneI32(static_cast<std::int32_t>(records.size()));
    // Each record carries its own length in front, so one key can hold records of different
    // versions and sizes.
    for (const std::string& r : records) out += ZoneI32(static_cast<std::int32_t>(r.size())) + r;
  }
  return out;
}

// ---- Shape record ------------------------------------------------------------------------------

TEST(ShapeRecordTest, WrittenMembersAndTheirKinds) {
  // With no gripers and no ratios the two counts are still written as 0 while their arrays are
  // left out; reading that back must give an empty list and not a refusal.
  ShapeRecord r;
  r.Type = 3;
  json none;
  quoteboard::WriteShapeJson(r, none);
  EXPECT_EQ(none["GriperSize"], 0u);
  EXPECT_FALSE(none.contains("vGriper"));
  EXPECT_EQ(none["RadiosNum"], 0u);
  EXPECT_FALSE(none.contains("vRadios"));
  EXPECT_EQ(none["Version"], 8);
  EXPECT_TRUE(ReadRecordText(none.dump()).vGriper.empty());

  r.vGriper = {{20230601100000000ULL, 3, 67010.5}};
  r.vRadios = {{1, 0.382f}};
  r.Color = 0xFF8800;
  json one;
  quoteboard::WriteShapeJson(r, one);
  const std::string text = one.dump();
  // The float is widened to a double before it is written, so 0.382f appears as
  // 0.38199999928474426. Narrowing that back gives the identical float, which is why the
  // comparison below can be exact.
  EXPECT_NE(text.find("\"LineRadio\":0.38199999928474426"), std::string::npos) << text;
  // The library stores signed and unsigned numbers as different kinds. This check fails if the
  // color or the time goes in as a signed value, even where the printed digits would be the same.
  EXPECT_TRUE(one["Color"].is_number_unsigned());
  EXPECT_TRUE(one["vGriper"][0]["Tm"].is_number_unsigned());
  // Members in name order, as the library's objects keep them.
  EXPECT_LT(text.find("\"ChartId\""), text.find("\"Color\""));
  const ShapeRecord back = ReadRecordText(text);
  ASSERT_EQ(back.vRadios.size(), 1u);
  EXPECT_EQ(back.vRadios[0].LineRadio, 0.382f);
  ASSERT_EQ(back.vGriper.size(), 1u);
  EXPECT_EQ(back.vGriper[0].Tm, 20230601100000000ULL);
  EXPECT_EQ(back.vGriper[0].Y, 67010.5);
  EXPECT_EQ(back.Color, 0xFF8800u);
}

TEST(ShapeRecordTest, ReadingRules) {
  // Older versions are not read; no version is read.
  EXPECT_EQ(ReadRecordText(R"({"Version":7,"Type":3,"GriperSize":1,"vGriper":[{"X":1}]})").vGriper.size(), 0u);
  // The read itself succeeds, as ReadRecordText demands, but the record keeps its default type of
  // -1. An older version therefore ends as an unfilled record and not as an error.
  EXPECT_EQ(ReadRecordText(R"({"Version":7,"Type":3})").Type, -1);
  EXPECT_EQ(ReadRecordText(R"({"Type":3,"GriperSize":1,"vGriper":[{"X":1}]})").vGriper.size(), 1u);
  // A count past the array reads what is there; a missing member is zero.
  const ShapeRecord two = ReadRecordText(R"({"GriperSize":3,"vGriper":[{"X":4,"Y":1.5},{"Tm":9}]})");
  ASSERT_EQ(two.vGriper.size(), 2u);
  EXPECT_EQ(two.vGriper[0].X, 4);
  EXPECT_EQ(two.vGriper[0].Tm, 0u);
  EXPECT_EQ(two.vGriper[1].Tm, 9u);
  EXPECT_EQ(two.vGriper[1].Y, 0);
  // Integer fields take booleans and truncate floats.
  const ShapeRecord kinds = ReadRecordText(R"({"Type":3.9,"PenWid":true,"ChartId":-1.7,"Color":255})");
  // Truncation goes toward zero: 3.9 gives 3 and -1.7 gives -1, where rounding down would give -2.
  EXPECT_EQ(kinds.Type, 3);
  EXPECT_EQ(kinds.PenWid, 1);
  EXPECT_EQ(kinds.ChartId, -1);
  // A ratio item without a value keeps the one of the item before.
  const ShapeRecord ratios = ReadRecordText(R"({"RadiosNum":3,"vRadios":[{"LineRadio":0.5},{"LineCheck":true},{"LineRadio":true}]})");
  // The second item has only a check flag, so it takes 0.5 from the first. The third gives true as
  // its ratio, which counts as 1.0. A missing check flag is not carried over in this way for the
  // first item: it is 0.
  ASSERT_EQ(ratios.vRadios.size(), 3u);
  EXPECT_EQ(ratios.vRadios[0].LineCheck, 0);
  EXPECT_EQ(ratios.vRadios[1].LineRadio, 0.5f);
  EXPECT_EQ(ratios.vRadios[1].LineCheck, 1);
  EXPECT_EQ(ratios.vRadios[2].LineRadio, 1.0f);
  // A text of 300 characters comes back as its first 255.
  const ShapeRecord text = ReadRecordText(json{{"Text", std::string(300, 'a')}}.dump());
  EXPECT_EQ(text.Text, std::wstring(255, L'a'));
  // A member of a type it cannot take refuses the record.
  for (const char* bad : {R"({"ShowPrice":1})", R"({"Type":"x"})", R"({"vGriper":{},"GriperSize":1})",
                          R"({"GriperSize":1,"vGriper":[{"Y":"1"}]})", R"({"Text":5})", R"({"bExtend":null})"}) {
    // A fresh record for each text, so no case sees what another left. The conversions go one way
    // only: PenWid accepts true, but ShowPrice refuses 1, and a quoted number is not turned into a
    // number.
    ShapeRecord r;
    EXPECT_FALSE(quoteboard::ReadShapeJson(json::parse(bad), r)) << bad;
  }
}

// A character past U+FFFF (one 32-bit wchar_t) is written in its four-byte
// form: the file parses and the text comes back. Text below it is written
// byte for byte as the three-byte forms always were.
TEST(ShapeRecordTest, TextIsWrittenAsValidUtf8) {
  // Three wide characters: one past U+FFFF, a space and one from the three-byte range. The
  // expected bytes are F0 9F 98 80, 20 and E4 BB B7.
  ShapeRecord r;
  r.Text = L"\U0001F600 \x4EF7";
  json object;
  quoteboard::WriteShapeJson(r, object);
  const std::string text = object.dump();
  EXPECT_NE(text.find("\xF0\x9F\x98\x80 \xE4\xBB\xB7"), std::string::npos);
  EXPECT_EQ(ReadRecordText(text).Text, r.Text);
  // A shape key that is not UTF-8 is left out; the record is still written.
  r.StrKey = "bad\xFF";
  // The optional third argument reports that a key was left out, so a caller can tell a complete
  // record from a shortened one. The calls above do without it.
  bool bad = false;
  json keyed;
  quoteboard::WriteShapeJson(r, keyed, &bad);
  EXPECT_TRUE(bad);
  EXPECT_FALSE(keyed.contains("StrKey"));
  EXPECT_NO_THROW((void)keyed.dump());
}

TEST(ShapeRecordTest, OldBinaryVersions) {
  const std::vector<ShapeRecord::Griper> two = {{20230526150000000ULL, 3, 100.5}, {20230529150000000ULL, 5, 110.25}};
  const struct {
    int version, type;
    std::uint8_t byte24;
    bool showPrice;
    int chartId;
    bool txtFrame;
    std::size_t ratios;
    const char* strKey;
  } rows[] = {
      {1, 0, 0, true, 0, true, 0, ""},   // ShowPrice keeps its default
      {2, 0, 0, false, 0, true, 0, ""},  // of type 0 takes byte 24
      {2, 3, 0, true, 0, true, 0, ""},   // of another type does not
      {4, 0, 1, true, 2, true, 0, ""},
      {5, 3, 0, true, 2, false, 0, ""},
      {6, 8, 0, true, 2, false, 2, ""},
      {7, 8, 0, true, 2, false, 2, "SHFE|F|CU|2309_5_M_K"},
  };
  // Each record is built with the same text and chart id, and the builder leaves out what the
  // version has no room for. The expectations then depend on the version: text from 3, chart id
  // from 4, frame flag from 5, ratios from 6, shape key from 7.
  for (const auto& row : rows) {
    const std::string bytes = OldShapeRecord(row.version, row.type, two, row.byte24, u"note", 2);
    const ShapeRecord r = ReadOldRecord(bytes);
    SCOPED_TRACE(row.version);
    EXPECT_EQ(r.Type, row.type);
    EXPECT_EQ(r.Color, 0x3366CCu);
    EXPECT_EQ(r.PenWid, 3);
    EXPECT_EQ(r.Icon, 7);
    ASSERT_EQ(r.vGriper.size(), 2u);
    EXPECT_EQ(r.vGriper[1].Tm, 20230529150000000ULL);
    EXPECT_EQ(r.vGriper[1].Y, 110.25);
    EXPECT_EQ(r.vGriper[1].X, 5);
    EXPECT_EQ(r.ShowPrice, row.showPrice);
    EXPECT_EQ(r.Text, row.version >= 3 ? L"note" : L"");
    EXPECT_EQ(r.ChartId, row.version >= 4 ? row.chartId : 0);
    EXPECT_EQ(r.TxtFrame, row.txtFrame);
    EXPECT_EQ(r.vRadios.size(), row.ratios);
    EXPECT_EQ(r.StrKey, row.strKey);
  }
  // Version 7 ends at 848 + 20 n; ratios with their flags.
  EXPECT_EQ(OldShapeRecord(7, 3, two).size(), 888u);
  const ShapeRecord v6 = ReadOldRecord(OldShapeRecord(6, 8, two));
  EXPECT_EQ(v6.vRadios[0].LineCheck, 1);
  EXPECT_EQ(v6.vRadios[0].LineRadio, 0.382f);
  EXPECT_EQ(v6.vRadios[1].LineCheck, 0);
  // Versions below 1 and above 7 are refused in binary form. 8 is the number written into the JSON
  // form and has no binary layout.
  for (int bad : {0, 8, -1}) {
    ShapeRecord r;
    const std::string bytes = OldShapeRecord(7, 3, two);
    std::string changed = bytes;
    // Overwrites only the leading version number; the rest stays a valid version 7 record, so the
    // refusal can come from nothing else.
    std::memcpy(changed.data(), &bad, 4);
    EXPECT_FALSE(quoteboard::ReadBinaryShapeRecord(reinterpret_cast<const std::uint8_t*>(changed.data()),
                                                   changed.size(), r));
  }
}

// Every prefix of a record, and of a zone file, is read within its bytes
// (each prefix in a buffer of its own size: a read past it is a heap
// overflow), and a record cut inside its gripers keeps the whole ones.
TEST(ShapeRecordTest, EveryPrefixIsReadWithinItsBytes) {
  // Three gripers make 848 + 60 = 908 bytes, and each length from 0 to 908 is tried.
  const std::string record = OldShapeRecord(7, 3, {{1, 3, 1.5}, {2, 4, 2.5}, {3, 5, 3.5}}, 0, u"text");
  for (std::size_t n = 0; n <= record.size(); ++n) {
    std::vector<std::uint8_t> cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(n));
    ShapeRecord r;
    quoteboard::ReadBinaryShapeRecord(cut.data(), cut.size(), r);
    // The head still claims three gripers, so the reader has to go by the bytes present. At n =
    // 889 there are 41 bytes after offset 848, which gives two whole gripers and drops the last
    // byte. For shorter cuts nothing is asserted about the result.
    if (n >= 848) {
      EXPECT_EQ(r.vGriper.size(), (n - 848) / 20) << n;
    }
  }
  // Two keys whose records have versions 7, 5 and 1, so the cuts fall in counts, keys, lengths and
  // records of different layouts.
  const std::string zone = OldZoneFile({{"SHFE|F|CU|2309_5_M_K", {record, OldShapeRecord(5, 0, {{1, 1, 1}})}},
                                     {"DCE|F|M|2309_1_D_K", {OldShapeRecord(1, 3, {{1, 1, 1}, {2, 2, 2}})}}});
  for (std::size_t n = 0; n <= zone.size(); ++n) {
    std::vector<std::uint8_t> cut(zone.begin(), zone.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<DrawObjectEntry> entries;
    // Only the whole file and an empty one count as read. Any other cut returns false, even where
    // it falls neatly between two records.
    EXPECT_EQ(quoteboard::ReadZoneDrawObjects(cut.data(), cut.size(), entries), n == zone.size() || n == 0) << n;
  }
  std::vector<DrawObjectEntry> whole;
  ASSERT_TRUE(quoteboard::ReadZoneDrawObjects(reinterpret_cast<const std::uint8_t*>(zone.data()), zone.size(), whole));
  ASSERT_EQ(whole.size(), 2u);
  // The entries come back in file order and are not sorted: the SHFE key stays ahead of the DCE
  // key.
  EXPECT_EQ(whole[0].key, "SHFE|F|CU|2309_5_M_K");
  EXPECT_EQ(whole[0].shapes.size(), 2u);
  EXPECT_EQ(whole[1].shapes[0].vGriper.size(), 2u);
  // A negative or oversized length ends the reading; what came before stays.
  for (std::int32_t length : {-1, 1 << 30}) {
    // Builds a two-entry file with a fault in the second. The one-entry file loses its own count
    // (4 bytes) and gets a count of 2 instead. The second key is 7 characters plus 54 zeros, which
    // makes 61, then comes a record count of 2 and the bad length.
    const std::string broken = ZoneI32(2) + OldZoneFile({{"A_1_M_K", {record}}}).substr(4) +
                               std::string("B_1_M_K").append(54, '\0') + ZoneI32(2) + ZoneI32(length);
    std::vector<DrawObjectEntry> entries;
    EXPECT_FALSE(quoteboard::ReadZoneDrawObjects(reinterpret_cast<const std::uint8_t*>(broken.data()),
                                                 broken.size(), entries));
    // The second key was already read when the length failed, so it is present with no shapes,
    // while the first keeps its record.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].shapes.size(), 1u);
    EXPECT_TRUE(entries[1].shapes.empty());
  }
}

// ---- Line-ratio settings file ---------------------------------------------------------------------

TEST(LineRatioFileTest, TheWrittenTextOfOneRatioListAndOneShowPriceEntry) {
  quoteboard::LineRatioMaps maps;
  // Quarters are exact in binary, so the expected text can show them as 0.25 or 0.75 with no
  // rounding digits. The ratio 0.382f added further down covers the inexact case.
  maps.ratios[9] = {{0, 0.0f}, {1, 0.25f}, {1, 0.5f}, {1, 0.75f}, {0, 1.0f}};
  maps.showPrice[9] = false;
  // Compares the whole text, so the member order and each count are fixed as well. The two maps
  // that are empty write a count of 0 and no array.
  EXPECT_EQ(quoteboard::WriteLineRatioText(maps),
            R"({"mapRadios":[{"mapShapeId":9,"vRadios":[{"bCheck":false,"fRadio":0.0},{"bCheck":true,"fRadio":0.25},)"
            R"({"bCheck":true,"fRadio":0.5},{"bCheck":true,"fRadio":0.75},{"bCheck":false,"fRadio":1.0}],"vRadiosSize":5}],)"
            R"("mapShowPrice":[{"bShowPrice":false,"nShapeId":9}],"nExtendSize":0,"nFilledSize":0,"nMapRadiosSize":1,)"
            R"("nShowPriceSize":1})");
  maps.ratios[8] = {{1, 0.382f}};
  EXPECT_NE(quoteboard::WriteLineRatioText(maps).find("\"fRadio\":0.38199999928474426"), std::string::npos);
  quoteboard::LineRatioMaps back;
  // Writes and reads with both ratio lists present, so a list that ends up under the wrong kind is
  // noticed.
  ASSERT_TRUE(quoteboard::ReadLineRatioText(quoteboard::WriteLineRatioText(maps), back));
  EXPECT_EQ(back.ratios.at(8)[0].LineRadio, 0.382f);
  EXPECT_EQ(back.ratios.at(9).size(), 5u);
  EXPECT_FALSE(back.ShowPrice(9));
}

TEST(LineRatioFileTest, ReadingRules) {
  // This reader is more lenient than the one for shape records: a value of a wrong type is treated
  // as missing and the rest of the file is still read.
  quoteboard::LineRatioMaps maps;
  ASSERT_TRUE(quoteboard::ReadLineRatioText(
      R"({"nMapRadiosSize":5,"mapRadios":[{"mapShapeId":8,"vRadiosSize":4,"vRadios":[{"fRadio":0.5},{"bCheck":true},)"
      R"({"bCheck":true,"fRadio":true},{"fRadio":2}]},{"mapShapeId":8,"vRadiosSize":1,"vRadios":[{"fRadio":9}]},)"
      R"({"vRadiosSize":1,"vRadios":[{"fRadio":"x","bCheck":1}]}],)"
      R"("nShowPriceSize":2,"mapShowPrice":[{"nShapeId":3},{"nShapeId":3,"bShowPrice":false}],)"
      R"("nFilledSize":1,"mapFilled":[{"nShapeId":6,"bFilled":false}],"nExtendSize":"1","mapExtend":[{"nShapeId":8}]})",
      maps));
  // Kind 8 appears twice in the text. Four ratios, and not one ratio of 9, show that the second
  // entry was ignored and neither replaced nor extended the first.
  const std::vector<korvane::RatioLine>& eight = maps.ratios.at(8);  // the first of a kind wins
  ASSERT_EQ(eight.size(), 4u);
  EXPECT_EQ(eight[0].LineCheck, 0);
  EXPECT_EQ(eight[0].LineRadio, 0.5f);
  EXPECT_EQ(eight[1].LineRadio, 0.0f);  // missing: 0, unchecked
  EXPECT_EQ(eight[1].LineCheck, 1);
  // A boolean ratio counts as a number, so true becomes 1.0.
  EXPECT_EQ(eight[2].LineRadio, 1.0f);
  EXPECT_EQ(eight[3].LineRadio, 2.0f);
  // Without a kind: -1; members of a wrong type read as missing.
  ASSERT_EQ(maps.ratios.at(-1).size(), 1u);
  // The flag was the number 1, which is not a boolean and so reads as unchecked, and the ratio was
  // the string "x", which reads as 0.
  EXPECT_EQ(maps.ratios.at(-1)[0].LineCheck, 0);
  EXPECT_EQ(maps.ratios.at(-1)[0].LineRadio, 0.0f);
  EXPECT_TRUE(maps.showPrice.at(3));  // missing value: true, first wins
  EXPECT_FALSE(maps.Filled(6));
  EXPECT_TRUE(maps.extend.empty());  // a count that is not an integer: no section
  // A file of only show-price entries empties the other maps.
  ASSERT_TRUE(quoteboard::ReadLineRatioText(R"({"nShowPriceSize":1,"mapShowPrice":[{"nShapeId":0,"bShowPrice":false}]})",
                                            maps));
  // The maps still held the entries of the first text when this read began. Their being empty
  // shows that a successful read replaces the settings and does not merge into them.
  EXPECT_TRUE(maps.ratios.empty());
  EXPECT_TRUE(maps.filled.empty());
  EXPECT_FALSE(maps.ShowPrice(0));
  // Not JSON, or not an object: nothing changes.
  for (const char* bad : {"{\"nShowPriceSize\":1,", "[1]", "7"}) {
    // A truncated text, an array and a bare number. ShowPrice(0) was set to false by the last good
    // read, and its staying false shows that a failed read leaves the maps alone.
    EXPECT_FALSE(quoteboard::ReadLineRatioText(bad, maps)) << bad;
    EXPECT_FALSE(maps.ShowPrice(0)) << bad;
  }
}

// ---- Drawing file on charts ---------------------------------------------------------------------

class DrawObjectFileTest : public ShapeSetTest {
 protected:
  // Charts() is shared by the tests of this process, and loading a drawing file changes its gap
  // flag. Both values are put back so that no later test depends on what ran before it.
  void TearDown() override {
    quoteboard::Charts().displayGaps = false;
    quoteboard::Charts().hisTLineIndex = L"VOL";
    ShapeSetTest::TearDown();
  }
  std::string Path() const { return quoteboard::KLineControl::DrawObjectFilePath(); }
  // Parses strictly: a file that is missing or not valid JSON throws and fails the test, so a
  // broken save cannot pass unseen.
  json File() const { return json::parse(ReadDrawFile(Path())); }
};

TEST_F(DrawObjectFileTest, ASaveKeepsTheLiveShapesAndALoadGivesThemBack) {
  quoteboard::KLineControl* chart = Chart('M', 5);
  const std::string key = Key(chart);
  // The argument of Shape shows up again as the X of its first griper, which is how the shapes are
  // told apart after saving and loading.
  ShapePtr first = Shape(1), erased = Shape(2), third = Shape(3);
  erased->Deleted = 1;
  third->Text[0] = L'\U0001F600';
  third->StrKey = "SHFE|F|CU|2309";
  third->bExtend = 1;
  third->vGriper[1].Tm = 20230601103000000ULL;
  quoteboard::mapKeyShapes[key] = {first, erased, third};
  chart->LoadShapes();
  quoteboard::Charts().displayGaps = true;
  ASSERT_TRUE(chart->SaveDrawObjectFile());
  const json file = File();
  EXPECT_EQ(file["nMapShapeSize"], 1);
  EXPECT_EQ(file["mapShape"][0]["mapShapeId"], "SHFE|F|CU|2309_5_M_K");
  // The deleted shape is neither counted nor written. The X values 1 and 3 below show that the
  // middle one is gone and that the order of the others is kept.
  EXPECT_EQ(file["mapShape"][0]["mapShapeSize"], 2);
  ASSERT_EQ(file["mapShape"][0]["vShapes"].size(), 2u);
  EXPECT_EQ(file["mapShape"][0]["vShapes"][0]["vGriper"][0]["X"], 1);
  EXPECT_EQ(file["mapShape"][0]["vShapes"][1]["vGriper"][0]["X"], 3);
  EXPECT_EQ(file["G_bDisplayGaps"], true);
  EXPECT_EQ(file["HisTLineIndex"], "VOL");

  // Empties the store and turns the gap flag off. Without this the checks below could pass on what
  // memory still held, even if the load did nothing.
  quoteboard::mapKeyShapes.clear();
  quoteboard::Charts().displayGaps = false;
  quoteboard::KLineControl* again = Chart('M', 5);
  // Zone 1 reads the JSON file just saved; other zones look for an old binary file of their own.
  again->LoadDrawObjects(1);
  const quoteboard::ShapeList& loaded = quoteboard::mapKeyShapes[key];
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0]->Type, 3);
  EXPECT_EQ(loaded[0]->vGriper[0].X, 1);
  EXPECT_EQ(loaded[1]->Text, std::wstring(L"\U0001F600"));
  EXPECT_EQ(loaded[1]->StrKey, "SHFE|F|CU|2309");
  EXPECT_EQ(loaded[1]->bExtend, 1);
  EXPECT_EQ(loaded[1]->vGriper[1].Tm, 20230601103000000ULL);
  EXPECT_EQ(loaded[1]->Color, kInk);
  EXPECT_TRUE(quoteboard::Charts().displayGaps);
  EXPECT_EQ(again->ShapesToShow().size(), 2u);  // the chart shows them
}

TEST_F(DrawObjectFileTest, WhatALoadTakes) {
  quoteboard::KLineControl* chart = Chart('M', 5);
  // With a second area the valid pane numbers are 0 and 1. That is why, in the second row, ChartId
  // 2 is dropped and ChartId 1 is kept.
  chart->AddArea(false, true);
  ASSERT_EQ(chart->AreaCount(), 2);
  // One griper shared by the rows, since a shape without any is dropped. A row adds it wherever
  // the shape must not fail for that reason.
  const std::string g = R"("GriperSize":1,"vGriper":[{"X":2,"Y":100}])";
  const struct {
    const char* name;
    std::string text;
    std::vector<int> types;  // loaded under K, in order
    bool gaps;
  } rows[] = {
      {"gaps alone", R"({"G_bDisplayGaps":true})", {}, true},
      {"pane 2 of a two-pane chart dropped",
       R"({"nMapShapeSize":1,"mapShape":[{"mapShapeId":"K","mapShapeSize":2,"vShapes":[{"Type":3,"ChartId":2,)" + g +
           R"(},{"Type":0,"ChartId":1,)" + g + "}]}]}",
       {0},
       false},
      {"a count past the arrays",
       R"({"nMapShapeSize":4,"mapShape":[{"mapShapeId":"K","mapShapeSize":9,"vShapes":[{"Type":1,)" + g + "}]}]}",
       {1},
       false},
      {"a record of a wrong type dropped alone",
       R"({"nMapShapeSize":1,"mapShape":[{"mapShapeId":"K","mapShapeSize":3,"vShapes":[{"Type":"x",)" + g +
           R"(},{"Type":2,)" + g + R"(},{"Type":4,"IsLock":0,)" + g + R"(},{"Type":3,)" + g + "}]}]}",
       {2},
       false},
      {"no gripers, older versions, unknown kinds dropped",
       R"({"nMapShapeSize":1,"mapShape":[{"mapShapeId":"K","mapShapeSize":4,"vShapes":[{"Type":3},{"Version":7,"Type":3,)" +
           g + R"(},{"Type":19,)" + g + R"(},{"Type":23,)" + g + "}]}]}",
       {23},
       false},
  };
  // In the wrong-type row the count is 3 for four records: "x" and the numeric IsLock are refused,
  // type 2 is kept, and the last record of type 3 is never reached. In the last row type 19 is
  // unknown while 23 is taken.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Store and flag are reset for each row, so a shape or flag from the row before cannot satisfy
    // the next one.
    quoteboard::mapKeyShapes.clear();
    quoteboard::Charts().displayGaps = false;
    PutDrawFile(Path(), row.text);
    chart->LoadDrawObjectFile();
    std::vector<int> types;
    // Indexing creates an empty list when the load made no entry for K, so the row with only the
    // gap flag compares as an empty list.
    for (const ShapePtr& s : quoteboard::mapKeyShapes["K"]) types.push_back(s->Type);
    EXPECT_EQ(types, row.types);
    EXPECT_EQ(quoteboard::Charts().displayGaps, row.gaps);
  }
}

TEST_F(DrawObjectFileTest, AnEmptyStoreWritesNothing) {
  quoteboard::KLineControl* chart = Chart('M', 5);
  PutDrawFile(Path(), "{\"kept\":1}");
  // An empty store returns false and leaves the file alone, so drawings on disk are not wiped by a
  // save made with nothing in memory.
  EXPECT_FALSE(chart->SaveDrawObjectFile());
  EXPECT_EQ(ReadDrawFile(Path()), "{\"kept\":1}");
}

// A file that does not parse is set aside, never overwritten; a key that is
// not UTF-8 is left out of a save that still writes the others.
TEST_F(DrawObjectFileTest, ABrokenFileIsSetAsideAndBadKeysAreLeftOut) {
  quoteboard::KLineControl* chart = Chart('M', 5);
  // Cut in the middle of a member name, as a half-written file would be.
  PutDrawFile(Path(), "{\"nMapShapeSize\":1,\"mapSh");
  chart->LoadDrawObjectFile();  // reads nothing, throws nothing
  // C3 opens a two-byte UTF-8 sequence that never gets its second byte, so the key cannot be
  // written as JSON.
  quoteboard::mapKeyShapes["bad\xC3"] = {Shape(4)};
  quoteboard::mapKeyShapes[Key(chart)] = {Shape(1)};
  chart->LoadShapes();
  // The save counts as successful although one key was left out. The count in the file is that of
  // the keys written, 1, and not that of the keys in the store.
  ASSERT_TRUE(chart->SaveDrawObjectFile());
  const json file = File();
  EXPECT_EQ(file["nMapShapeSize"], 1);
  EXPECT_EQ(file["mapShape"][0]["mapShapeId"], Key(chart));
  // Files set aside are found by the start of their name, as the part after "broken-" is not fixed
  // here. Exactly one is expected, with its bytes unchanged, so the user's text can still be
  // recovered.
  std::vector<std::string> aside;
  for (const auto& e : fs::directory_iterator(fs::path(Path()).parent_path()))
    if (e.path().filename().string().rfind("QuoteFrames.DrawObject.pri.broken-", 0) == 0) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadDrawFile(aside[0]), "{\"nMapShapeSize\":1,\"mapSh");
}

TEST_F(DrawObjectFileTest, ZonesReadTheirOldFilesZoneOneTheJsonFile) {
  quoteboard::KLineControl* chart = Chart('M', 5);
  EXPECT_EQ(quoteboard::KLineControl::ZoneDrawObjectFilePath(7),
            folder_ + "/config/MainShell/QuoteFrames.DrawObject.7ll.CHS.pri");
  // The zone as an unsigned 32-bit number; a language name that is not
  // letters alone never reaches the file name.
  lang_.langName = L"ENU";
  // The zone is cut to its low 32 bits: 0x100000003 becomes 3.
  EXPECT_EQ(quoteboard::KLineControl::ZoneDrawObjectFilePath(0x100000003ULL),
            folder_ + "/config/MainShell/QuoteFrames.DrawObject.3ll.ENU.pri");
  // A name with dots and slashes would lead out of the config folder. CHS is used in its place.
  lang_.langName = L"../../x";
  EXPECT_EQ(quoteboard::KLineControl::ZoneDrawObjectFilePath(7),
            folder_ + "/config/MainShell/QuoteFrames.DrawObject.7ll.CHS.pri");
  // Puts the language back before the file is written and loaded, so that both use the CHS name.
  lang_.langName = L"CHS";
  const std::string key = Key(chart);
  // The two files hold different types under the same key, 3 in the binary one and 2 in the JSON
  // one, so the type tells which file a load read.
  PutDrawFile(quoteboard::KLineControl::ZoneDrawObjectFilePath(7),
            OldZoneFile({{key, {OldShapeRecord(7, 3, {{20230601100000000ULL, 1, 100}, {0, 4, 110}}), OldShapeRecord(4, 1, {})}}}));
  PutDrawFile(Path(), R"({"nMapShapeSize":1,"mapShape":[{"mapShapeId":")" + key +
                        R"(","mapShapeSize":1,"vShapes":[{"Type":2,"GriperSize":2,"vGriper":[{"X":1},{"X":2}]}]}]})");
  chart->LoadDrawObjects(7);
  ASSERT_EQ(quoteboard::mapKeyShapes[key].size(), 1u);  // the one without gripers dropped
  EXPECT_EQ(quoteboard::mapKeyShapes[key][0]->Type, 3);
  EXPECT_EQ(quoteboard::mapKeyShapes[key][0]->vGriper[0].Tm, 20230601100000000ULL);
  chart->LoadDrawObjects(1);
  // Still one shape: loading a key replaces its list and does not append to what the zone 7 file
  // gave.
  ASSERT_EQ(quoteboard::mapKeyShapes[key].size(), 1u);
  EXPECT_EQ(quoteboard::mapKeyShapes[key][0]->Type, 2);
  chart->LoadDrawObjects(8);  // no such file: nothing changes
  EXPECT_EQ(quoteboard::mapKeyShapes[key][0]->Type, 2);
}

// A save never writes into the old file: it is replaced whole (a second
// link to it keeps the old text), and keeps its mode.
TEST_F(DrawObjectFileTest, ASaveReplacesTheFileWholeAndKeepsItsMode) {
  // Needs a file system that supports hard links and Unix modes, since both are used to see how
  // the file is replaced.
  quoteboard::KLineControl* chart = Chart('M', 5);
  quoteboard::mapKeyShapes[Key(chart)] = {Shape(1)};
  chart->LoadShapes();
  ASSERT_TRUE(chart->SaveDrawObjectFile());
  const std::string before = ReadDrawFile(Path());
  // Read and write for the owner and read for the group, 0640. A replacement file gets its mode
  // from the process defaults unless the save carries the old mode over.
  fs::permissions(Path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Both names point to the same file data. If the save wrote into it, the new text would show
  // through the link too; if a new file takes over the path, the link keeps the old one.
  const std::string link = folder_ + "/drawings-link";
  fs::create_hard_link(Path(), link);
  quoteboard::mapKeyShapes[Key(chart)].push_back(Shape(2));
  chart->LoadShapes();
  ASSERT_TRUE(chart->SaveDrawObjectFile());
  EXPECT_EQ(ReadDrawFile(link), before);
  EXPECT_EQ(File()["mapShape"][0]["mapShapeSize"], 2);
  EXPECT_EQ(fs::status(Path()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A client killed during a save leaves the old file or the new one, whole.
TEST_F(DrawObjectFileTest, AKilledSaveLeavesAWholeFile) {
  quoteboard::KLineControl* chart = Chart('M', 5);
  ShapeList many;
  // 800 shapes make the file large, so that a save takes long enough for the kill to land inside
  // one.
  for (int i = 0; i < 800; ++i) many.push_back(Shape(i % 30));
  quoteboard::mapKeyShapes[Key(chart)] = many;
  chart->LoadShapes();
  // A complete file must exist before the first kill, as the child may be stopped before it has
  // replaced anything in a later round.
  ASSERT_TRUE(chart->SaveDrawObjectFile());
  for (int round = 0; round < 3; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child works on its own copy of the memory but writes to the same path, so only the file
    // carries its work back to the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      // The child never leaves this loop by returning, or it would go on to run the remaining
      // tests a second time. It ends by the kill or through _exit, which skips the cleanup
      // inherited from the parent.
      for (int n = 0;; ++n) {
        // The list shares its shapes with the store, so changing the text here makes each save
        // differ from the one before.
        many[0]->Text[0] = n % 2 ? L'a' : L'b';
        chart->SaveDrawObjectFile();
        // One byte per finished save tells the parent how far the child has come.
        if (::write(ready[1], "s", 1) != 1) ::_exit(1);
      }
    }
    ::close(ready[1]);
    // Killed after a number of whole saves, somewhere inside the next one.
    char c;
    // Waits for one save in the first round, two in the second and three in the third. The parent
    // has closed its own write end, so if the child dies early the read returns 0 and the test
    // fails instead of waiting forever.
    for (int saves = 0; saves < 1 + round; ++saves) ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    // Waiting for the child ensures it is gone before the file is read, and leaves no zombie
    // process behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    // Parsing without exceptions gives a discarded value for a broken file, which the next check
    // reports together with its round.
    const json file = json::parse(ReadDrawFile(Path()), nullptr, false);
    ASSERT_FALSE(file.is_discarded()) << round;
    // The old and the new file both hold 800 shapes, so the count must be right whichever of them
    // survived.
    EXPECT_EQ(file["mapShape"][0]["mapShapeSize"], 800) << round;
  }
}

// ---- Shape manager ------------------------------------------------------------------------------

TEST(ShapeKeyTest, PartsOfAKey) {
  // The period kind is taken only when a separator follows it: "_7_S" gives the value 7 but keeps
  // M. The number may have a leading space and a sign, stops at the first other character (" -12x"
  // is -12) and is held at INT32_MAX when too large. An empty chart kind stays K.
  const struct {
    const char* key;
    std::string contract;
    int value;
    char periodKind, chartKind;
  } rows[] = {
      {"SHFE|F|CU|2309_5_M_K", "SHFE|F|CU|2309", 5, 'M', 'K'},
      {"SHFE|F|CU|2309_ -12x_D_T", "SHFE|F|CU|2309", -12, 'D', 'T'},
      {"SHFE|F|CU|2309_7", "SHFE|F|CU|2309", 1, 'M', 'K'},     // separators missing: the defaults
      {"SHFE|F|CU|2309_7_S", "SHFE|F|CU|2309", 7, 'M', 'K'},
      {"nokey", "", 1, 'M', 'K'},
      {"SHFE|F|CU|2309_99999999999_M_", "SHFE|F|CU|2309", INT32_MAX, 'M', 'K'},
  };
  for (const auto& r : rows) {
    std::string contract;
    // The variables start with the defaults because the parser leaves alone what it does not find
    // in the key.
    int value = 1;
    char periodKind = 'M', chartKind = 'K';
    quoteboard::ParseShapeKey(r.key, contract, value, periodKind, chartKind);
    EXPECT_EQ(contract, r.contract) << r.key;
    EXPECT_EQ(value, r.value) << r.key;
    EXPECT_EQ(periodKind, r.periodKind) << r.key;
    EXPECT_EQ(chartKind, r.chartKind) << r.key;
  }
}

class ShapeManagerTest : public ShapeSetTest {
 protected:
  void SetUp() override {
    ShapeSetTest::SetUp();
    link_.SetContractTexts("SHFE|F|CU|2309", "Copper", "cu2309");
    // The period texts with a number. Period names with no text set here show as "#" and their
    // text number, which lets the tests below check which text was chosen.
    lang_.texts[199] = L"%d minutes";
    lang_.texts[201] = L"%d min";
    lang_.texts[416] = L"Delete the drawings of this contract and period?";
    lang_.texts[417] = L"Delete every drawing?";
  }
  static std::wstring Field(const char16_t* field) { return quoteboard::FromUtf16Field(field, 101); }
  // Makes n shapes whose types count up from the given one, so Live(20, 0) has the types 0 to 19
  // in order.
  ShapeList Live(int n, int type = 3) {
    ShapeList list;
    for (int i = 0; i < n; ++i) {
      list.push_back(Shape(i));
      list.back()->Type = type + i;
    }
    return list;
  }
};

TEST_F(ShapeManagerTest, RowsNameTheirContractPeriodAndFirstKinds) {
  // A key whose shapes are all deleted gets no row, and neither does the XX contract, for which no
  // texts are set. Eight keys go in and six rows are expected.
  ShapeList deleted = Live(2);
  for (auto& s : deleted) s->Deleted = 1;
  quoteboard::mapKeyShapes = {{"SHFE|F|CU|2309_1_M_D", Live(1)},  {"SHFE|F|CU|2309_0_T_T", Live(1)},
                              {"SHFE|F|CU|2309_3_M_K", Live(1)},  {"SHFE|F|CU|2309_7_M_K", Live(1)},
                              {"SHFE|F|CU|2309_120_M_K", Live(1)}, {"SHFE|F|CU|2309_5_M_K", Live(20, 0)},
                              {"SHFE|F|XX|2309_5_M_K", Live(1)},  {"SHFE|F|CU|2309_1_D_K", deleted}};
  const std::vector<korvane::ShapeKeyEntry> rows = quoteboard::ShapeManagerLink::Rows(quoteboard::mapKeyShapes);
  std::map<std::string, std::wstring> periods;
  for (const auto& row : rows) {
    periods[row.Key] = Field(row.PeriodName);
    EXPECT_EQ(Field(row.ContractCode), L"cu2309") << row.Key;
  }
  // Whole periods such as 3 and 5 minutes have a text of their own, 222 and 223. Others are
  // formatted with their number: 7 uses text 199 and 120 uses text 201.
  EXPECT_EQ(periods, (std::map<std::string, std::wstring>{{"SHFE|F|CU|2309_0_T_T", L"#203"},
                                                           {"SHFE|F|CU|2309_120_M_K", L"120 min"},
                                                           {"SHFE|F|CU|2309_1_M_D", L"#202"},
                                                           {"SHFE|F|CU|2309_3_M_K", L"#222"},
                                                           {"SHFE|F|CU|2309_5_M_K", L"#223"},
                                                           {"SHFE|F|CU|2309_7_M_K", L"7 minutes"}}));
  for (const auto& row : rows) {
    if (std::string(row.Key) != "SHFE|F|CU|2309_5_M_K") continue;
    std::int32_t kinds[15];
    // Copies the kinds into a local array before comparing, so no element is read in place from
    // the row's structure.
    std::memcpy(kinds, row.Kinds, sizeof kinds);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(kinds[i], i) << "the first 15 of 20";
  }
}

TEST_F(ShapeManagerTest, TheWindowsButtonsActOnTheChartItWasOpenedFor) {
  quoteboard::KLineControl* chart = Chart('M', 5);
  const std::string own = Key(chart);
  ShapePtr mine = Shape(1), other = Shape(2);
  quoteboard::mapKeyShapes = {{own, {mine}}, {"SHFE|F|CU|2309_1_M_D", {other}}};
  chart->LoadShapes();
  fakes::FakeShapeManager* window = panels_.OfferShapeManager();
  // Opens the window through the menu command; further down OpenShapeManager is called directly to
  // fill it again with a new key.
  chart->OnMenuCommand(0, 234);
  ASSERT_EQ(window->shown, 1);
  ASSERT_EQ(window->rows.size(), 2u);
  // Delete a key: asked first; "no" keeps it.
  window->current = 0;  // the time-sharing key sorts first
  // The scripted answer 1 stands for "no" and 0 for "yes". With "no" the shape must stay undeleted
  // as well as the press returning false.
  panels_.ScriptBoxAnswer(1);
  EXPECT_FALSE(window->Press('0'));
  EXPECT_EQ(other->Deleted, 0);
  panels_.ScriptBoxAnswer(0);
  EXPECT_TRUE(window->Press('0'));
  EXPECT_EQ(other->Deleted, 1);
  // The row disappears at once, and no row is chosen afterwards, so a second press has nothing to
  // delete.
  EXPECT_EQ(window->rows.size(), 1u);
  EXPECT_FALSE(window->Press('0')) << "no row chosen";
  // Go to a time-sharing key: the chart asks for minutes; only a shown
  // chart goes.
  quoteboard::mapKeyShapes["SHFE|F|CU|2309_1_D_D"] = {Shape(3)};
  chart->OpenShapeManager();
  window->current = 0;
  ASSERT_EQ(std::string(window->rows[0].Key), "SHFE|F|CU|2309_1_D_D");
  // The chart is not in a shown window yet, so the same press that succeeds below is refused here.
  EXPECT_FALSE(window->Press('2'));
  std::unique_ptr<VLForm> form(new VLForm(nullptr));
  form->SetSize(660.0f, 400.0f);
  form->AddInline(chart);
  form->Show();
  // Lets the window process its pending events, after which the chart counts as shown.
  Pump();
  EXPECT_TRUE(window->Press('2'));
  // The chart takes its chart kind from the key, but the period it asks for is M although the key
  // says D, because a time-sharing chart is built from minute data.
  EXPECT_EQ(chart->chartKind(), 'D');
  EXPECT_EQ(charts_[0]->GetPeriodKind(), 'M');
  EXPECT_FALSE(window->Press('x'));
  // Delete all.
  panels_.ScriptBoxAnswer(0);
  EXPECT_TRUE(window->Press('1'));
  // The keys and shapes stay in the store and are only marked as deleted, which is what a save
  // goes by. The chart's own layer, in contrast, must be empty at once.
  for (const auto& [key, shapes] : quoteboard::mapKeyShapes)
    for (const ShapePtr& s : shapes) EXPECT_EQ(s->Deleted, 1) << key;
  EXPECT_TRUE(static_cast<quoteboard::DrawLayer&>(chart->drawLayer()).shapes().empty());
  Free(charts_[0]);
}

// The window outlives the chart it was opened for: its events then reach
// no freed chart and answer false.
TEST_F(ShapeManagerTest, AnEventAfterItsChartEndedAnswersFalse) {
  quoteboard::KLineControl* chart = Chart('M', 5);
  quoteboard::mapKeyShapes[Key(chart)] = {Shape(1)};
  fakes::FakeShapeManager* window = panels_.OfferShapeManager();
  chart->OpenShapeManager();
  // A row is chosen and, below, the answer is set to "yes", so the false results can come only
  // from the chart being gone and not from a missing row or a refusal.
  window->current = 0;
  Free(charts_[0]);
  panels_.ScriptBoxAnswer(0);
  for (char code : {'0', '1', '2'}) EXPECT_FALSE(window->Press(code)) << code;
  // The link is a single shared object that outlives the chart, so it must have dropped its
  // pointer by the time the chart is freed.
  EXPECT_EQ(quoteboard::ShapeManagerLink::Instance().control(), nullptr);
}

}  // namespace
}  // namespace boardtest
