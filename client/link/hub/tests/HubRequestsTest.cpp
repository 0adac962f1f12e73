// The quote hub's requests as ServiceHost receives them on the management
// pipe: the exact frame of every operation, the chained sort request, the
// arguments that are refused, and the first failed write of a sort.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <thread>

#include "DataManager.h"
#include "HubTestSupport.h"

namespace clientlink {
namespace {

using test::Append;
using test::Bytes;
using test::MakeFrame;
using test::Put;
using test::Text;

// Makes n codes one after another in slots of 101 bytes, the first being "ZCE|F|SR|1000" with the
// default prefix. The numbers differ, so a code that is lost, repeated or moved between frames
// changes the comparison.
Bytes Codes(int n, const char* prefix = "ZCE|F|SR|") {
  Bytes codes;
  for (int i = 0; i < n; ++i) Append(codes, Text((prefix + std::to_string(1000 + i)).c_str(), 101));
  return codes;
}

// The bytes count up from first, so a record that is shifted, cut or swapped for another does not
// compare equal. The value would wrap after 255, which the sizes used here do not reach: 225 bytes
// from 9 end at 233.
Bytes Filled(std::size_t n, std::uint8_t first) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i);
  return b;
}

// Compares whole frames as the server reads them. Unlike the fixture for the pushes, this one
// reads the client's 0x0001 but does not answer it; requests made after Start are written all the
// same.
class HubRequests : public ::testing::Test {
 protected:
  void SetUp() override { Build({.clientFolder = install.root}); }
  // Kept apart from SetUp so that a test can call TearDown and build again with other options. The
  // server is made first because the link connects to it in Start, and the 0x0001 frame is taken
  // off the pipe so that the next read gives the test's own request.
  void Build(TLinkOptions options) {
    server = std::make_unique<test::FakeServer>(install.root);
    link = std::make_unique<TDataManagerApi>(options);
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0001);
  }
  void TearDown() override {
    link.reset();
    server.reset();
  }
  // The frame a hub request is expected to be, under the sequence it carries.
  Bytes Expected(const Bytes& frame, std::uint16_t id, std::uint16_t recordSize, std::uint16_t recordCount,
                 const Bytes& body, std::uint8_t more = 0) {
    // The sequence is copied from the received frame, so an equal result says nothing about the
    // sequence. Tests that care about it compare it themselves.
    return MakeFrame({.kind = 'Q', .id = id, .sequence = test::SequenceOf(frame), .pid = pid(), .channel = 3,
                      .more = more, .recordSize = recordSize, .recordCount = recordCount, .body = body});
  }
  std::uint32_t pid() const { return static_cast<std::uint32_t>(::getpid()); }

  test::TempInstall install;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
};

