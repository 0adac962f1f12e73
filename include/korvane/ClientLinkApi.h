// ClientLink: the client's end of the pipes to ServiceHost and its data
// centre. Client plug-ins fetch it as "ClientLink" (any version), send every
// request through IClientLink and receive answers and pushes through the
// nine callback categories they register with RegisterSpi.
//
// Requests answer asynchronously: an operation returns the write result
// (0 written; -1 not connected, bad argument or unknown kind; -2 transport
// closed; -3 write failed; -4 partial write) and, where it has an out
// argument, the request id the answer will carry.
//
// Paged getters take (fromKey, out, max, next): an empty key starts at the
// first entry; a given key must exist exactly (else 0); next false fetches
// that one entry, next true continues after it, at most max.
//
// Callbacks run on a ClientLink reader thread while that category's lock is
// held: copy what you need and post it to your own thread; never register or
// unregister the calling category from inside a callback.
#pragma once
#include <cstdint>

#include "korvane/PriceWatchApi.h"
#include "korvane/SettingsStoreApi.h"

namespace korvane {

// These two strings are what a client plug-in looks the link up by. Being inline constexpr, they
// can sit in a header that many sources include and still have one definition.
inline constexpr const wchar_t* kClientLinkName = L"ClientLink";
inline constexpr const wchar_t* kClientLinkVersion = L"9.5.0.1";

// Records defined by their providers (PipeRecords.h, VornApi.h, TradeApi.h)
// or by the reference-data tables of ClientLink.
struct TQuoteAddr;        // 252 bytes
// The bare declarations suffice because the interface passes these records by pointer only. A
// caller that allocates one must include its provider's header. The size noted beside it is the
// number of bytes the link reads or fills.
struct TSiteInfo;         // 747 bytes
struct TOrderInsertReq;   // 357 bytes
struct TOrderModifyReq;   // 361 bytes
struct TLoginInfo;        // 729 bytes
// Getters for these entries take an array of pointers and fill it with addresses inside
// ClientLink's own tables. The entries belong to the link: read them through the const pointer and
// never free or change them.
struct TExchangeEntry;    // reference entries: read in place, never moved
struct TCommodityEntry;
struct TContractEntry;
struct TSeriesEntry;
struct TStrikeEntry;
struct TPlateEntry;
// Unlike the entries above, these are written into the caller's array, so GetSpreadDefs with max
// 20 needs room for 20 * 349 = 6,980 bytes.
struct TSpreadDefEntry;   // 349 bytes, copied out
// Spread contracts, virtual contracts and contract names are all handed out in this one shape. The
// key to continue a paged read from is the code half, the first 101 bytes.
struct TCodePair;         // 202 bytes: code char[101], value char[101]
struct TCompanyInfo;      // 63 bytes
struct TConfigSwitch;     // 53 bytes
// Fourteen bytes is not a multiple of eight, so step through an array of these by the record's
// size and do not assume aligned fields.
struct TTimeSegment;      // 14 bytes
struct OptionPriceResult; // twelve doubles

// Callback categories for RegisterSpi.
enum : int {
  // RegisterSpi takes a plain int and a void pointer, so the compiler cannot tell whether the
  // object fits the category. A wrong pairing compiles and then calls the wrong virtual functions.
  // The values are part of the plug-in interface and must keep their numbers.
  kSpiClientEvent = 0,
  kSpiClientTrade = 1,
  kSpiQuoteDataCenter = 2,
  kSpiTradeViews = 3,
  kSpiConfig = 4,
  kSpiCommon = 5,
  kSpiPriceAlert = 6,
  kSpiCommonUI = 7,
  kSpiSwtTrade = 8,
  // This is the number of categories, not a category. Valid values run from 0 to 8, so passing
  // this one to RegisterSpi gives -1.
  kSpiCategoryCount = 9,
};

// IClientEventSpi::OnEvent codes.
enum : std::uint8_t {
  // The event codes do not follow the order of the server's error numbers: 950003 becomes 15,
  // 950002 becomes 17, and an error that is neither becomes 16. Compare with the constants, not
  // with arithmetic on the error.
  kEventAccessRefusedBusy = 15,   // 950003: a client is already connected
  kEventAccessRefused = 16,       // any other refusal
  kEventAccessRefusedAuth = 17,   // 950002
  // Two different causes share this code, so a receiver cannot tell from it whether the process
  // ended or the message 0x0005 arrived.
  kEventServerGone = 18,          // server process ended, or 0x0005
};

// IClientEventSpi::OnStateChange states named by ClientLink itself; other
// values are quote stages passed on unchanged.
enum : std::uint8_t {
  // Because quote stages arrive through the same callback, a switch over these states needs a
  // default branch that accepts values not listed here.
  kStateVirtualContracts = 5,
  kStateReady = 10,
  kStateQuoteLost = 11,
};

#pragma pack(push, 1)
// TSpreadConfig, one spread configuration of the user (server store
// 0x60A0..0x60A5 and the spread configurations kept on this machine), is
// SettingsStore's record (korvane/SettingsStoreApi.h).

// Trade account and the login (server connection) it belongs to.
struct TUserSign {
  // Both halves are needed to name an account, since the same user text can occur under different
  // logins. Each array has room for twenty GBK bytes and a terminator, so ten two-byte characters
  // fill it.
  char User[21];
  char Sign[21];
};
// Two arrays of 21 bytes make 42. The record is passed to the link by address, so a changed array
// length would shift Sign for everyone who reads it.
static_assert(sizeof(TUserSign) == 42);

// Trade-table query (QryTable).
struct TTableQryReq {
  // With one-byte packing Param1 starts at 1 + 21 = 22, which is not a multiple of four. Copy the
  // numbers by value and do not keep an int pointer into the record.
  std::uint8_t Kind;
  char Table[21];
  std::int32_t Param1;
  std::int32_t Param2;
};
// The sum is 1 + 21 + 4 + 4 = 30. With default alignment two padding bytes would come before
// Param1 and the size would be 32, so this check also catches a lost pack setting.
static_assert(sizeof(TTableQryReq) == 30);

// Filled by LoginDesk for TradeLogin. The three secrets travel with 128
// added to each GBK byte (modulo 256), which the hub undoes; a secret
// holding byte 0x80 cannot travel so and is never sent.
struct TTradeLoginInfo {
  // Fill the whole record with zeros before setting fields, so that short texts are terminated and
  // unused ones are empty.
  char CompanyNo[11];
  char SiteNo[21];
  char UserNo[21];
  // With the shift, byte 0x31 travels as 0xB1 and byte 0xB0 wraps round to 0x30. Byte 0x80 would
  // become 0x00, which ends the text early; that is why such a secret is refused. Shift each
  // secret exactly once, because a second shift restores the original bytes.
  char Password[21];
  // This field goes with action 'Y'. It is shifted in the same way as Password.
  char NewPassword[21];
  char LoginKind;     // the site's user type
  // The type is an unsigned byte, but the values are letters: 'N' is stored as 78. Assign the
  // character, not a small number.
  std::uint8_t Flag;  // the action: 'N' login, 'A' after the certificate PIN, 'Y' with a new password
  char Extra[21];     // the second password (certificate PIN)
};
// The sum is 11 + 4 * 21 + 1 + 1 + 21 = 118: the company number, four texts of 21 bytes counting
// sites, users and both passwords, two single bytes and the second password.
static_assert(sizeof(TTradeLoginInfo) == 118);

// Alert and radar messages (TAlertMessage, 1,206 bytes apart) and message
// keys (char16_t[201]; one empty key: every message) are PriceWatch's records
// (PriceWatchApi.h); category 6 hands them over as they arrive.

// One trading account as GetUsers and GetUserRecord hand it out (read in
// place): Login points at the login record of the account's login in
// ClientLink's login table, null while that login is unknown.
struct TUserRecord {
  // GetUsers and GetUserRecord are declared with void pointers, so the caller casts their results
  // to this type. User and Sign together are also the keys for continuing a paged GetUsers call.
  char User[21];
  char Sign[21];
  char Name[41];
  // The pointer sits at offset 21 + 21 + 41 = 83 and belongs to the login table, so test it for
  // null before use and never free it. Several accounts of one login can point at the same record.
  const TLoginInfo* Login;
};
// The three texts take 83 bytes and the pointer eight, giving 91. With four-byte pointers the sum
// would be 87, so the check holds only in a 64-bit build.
static_assert(sizeof(TUserRecord) == 91);
#pragma pack(pop)

// ---- Callback categories ---------------------------------------------------
// Records passed to a callback are valid only during the call.

class IClientEventSpi {  // category 0
 public:
  // The callbacks in these interfaces have empty bodies, so a receiver overrides only the ones it
  // needs. Use the override keyword: with a slightly different signature the empty body would be
  // called instead, without an error.
  virtual void OnEvent(std::uint8_t code) {}                            // 0
  virtual void OnStateChange(std::uint8_t state) {}                     // 1
  virtual void OnQuoteLogin(std::uint8_t kind, std::int32_t error) {}   // 2
  // The kind decides what data points at. Look at it before casting, and ignore kinds you do not
  // know, because their layout cannot be told from the call.
  virtual void OnNotify(std::uint8_t kind, const void* data) {}         // 3

