// simfront's codec of the X-One wire against the golden frames of
// sim/xone/WIRE.md: each decodes to one frame that re-encodes to the same
// bytes; malformed frames make the reader bad.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "XOneFrontWire.h"

namespace xw = simfront::xonewire;

namespace {

// Keeps only hex digits, so blanks and table bars drop out, then joins them in pairs: "0c 00 |"
// gives 12 and 0. An odd last digit is ignored.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  std::string d;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c))) d += c;
  for (size_t i = 0; i + 1 < d.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(d.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(XOneFrontWire, EveryGoldenFrameOfTheDocRoundTrips) {
  std::ifstream doc(XONE_WIRE_DOC);
  ASSERT_TRUE(doc.good());
  std::string line;
  bool inTable = false;
  int count = 0;
  while (std::getline(doc, line)) {
    if (line.rfind("## Golden frames", 0) == 0) inTable = true;
    // The separator row starts with "|-" rather than "| ", so it is skipped without a test of its
    // own.
    if (!inTable || line.rfind("| ", 0) != 0 || line.rfind("| No.", 0) == 0) continue;
    size_t bar = line.find('|', 2);
    int number = std::stoi(line.substr(2, bar - 2));
    std::vector<uint8_t> bytes = Hex(line.substr(bar + 1));
    xw::Reader r;
    r.Add(bytes.data(), bytes.size());
    xw::XFrame f;
    ASSERT_TRUE(r.Next(&f)) << number << ": " << r.Why();
    EXPECT_EQ(f.message, number);
    EXPECT_EQ(f.requestId, 7);
    EXPECT_EQ(xw::Write(f), bytes) << xw::NameOf(f.message);
    // A second frame here would mean that bytes were left over or read twice.
    EXPECT_FALSE(r.Next(&f));
    ++count;
  }
  EXPECT_GT(count, 100);
}

TEST(XOneFrontWire, MalformedFramesMakeTheReaderBad) {
  std::vector<uint8_t> login(12 + 252, 0);
  // The length leaves out its own four bytes: 8 + 252 = 260 is 0x0104, stored low byte first as 04
  // 01.
  login[0] = (8 + 252) & 0xff;
  login[1] = (8 + 252) >> 8;
  login[4] = 66;  // ReqUserLogin
  login[6] = 2 | 4;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> shorter(login.begin(), login.end() - 1);
  shorter[0] = (8 + 251) & 0xff;
  std::vector<uint8_t> unknown = login;
  unknown[4] = 0xff;
  unknown[5] = 0x7f;
  // Length 65536 with only 12 bytes supplied: the reader has to refuse on the length alone, not
  // wait for the remainder.
  std::vector<uint8_t> huge = {0x00, 0x00, 0x01, 0x00, 66, 0, 2, 0, 0, 0, 0, 0};
  std::vector<Case> cases = {{"record shorter than its table", shorter}, {"unknown message", unknown}, {"over 64 KiB", huge}};
  for (const Case& c : cases) {
    xw::Reader r;
    r.Add(c.bytes.data(), c.bytes.size());
    xw::XFrame f;
    EXPECT_FALSE(r.Next(&f)) << c.what;
    EXPECT_TRUE(r.Bad()) << c.what;
  }
  // The unaltered login must pass, which shows that the cases above fail through their one change.
  xw::Reader r;
  r.Add(login.data(), login.size());
  xw::XFrame f;
  EXPECT_TRUE(r.Next(&f));
  EXPECT_EQ(xw::NameOf(f.message), "ReqUserLogin");
}

}  // namespace