TEST_F(HubRequests, EachOperationSendsItsFrame) {
  // The records start from different bytes, so an operation that sent another's record would be
  // noticed even where the sizes match.
  const Bytes rows = Filled(2 * 106, 1), series = Filled(225, 9), rec145 = Filled(145, 3), rec122 = Filled(122, 4),
              rec135 = Filled(135, 5), rec134 = Filled(134, 6), fields = {7, 8, 9};
  // A page id is the kind followed by the 21-byte key, 22 bytes together, and is sent as it
  // stands.
  Bytes page = {'G'};
  Append(page, Text("PAGE1", 21));
  const Bytes codes = Codes(2);
  struct Case {
    const char* name;
    std::function<int()> call;
    std::uint16_t id;
    std::uint16_t recordSize, recordCount;
    Bytes body;
  };
  auto body = [](std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) Append(b, p);
    return b;
  };
  auto value = [](auto v) {
    Bytes b;
    Put(b, v);
    return b;
  };
  // The table pins the wire format, and argument order is not always field order: SendQuoteHub5600
  // takes the key last but sends it right after the code. The header count also varies: two codes
  // give a count of 2 for 0x5100, while two rows give 1 for 0x5008. Operations without arguments
  // send a single zero byte, and 0x5B12 ends in 16 zero bytes. A change here must be matched by
  // the receiving side.
  const std::vector<Case> cases = {
      {"HubSubscribeQuote", [&] { return link->HubSubscribeQuote(reinterpret_cast<const char*>(codes.data()), 2); },
       0x5100, 101, 2, body({test::U32(2), codes})},
      {"HubUnsubscribeQuote", [&] { return link->HubUnsubscribeQuote(reinterpret_cast<const char*>(codes.data()), 2); },
       0x5102, 101, 2, body({test::U32(2), codes})},
      {"CreatePage", [&] { return link->CreatePage(page.data()); }, 0x5000, 22, 1, page},
      {"FreePage", [&] { return link->FreePage(page.data()); }, 0x5002, 22, 1, page},
      {"ResetPages", [&] { return link->ResetPages(5); }, 0x5004, 1, 1, Bytes{5}},
      {"SetPageFields", [&] { return link->SetPageFields("PG", 3, fields.data()); }, 0x5006, 1, 1,
       body({Text("PG", 21), test::U32(3), fields})},
      {"SetPageContracts", [&] { return link->SetPageContracts("PG", 2, rows.data()); }, 0x5008, 106, 1,
       body({Text("PG", 21), test::U32(2), rows})},
      {"SetOptionPage", [&] { return link->SetOptionPage("PG", 1, series.data()); }, 0x5010, 225, 1,
       body({Text("PG", 21), test::U32(1), series})},
      {"SetOptionPageContracts", [&] { return link->SetOptionPageContracts("PG", "DCE|F|M|2505", "SER"); }, 0x5012,
       173, 1, body({Text("PG", 21), Text("DCE|F|M|2505", 101), Text("SER", 51)})},
      {"SubscribeKLine", [&] { return link->SubscribeKLine(rec145.data()); }, 0x5300, 145, 1, rec145},
      {"UnsubscribeKLine", [&] { return link->UnsubscribeKLine(rec122.data()); }, 0x5302, 122, 1, rec122},
      {"GetDealStat", [&] { return link->GetDealStat(rec122.data()); }, 0x5500, 122, 1, rec122},
      {"SubscribeTimeLine", [&] { return link->SubscribeTimeLine(rec135.data()); }, 0x5304, 135, 1, rec135},
      {"UnsubscribeTimeLine", [&] { return link->UnsubscribeTimeLine(rec122.data()); }, 0x5306, 122, 1, rec122},
      {"SubscribeDealTicks", [&] { return link->SubscribeDealTicks(rec134.data()); }, 0x5308, 134, 1, rec134},
      {"UnsubscribeDealTicks", [&] { return link->UnsubscribeDealTicks(rec122.data()); }, 0x530A, 122, 1, rec122},
      {"SendQuoteHub5600", [&] { return link->SendQuoteHub5600("CODE", -2, 3, 4, "KEY"); }, 0x5600, 142, 1,
       body({Text("CODE", 101), Text("KEY", 21), value(std::int32_t(-2)), value(std::uint64_t(3)),
             value(std::uint64_t(4))})},
      {"PanelTicks", [&] { return link->PanelTicks("KEY", '1'); }, 0x5504, 22, 1, body({Text("KEY", 21), Bytes{'1'}})},
      {"SendQuoteHub530C", [&] { return link->SendQuoteHub530C("CODE", 9); }, 0x530C, 102, 1,
       body({Text("CODE", 101), Bytes{9}})},
      {"SendQuoteHub5506", [&] { return link->SendQuoteHub5506('2', "KEY", 1); }, 0x5506, 23, 1,
       body({Bytes{'2'}, Text("KEY", 21), Bytes{1}})},
      {"HubSubscribeHisQuoteFrom", [&] { return link->HubSubscribeHisQuoteFrom("T", 77); }, 0x530E, 29, 1,
       body({Text("T", 21), value(std::uint64_t(77))})},
      {"StartReview", [&] { return link->StartReview("A", "B", 1); }, 0x5B00, 43, 1,
       body({Text("A", 21), Text("B", 21), Bytes{1}})},
      {"StopReview", [&] { return link->StopReview(); }, 0x5B02, 1, 1, Bytes{0}},
      {"PrepareReview", [&] { return link->PrepareReview(20250102); }, 0x5B04, 8, 1, value(std::uint64_t(20250102))},
      {"SendReview5B06", [&] { return link->SendReview5B06(1, 2, 0.5); }, 0x5B06, 16, 1,
       body({value(std::int32_t(1)), value(std::int32_t(2)), value(0.5)})},
      {"StartReplay", [&] { return link->StartReplay(); }, 0x5B08, 1, 1, Bytes{0}},
      {"PauseReview", [&] { return link->PauseReview(); }, 0x5B0A, 1, 1, Bytes{0}},
      {"ReviewOrder", [&] { return link->ReviewOrder(12.5, 3, 4, 'B'); }, 0x5B0C, 21, 1,
       body({value(12.5), value(std::uint64_t(3)), value(std::int32_t(4)), Bytes{'B'}})},
      {"GetReviewStat", [&] { return link->GetReviewStat(); }, 0x5B0E, 1, 1, Bytes{0}},
      {"GetReviewBarCount", [&] { return link->GetReviewBarCount(); }, 0x5B10, 1, 1, Bytes{0}},
      {"SendReview5B12", [&] { return link->SendReview5B12(7, 1); }, 0x5B12, 21, 1,
       body({test::U32(7), Bytes{1}, Bytes(16, 0)})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), 0) << c.name;
    // One frame is read for each call. An operation that sent two would leave the second for the
    // next row, which would then fail.
    const Bytes frame = server->ReadFrame();
    EXPECT_EQ(frame, Expected(frame, c.id, c.recordSize, c.recordCount, c.body)) << c.name;
  }
}