 protected:
  // The destructor is protected and not virtual, so nobody can delete a receiver through this
  // interface. The object stays with the plug-in that registered it, which must unregister it
  // before destroying it.
  ~IClientEventSpi() = default;
};

// Calls arrive by position in the virtual table, which the numbers at the right record. A new
// callback can only go at the end. One inserted in the middle would send later calls to the wrong
// function in plug-ins built earlier.
class IClientTradeSpi {  // category 1
 public:
  // The login record is 729 bytes and may change or vanish after the call. Copy the fields you
  // need before posting, because a posted pointer would be read too late.
  virtual void OnLoginStateNotice(const TLoginInfo* login) {}                                       // 0
  virtual void OnUserInfoUpdate() {}                                                                // 1
  virtual void OnError(const void* body) {}                                                         // 2
  virtual void OnChangePassword(const void* body) {}                                                // 3
  virtual void OnBills(const void* bills) {}                                                        // 4
  // The reserved entries hold their places in the table. Without the two here, OnTrade30B0 would
  // move from slot 7 to slot 5 and every later callback would shift with it.
  virtual void Reserved5() {}                                                                       // 5
  virtual void Reserved6() {}                                                                       // 6
  // Compare sequence with the request id that QryTrade30B0 gave out to find which query this
  // answers. Two queries may be under way at once, so the order of arrival is not enough.
  virtual void OnTrade30B0(const void* record, std::uint32_t sequence) {}                           // 7
  virtual void OnBankBalance(const void* body) {}                                                   // 8
  // The count applies to records laid end to end behind the one pointer. There is no closing flag
  // here, unlike the callbacks that carry last.
  virtual void OnBankTransfer(const void* record, std::uint16_t count, std::uint32_t sequence) {}   // 9
  virtual void OnExchangeState(const void* records, std::uint16_t count, std::uint32_t sequence) {} // 10
  virtual void OnTrade30D0(const void* body, std::uint16_t count, std::uint32_t sequence) {}        // 11
  virtual void OnVerificationCode(const void* body) {}                                              // 12
  virtual void OnQRCode(const void* body) {}                                                        // 13
  virtual void Reserved14() {}                                                                      // 14
  // QryMoney has no request id and this callback carries none, so a receiver has to recognise its
  // answer from the record itself.
  virtual void OnMoney(const void* record) {}                                                       // 15
  virtual void OnTradeNtf3181(const void* body) {}                                                  // 16
  // One answer may be split over several calls. Gather records under the same sequence until last
  // is true, and only then treat the list as complete; showing it earlier shows part of it.
  virtual void OnTrade3196(const void* body, std::uint16_t count, std::uint32_t sequence,
                           bool last) {}                                                            // 17
  virtual void OnTradeEvent(std::uint8_t kind, const void* record) {}                               // 18

 protected:
  ~IClientTradeSpi() = default;
};

#pragma pack(push, 1)
// One slot of IQuoteDataCenterSpi::OnPageItems: the 169-byte item as the
// server sent it (its u32 at 165 counts its sub-records) and ClientLink's
// copy of its 29-byte sub-records (null when there are none), valid during
// the call.
struct TPageItemSlot {
  // The sub-record count fills the last four bytes, 165 to 168. That offset is not a multiple of
  // four, so read it with memcpy.
  std::uint8_t Item[169];
  // The length of this block is the count times 29, for example 3 * 29 = 87 bytes. Copying only
  // the slot keeps a pointer that is dead once the call returns, so a receiver that keeps the item
  // must copy this block too.
  const void* SubRecords;
};
// Item takes 169 bytes and the pointer eight, which gives the distance between slots, 177. It
// holds only with eight-byte pointers. OnPageItems passes the slots as a void pointer, so a
// receiver must step by this size.
static_assert(sizeof(TPageItemSlot) == 177);
#pragma pack(pop)

// Keys are the page or contract key texts (char[21]) at body byte 0.
class IQuoteDataCenterSpi {  // category 2
 public:
  // Every receiver of this category can hear about pages it did not open. Compare the key text
  // with your own page first, and compare the characters, not the pointer, which is valid only
  // during the call.
  virtual void OnGridRows(const char* key, const void* rows, std::uint32_t n) {}                    // 0
  virtual void OnGridCells(const char* key, const void* cells, std::uint32_t n, bool redraw) {}     // 1
  virtual void OnOptionCells(const char* key, const void* cells, std::uint32_t n, bool flag) {}     // 2
  virtual void OnOptionPageInfo(const char* key, const void* record) {}                             // 3
  virtual void OnOptionRows(const char* key, const void* rows, std::uint32_t n) {}                  // 4
  // The contents of bars are given only by n and the record's own size. An n of zero leaves
  // nothing to read, so do not look at the first bar before checking it.
  virtual void OnKLine(const char* key, std::int32_t value, bool flag, const void* bars,
                       std::uint32_t n) {}                                                          // 5
  virtual void OnKLineSnapshot(const char* key, const void* record) {}                              // 6
  virtual void OnDealStat(const char* key, const void* record) {}                                   // 7
  // These two flags and the value apply to the whole batch, not to single ticks, so store them
  // along with the copied ticks when posting to another thread.
  virtual void OnDealTicks(const char* key, const void* ticks, std::uint32_t n, bool gathered,
                           bool flag, std::int32_t value) {}                                        // 8
  // Both texts are narrow and belong to the reader thread's message. Turn them into strings of
  // your own before showing them on the UI thread.
  virtual void OnPageNotice(std::uint8_t code, const char* key, const char* text) {}                // 9
  virtual void OnPageItems(const char* key, const void* items, std::uint32_t n) {}                  // 10
  virtual void OnPageData501B(const char* key, const void* records, std::uint32_t n) {}             // 11
  virtual void OnTimeLine(const char* key, bool flag, const void* points, std::uint32_t n) {}       // 12
  virtual void OnHubData5507(const char* key, const void* items, std::uint32_t n) {}                // 13
  virtual void OnHubData5508(const char* key, const void* record) {}                                // 14
  // No bars come with this call: it has only two 64-bit values, a result and a sequence. A
  // receiver must not wait here for data to draw.
  virtual void OnHisQuoteFromRsp(const char* key, std::uint64_t a, std::uint64_t b,
                                 std::int32_t result, std::uint32_t sequence) {}                    // 15
  virtual void OnReviewTrades(const char* key, const void* records, std::uint32_t n) {}             // 16
  virtual void OnReviewOrders(const char* key, const void* records, std::uint32_t n) {}             // 17
  virtual void OnReviewState(const char* key, std::uint32_t state) {}                               // 18
  virtual void OnReviewNtf5B23(const char* key, double value) {}                                    // 19
  // GetReviewStat has no out argument, so the record cannot come back through that call; this is
  // the callback in this category that carries one.
  virtual void OnReviewStat(const char* key, const void* record) {}                                 // 20
  virtual void OnReviewBarCount(const char* key, std::uint32_t count) {}                            // 21
  virtual void OnReviewOrderRsp(const char* key, std::uint8_t result) {}                            // 22
  virtual void OnReviewRsp5B13(const char* key, std::uint32_t a, std::uint64_t b) {}                // 23

