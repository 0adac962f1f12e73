// Writes the intake fuzzer's seed corpus: one valid frame per handled
// message id, built the way ServiceHost sends it (a record count and size
// that fit, bodies that carry their own counts with one item, the last
// frame of a list). Usage: clientlink_intake_seeds <folder>.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/ClientLinkRefData.h>
#include <korvane/ExtendedPipeRecords.h>
#include <korvane/Frame.h>
#include <korvane/PipeRecords.h>
#include <korvane/QuoteHubApi.h>
#include <korvane/QuotePipeRecords.h>
#include <korvane/TradeApi.h>
#include <korvane/VornApi.h>

#include "FrameRecipe.h"
#include "tables/TableIds.h"

namespace {

using namespace clientlink::fuzz;
using Bytes = std::vector<std::uint8_t>;

// The reply pipe ClientLink reads an id's answers on.
std::uint8_t PipeOf(std::uint16_t id) {
  // The tests run in ascending order, so each one relies on those above it having failed: 0x1004
  // gives 3, 0x2002 gives 1, 0x3001 gives 5. The results stay below kPipeCount, so the modulo in
  // BuildFrames leaves them unchanged.
  if (id <= 0x1000) return 0;
  if (id <= 0x2000) return 3;
  if (id <= 0x2FFF) return 1;
  if (id <= 0x4FFF) return 5;
  if (id <= 0x5FFF) return 3;
  return 5;
}

// Writes in place and does not grow the body, so at + 4 must lie within it. The bytes are in
// native order, as in Put and Take.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
// The terminator is not copied. It comes from the zero-filled body, so a C string needs at least
// one untouched byte after it.
void PutText(Bytes& b, std::size_t at, const char* text) { std::memcpy(b.data() + at, text, std::strlen(text)); }

// A frame of `count` fixed records of `size` bytes, texts left empty.
TRecipe Records(std::uint16_t id, std::size_t size, std::uint16_t count = 1) {
  TRecipe r;
  r.id = id;
  // The size travels in 16 bits. With kRawCount clear, BuildFrames derives the count as body /
  // recordSize, which gives back `count`.
  r.recordSize = static_cast<std::uint16_t>(size);
  r.body.assign(size * count, 0);
  return r;
}

// A body that carries its own layout: key char[21] first, the header says
// one record of the body's size.
TRecipe Keyed(std::uint16_t id, std::size_t size) {
  TRecipe r;
  r.id = id;
  r.body.assign(size, 0);
  PutText(r.body, 0, "PAGE1");
  // The record size equals the body size, so the derived count is 1.
  r.recordSize = static_cast<std::uint16_t>(size);
  return r;
}

// Key, a count at countAt, one item of itemSize from itemsAt.
TRecipe KeyedList(std::uint16_t id, std::size_t countAt, std::size_t itemsAt, std::size_t itemSize) {
  // The body ends right after the one item. For 0x5016 the count sits at 21, straight after the
  // key, and the item starts at 25; for 0x500C one zero byte comes between key and count.
  TRecipe r = Keyed(id, itemsAt + itemSize);
  PutU32(r.body, countAt, 1);
  return r;
}

std::vector<TRecipe> Seeds() {
  std::vector<TRecipe> s;
  auto add = [&](TRecipe r) { s.push_back(std::move(r)); };
  using namespace korvane;

  // Access sequence.
  { TRecipe r = Records(0x0002, 4); PutU32(r.body, 0, 0x7FFFFFF0); add(r); }
  add(Records(0x0005, 1));
  add(Records(0x0007, sizeof(TPipeReg)));
  add(Records(0x2002, 4));
  { TRecipe r = Records(0x2005, 25); PutText(r.body, 0, "quoteuser"); add(r); }
  { TRecipe r = Records(0x2007, 25); PutText(r.body, 0, "quoteuser"); add(r); }

  // Reference data.
  for (std::uint16_t id : {0x1004, 0x1008, 0x100A, 0x2032, 0x2036}) {
    TRecipe r = Records(id, sizeof(TQuoteAddr));
    r.body[offsetof(TQuoteAddr, LinkType)] = 'Q';
    add(r);
  }
  { TRecipe r = Records(0x1009, 1); r.body[0] = 13; add(r); }
  add(Records(0x1012, sizeof(TExchangeInfo)));
  add(Records(0x1022, sizeof(TCommodityInfo)));
  add(Records(0x1032, sizeof(TContractInfo)));
  add(Records(0x1034, 1574));
  add(Records(0x1038, 1574));
  add(Records(0x1039, 1578));
  for (std::uint16_t id : {0x103B, 0x1042, 0x1044, 0x1048, 0x1049}) add(Records(id, sizeof(TCodePair)));
  add(Records(0x1046, sizeof(TCommodityMapPair)));
  add(Records(0x1052, sizeof(TCurrency)));
  add(Records(0x1092, sizeof(TOptionSeriesRow)));
  add(Records(0x10B2, sizeof(TStrikeTextRow)));
  for (std::uint16_t id : {0x1202, 0x1203}) {  // code prefix, then bars counted by the header
    TRecipe r;
    r.id = id;
    // The count must be written out here: the body is 106 + 96 = 202 bytes, and 202 / 96 would
    // give 2 although one bar follows the prefix.
    r.flags = kRawCount;
    r.recordSize = 96;
    r.recordCount = 1;
    r.body.assign(106 + 96, 0);
    PutText(r.body, 0, "CODE1");
    add(r);
  }
  add(Records(0x1222, sizeof(TTimeTemplateRecord)));
  add(Records(0x1224, sizeof(TCommodityTimeRecord)));
  add(Records(0x1226, sizeof(TCommodityTempTimeRecord)));
  add(Records(0x2012, sizeof(TPackageInfo)));
  add(Records(0x2042, sizeof(TPlateInfo)));
  add(Records(0x2046, sizeof(TPlateContract)));
  add(Records(0x2052, sizeof(TSiteInfo)));
  add(Records(0x2062, sizeof(TConfigSwitch)));
  add(Records(0x2073, 21));
  add(Records(0x2082, sizeof(TCommodityF10)));
  add(Records(0x2083, 64));
  add(Records(0x2086, sizeof(TCompanyInfo)));
  add(Records(0x2088, 4));
  add(Records(0x208B, 26));

  // Login and account.
  { TRecipe r = Records(0x3001, 25); PutText(r.body, 0, "user1"); PutU32(r.body, 21, 1); add(r); }
  for (std::uint16_t id : {0x3005, 0x3006}) {
    TRecipe r = Records(id, sizeof(TLoginInfo));
    PutText(r.body, offsetof(TLoginInfo, UserNo), "user1");
    PutText(r.body, offsetof(TLoginInfo, Sign), "sign1");
    r.body[offsetof(TLoginInfo, LoginState)] = 8;
    add(r);
  }
  add(Records(0x3007, 269));
  { TRecipe r = Records(0x3011, 104); PutText(r.body, 0, "user1"); PutText(r.body, 21, "sign1"); add(r); }
  add(Records(0x3091, 47));
  {  // bill piece: 59-byte head, the text length at 55, then the text
    TRecipe r;
    r.id = 0x30A1;
    // 64 body bytes over a record size of 60 give a derived count of 1, so no raw count is needed.
    r.recordSize = 60;
    r.body.assign(59 + 5, 0);
    PutU32(r.body, 55, 5);
    PutText(r.body, 59, "bill.");
    add(r);
  }
  for (std::uint16_t id : {0x30B1, 0x30B2}) {  // 207-byte head, its i32 at 202 counts what follows
    TRecipe r;
    r.id = id;
    // 215 / 207 would give 1 as well; with kRawCount the count is carried as its own field after
    // the recipe head.
    r.flags = kRawCount;
    r.recordSize = 207;
    r.recordCount = 1;
    r.body.assign(207 + 8, 0);
    PutU32(r.body, 202, 8);
    add(r);
  }
  add(Records(0x30B4, 57));
  add(Records(0x30C1, sizeof(TBankAccountData)));
  add(Records(0x30C9, sizeof(TBankAccountData)));
  add(Records(0x30C3, 338));
  add(Records(0x30C7, sizeof(TBankTransferData)));
  add(Records(0x30C8, sizeof(TBankTransferData)));
  add(Records(0x30D1, 244));
  add(Records(0x30D3, 55));
  add(Records(0x30E1, 243));
  add(Records(0x3151, 32));
  add(Records(0x3153, 53));
  add(Records(0x3161, 42));
  add(Records(0x3171, 53));

  // Orders and trade answers.
  add(Records(0x3033, sizeof(TReqResult)));
  for (std::uint16_t id : {0x3031, 0x3042}) add(Records(id, sizeof(TOrderData)));
  for (std::uint16_t id : {0x3051, 0x3052}) add(Records(id, sizeof(TMatchData)));
  for (std::uint16_t id : {0x3061, 0x3062}) add(Records(id, sizeof(TPositionData)));
  for (std::uint16_t id : {0x3021, 0x3022}) add(Records(id, sizeof(TMoneyData)));
  for (std::uint16_t id : {0x3071, 0x3072}) add(Records(id, sizeof(TCloseData)));
  for (std::uint16_t id : {0x3081, 0x3082}) add(Records(id, 96));
  add(Records(0x3141, sizeof(TCalcParamData)));
  for (std::uint16_t id : {0x3197, 0x3198}) add(Records(id, sizeof(TTrade3196Data)));
  add(Records(0x3181, 247));
  add(Records(0x304E, 272));
  add(Records(0x31A1, 248));
  add(Records(0x31B1, 195));
  add(Records(0x31C1, 244));
  add(Records(0x31C3, 248));

  // Trade tables: answers (name, total, echo, row count at 29, rows) and
  // pushes (name, kind, row count at 25, rows of the header's record size).
  { TRecipe r = Keyed(0x4006, 21); add(r); }
  auto answer = [&](std::uint16_t id, std::size_t rowSize) {
    // Keyed makes the header describe the whole answer as one record, while the rows are counted
    // inside the body. Total and row count are both 1, and the echo between them stays zero.
    TRecipe r = Keyed(id, clientlink::tables::kTableAnswerHead + rowSize);
    PutU32(r.body, 21, 1);
    PutU32(r.body, 29, 1);
    add(r);
  };
  // A kind with a zero answer id gets no seed. The loop follows kTableKinds, so a new kind there
  // is seeded without a change here.
  for (const auto& kind : clientlink::tables::kTableKinds)
    if (kind.answer) answer(kind.answer, kind.rowSize);
  answer(clientlink::tables::kExtraTableAnswer, clientlink::tables::kExtraTableRowSize);
  for (std::uint16_t id : {0x4221, 0x4222}) {
    TRecipe r = Keyed(id, clientlink::tables::kTablePushHead + 959);
    PutU32(r.body, 25, 1);
    r.flags = kRawCount;
    // Replaces the whole-body size that Keyed set: OnTableChanged in Subscribers.cpp reads each
    // pushed row with the header's record size.
    r.recordSize = 959;
    r.recordCount = 1;
    add(r);
  }
  add(Keyed(0x4140, clientlink::tables::kTableNtf4140Size));
  add(Keyed(0x4146, clientlink::tables::kTableNtf4146Size));

  // Quote hub pushes and answers.
  add(KeyedList(0x500C, 22, 26, sizeof(TGridCell)));
  add(KeyedList(0x5014, 22, 26, sizeof(TGridCell)));
  add(Keyed(0x5015, 21 + sizeof(TOptionPageInfo)));
  add(KeyedList(0x5016, 21, 25, sizeof(TOptionRow)));
  // The item holds its sub-record count at 165, so behind the 21-byte key the count lands at 186
  // and the first sub-record at 190. OnPageItems reads the count from the same offset in the item.
  add(KeyedList(0x501A, 21 + 165, 21 + 169, kChartPositionItemSize));
  add(KeyedList(0x501B, 21, 25, kChartMarkSize));
  { TRecipe r = Keyed(0x510A, 123); PutText(r.body, 0, "notice"); PutText(r.body, 101, "PAGE1"); add(r); }
  add(KeyedList(0x5201, 22, 26, sizeof(TSortRow)));
  add(KeyedList(0x5402, 26, 30, sizeof(CltHisQuoteData)));
  add(Keyed(0x5403, 21 + kChartSnapshotSize));
  add(KeyedList(0x5404, 22, 26, sizeof(TTimeLinePoint)));
  add(Keyed(0x5406, 41));
  add(Keyed(0x5502, 21 + kDealStatSize));
  { TRecipe r = KeyedList(0x5503, 27, 31, kDealTickSize); r.body[21] = 1; add(r); }
  add(KeyedList(0x5507, 21, 25, kPriceLevelSize));
  add(Keyed(0x5508, 21 + kDealSummarySize));
  add(Records(0x5B0D, 4));
  add(Records(0x5B0F, kReviewStatSize));
  add(Records(0x5B11, 4));
  add(Records(0x5B13, 12));
  add(Keyed(0x5B20, 25));
  add(KeyedList(0x5B21, 21, 25, kReviewTradeSize));
  add(KeyedList(0x5B22, 21, 25, kReviewOrderSize));
  add(Keyed(0x5B23, 29));

  // Alerts and shared services.
  for (std::uint16_t id : {0x5A01, 0x5A05, 0x5A06}) add(Records(id, 351));
  add(Records(0x5A03, 101));
  add(Records(0x5A11, 402));
  for (std::uint16_t id : {0x5A13, 0x5A14}) add(Records(id, sizeof(TAlertMessage)));
  add(Records(0x5A1B, 353));
  add(Records(0x5A1C, 226));
  add(Records(0x5A21, 109));
  // Id and body size in bytes. CommonUISpi reads the same sizes, so the two places have to agree.
  const std::pair<std::uint16_t, std::size_t> notices[] = {{0x6502, 237}, {0x6512, 146}, {0x6522, 170}, {0x6532, 739},
                                                           {0x6542, 182}, {0x6545, 125}, {0x6574, 195}};
  for (auto [id, size] : notices) add(Records(id, size));
  for (std::uint16_t id : {0x6551, 0x6554}) {  // notice head, then a text that ends inside the frame
    // Five letters and one zero left from the fill make the 6 bytes after the 33-byte head, so the
    // text ends on the last byte of the body.
    TRecipe r = Records(id, 33 + 6);
    PutText(r.body, 33, "hello");
    add(r);
  }

  // Configuration blocks, lists and spread configurations.
  const std::pair<std::uint16_t, std::size_t> blocks[] = {{0x6004, 61}, {0x6014, 89}, {0x6024, 200},
                                                          {0x6034, 11}, {0x6044, 91}, {0x6604, 82}};
  for (auto [id, size] : blocks) add(Records(id, size));
  for (const auto& list : clientlink::tables::kListIds) {
    TRecipe r = Records(list.answer, list.rowSize);
    PutText(r.body, 0, "Default");
    add(r);
    add(Records(list.notice, 1));
  }
  add(Records(0x60A1, sizeof(TSpreadConfig)));
  add(Records(0x60A3, 101));
  add(Records(0x60A5, sizeof(TSpreadConfig)));

  // Strategy orders.
  add(Records(0x6151, 437 + 4 + 201));
  add(Records(0x6154, 447 + 4 + 201));
  add(Records(0x6201, 4));
  add(Records(0x6202, 4));
  add(Records(0x6261, sizeof(TSpreadOrderData)));
  add(Records(0x6262, 220));
  return s;
}

}  // namespace

// Returns 2 for a wrong argument count, 1 at the first file that cannot be written, leaving the
// earlier files in place, and 0 when the whole set is out.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  int written = 0;
  // The loop keeps the vector returned by Seeds alive, and takes each recipe by non-const
  // reference because flags and sequence are filled in here.
  for (TRecipe& recipe : Seeds()) {
    // The OR keeps a kRawCount bit set by the seed. The pipe goes into the three low bits, which
    // the seeds leave clear.
    recipe.flags = static_cast<std::uint8_t>(recipe.flags | PipeOf(recipe.id));
    recipe.sequence = 1;
    Bytes bytes;
    EncodeRecipe(recipe, &bytes);
    char name[64];
    // Named after the id in lower-case hex, such as seed-30a1. A second seed with the same id
    // would replace the first file and still be counted.
    std::snprintf(name, sizeof name, "/seed-%04x", unsigned(recipe.id));
    // The folder must already exist, as fopen creates the file but not its directory.
    const std::string path = argv[1] + std::string(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    // fclose is part of the test because buffered bytes may be written only then, and a full disk
    // would show up there.
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("%d seeds\n", written);
  return 0;
}