TEST_F(HubRequests, HisQuoteFromReturnsTheSequenceOfItsFrame) {
  // Zero marks the variable as not yet written; a sequence of 0 would fail the last check below.
  std::uint32_t sequence = 0;
  EXPECT_EQ(link->HubGetHisQuoteFrom("PAGE", 5, 6, &sequence), 0);
  const Bytes frame = server->ReadFrame();
  Bytes body = Text("PAGE", 21);
  test::Put(body, std::uint64_t(5));
  test::Put(body, std::uint64_t(6));
  EXPECT_EQ(frame, Expected(frame, 0x5405, 37, 1, body));
  // The caller gets the very number that is in the frame header, which lets it match the later
  // 0x5406 answer to this request.
  EXPECT_EQ(test::SequenceOf(frame), sequence);
  EXPECT_NE(sequence, 0u);
}

TEST_F(HubRequests, TextsAreCutToTheirFields) {
  // Both texts are longer than their fields. A key field of 21 bytes keeps 20 characters and a
  // code field of 101 keeps 100; the last byte stays a terminator.
  const std::string longKey(40, 'k');
  const std::string longCode(150, 'c');
  EXPECT_EQ(link->PanelTicks(longKey.c_str(), '0'), 0);
  Bytes body = Text(longKey.substr(0, 20).c_str(), 21);
  body.push_back('0');
  Bytes frame = server->ReadFrame();
  EXPECT_EQ(frame, Expected(frame, 0x5504, 22, 1, body));
  // A code slot without a terminator is read no further than its 101 bytes.
  Bytes codes(101, 'z');
  EXPECT_EQ(link->HubSubscribeQuote(reinterpret_cast<const char*>(codes.data()), 1), 0);
  frame = server->ReadFrame();
  body = test::U32(1);
  Append(body, Text(std::string(100, 'z').c_str(), 101));
  EXPECT_EQ(frame, Expected(frame, 0x5100, 101, 1, body));
  EXPECT_EQ(link->SendQuoteHub530C(longCode.c_str(), 1), 0);
  frame = server->ReadFrame();
  body = Text(longCode.substr(0, 100).c_str(), 101);
  body.push_back(1);
  EXPECT_EQ(frame, Expected(frame, 0x530C, 102, 1, body));
}

TEST_F(HubRequests, SortPageChainsFramesOfFiveHundredCodesUnderOneSequence) {
  // The expected number of codes in each frame, in order; the length of the list is the number of
  // frames.
  struct Case {
    int n;
    std::vector<std::uint16_t> counts;
  };
  // A series ends with a frame of fewer than 500 codes. An exact multiple therefore gets an empty
  // closing frame: 500 gives 500 and 0, and 1000 gives 500, 500 and 0. No codes still gives one
  // empty frame, and 1201 ends in the remaining 201.
  for (const Case& c : {Case{1000, {500, 500, 0}}, Case{0, {0}}, Case{499, {499}}, Case{500, {500, 0}},
                        Case{1201, {500, 500, 201}}}) {
    const Bytes codes = Codes(c.n);
    EXPECT_EQ(link->SortPage("SORTKEY", 'V', c.n, reinterpret_cast<const char*>(codes.data())), 0) << c.n;
    std::uint32_t sequence = 0;
    int first = 0;
    for (std::size_t f = 0; f < c.counts.size(); ++f) {
      const Bytes frame = server->ReadFrame();
      // The sequence is taken from the first frame and demanded of the following ones, which is
      // what ties them together as one request.
      if (f == 0) sequence = test::SequenceOf(frame);
      const std::uint16_t count = c.counts[f];
      Bytes body = Text("SORTKEY", 21);
      body.push_back('V');
      Append(body, test::U32(count));
      body.insert(body.end(), codes.begin() + first * 101, codes.begin() + (first + count) * 101);
      // Set on all but the last frame. The key and kind are repeated in each body, so a frame can
      // be assigned to its page without the one before it.
      const std::uint8_t more = f + 1 < c.counts.size() ? 1 : 0;
      // 57 is the frame without codes: 26 body bytes (key 21, kind 1, count 4) and 31 around the
      // body. A full frame of 500 codes is 57 + 50500 = 50557 bytes.
      EXPECT_EQ(frame.size(), 57u + 101u * count) << c.n << " frame " << f;
      EXPECT_EQ(frame, MakeFrame({.kind = 'Q', .id = 0x5200, .sequence = sequence, .pid = pid(), .channel = 3,
                                  .more = more, .recordSize = 101, .recordCount = count, .body = body}))
          << c.n << " frame " << f;
      first += count;
    }
  }
  // Catches a surplus closing frame, which the loop would not have read after the last case.
  EXPECT_TRUE(server->NothingWithin(100));
}

