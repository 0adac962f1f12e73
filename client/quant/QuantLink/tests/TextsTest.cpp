// The shipped texts of QuantLink's section: every number the units ask for,
// in the three languages, with the arguments the units format them with.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Joins the bytes low half first, whatever the machine's own byte order. The unsigned casts keep
// bytes from 0x80 up from spreading their sign into the other half. A missing file gives an empty
// text, and an odd last byte is dropped.
std::u16string ReadUtf16(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return text;
}

// The conversions of a text, in order ("%u", "%ls" ...).
std::vector<std::u16string> Conversions(const std::u16string& text) {
  std::vector<std::u16string> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') continue;
    std::size_t j = i + 1;
    while (j < text.size() && (text[j] == u'l' || text[j] == u'h')) ++j;
    // For "%ls" j stops at 's', so j - i + 1 = 3 characters are taken. "%%" would count as a
    // conversion too, and a lone '%' at the end is left out.
    if (j < text.size()) out.push_back(text.substr(i, j - i + 1));
    i = j;
  }
  return out;
}

TEST(QuantLinkTexts, EveryTextInEveryLanguageTakesTheUnitsArguments) {
  const std::u16string all = ReadUtf16(std::string(KORVANE_DIST) + "/config/LangPack/LangPack.QuantLink.txt");
  // Stops here when the file is missing or empty, before its first character is read.
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0], 0xFEFF) << "UTF-16LE with its mark";
  EXPECT_NE(all.find(u"\r\n"), std::u16string::npos) << "CRLF lines";
  std::map<int, std::vector<std::u16string>> rows;
  // Starts after the byte order mark, which would otherwise hide the first line's opening quote.
  std::size_t at = 1;
  while (at < all.size()) {
    std::size_t end = all.find(u"\r\n", at);
    // A last line without CRLF is still taken, up to the end of the text.
    std::u16string line = all.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
    at = end == std::u16string::npos ? all.size() : end + 2;
    // Lines that do not start with a quote hold no row and are passed over.
    if (line.empty() || line[0] != u'"') continue;
    std::vector<std::u16string> fields;
    for (std::size_t q = 0; q < line.size();) {
      // Whatever stands between two quoted fields is ignored. If no opening quote is left, open +
      // 1 wraps to 0 and close may point to an earlier quote, so open has to be tested too.
      std::size_t open = line.find(u'"', q), close = line.find(u'"', open + 1);
      if (open == std::u16string::npos || close == std::u16string::npos) break;
      fields.push_back(line.substr(open + 1, close - open - 1));
      q = close + 1;
    }
    // The number and one text for each of the three languages.
    ASSERT_EQ(fields.size(), 4u);
    // If a number occurs twice, the later row replaces the earlier one.
    rows[std::stoi(std::string(fields[0].begin(), fields[0].end()))] = {fields[1], fields[2], fields[3]};
  }
  const std::map<int, std::vector<std::u16string>> kArguments = {
      {0, {u"%u", u"%ls"}}, {1, {u"%u"}}, {2, {u"%u"}}, {3, {u"%u"}}, {5, {u"%u"}}, {6, {u"%u", u"%ls"}}};
  for (const auto& [id, args] : kArguments) {
    // Asserted first, because rows[id] would create an empty row for a missing number and the loop
    // would then check nothing.
    ASSERT_EQ(rows.count(id), 1u) << "text " << id;
    for (const std::u16string& text : rows[id]) {
      EXPECT_FALSE(text.empty()) << "text " << id;
      // Arguments are handed over by position, so a translation that swaps or drops a conversion
      // fails even if it reads well.
      EXPECT_EQ(Conversions(text), args) << "text " << id;
    }
  }
}

}  // namespace