 protected:
  ~IQuoteDataCenterSpi() = default;
};

// The type is only named here, so pointers to it can be passed but not used. A receiver that reads
// rows must include its definition, and must read them before its callback returns.
class IDataContainer;

// Table texts here name the same tables as TTableQryReq::Table. A view that shows one table has to
// compare the name first, since answers and changes for other tables arrive at the same object.
class ITradeViewsSpi {  // category 3
 public:
  virtual void OnTableClear(const char* table) {}                                                   // 0
  // The rows arrive in a container, not as an array, so rowCount must not be used to step a raw
  // pointer. Read what is needed before returning, then post the copy.
  virtual void OnTableData(const char* table, std::int32_t echo, std::uint32_t rowCount,
                           IDataContainer* rows, std::int32_t total) {}                             // 1
  // Kind belongs to the whole call, so it applies to all rows in the container. Changes can arrive
  // between the answers to a query, and a receiver should apply them in the order in which they
  // come.
  virtual void OnTableChanged(const char* table, std::uint32_t kind, IDataContainer* rows) {}       // 2
  virtual void OnTableNtf4140(const void* body) {}                                                  // 3
  virtual void OnTableNtf4146(const void* body) {}                                                  // 4

 protected:
  ~ITradeViewsSpi() = default;
};

class IConfigSpi {  // category 4
 public:
  // The type selects the layout behind the block pointer, and no length is passed. Check the type
  // before casting, or bytes past the end of a smaller block may be read.
  virtual void OnConfigBlock(std::uint8_t type, const void* block) {}                               // 0
  // Only the type is announced, without rows. The receiver fetches the list itself with
  // GetConfigListCount and GetConfigList for that type.
  virtual void OnConfigList(std::uint8_t type) {}                                                   // 1
  virtual void Reserved2() {}                                                                       // 2
  // kind 'a' (0x60A1, data is a TSpreadConfig) or 'd' (0x60A3, data is the key).
  virtual void OnSpreadConfigResult(const void* data, std::uint8_t kind, std::uint32_t error) {}    // 3

 protected:
  ~IConfigSpi() = default;
};

class ICommonSpi {  // category 5
 public:
  // GetFunctionRights returns a value of the same type on demand, which helps a plug-in that
  // registers after this callback has already run.
  virtual void OnFunctionRights(std::uint32_t rights) {}  // 0

 protected:
  ~ICommonSpi() = default;
};

class IClientPriceAlertSpi {  // category 6
 public:
  virtual void OnAlertNtf5A21(const void* body) {}                                       // 0
  // The records lie end to end behind one pointer. Count is 16 bits wide, so a single call can
  // bring at most 65,535 of them; add calls together in a wider type.
  virtual void OnPriceAlerts(const void* records, std::uint16_t count) {}                // 1
  virtual void OnPriceAlertsDeleted(const void* records, std::uint16_t count) {}         // 2
  // Step by 1,206 bytes: with a count of 3 the messages start at 0, 1,206 and 2,412. Copy count *
  // 1,206 bytes before leaving the callback.
  virtual void OnAlertMessages(const void* records, std::uint16_t count) {}              // 3
  // Each key takes 201 * 2 = 402 bytes, so five keys span 2,010. Look for the single empty key
  // first: compared as an ordinary key it would match no message, and the list would keep entries
  // it should drop.
  virtual void OnAlertMessagesRemoved(const void* keys, std::uint16_t count) {}          // 4
  virtual void OnAlertNtf5A1B(const void* body) {}                                       // 5
  virtual void OnAlertNtf5A1C(const void* body) {}                                       // 6

 protected:
  ~IClientPriceAlertSpi() = default;
};

class ICommonUISpi {  // category 7
 public:
  virtual void OnCommonNtf6502(const void* body) {}                                               // 0
  virtual void OnCommonNtf6512(const void* body) {}                                               // 1
  virtual void OnCommonNtf6522(const void* body) {}                                               // 2
  virtual void OnCommonNtf6532(const void* body) {}                                               // 3
  // Two separate bodies are passed in one call. Both end with the call, so a receiver that posts
  // the work has to copy the two together.
  virtual void OnCommonNtf6542(const void* body6542, const void* body6545) {}                     // 4
  // value is the address of a record (the frame or a stack copy) that lives
  // only during this call, on the reader thread: copy what it holds before
  // posting it to the UI thread, never post the value itself.
  virtual void OnCommonUI(std::uint64_t value) {}                                                 // 5
  // Sequence is to be compared with the request id from InsertOrderEx. All receivers of this
  // category hear the answer, including those that did not send the order, so an unknown sequence
  // must be left alone. Copy text at once if it is to be shown.
  virtual void OnOrderInsertEx(const void* record, std::uint32_t sequence, std::uint32_t value,
                               const char* text) {}                                               // 6
  virtual void OnCommonNtf6574(const void* body) {}                                               // 7
  // This answers a check, so a receiver must not count it as a placed order. ClickTrader continues
  // its own checked requests after this answer, and a second receiver that also sends would place
  // the order twice.
  virtual void OnOrderCheck(const void* record, std::uint32_t sequence, std::uint32_t value,
                            const void* data) {}                                                  // 8
  // The records come in a container, and key is a narrow text. As with the tables, read both
  // during the call.
  virtual void OnSpreadOrder(const char* key, IDataContainer* records, std::uint32_t sequence) {} // 9