TEST_F(HubRequests, RefusedArgumentsReturnMinusOneAndSendNothing) {
  const Bytes codes = Codes(1298);
  const char* c = reinterpret_cast<const char*>(codes.data());
  // Just 225 bytes, far less than the 2000 rows claimed in the SetPageContracts row. The count
  // must be refused before the rows are touched, or the read would run past the end.
  const Bytes rec(225, 1);
  struct Case {
    const char* name;
    std::function<int()> call;
  };
  // The refusals are a null record, key or list, a negative count, and a list too long for one
  // frame. Null codes are refused here with a count of 3; with a count of 0, SortPage accepts
  // them.
  const std::vector<Case> cases = {
      {"HubSubscribeQuote null", [&] { return link->HubSubscribeQuote(nullptr, 1); }},
      {"HubSubscribeQuote negative", [&] { return link->HubSubscribeQuote(c, -1); }},
      {"HubSubscribeQuote 1298", [&] { return link->HubSubscribeQuote(c, 1298); }},
      {"HubUnsubscribeQuote null", [&] { return link->HubUnsubscribeQuote(nullptr, 1); }},
      {"HubUnsubscribeQuote 1298", [&] { return link->HubUnsubscribeQuote(c, 1298); }},
      {"CreatePage", [&] { return link->CreatePage(nullptr); }},
      {"FreePage", [&] { return link->FreePage(nullptr); }},
      {"SetPageFields key", [&] { return link->SetPageFields(nullptr, 1, rec.data()); }},
      {"SetPageFields bytes", [&] { return link->SetPageFields("PG", 1, nullptr); }},
      {"SetPageContracts too many", [&] { return link->SetPageContracts("PG", 2000, rec.data()); }},
      {"SetOptionPage null", [&] { return link->SetOptionPage("PG", 1, nullptr); }},
      {"SetOptionPageContracts key", [&] { return link->SetOptionPageContracts(nullptr, "A", "B"); }},
      {"SetOptionPageContracts text", [&] { return link->SetOptionPageContracts("PG", nullptr, "B"); }},
      {"SortPage key", [&] { return link->SortPage(nullptr, 0, 1, c); }},
      {"SortPage negative", [&] { return link->SortPage("PG", 0, -1, c); }},
      {"SortPage codes", [&] { return link->SortPage("PG", 0, 3, nullptr); }},
      {"SubscribeKLine", [&] { return link->SubscribeKLine(nullptr); }},
      {"UnsubscribeKLine", [&] { return link->UnsubscribeKLine(nullptr); }},
      {"GetDealStat", [&] { return link->GetDealStat(nullptr); }},
      {"SubscribeTimeLine", [&] { return link->SubscribeTimeLine(nullptr); }},
      {"UnsubscribeTimeLine", [&] { return link->UnsubscribeTimeLine(nullptr); }},
      {"SubscribeDealTicks", [&] { return link->SubscribeDealTicks(nullptr); }},
      {"UnsubscribeDealTicks", [&] { return link->UnsubscribeDealTicks(nullptr); }},
  };
  for (const Case& k : cases) EXPECT_EQ(k.call(), -1) << k.name;
  // One wait covers the whole table: a frame sent by any of the refused calls would be waiting on
  // the pipe now.
  EXPECT_TRUE(server->NothingWithin(200));
  // The largest subscription that fits one frame still goes out.
  EXPECT_EQ(link->HubSubscribeQuote(c, 1297), 0);
  EXPECT_EQ(server->ReadFrame().size(), 35u + 101u * 1297u);
}

