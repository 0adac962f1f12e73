// Trade login and account-service requests as the server receives them
// over the real management pipe: record layouts, app ids, the kept login
// request without its passwords, and refused arguments.
#include <gtest/gtest.h>

#include <unistd.h>

#include "LoginPart.h"
#include "LoginRecords.h"
#include "LoginTestSupport.h"

namespace clientlink {
namespace {

using namespace logintest;
using test::MakeFrame;

// Each text field gets its own value, so a text copied to the wrong place cannot pass by chance.
// Both passwords begin with "pw-", which the log search in the kept-request test relies on.
korvane::TTradeLoginInfo LoginInfo(const char* company, const char* user, char kind) {
  korvane::TTradeLoginInfo info{};
  Put(info.CompanyNo, company);
  Put(info.SiteNo, "site7");
  Put(info.UserNo, user);
  Put(info.Password, "pw-secret");
  Put(info.NewPassword, "pw-new");
  info.LoginKind = kind;
  info.Flag = 'F';
  Put(info.Extra, "extra");
  return info;
}

// The fixture joins the link under test to a fake server on the same install root, so each test
// reads back the frames that the link really wrote.
class LoginRequests : public ::testing::Test, public LinkFixture {
 protected:
  void SetUp() override {
    server = std::make_unique<test::FakeServer>(install.root);
    // The server must exist before the link starts. The 0x0001 frame is read here; left in the
    // pipe, it would be taken for the first request by Next and would break the check that nothing
    // was sent.
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0001);
  }
  // The link goes first, so the server's end of the pipe outlives it.
  void TearDown() override {
    link.reset();
    server.reset();
  }
  // The next frame, checked to be a trade request on pipe 5 of one record.
  Bytes Next(std::uint16_t id) {
    const Bytes frame = server->ReadFrame();
    // These checks are EXPECT because gtest's fatal ASSERT macros can only be used in functions
    // that return void.
    EXPECT_EQ(test::IdOf(frame), id);
    const korvane::TFrameHeader h = test::HeaderOf(frame);
    // The unary plus hands gtest a promoted value instead of a reference to the header field, so
    // small fields also print as numbers.
    EXPECT_EQ(+h.Kind, 'T');
    EXPECT_EQ(+h.Channel, 5u);
    EXPECT_EQ(+h.RecordCount, 1);
    // The header takes 31 bytes and the single record fills the rest: a 161-byte login request
    // makes a 192-byte frame.
    EXPECT_EQ(+h.RecordSize, frame.size() - 31);
    EXPECT_EQ(+h.ClientProcessId, static_cast<std::uint32_t>(::getpid()));
    return test::BodyOf(frame);
  }
  // The cast is unchecked and relies on the core keeping a TLoginPart under TPartKind::Login.
  TLoginPart& Part() { return static_cast<TLoginPart&>(link->Core().Part(TPartKind::Login)); }
  std::unique_ptr<test::FakeServer> server;
};

// The fields follow each other without padding: the app id starts at 95 and takes 33 bytes, the
// tag 11 from 128, the flag sits at 139 and the last text fills 140 to 160.
TEST(LoginRecordLayout, TradeLoginRequestKeepsItsOffsets) {
  korvane::TTradeLoginReq r{};
  Put(r.CompanyNo, "0101");
  Put(r.UserNo, "u1");
  Put(r.AppId, "app");
  r.LoginFlag = 7;
  Put(r.Extra, "x");
  const Bytes b = test::RecordBytes(r);
  ASSERT_EQ(b.size(), 161u);
  EXPECT_EQ(At(b.data(), 0, 11), "0101");
  EXPECT_EQ(At(b.data(), 32, 21), "u1");
  EXPECT_EQ(At(b.data(), 95, 33), "app");
  EXPECT_EQ(b[139], 7);
  EXPECT_EQ(At(b.data(), 140, 21), "x");
  korvane::TUserRecord user{};
  // Offset 83 is not a multiple of a pointer's alignment, so the Login pointer lies unaligned in
  // the record and should be read by value.
  EXPECT_EQ(reinterpret_cast<const char*>(&user.Login) - reinterpret_cast<const char*>(&user), 83);
}

TEST_F(LoginRequests, TradeLoginSendsTheRecordWithAppIdAndProductTag) {
  const korvane::TTradeLoginInfo info = LoginInfo("0007", "trader1", 'x');
  ASSERT_EQ(link->TradeLogin(&info), 0);
  const Bytes body = Next(0x3000);
  ASSERT_EQ(body.size(), 161u);
  EXPECT_EQ(At(body.data(), 0, 11), "0007");
  EXPECT_EQ(At(body.data(), 11, 21), "site7");
  EXPECT_EQ(At(body.data(), 32, 21), "trader1");
  EXPECT_EQ(At(body.data(), 53, 21), "pw-secret");
  EXPECT_EQ(At(body.data(), 74, 21), "pw-new");
  EXPECT_EQ(At(body.data(), 95, 33), "hlxhfqyu_lilhlwv_6.5");
  EXPECT_EQ(At(body.data(), 128, 11), "tervi_korv");
  // The flag comes from info.Flag. The login kind has no place of its own in the record and shows
  // only through the app id.
  EXPECT_EQ(body[139], 'F');
  EXPECT_EQ(At(body.data(), 140, 21), "extra");
  // Field tails are zero.
  for (std::size_t i = 53 + 9; i < 74; ++i) EXPECT_EQ(body[i], 0) << i;
}

TEST_F(LoginRequests, AppIdFollowsTheLoginKindAndCompany) {
  struct Case {
    char kind;
    const char* company;
    const char* appId;
  };
  // The kind is looked at before the company: 'd' with "0101" still gets the same id as 'b'. For
  // 'x' and a zero kind the company decides, and "01011" and "010" show that it must match "0101"
  // in full, not by prefix.
  const Case cases[] = {
      {'b', "0007", "hlxhfqyu_lilhlwv_6.5.r"}, {'d', "0101", "hlxhfqyu_lilhlwv_6.5.r"},
      {'t', "", "hlxhfqyu_lilhlwv_6.5.r"},     {'m', "0101", "aaczsfbs_bznjmn_2.9.e"},
      {'s', "0007", "tervanic_zquant_1.0"},    {'x', "0101", "fzzstk_xbhsgl_ujju"},
      {'x', "01011", "hlxhfqyu_lilhlwv_6.5"},  {'\0', "0101", "fzzstk_xbhsgl_ujju"},
      {'x', "010", "hlxhfqyu_lilhlwv_6.5"},
  };
  for (const Case& c : cases) {
    const korvane::TTradeLoginInfo info = LoginInfo(c.company, "u", c.kind);
    ASSERT_EQ(link->TradeLogin(&info), 0);
    EXPECT_EQ(At(Next(0x3000).data(), 95, 33), c.appId) << c.kind << " " << c.company;
  }
}

TEST_F(LoginRequests, KeptLoginRequestIsTheLastOneWithoutPasswords) {
  // Both requests name the same user, so the second must replace the first; site, company and kind
  // differ to show which one was kept.
  korvane::TTradeLoginInfo first = LoginInfo("0007", "trader1", 'x');
  korvane::TTradeLoginInfo second = LoginInfo("0008", "trader1", 'm');
  Put(second.SiteNo, "site8");
  ASSERT_EQ(link->TradeLogin(&first), 0);
  ASSERT_EQ(link->TradeLogin(&second), 0);
  korvane::TTradeLoginInfo kept{};
  ASSERT_TRUE(Part().GetLoginRequest("trader1", &kept));
  EXPECT_EQ(At(kept.CompanyNo, 0, 11), "0008");
  EXPECT_EQ(At(kept.SiteNo, 0, 21), "site8");
  EXPECT_EQ(kept.LoginKind, 'm');
  EXPECT_EQ(kept.Flag, 'F');
  const korvane::TTradeLoginInfo zero{};
  // The whole field is compared, not just its text, so password bytes left behind a leading
  // terminator would be found too.
  EXPECT_EQ(std::memcmp(kept.Password, zero.Password, sizeof kept.Password), 0);
  EXPECT_EQ(std::memcmp(kept.NewPassword, zero.NewPassword, sizeof kept.NewPassword), 0);
  EXPECT_FALSE(Part().GetLoginRequest("trader2", &kept));
  // The caller's record is left as it was, and no password reaches the log.
  EXPECT_EQ(At(second.Password, 0, 21), "pw-secret");
  EXPECT_EQ(Log().find("pw-"), std::string::npos);
}

TEST_F(LoginRequests, SiteLoginSetsAppIdAndTagInTheCallersRecord) {
  for (char kind : {'c', 'z'}) {
    Bytes record(384, 0);
    // The filler has no zero byte, so terminators and cleared tails in the sent record must have
    // been written by the link.
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>('A' + i % 26);
    record[262] = static_cast<std::uint8_t>(kind);
    ASSERT_EQ(link->TradeLoginWithSite(record.data()), 0);
    const Bytes body = Next(0x300A);
    ASSERT_EQ(body.size(), 384u);
    EXPECT_EQ(At(body.data(), 265, 33), kind == 'c' ? "hlxhfqyu_lilhlwv_6.5" : "hlxhfqyu_lilhlwv_6.5.r");
    // Byte 297 ends the 33-byte app id field that starts at 265. Untouched filler would be 'L'
    // here, since 297 % 26 is 11.
    EXPECT_EQ(body[297], 0);
    EXPECT_EQ(At(body.data(), 298, 11), "tervi_korv");
    EXPECT_EQ(body[308], 0);
    EXPECT_TRUE(std::equal(body.begin(), body.begin() + 265, record.begin()));
    // The tag's 11 bytes end at 308, so the comparison resumes at 309; with the one above it shows
    // that only bytes 265 to 308 may change.
    EXPECT_TRUE(std::equal(body.begin() + 309, body.end(), record.begin() + 309));
  }
}

TEST_F(LoginRequests, UserSignRequestsCarryBoundedTexts) {
  ASSERT_EQ(link->TradeLogout("user-with-a-name-longer-than-twenty", "sign1"), 0);
  Bytes body = Next(0x3002);
  ASSERT_EQ(body.size(), 42u);
  // A 21-byte field holds 20 characters and a terminator, so the name is cut after "lon" and does
  // not run into the sign at 21.
  EXPECT_EQ(At(body.data(), 0, 21), "user-with-a-name-lon");
  EXPECT_EQ(At(body.data(), 21, 21), "sign1");
  ASSERT_EQ(link->TradeReopen("u", "s"), 0);
  EXPECT_EQ(At(Next(0x300C).data(), 21, 21), "s");
  ASSERT_EQ(link->QryCfmmcToken("u", "s"), 0);
  EXPECT_EQ(Next(0x30B3).size(), 42u);
  korvane::TUserSign key{};
  Put(key.User, "u2");
  Put(key.Sign, "s2");
  ASSERT_EQ(link->QryQRCode(&key), 0);
  EXPECT_EQ(At(Next(0x30E0).data(), 0, 21), "u2");
}

TEST_F(LoginRequests, QueriesGiveTheirRequestIdBeforeSending) {
  korvane::TUserSign key{};
  Put(key.User, "u");
  Put(key.Sign, "s");
  std::uint32_t id = 0;
  ASSERT_EQ(link->QryBankAccount(&key, &id), 0);
  Bytes frame = server->ReadFrame();
  EXPECT_EQ(test::IdOf(frame), 0x30C0);
  // The id handed to the caller is the frame's sequence number, which lets an answer be matched to
  // its question.
  EXPECT_EQ(test::SequenceOf(frame), id);
  Bytes body = test::BodyOf(frame);
  ASSERT_EQ(body.size(), 143u);
  EXPECT_EQ(At(body.data(), 0, 21), "u");
  EXPECT_EQ(At(body.data(), 21, 21), "s");
  EXPECT_EQ(body[42], 0);
  std::uint32_t id2 = 0;
  ASSERT_EQ(link->QryBankTransfer(&key, &id2), 0);
  frame = server->ReadFrame();
  EXPECT_EQ(test::IdOf(frame), 0x30C6);
  EXPECT_EQ(test::SequenceOf(frame), id2);
  // Both queries draw on one counter, and nothing else may take a number between them.
  EXPECT_EQ(id2, id + 1);
}

TEST_F(LoginRequests, WholeRecordRequestsAreSentAsGiven) {
  struct Case {
    std::uint16_t id;
    std::size_t size;
    int (*send)(TDataManagerApi&, const void*);
  };
  const Case cases[] = {
      {0x3090, 85, [](TDataManagerApi& l, const void* r) { return l.ChangePassword(r); }},
      {0x30A0, 55, [](TDataManagerApi& l, const void* r) { return l.QryBill(r); }},
      {0x30C2, 167, [](TDataManagerApi& l, const void* r) { return l.QryBankBalance(r); }},
      {0x30C4, 176, [](TDataManagerApi& l, const void* r) { return l.BankTransfer(r); }},
      {0x3107, 231, [](TDataManagerApi& l, const void* r) { return l.AccountCashSwapTransfer(r); }},
  };
  for (const Case& c : cases) {
    Bytes record(c.size);
    // The bytes wrap at 256 (i = 37 gives 260, stored as 4), but 7 is odd, so no value repeats
    // within 256 bytes. Even the longest record, 231 bytes, has all bytes distinct, and any
    // shifted or swapped part shows.
    for (std::size_t i = 0; i < c.size; ++i) record[i] = static_cast<std::uint8_t>(i * 7 + 1);
    ASSERT_EQ(c.send(*link, record.data()), 0);
    EXPECT_EQ(Next(c.id), record) << std::hex << c.id;
  }
}

TEST_F(LoginRequests, VerificationRequestsAreCopiedFieldByField) {
  Bytes query(244, 'q');  // no terminators anywhere
  // The fields are 21 + 21 + 1 + 201 = 244 bytes; offset 42 is the single byte between the texts,
  // which is passed on as it is.
  query[42] = 'K';
  ASSERT_EQ(link->QryVerificationCode(query.data()), 0);
  Bytes body = Next(0x30D2);
  ASSERT_EQ(body.size(), 244u);
  EXPECT_EQ(At(body.data(), 0, 21), std::string(20, 'q'));
  // A plain copy of the record would leave 'q' here. The last byte of each text field, at 20, 41
  // and 243, must be zero even when the input has no terminator.
  EXPECT_EQ(body[20], 0);
  EXPECT_EQ(body[41], 0);
  EXPECT_EQ(body[42], 'K');
  EXPECT_EQ(At(body.data(), 43, 201), std::string(200, 'q'));
  EXPECT_EQ(body[243], 0);

  Bytes check = TextRecord(55, {{0, "u"}, {21, "s"}, {42, "123456"}});
  check[53] = 1;
  check[54] = 2;
  ASSERT_EQ(link->CheckVerificationCode(check.data()), 0);
  // A record whose texts are already terminated and zero-filled comes through the field-by-field
  // copy unchanged, including the two single bytes at 53 and 54.
  EXPECT_EQ(Next(0x30D4), check);
}

TEST_F(LoginRequests, RefusedArgumentsGiveMinusOneAndSendNothing) {
  EXPECT_EQ(link->TradeLogin(nullptr), -1);
  EXPECT_EQ(link->TradeLoginWithSite(nullptr), -1);
  EXPECT_EQ(link->TradeLogout(nullptr, "s"), -1);
  EXPECT_EQ(link->TradeReopen("u", nullptr), -1);
  EXPECT_EQ(link->ChangePassword(nullptr), -1);
  EXPECT_EQ(link->QryBill(nullptr), -1);
  // 99 is a marker: a refused query must leave the caller's id untouched, which is checked after
  // both calls.
  std::uint32_t id = 99;
  EXPECT_EQ(link->QryBankAccount(nullptr, &id), -1);
  EXPECT_EQ(link->QryBankTransfer(nullptr, &id), -1);
  EXPECT_EQ(id, 99u);
  EXPECT_EQ(link->QryBankBalance(nullptr), -1);
  EXPECT_EQ(link->BankTransfer(nullptr), -1);
  EXPECT_EQ(link->QryVerificationCode(nullptr), -1);
  EXPECT_EQ(link->CheckVerificationCode(nullptr), -1);
  EXPECT_EQ(link->QryQRCode(nullptr), -1);
  EXPECT_EQ(link->AccountCashSwapTransfer(nullptr), -1);
  EXPECT_EQ(link->QryCfmmcToken(nullptr, nullptr), -1);
  // One check at the end covers all the calls above, because a frame sent by any of them would
  // still be waiting unread in the pipe.
  EXPECT_TRUE(server->NothingWithin(200));
}

}  // namespace
}  // namespace clientlink