 protected:
  ~ICommonUISpi() = default;
};

// This interface reports trading data in parts: most callbacks carry a count, the sequence of the
// request and a closing flag. A receiver keeps one list for each sequence, so that two overlapping
// queries do not mix.
class ISwtTradeSpi {  // category 8
 public:
  virtual void OnLogin(const TLoginInfo* login) {}                                                  // 0
  virtual void OnUserInfo(const char* user, const char* sign) {}                                    // 1
  // An example with three calls under one sequence: 50 records, 50 records, then 7 with last true
  // give a list of 107. A call with count 0 and last true still completes the list, so test last
  // even when there is nothing to copy.
  virtual void OnOrder(const void* records, std::uint16_t count, std::uint32_t sequence, bool last) {}     // 2
  // This has no record and no closing flag, so sequence is what ties the result to a request. Keep
  // the order's own details under its request id if they are needed here.
  virtual void OnOrderInsert(std::uint32_t result, std::uint32_t sequence, std::uint32_t value) {}  // 3
  virtual void OnMatch(const void* records, std::uint16_t count, std::uint32_t sequence, bool last) {}     // 4
  virtual void OnPosition(const void* records, std::uint16_t count, std::uint32_t sequence, bool last) {}  // 5
  virtual void OnExchangeState(const void* records, std::uint16_t count, std::uint32_t sequence,
                               bool last) {}                                                        // 6
  virtual void OnMoney(const void* records, std::uint16_t count, std::uint32_t sequence, bool last) {}     // 7
  // QryCalcParam gives out the id to compare with sequence. The parameter is called record, yet a
  // count comes with it, so do not assume exactly one.
  virtual void OnCalcParam(const void* record, std::uint16_t count, std::uint32_t sequence, bool last) {}  // 8

 protected:
  ~ISwtTradeSpi() = default;
};

// Passed with each real-time or history subscription (not registered by
// category). The quote record is code char[101], the 1,152-byte snapshot,
// 160 bytes of bid depth and 160 of ask depth, then what the message adds.
class ISwtQuoteSpi {
 public:
  // The offsets follow from the sizes: the code starts at 0, the snapshot at 101, bid depth at 101
  // + 1,152 = 1,253, ask depth at 1,413, and what the message adds at 1,573. None but the first is
  // a multiple of eight, so copy numbers out with memcpy.
  virtual void OnQuote(const void* record, std::uint32_t sequence) {}                     // 0
  // The bars of one request can arrive in several parts. Add n bars each time and treat the
  // history as complete when last is true. The code text tells which contract a part is for when
  // one object serves several.
  virtual void OnHisQuote(const char* code, const void* bars, std::uint16_t n, std::uint32_t sequence,
                          bool last) {}                                                   // 1

