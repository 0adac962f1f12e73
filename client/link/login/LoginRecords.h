// The pipe records of trade login and the account services as ClientLink
// writes and reads them (the login record TLoginInfo is in
// korvane/PipeRecords.h, the bank-account row in ExtendedPipeRecords.h).
// Packed, little-endian; texts GBK, zero-terminated in fixed fields.
#pragma once
#include <cstdint>
#include <cstring>

namespace clientlink {

#pragma pack(push, 1)

// 0x3000: built from the caller's TTradeLoginInfo.
struct TTradeLoginReq {
  char CompanyNo[11];
  char SiteNo[21];
  char UserNo[21];
  char Password[21];
  char NewPassword[21];
  char AppId[33];
  char ProductTag[11];
  std::uint8_t Flag;
  char Extra[21];
};
static_assert(sizeof(TTradeLoginReq) == 161);

// 0x3001: the open result of one login request.
struct TLoginResultRsp {
  char UserNo[21];
  std::int32_t Result;
};
static_assert(sizeof(TLoginResultRsp) == 25);

// 0x3011: one trading account of a login.
struct TUserInfoRsp {
  char User[21];
  char Sign[21];
  char LoginUser[21];  // the user of the login (key of the login table with Sign)
  char Name[41];
};
static_assert(sizeof(TUserInfoRsp) == 104);

// 0x3007: a trade error.
struct TTradeErrorNtf {
  char UserNo[21];
  char Sign[21];
  char Source[21];
  std::uint8_t RequestKind;
  std::int32_t ErrorCode;
  char ErrorText[201];  // UTF-8
};
static_assert(sizeof(TTradeErrorNtf) == 269);

// 0x3091: the password-change result.
struct TChangePasswordRsp {
  char UserNo[21];
  char Sign[21];
  std::uint8_t PswState;
  std::int32_t Error;
};
static_assert(sizeof(TChangePasswordRsp) == 47);

// 0x3151: one code of a login's list A.
struct TTrade3151Row {
  char Sign[21];
  char Code[11];
};
static_assert(sizeof(TTrade3151Row) == 32);

// 0x3153 (an item under a code of list A) and 0x3171 (an entry of list C).
struct TTradeCodeTextRow {
  char Sign[21];
  char Code[11];
  char Text[21];
};
static_assert(sizeof(TTradeCodeTextRow) == 53);

// 0x3161: one currency of a login (list B).
struct TTradeCurrencyRow {
  char Sign[21];
  char Currency[21];
};
static_assert(sizeof(TTradeCurrencyRow) == 42);

// 0x30B0/0x30C0 style query: user and sign, contract left empty.
struct TTradeQryReq {
  char User[21];
  char Sign[21];
  char Contract[101];
};
static_assert(sizeof(TTradeQryReq) == 143);

// 0x30D2: verification-code query.
struct TVerificationCodeReq {
  char User[21];
  char Sign[21];
  char Kind;
  char Text[201];
};
static_assert(sizeof(TVerificationCodeReq) == 244);

// 0x30D4: verification-code check.
struct TCheckVerificationCodeReq {
  char User[21];
  char Sign[21];
  char Code[11];
  std::uint8_t Byte53;
  std::uint8_t Byte54;
};
static_assert(sizeof(TCheckVerificationCodeReq) == 55);

#pragma pack(pop)

// The bill (0x30A1): a head whose u32 at kBillLengthAt is the length of the
// text piece that follows it.
inline constexpr std::uint32_t kBillHeadSize = 59;
inline constexpr std::uint32_t kBillLengthAt = 55;

// The site login (0x300A) is the caller's record with these fields set.
inline constexpr std::uint32_t kSiteLoginSize = 384;
inline constexpr std::uint32_t kSiteLoginKindAt = 262;
inline constexpr std::uint32_t kSiteLoginAppIdAt = 265;
inline constexpr std::uint32_t kSiteLoginTagAt = 298;

// Login states ClientLink acts on (TLoginInfo::LoginState).
inline constexpr std::uint8_t kLoginStateReady = 8;
inline constexpr std::uint8_t kLoginStateUserUpdate = 10;
inline constexpr std::uint8_t kLoginStateRefused = 13;  // made up by ClientLink for a refused request
inline constexpr std::uint32_t kLoginErrorAt = 209;

// Cuts a received text field at width - 1 characters and zeroes what
// follows its end, so a kept record never carries an unterminated text.
inline void TerminateText(char* field, std::size_t size) {
  const std::size_t n = strnlen(field, size - 1);
  std::memset(field + n, 0, size - n);
}

}  // namespace clientlink