TEST_F(HubRequests, SortPageReportsAFailedLaterFrame) {
  // The fixture's link is already running with default options, so both ends are replaced to get
  // the short write timeout. Without it the blocked write would hold the test up for as long as
  // the default allows.
  TearDown();
  Build({.clientFolder = install.root, .writeTimeoutMs = 300});
  // The server stops reading: the first frames fill the pipe's buffer, a
  // later one cannot be written.
  server->StopAccepting();
  // 40000 codes are over 4 million bytes in 80 full frames, enough to fill the pipe while nobody
  // reads.
  const int n = 40000;
  const Bytes codes = Codes(n);
  const int result = link->SortPage("SORTKEY", 1, n, reinterpret_cast<const char*>(codes.data()));
  // Only the sign is checked: a failed write gives a negative result, whichever frame it was.
  EXPECT_LT(result, 0);
  // The failure came after frames that were written.
  const std::string log = test::DataLogText(install.root);
  const std::string mark = "SortPage 第";
  const std::size_t at = log.find(mark);
  ASSERT_NE(at, std::string::npos) << log;
  // The log line gives the number of the failing frame right after the mark. atoi stops at the
  // first character that is not a digit, and a number above 1 means that at least one frame had
  // gone out before.
  EXPECT_GT(std::atoi(log.c_str() + at + mark.size()), 1);
}

// Before Start the frames wait for the server's acceptance, a chained
// series whole.
TEST(HubRequestsUnconnected, FramesWaitForTheServer) {
  test::TempInstall install;
  TDataManagerApi link(TLinkOptions{.clientFolder = install.root});
  const Bytes codes = Codes(600);
  EXPECT_EQ(link.SortPage("PG", 0, 600, reinterpret_cast<const char*>(codes.data())), 0);
  EXPECT_EQ(link.StopReview(), 0);
  // 600 codes are two frames, 500 and 100, and StopReview adds the third. The held frames are
  // counted one by one, so a chained sort takes up several places.
  EXPECT_EQ(link.Core().HeldRequestCount(), 3u);
}

// A window's controls make their pages before ClientLink has reached
// ServiceHost: the server learns of them once it has accepted the client,
// in the order they were asked for, before any later request of a page.
class HubPagesBeforeAccess : public ::testing::Test {
 protected:
  // The same 22 bytes as a page record: kind, then the key padded to 21.
  static Bytes PageId(char kind, const char* key) {
    Bytes id = {static_cast<std::uint8_t>(kind)};
    Append(id, Text(key, 21));
    return id;
  }
  // Reads the client's 0x0001, then accepts it with a zero in 0x0002. An ASSERT in here leaves
  // just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
  void StartAndAccept() {
    ASSERT_EQ(link.Start(false), 0);
    ASSERT_EQ(test::IdOf(server.ReadFrame()), 0x0001);
    server.Send(0, MakeFrame({.id = 0x0002, .pid = static_cast<std::uint32_t>(::getpid()), .recordSize = 4,
                              .recordCount = 1, .body = test::U32(0)}));
  }
  // The bodies of the page frames (creations and releases) until `last`'s
  // frame, the access registrations skipped.
  std::vector<std::pair<std::uint16_t, Bytes>> PageFramesUntil(std::uint16_t lastId, const Bytes& last) {
    std::vector<std::pair<std::uint16_t, Bytes>> frames;
    for (;;) {
      const Bytes frame = server.ReadFrame();
      // An empty frame means nothing more could be read. What has come so far is returned, so a
      // missing frame fails the caller's comparison instead of looping forever.
      if (frame.empty()) return frames;
      const std::uint16_t id = test::IdOf(frame);
      // 0x5500 passes too, because one test uses that request as its end mark.
      if (id != 0x5000 && id != 0x5002 && id != 0x5500) continue;
      frames.emplace_back(id, test::BodyOf(frame));
      // The id alone is not enough to stop on, since many pages are created with the same one; the
      // body names the page.
      if (id == lastId && frames.back().second == last) return frames;
    }
  }

  // The order matters: the server is made in the install folder, the link is made last and so
  // destroyed first. The link is constructed but not started, which lets a test make pages before
  // any connection exists.
  test::TempInstall install;
  test::FakeServer server{install.root};
  TDataManagerApi link{TLinkOptions{.clientFolder = install.root}};
};