 protected:
  // The link is given this object by raw pointer with each subscription. End them all, for
  // instance with UnsubscribeAllQuotes, before the object is destroyed, since a later quote would
  // be delivered to freed memory.
  ~ISwtQuoteSpi() = default;
};

// ---- The link ----------------------------------------------------------------

// Slot order is the plug-in interface (280 operations).
class IClientLink {
 public:
  // Category 0..8 and an object of that category's interface; 1, or -1 for a bad category.
  virtual int RegisterSpi(int category, void* spi) = 0;                                               // 0
  // Pass the address that was registered. In a class with several bases, converting this straight
  // to void can give a different address from the interface's, so cast to the category's interface
  // first, both here and in RegisterSpi. Do not call it from that category's own callback, whose
  // lock is then held.
  virtual int UnregisterSpi(int category, void* spi) = 0;                                             // 1
  // true: only repeat the access-data initialisation 0x2001.
  virtual int Start(bool accessInitOnly) = 0;                                                         // 2
  // The argument is untyped and no size is passed, so the caller must supply a full 584 bytes.
  virtual int GetPackageInfo(void* out584) = 0;                                                       // 3
  virtual int GetMode() = 0;                                                                          // 4
  virtual int GetQuoteAddressCount() = 0;                                                             // 5
  // Two texts form the key. With 25 addresses and max 10, empty keys give 10, then the keys of the
  // last entry with next true give 10 more, then 5. Passing next false on the second call would
  // fetch that last entry again. The array needs max * 252 bytes.
  virtual int GetQuoteAddresses(const char* key1, const char* key2, TQuoteAddr* out, int max, bool next) = 0;  // 6
  virtual int GetTradeAddressCount() = 0;                                                             // 7
  // Paging works with a pair of keys as for quote addresses, but each entry copied out takes 747
  // bytes.
  virtual int GetTradeAddresses(const char* key1, const char* key2, TSiteInfo* out, int max, bool next) = 0;   // 8
  virtual int GetPlateCount() = 0;                                                                    // 9
  // Plates are read by position, not by key: from is the index to start at. To continue, add the
  // number received to from.
  virtual int GetPlates(int from, const TPlateEntry** out, int max) = 0;                              // 10
  virtual int GetPlateContractCount(const char* plate) = 0;                                           // 11
  virtual int GetPlateContracts(const char* plate, int from, const void** out, int max) = 0;          // 12
  // A result of 0 says only that the request was written, not that the login was accepted. The
  // outcome comes through OnQuoteLogin in category 0.
  virtual int QuoteAuthLogin(const char* user, const char* password) = 0;                             // 13
  virtual int QuoteAuthLogout(const char* user) = 0;                                                  // 14
  virtual int SetQuoteServer(const char* key1, const char* key2, const char* address, std::uint16_t port,
                             const char* extra1, const char* extra2, int linkKind) = 0;               // 15
  // The flag chooses between the history server's address and the real-time one. The record
  // written is 252 bytes in both cases.
  virtual int GetQuoteServerAddress(TQuoteAddr* out, bool history) = 0;                               // 16
  virtual int GetExchangeCount() = 0;                                                                 // 17
  // The array receives pointers, so it needs max pointers and not max entries. As entries are
  // never moved, an address read once stays usable while the link's tables exist.
  virtual int GetExchanges(const char* from, const TExchangeEntry** out, int max, bool next) = 0;     // 18
  virtual int GetCommodityCount(const char* exchange) = 0;                                            // 19
  // Reference data is read downwards: an exchange's key opens its commodities, and a commodity's
  // key opens its contracts in GetContracts. The parent key must stay the same across the pages of
  // one read; only from changes.
  virtual int GetCommodities(const char* exchange, const char* from, const TCommodityEntry** out, int max,
                             bool next) = 0;                                                          // 20
  virtual int GetContractCount(const char* commodity) = 0;                                            // 21
  virtual int GetContracts(const char* commodity, const char* from, const TContractEntry** out, int max,
                           bool next) = 0;                                                            // 22
  // This returns the entry itself instead of a result code, so test the pointer for null before
  // reading it.
  virtual const TContractEntry* GetVirtualContract(const char* code) = 0;                             // 23
  // The out buffer must have 101 bytes, the same width as the code and value texts in TCodePair.
  // No size is passed, so a shorter buffer would be overrun.
  virtual int GetContractCodeInfo(const char* code, char* out101) = 0;                                // 24
  virtual int GetContractShortCode(const char* code, char* out101) = 0;                               // 25
  virtual int GetContractDisplayName(const char* code, char* out101) = 0;                             // 26
  virtual int GetOptionExchangeCount() = 0;                                                           // 27
  // Options have their own set of lists beside the ones above: exchange, commodity, series, then
  // strikes. Use a key from this set to go down this set.
  virtual int GetOptionExchanges(const char* from, const TExchangeEntry** out, int max, bool next) = 0;  // 28
  virtual int GetOptionCommodityCount(const char* exchange) = 0;                                      // 29
  virtual int GetOptionCommodities(const char* exchange, const char* from, const TCommodityEntry** out, int max,
                                   bool next) = 0;                                                    // 30
  virtual int GetOptionSeriesCount(const char* commodity) = 0;                                        // 31
  virtual int GetOptionSeries(const char* commodity, const char* from, const TSeriesEntry** out, int max,
                              bool next) = 0;                                                         // 32
  // The result entries are contracts, not series, so they can be read like those of GetContracts.
  virtual int GetOptionUnderlying(const char* series, const char* from, const TContractEntry** out, int max,
                                  bool next) = 0;                                                     // 33
  virtual int GetOptionSeriesName(const char* series, char* out101) = 0;                              // 34
  virtual int GetOptionStrikeCount(const char* series) = 0;                                           // 35
  // This reads strikes by position, while GetOptionStrikes continues from a strike text. An index
  // is only meaningful together with the direction in ascending, so keep that flag unchanged while
  // paging.
  virtual int GetOptionContractsByIndex(const char* series, int index, const TStrikeEntry** out, int max,
                                        bool ascending) = 0;                                          // 36
  virtual int GetOptionStrikes(const char* series, const char* fromStrike, const TStrikeEntry** out, int max,
                               bool next) = 0;                                                        // 37
  // The commodity entry supplies the number format, so pass the entry the price belongs to.
  // Another commodity's entry would show the same price with different digits. The out buffer has
  // no size argument and must have room for the longest text.
  virtual int FormatContractPrice(double price, const TCommodityEntry* commodity, char* out,
                                  bool showDenominator, bool groupThousands) = 0;                     // 38
  // The same formatting for a caller that has no commodity entry: precision and denominator are
  // given directly.
  virtual int FormatPrice(double price, std::uint8_t precision, std::uint16_t denominator, char* out,
                          bool showDenominator, bool groupThousands) = 0;                             // 39
  virtual int GetTimeSegmentCount(const char* commodity, std::uint32_t date) = 0;                     // 40
  // The index is a signed 16-bit number and the segment is returned by address. Keep it below the
  // count from GetTimeSegmentCount for the same commodity and date, and test the pointer for null.
  virtual const TTimeSegment* GetTimeSegment(const char* commodity, std::int16_t index, std::uint32_t date,
                                             int* flag) = 0;                                          // 41
  virtual int GetTradingMinuteCount(const char* commodity, std::uint32_t date) = 0;                   // 42
  virtual int GetSpreadDefCount(char kind) = 0;                                                       // 43
  // Use the same kind as in GetSpreadDefCount. A count taken for one kind does not give the right
  // array size for another.
  virtual int GetSpreadDefs(const char* from, TSpreadDefEntry* out, int max, bool next, char kind) = 0;  // 44
  // The three secrets must already be shifted when the record is handed over. The result tells
  // only whether it was written; how the login ends is reported by OnLoginStateNotice.
  virtual int TradeLogin(const TTradeLoginInfo* info) = 0;                                            // 45
  virtual int TradeLoginWithSite(const void* record384) = 0;                                          // 46
  virtual int TradeLogout(const char* user, const char* sign) = 0;                                    // 47
  virtual int TradeReopen(const char* user, const char* sign) = 0;                                    // 48
  // Reserved operations keep their slots for the same reason as reserved callbacks. Removing this
  // one would make a call to GetLoginCount land on GetLogins in plug-ins built against this order.
  virtual int Reserved49() = 0;                                                                       // 49
  virtual int GetLoginCount() = 0;                                                                    // 50
  virtual int GetLogins(const char* user, const char* sign, const TLoginInfo** out, int max, bool next) = 0;  // 51
  virtual int GetUserCount() = 0;                                                                     // 52
  // The pointers placed in out are TUserRecord addresses to be read in place. To continue, pass
  // User and Sign of the last record with next true.
  virtual int GetUsers(const char* user, const char* sign, const void** out, int max, bool next) = 0;  // 53
  virtual int GetBankAccountCount() = 0;                                                              // 54
  virtual int GetBankAccounts(const void* key, const void** out, int max, bool next) = 0;             // 55
  virtual int ReviewOrder(double price, std::uint64_t time, std::int32_t qty, std::uint8_t kind) = 0; // 56
  // A result of 0 means written, not accepted by the exchange. After -4 part of the message has
  // already gone out, so that result does not prove that nothing arrived. Store requestId, which
  // is what later links an answer to this order.
  virtual int InsertOrder(const TOrderInsertReq* order, std::uint32_t* requestId) = 0;                // 57
  virtual int ModifyOrder(const TOrderModifyReq* order, std::uint32_t* requestId) = 0;                // 58
  // Two different numbers meet here: orderId names the order to cancel, and requestId receives the
  // number of this cancel request. Comparing an answer with orderId would find nothing, or the
  // wrong request.
  virtual int CancelOrder(std::uint32_t orderId, std::uint32_t* requestId) = 0;                       // 59
  virtual int SuspendOrder(std::uint32_t orderId) = 0;                                                // 60
  virtual int ResumeOrder(std::uint32_t orderId) = 0;                                                 // 61
  virtual int MarkOrder(const void* record56) = 0;                                                    // 62
  // The record has to be 85 bytes. There is no request id, and the answer arrives through
  // OnChangePassword in category 1.
  virtual int ChangePassword(const void* record85) = 0;                                               // 63
  virtual int QryBill(const void* record55) = 0;                                                      // 64
  // The key's two texts pick the account, and the id given back is the one to look for as sequence
  // in the callback. QryBankAccount and QryBankTransfer work alike.
  virtual int QryTrade30B0(const TUserSign* key, std::uint32_t* requestId) = 0;                       // 65
  virtual int QryBankAccount(const TUserSign* key, std::uint32_t* requestId) = 0;                     // 66
  virtual int QryBankBalance(const void* record167) = 0;                                              // 67
  virtual int BankTransfer(const void* record176) = 0;                                                // 68
  virtual int QryBankTransfer(const TUserSign* key, std::uint32_t* requestId) = 0;                    // 69
  virtual int QryTrade30D0(const TUserSign* key) = 0;                                                 // 70
  virtual int QryVerificationCode(const void* record244) = 0;                                         // 71
  virtual int CheckVerificationCode(const void* record55) = 0;                                        // 72
  virtual int QryQRCode(const TUserSign* key) = 0;                                                    // 73
  virtual int QryTrade30F0(int flag) = 0;                                                             // 74
  virtual int QryTrade3100(const TUserSign* key) = 0;                                                 // 75
  virtual int QryTrade3102(int flag) = 0;                                                             // 76
  virtual int QryTrade3104(const TUserSign* key) = 0;                                                 // 77
  virtual int AccountCashSwapTransfer(const void* record231) = 0;                                     // 78
  // Codes is one block of characters with n entries, not an array of pointers. Quotes asked for
  // here go by page and hub, without an ISwtQuoteSpi object.
  virtual int HubSubscribeQuote(const char* codes, int n) = 0;                                        // 79
  virtual int HubUnsubscribeQuote(const char* codes, int n) = 0;                                      // 80
  // Answers for a page arrive in category 2 under its key. Register that receiver before asking
  // for data, or early rows are missed, and call FreePage when the view closes.
  virtual int CreatePage(const void* pageId22) = 0;                                                   // 81
  virtual int FreePage(const void* pageId22) = 0;                                                     // 82
  virtual int ResetPages(std::uint8_t value) = 0;                                                     // 83
  virtual int SetPageFields(const char* key, std::uint32_t length, const void* fields) = 0;           // 84
  // Rows are 106 bytes each without gaps, so ten contracts occupy 1,060 bytes. The count is
  // separate from the key and must match the block.
  virtual int SetPageContracts(const char* key, std::uint32_t n, const void* rows106) = 0;            // 85
  virtual int SetOptionPage(const char* key, std::uint32_t n, const void* series225) = 0;             // 86
  virtual int SetOptionPageContracts(const char* key, const char* text1, const char* text2) = 0;      // 87
  virtual int SortPage(const char* key, std::uint8_t value, int n, const char* codes) = 0;            // 88
  // Starting and stopping use records of different sizes: 145 bytes here and 122 in
  // UnsubscribeKLine. Both are void pointers, so passing one in place of the other compiles. Time
  // lines and deal ticks differ in the same way, with 135 and 134 bytes to start.
  virtual int SubscribeKLine(const void* record145) = 0;                                              // 89
  virtual int UnsubscribeKLine(const void* record122) = 0;                                            // 90
  virtual int GetDealStat(const void* record122) = 0;                                                 // 91
  virtual int SubscribeTimeLine(const void* record135) = 0;                                           // 92
  virtual int UnsubscribeTimeLine(const void* record122) = 0;                                         // 93
  virtual int SubscribeDealTicks(const void* record134) = 0;                                          // 94
  virtual int UnsubscribeDealTicks(const void* record122) = 0;                                        // 95
  virtual int OpenTable(const void* record32) = 0;                                                    // 96
  // The rows do not come back from this call. They arrive later through
  // ITradeViewsSpi::OnTableData under the table's name, so the category 3 receiver must be
  // registered first.
  virtual int QryTable(const TTableQryReq* query) = 0;                                                // 97
  // Each row takes 105 bytes, and n is the number of rows, not of bytes.
  virtual int SetTableConfig(const char* table, std::uint32_t n, const void* rows105) = 0;            // 98
  virtual int ModifyTable(const void* record32) = 0;                                                  // 99
  virtual int SendTable4200(const void* record22) = 0;                                                // 100
  virtual int ExportTable(const char* table, const char* text, std::uint8_t flag) = 0;                // 101
  virtual int SendTable4220(const void* record25) = 0;                                                // 102
  // The layout of block depends on type and no length is passed, so the two must agree. The result
  // covers the sending only.
  virtual int SetConfigBlock(std::uint8_t type, const void* block) = 0;                               // 103
  // This sends a question and returns at once; the block comes through OnConfigBlock.
  // GetConfigBlock is the call that copies into a caller's buffer.
  virtual int QryConfigBlock(std::uint8_t type) = 0;                                                  // 104
  virtual int SaveConfigList(std::uint8_t type, const void* rows, int n) = 0;                         // 105
  virtual int DeleteConfigRows(std::uint8_t type, const void* keys, int n) = 0;                       // 106
  virtual int QryConfigList(std::uint8_t type) = 0;                                                   // 107
  virtual int GetConfigBlock(std::uint8_t type, void* out) = 0;                                       // 108
  virtual int GetConfigListCount(std::uint8_t type) = 0;                                              // 109
  // Max counts rows, and the row size depends on type, which a void pointer cannot show. Allocate
  // for the right type from GetConfigListCount and use the returned number, as the list may have
  // changed in between.
  virtual int GetConfigList(std::uint8_t type, void* out, int max) = 0;                               // 110
  // Rows lie end to end as TSpreadConfig records. The outcome is reported by OnSpreadConfigResult
  // with kind 'a', not by the return value.
  virtual int SpreadConfigAdd(const TSpreadConfig* rows, int n, std::int32_t tag) = 0;                // 111
  virtual int SpreadConfigDel(const char* key, std::int32_t tag) = 0;                                 // 112
  virtual int SpreadConfigGet() = 0;                                                                  // 113
  virtual int InsertConditionOrder(const void* record429) = 0;                                        // 114
  virtual int ModifyConditionOrder(const void* record362) = 0;                                        // 115
  virtual int DeleteConditionOrders(const void* record) = 0;                                          // 116
  virtual int InsertCloudOrder(const void* record959) = 0;                                            // 117
  // The id is passed by address here, whereas CancelOrder takes its id by value. The same holds
  // for CancelSpreadOrder.
  virtual int CancelCloudOrder(const std::uint32_t* id) = 0;                                          // 118
  virtual int InsertStopLossOrder(const void* record440) = 0;                                         // 119
  virtual int SetServerFlag610E(const std::uint8_t* flag) = 0;                                        // 120
  virtual int InsertStopOrder(const void* record458) = 0;                                             // 121
  virtual int BatchOrderGroupClear(const void* record23) = 0;                                         // 122
  virtual int Req6120(const std::uint64_t* value) = 0;                                                // 123
  // The result is a set of rights and not a write result, so do not test it for negative values;
  // the type is unsigned.
  virtual std::uint32_t GetFunctionRights() = 0;                                                      // 124
  virtual int InsertAutoOrder6210(const void* record202) = 0;                                         // 125
  virtual int AutoOrderOp6212(const void* record25) = 0;                                              // 126
  virtual int AutoOrderOp6214(const void* record25) = 0;                                              // 127
  virtual int ModifyAutoOrder6216(const void* record206) = 0;                                         // 128
  virtual int AutoOrderOp6221(const void* record16) = 0;                                              // 129
  virtual int AutoOrderOp6218(const void* record25) = 0;                                              // 130
  virtual int AutoOrderOp621A(const std::uint32_t* value) = 0;                                        // 131
  virtual int QryAutoOrders621C() = 0;                                                                // 132
  virtual int QryAutoOrders621E(const void* record102) = 0;                                           // 133
  virtual int InsertAutoOrder6230(const void* record193) = 0;                                         // 134
  virtual int AutoOrderOp6232(const void* record122) = 0;                                             // 135
  virtual int AutoOrderOp6234(const void* record122) = 0;                                             // 136
  virtual int AutoOrderOp6236(const void* ignored, std::int32_t value, const void* record145) = 0;    // 137
  virtual int AutoOrderOp6238(const void* record145) = 0;                                             // 138
  virtual int AutoOrderOp623A(const void* record169) = 0;                                             // 139
  virtual int AutoOrderOp623C(const void* record149) = 0;                                             // 140
  virtual int AutoOrderOp623E(const void* record165) = 0;                                             // 141
  virtual int InsertSpreadOrder(const void* record887) = 0;                                           // 142
  virtual int CancelSpreadOrder(const std::uint32_t* id) = 0;                                         // 143
  virtual int SpreadOrderOp6258(const void* record25) = 0;                                            // 144
  virtual int SpreadOrderOp625A(const void* record25) = 0;                                            // 145
  virtual int SpreadOrderOp625C(const void* record16) = 0;                                            // 146
  virtual int QrySpreadOrders(const void* key101) = 0;                                                // 147
  virtual int PriceAlertAdd(const void* alert351) = 0;                                                // 148
  virtual int PriceAlertDel(const char* key) = 0;                                                     // 149
  virtual int PriceAlertQry() = 0;                                                                    // 150
  // This key is wide text, while PriceAlertDel takes a narrow one. Messages and alerts are
  // separate lists, so deleting from one is not a way to delete from the other.
  virtual int DeleteAlertMessages(const wchar_t* key) = 0;                                            // 151
  virtual int QryAlertMessages() = 0;                                                                 // 152
  virtual int SendPriceAlert5A20(const char* key) = 0;                                                // 153
  virtual int Reserved154() = 0;                                                                      // 154
  virtual int Reserved155() = 0;                                                                      // 155
  virtual int Reserved156() = 0;                                                                      // 156
  virtual int GetSpreadConfigCount() = 0;                                                             // 157
  // Entries are copied into the caller's array and may be changed there without touching the
  // link's list. Sending a change takes SpreadConfigAdd.
  virtual int GetSpreadConfigs(const char* key, TSpreadConfig* out, int max, bool next) = 0;          // 158
  virtual int Req6500(const char* a, const char* b, const char* c, std::uint8_t flag) = 0;            // 159
  virtual int Req6503() = 0;                                                                          // 160
  virtual int Req6510(const char* text) = 0;                                                          // 161
  virtual int Req6513() = 0;                                                                          // 162
  virtual int Req6520(const char* a, const char* b, const char* c, std::uint8_t x, std::uint8_t y) = 0;  // 163
  virtual int Req6523() = 0;                                                                          // 164
  virtual int Req6530(const char* a, const char* b, const char* c, const char* d, std::uint8_t x,
                      std::int32_t flags) = 0;                                                        // 165
  virtual int Req6533(const char* text) = 0;                                                          // 166
  virtual int Req6540(const char* a, const char* b, const void* items101, int n) = 0;                 // 167
  virtual int Req6543(const void* items101, int n) = 0;                                               // 168
  virtual int Req6550(std::int32_t value) = 0;                                                        // 169
  // The result is written to the caller's structure of twelve doubles, 96 bytes, so no callback
  // has to be awaited.
  virtual int CalcOptionPrice(const char* seriesKey, const char* strikeText, double underlying,
                              double volatility, int extraDays, double rate, OptionPriceResult* out) = 0;  // 170
  // Here extraDays is an unsigned 16-bit number, while CalcOptionPrice takes an int. A negative
  // value would wrap, -1 becoming 65,535 days, so check it before the call.
  virtual int CalcOptionImplied(const char* seriesKey, const char* strikeText, double underlying,
                                double optionPrice, std::uint16_t extraDays, double rate, bool isCall,
                                double* out) = 0;                                                     // 171
  virtual int Req6570() = 0;                                                                          // 172
  virtual int Req6572() = 0;                                                                          // 173
  // The record is the same 437 bytes that ClickTrader's InsertOrder accepts. ClickTrader handles
  // the answers to requests it sends; for those a caller must not use this operation to send the
  // request again.
  virtual int InsertOrderEx(const void* record437, std::uint32_t* requestId) = 0;                     // 174
  virtual int GetTrade3151Count(const char* sign) = 0;                                                // 175
  // Codes are written 11 bytes apart, so max 8 needs 88 bytes. A code from here, with the same
  // sign, is what GetTrade3153Count and GetTrade3153Items expect.
  virtual int GetTrade3151Codes(const char* sign, const char* from, char* out11, int max, bool next) = 0;  // 176
  virtual int GetTrade3153Count(const char* sign, const char* code) = 0;                              // 177
  virtual int GetTrade3153Items(const char* sign, const char* code, const char* from, char* out21, int max,
                                bool next) = 0;                                                       // 178
  virtual int GetTradeCurrencyCount(const char* sign) = 0;                                            // 179
  virtual int GetTradeCurrencies(const char* sign, const char* from, char* out21, int max, bool next) = 0;  // 180
  virtual int FormatOrderText(const void* order, wchar_t* title, wchar_t* cells, int capacity) = 0;   // 181
  virtual int Req6800(const void* record24) = 0;                                                      // 182
  virtual int IsOutsideQuoteRights(const char* code) = 0;                                             // 183
  virtual int Req6802(std::uint8_t x, const char* a, const char* b, const char* c) = 0;               // 184
  virtual int Req6804(std::uint8_t x, const char* a, const char* b, const char* c) = 0;               // 185
  virtual int Req6806(std::uint8_t x, const char* a, const char* b, const char* c) = 0;               // 186
  virtual int GetConfigValue(int type, const char* key, void* out) = 0;                               // 187
  virtual int InsertOrderCheck(const void* record447) = 0;                                            // 188
  virtual int QuickOperation(std::int32_t operation, const char* user, const char* contract) = 0;     // 189
  // This one reports success as a bool, not as 0, so a test for zero would read it the wrong way
  // round. Use the 747-byte record only after true.
  virtual bool GetUserTradeSite(TSiteInfo* out, const char* user) = 0;                                // 190
  virtual int QryCommodityF10(const char* key, void* out4307) = 0;                                    // 191
  virtual int SendQuoteHub5600(const char* code, std::int32_t value, std::uint64_t a, std::uint64_t b,
                               const char* key) = 0;                                                  // 192
  virtual int QryMoney(const char* user, const char* sign, const char* currency) = 0;                 // 193
  // codes at a 101-byte stride; result the number of codes sent.
  virtual int QrySnapshots(const char* codes, int n, ISwtQuoteSpi* spi, std::uint32_t* sequence) = 0; // 194
  // The object is given along with the codes because one contract can have several receivers. Pass
  // the one used when subscribing, so that the others keep their quotes.
  virtual int UnsubscribeQuote(const char* codes, int n, ISwtQuoteSpi* spi) = 0;                      // 195
  // The id written to sequence comes back in OnHisQuote. The callback runs on another thread and
  // may arrive before this call returns, so the receiver needs to cope with a sequence it has not
  // stored yet.
  virtual int QryHisQuote(const void* request119, ISwtQuoteSpi* spi, std::uint32_t* sequence) = 0;    // 196
  virtual int UnsubscribeHisQuote(const char* code, ISwtQuoteSpi* spi) = 0;                           // 197
  // The orders arrive at ISwtTradeSpi::OnOrder, possibly in parts, under the id given back here.
  // QryMatch and QryPosition follow the same path to their own callbacks.
  virtual int QryOrder(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) = 0;     // 198
  virtual int QryMatch(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) = 0;     // 199
  virtual int QryPosition(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) = 0;  // 200
  virtual int QryExchangeState(const char* sign, std::uint32_t* requestId) = 0;                       // 201
  virtual int PanelTicks(const char* key, std::uint8_t code) = 0;                                     // 202
  virtual int GetSpreadContractCount() = 0;                                                           // 203
  // Each pair is copied out and takes 202 bytes, so fifty of them need 10,100.
  virtual int GetSpreadContracts(const char* from, TCodePair* out, int max, bool next) = 0;           // 204
  virtual int GetVirtualContractCount() = 0;                                                          // 205
  virtual int GetVirtualContracts(const char* from, TCodePair* out, int max, bool next) = 0;          // 206
  // There is no maximum to pass, unlike in the paged getters, so the array must be large enough
  // beforehand.
  virtual int GetTradingTimes(const char* commodity, TTimeSegment* out16) = 0;                        // 207
  virtual int UnsubscribeAllQuotes(ISwtQuoteSpi* spi) = 0;                                            // 208
  virtual int SendQuoteHub530C(const char* code, std::uint8_t value) = 0;                             // 209
  virtual int InputOrder(const void* record382) = 0;                                                  // 210
  virtual int RemoveOrder(std::uint32_t orderId) = 0;                                                 // 211
  virtual int InputExecute(const void* record260) = 0;                                                // 212
  virtual int InputMatch(const void* record329) = 0;                                                  // 213
  virtual int RemoveMatch(const char* a, const char* b) = 0;                                          // 214
  virtual int GetTrade3171Count(const char* sign) = 0;                                                // 215
  virtual int GetTrade3171Items(const char* sign, const char* from, void* out32, int max, bool next) = 0;  // 216
  virtual int SendQuoteHub5506(std::uint8_t value, const char* key, std::uint8_t code) = 0;           // 217
  virtual int SendTrade3180(const void* record496) = 0;                                               // 218
  virtual const TContractEntry* FindSpreadContract(const char* text) = 0;                             // 219
  // Local configurations form a list of their own, with separate count, read and remove calls.
  // Adding here does not send a SpreadConfigAdd request, and a count from one list must not size a
  // read of the other.
  virtual int AddLocalSpreadConfig(const TSpreadConfig* config) = 0;                                  // 220
  virtual int RemoveLocalSpreadConfig(const char* key) = 0;                                           // 221
  virtual int GetLocalSpreadConfigCount() = 0;                                                        // 222
  virtual int GetLocalSpreadConfigs(const char* from, TSpreadConfig* out, int max, bool next) = 0;    // 223
  // The value reaches category 7 receivers as OnCommonUI. It carries an address in a 64-bit
  // integer, so the record behind it must stay alive until this call returns.
  virtual int BroadcastCommonUI(std::uint64_t value) = 0;                                             // 224
  // The result is a TUserRecord address, to be read in place. Only the user text is given, so
  // where two logins have the same user, GetUsers with both keys is the exact way to pick one.
  // Test for null first.
  virtual const void* GetUserRecord(const char* user) = 0;                                            // 225
  virtual int InsertExt1(const void* record1009, std::uint32_t* requestId) = 0;                       // 226
  virtual int CancelExt1(std::uint32_t id, std::uint32_t* requestId) = 0;                             // 227
  virtual int Reserved228() = 0;                                                                      // 228
  virtual int Reserved229() = 0;                                                                      // 229
  virtual int SendPriceAlert5A15(const char* a, const char* b, const void* data5050) = 0;             // 230
  virtual int SendPriceAlert5A19(const char* a, const char* b) = 0;                                   // 231
  virtual int SendPriceAlert5A17(const void* record195) = 0;                                          // 232
  virtual int GetCompanyCount() = 0;                                                                  // 233
  virtual int GetCompanies(const char* from, TCompanyInfo* out, int max, bool next) = 0;              // 234
  virtual int SyncWatchList(const char* text, std::uint8_t value) = 0;                                // 235
  virtual int Req6580(const void* record165) = 0;                                                     // 236
  virtual int QryTrade3196(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) = 0;  // 237
  virtual int QryCfmmcToken(const char* user, const char* sign) = 0;                                  // 238
  virtual int CloudConfigSync(const char* text, std::uint8_t value) = 0;                              // 239
  virtual int GetMainContract(const char* code, char* out101) = 0;                                    // 240
  virtual int GetContractNameCount() = 0;                                                             // 241
  virtual int GetContractNames(const char* from, TCodePair* out, int max, bool next) = 0;             // 242
  virtual int QryTrade31A0(const void* record64) = 0;                                                 // 243
  virtual int GetConfigSwitchCount() = 0;                                                             // 244
  virtual int GetConfigSwitches(const char* from, TConfigSwitch* out, int max, bool next) = 0;        // 245
  virtual int HubSubscribeHisQuoteFrom(const char* text, std::uint64_t from) = 0;                     // 246
  virtual int InsertExt2(const void* record267, std::uint32_t* requestId) = 0;                        // 247
  virtual int ActionExt2(const void* record, std::uint32_t* requestId) = 0;                           // 248
  virtual int QryCalcParam(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) = 0;  // 249
  virtual int SendTrade304C(const void* record50, std::uint32_t* requestId) = 0;                      // 250
  virtual int Req6260(std::int32_t id, std::uint32_t* requestId) = 0;                                 // 251
  virtual int Req6263(const void* record617, std::uint32_t* requestId) = 0;                           // 252
  virtual int Req6265(const void* record617, std::uint32_t* requestId) = 0;                           // 253
  virtual int GetCommodityTypeMask(const char* commodity) = 0;                                        // 254
  virtual int SendTrade3066(const char* a, const char* b) = 0;                                        // 255
  virtual int QryOptionMargin(const char* user, const char* sign, const char* contract, std::uint8_t kind,
                              double value) = 0;                                                      // 256
  virtual int SendTrade31C0(const char* user, const char* sign) = 0;                                  // 257
  virtual int SendTrade31C2(const char* user, const char* sign, std::uint8_t kind, const char* code) = 0;  // 258
  virtual int IsSpreadListed(const char* code) = 0;                                                   // 259
  // The two times bound the range to count in; OffsetBars goes the other way and turns a number of
  // bars into a time. Use the same kind, period and calendar flag in both, or the results will not
  // fit together.
  virtual int CountBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint64_t to,
                        bool calendar) = 0;                                                           // 260
  virtual int HubGetHisQuoteFrom(const char* text, std::uint64_t a, std::uint64_t b, std::uint32_t* sequence) = 0;  // 261
  // The returned number is a time, not a write result. The bar count goes in by address, so pass a
  // variable of your own and do not rely on it being unchanged afterwards.
  virtual std::uint64_t OffsetBars(const char* code, char kind, std::uint32_t period, std::uint64_t from,
                                   std::uint32_t* n, bool calendar) = 0;                              // 262
  virtual std::uint64_t GetTradingDay(const char* code, std::uint64_t time) = 0;                      // 263
  virtual int HasContract(const char* code) = 0;                                                      // 264
  // The code is rewritten in place, so the argument must be a writable buffer of 101 bytes, never
  // a string literal. Keep a copy if the old code is still needed.
  virtual bool RollContractYear(char* code101) = 0;                                                   // 265
  virtual int GetMainCommodityCount() = 0;                                                            // 266
  // Reading goes by index, and each code takes 21 bytes: max 10 needs 210. SetMainCommodities
  // takes a block in the same layout.
  virtual int GetMainCommodities(int from, char* out21, int max) = 0;                                 // 267
  virtual int SetMainCommodities(const char* codes21, int count) = 0;                                 // 268
  virtual int StartReview(const char* a, const char* b, std::uint8_t value) = 0;                      // 269
  virtual int StopReview() = 0;                                                                       // 270
  virtual int PrepareReview(std::uint64_t value) = 0;                                                 // 271
  virtual int SendReview5B06(std::int32_t a, std::int32_t b, double value) = 0;                       // 272
  virtual int StartReplay() = 0;                                                                      // 273
  virtual int PauseReview() = 0;                                                                      // 274
  virtual int GetReviewBarCount() = 0;                                                                // 275
  virtual int SendReview5B12(std::uint32_t a, std::uint8_t b) = 0;                                    // 276
  virtual int GetReviewStat() = 0;                                                                    // 277
  virtual int IsAllExchange() = 0;                                                                    // 278
  // This is the last slot, 279, which fits the 280 operations counted from 0. A new operation has
  // to be added after it, so that the existing numbers stay as they are.
  virtual int OnRawData(const void* data, int length) = 0;                                            // 279

 protected:
  // Plug-ins borrow the link and do not own it. The protected destructor makes deleting it through
  // this pointer a compile error.
  ~IClientLink() = default;
};

}  // namespace korvane