TEST_F(HubPagesBeforeAccess, PagesMadeBeforeTheServerAreSentInOrderOnceAccepted) {
  const Bytes panel = PageId('P', "1d"), chart = PageId('K', "2d");
  EXPECT_EQ(link.CreatePage(panel.data()), 0);  // kept for the server
  EXPECT_EQ(link.CreatePage(chart.data()), 0);
  // The chart is released before the server has heard of it. Both frames are still expected later,
  // create before free, and not a cancelled pair.
  EXPECT_EQ(link.FreePage(chart.data()), 0);
  ASSERT_NO_FATAL_FAILURE(StartAndAccept());
  // A later request of a page follows them; the chart is made and freed.
  Bytes stat = Text("SHFE|F|CU|2701", 101);
  Append(stat, Text("1d", 21));
  ASSERT_EQ(link.GetDealStat(stat.data()), 0);
  const auto frames = PageFramesUntil(0x5500, stat);
  const std::vector<std::pair<std::uint16_t, Bytes>> expected = {
      {0x5000, panel}, {0x5000, chart}, {0x5002, chart}, {0x5500, stat}};
  EXPECT_EQ(frames, expected);
  // The log text reports a write to a pipe that is not valid. Its absence shows that the early
  // calls were held back and not tried and failed.
  EXPECT_EQ(test::PipeLogText(install.root).find("无效写管道"), std::string::npos);
}

// Pages made before the server and some of them freed on another thread
// while the access answer arrives: each kept page is created exactly once,
// a freed one at most once and then freed.
TEST_F(HubPagesBeforeAccess, PagesFreedWhileTheAccessAnswerArrivesAreNotLeftBehind) {
  constexpr int kPages = 200;
  std::vector<Bytes> pages;
  // Keys p0 to p199. The even ones are kept and the odd ones freed, so kept and freed pages
  // alternate in the held list.
  for (int i = 0; i < kPages; ++i) pages.push_back(PageId('G', ("p" + std::to_string(i)).c_str()));
  for (const Bytes& page : pages) link.CreatePage(page.data());
  ASSERT_EQ(link.Start(false), 0);
  ASSERT_EQ(test::IdOf(server.ReadFrame()), 0x0001);
  // Started after 0x0001 was read and before the answer is sent, so the releases overlap with the
  // sending of the held pages. The thread reads pages by reference, which is fine as long as the
  // vector is left alone until the join.
  std::thread freer([&] {
    for (int i = 1; i < kPages; i += 2) link.FreePage(pages[std::size_t(i)].data());
  });
  server.Send(0, MakeFrame({.id = 0x0002, .pid = static_cast<std::uint32_t>(::getpid()), .recordSize = 4,
                            .recordCount = 1, .body = test::U32(0)}));
  // The pages leave in the order they were made: up to the last kept one,
  // then up to a page made after all that. The server reads while the
  // freer runs: a write of the freer may wait for a reply pipe the access
  // answer opens, which the server connects as it reads the registrations.
  std::map<Bytes, std::string> order;  // per page: 'c' created, 'f' freed, in arrival order
  // pages[198] is the last one that is kept. pages[199] is freed and might not be created at all,
  // so waiting for it could fail.
  for (const auto& [id, body] : PageFramesUntil(0x5000, pages[kPages - 2])) order[body] += id == 0x5000 ? 'c' : 'f';
  // Joined before the mark page is made, so every release has been asked for by then, and reading
  // up to the mark collects whatever releases are still on the way.
  freer.join();
  const Bytes mark = PageId('G', "end");
  ASSERT_EQ(link.CreatePage(mark.data()), 0);
  for (const auto& [id, body] : PageFramesUntil(0x5000, mark)) order[body] += id == 0x5000 ? 'c' : 'f';
  for (int i = 0; i < kPages; ++i) {
    // Indexing the map gives an empty string for a page the server did not hear of, which the
    // check below accepts for a freed page.
    const std::string& seen = order[pages[std::size_t(i)]];
    // A kept page must read "c": "cc" would mean it was sent twice, "" that it was lost. For a
    // freed page, nothing, a lone release or "cf" leave no page behind, while "c" or "fc" would
    // leave one open on the server.
    if (i % 2 == 0) EXPECT_EQ(seen, "c") << i;
    else EXPECT_TRUE(seen == "" || seen == "f" || seen == "cf") << i << " " << seen;
  }
}

}  // namespace
}  // namespace clientlink
