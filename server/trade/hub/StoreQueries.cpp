// The store's lists and finds over the records adapters report beside
// orders, fills and positions: closes, bank accounts and transfers, notices,
// the adapter-defined records, the two extension-record families, the
// tradable commodities and the accounts of a login; the forwards to the
// access service and the quote source; and the reserved slots.
// Every table is read under the data lock; the records stay the store's.
#include "HubSupport.h"
#include "StoreHelpers.h"
#include "TradeData.h"

namespace korvane::hub {

namespace {

// The leading text of a stored record (its Sign for every kind listed here).
std::string_view LeadingText(const void* record) { return FieldText(static_cast<const char*>(record), 21); }
std::string_view TextAt(const void* record, std::size_t offset) {
  return FieldText(static_cast<const char*>(record) + offset, 21);
}

// The two-text filter: the text at 21 equals the first filter text (or that
// is empty), and the second filter text is set and equals the text at 0.
bool PassesTwoTexts(const void* record, std::string_view first, std::string_view second) {
  if (second.empty() || LeadingText(record) != second) return false;
  return first.empty() || TextAt(record, 21) == first;
}

}  // namespace

// ---- tables of the adapter-defined records --------------------------------

const std::map<std::string, std::unique_ptr<std::vector<char>>>* TradeData::RecordsOf(std::uint8_t code) const {
  auto table = records_.find(code);
  return table == records_.end() ? nullptr : &table->second;
}

void TradeData::ListRecords(IDataContainer* out, std::uint8_t code, const std::function<bool(const void*)>& pass) {
  if (out == nullptr) return;
  Hold hold(*this);
  const auto* table = RecordsOf(code);
  if (table == nullptr) return;
  for (auto& [key, record] : *table)
    if (!pass || pass(record->data())) out->Add(record->data());
}

void TradeData::ListSigned(IDataContainer* out, std::uint8_t code, const char* sign) {
  const std::string filter(Arg(sign));
  ListRecords(out, code, [&](const void* r) { return SignMatches(static_cast<const char*>(r), filter); });
}

void TradeData::ListTwoTexts(IDataContainer* out, std::uint8_t code, const char* text1, const char* text2) {
  const std::string first(Arg(text1)), second(Arg(text2));
  ListRecords(out, code, [&](const void* r) { return PassesTwoTexts(r, first, second); });
}

void TradeData::GetRecords17(IDataContainer* out, const char* sign) { ListSigned(out, 17, sign); }

const void* TradeData::FindRecord17(const char* text1, const char* text2) {
  Hold hold(*this);
  return FindStoredRecord(17, Key(Arg(text1), Arg(text2)));
}

// The record of a key names it by its two leading texts, the same key the
// intake stores under; byte 69 lies outside them, so the second look-up with
// that byte cleared names the same key and is not repeated.
const void* TradeData::FindRecord60(const void* keyRecord) {
  if (keyRecord == nullptr) return nullptr;
  Hold hold(*this);
  return FindStoredRecord(60, Key(LeadingText(keyRecord), TextAt(keyRecord, 21)));
}

void TradeData::GetRecords64(IDataContainer* out, const char* text1, const char* text2) {
  ListTwoTexts(out, 64, text1, text2);
}
void TradeData::GetRecords66(IDataContainer* out, const char* text1, const char* text2) {
  ListTwoTexts(out, 66, text1, text2);
}
void TradeData::GetRecords68(IDataContainer* out, const char* text1, const char* text2) {
  ListTwoTexts(out, 68, text1, text2);
}
void TradeData::GetRecords96(IDataContainer* out, const char* text1, const char* text2) {
  ListTwoTexts(out, 96, text1, text2);
}
void TradeData::GetRecords67(IDataContainer* out) { ListRecords(out, 67, nullptr); }
void TradeData::GetRecords69(IDataContainer* out) { ListRecords(out, 69, nullptr); }
void TradeData::GetRecords70(IDataContainer* out) { ListRecords(out, 70, nullptr); }
void TradeData::GetRecords88(IDataContainer* out, const char* sign) { ListSigned(out, 88, sign); }

const TEvent88Record* TradeData::FindRecord88(const char* text, const void* contractKeyRecord) {
  if (contractKeyRecord == nullptr) return nullptr;
  TLegKey leg;
  std::memcpy(&leg, static_cast<const char*>(contractKeyRecord) + 21, sizeof leg);
  Hold hold(*this);
  return static_cast<const TEvent88Record*>(FindStoredRecord(88, Key(Arg(text).substr(0, 20), LegText(leg))));
}

const char* TradeData::GetThreeMonthDate(const char* text) {
  static constexpr char kNone[] = "3M";
  Hold hold(*this);
  auto* record = static_cast<char*>(const_cast<void*>(FindStoredRecord(24, std::string(Arg(text).substr(0, 20)))));
  if (record == nullptr) return kNone;
  // The date field runs to the record's end: a date filling it is ended at
  // its last byte.
  if (std::memchr(record + 21, '\0', kEvent24Size - 21) == nullptr) record[kEvent24Size - 1] = '\0';
  return record + 21;
}

// ---- closes, bank records, notices ------------------------------------------

void TradeData::GetRecords34(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [key, c] : closes_) {
    const std::int32_t live = c->Value169;  // packed: read by value
    if (live != 0 && SignMatches(c->Key.Sign, Arg(sign))) out->Add(c.get());
  }
}

const void* TradeData::FindRecord34(const char* text1, const char* text2) {
  Hold hold(*this);
  auto it = closes_.find(Key(Arg(text1), Arg(text2)));
  return it == closes_.end() ? nullptr : it->second.get();
}

void TradeData::GetBankAccounts(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [key, a] : bankAccounts_)
    if (SignMatches(a->Sign, Arg(sign))) out->Add(a.get());
}

void TradeData::GetBankTransfers(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [key, t] : bankTransfers_)
    if (SignMatches(t->Sign, Arg(sign))) out->Add(t.get());
}

const TBankTransfer* TradeData::FindBankTransfer(std::int32_t serialNo, const char* sign) {
  Hold hold(*this);
  auto it = bankTransfers_.find(Key(std::to_string(serialNo), Arg(sign).substr(0, 20)));
  return it == bankTransfers_.end() ? nullptr : it->second.get();
}

const TNotice* TradeData::GetNotice(std::int32_t seq) {
  Hold hold(*this);
  auto it = notices_.find(seq);
  return it == notices_.end() ? nullptr : reinterpret_cast<const TNotice*>(it->second->data());
}

const char* TradeData::GetConfirmText() { return "Auto Confirm"; }

// ---- extension records --------------------------------------------------------

void TradeData::GetExt1Records(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [id, r] : ext1_)
    if (SignMatches(r->Insert.Text0, Arg(sign))) out->Add(r.get());
}

const TExt1Record* TradeData::FindExt1Record(const char* text1, const char* text2) {
  Hold hold(*this);
  auto it = ext1Index_.find(Key(Arg(text1), Arg(text2)));
  return it == ext1Index_.end() ? nullptr : it->second;
}

void TradeData::GetExt2Records(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [id, r] : ext2_)
    if (SignMatches(r->Insert.Sign, Arg(sign))) out->Add(r.get());
}

const TExt2Record* TradeData::FindExt2Record(const char* text1, const char* text2) {
  Hold hold(*this);
  auto it = ext2Index_.find(Key(Arg(text1), Arg(text2)));
  return it == ext2Index_.end() ? nullptr : it->second;
}

void TradeData::GetExt2Children(IDataContainer* out, std::uint32_t id) {
  if (out == nullptr) return;
  Hold hold(*this);
  if (auto it = ext2Children_.find(id); it != ext2Children_.end())
    for (auto& [orderId, order] : it->second) out->Add(order);
}

// ---- orders, combinations, commodities, accounts ------------------------------

const TOrder* TradeData::GetRefOrder(std::uint32_t orderId) {
  Hold hold(*this);
  auto it = orders_.find(orderId);
  if (it == orders_.end()) return nullptr;
  const std::int32_t ref = it->second->Insert.RefOrderId;  // packed: read by value
  auto refIt = orders_.find(static_cast<std::uint32_t>(ref));
  return ref == 0 || refIt == orders_.end() ? nullptr : refIt->second.get();
}

const void* TradeData::FindCombTotal(const char* text1, const char* text2) {
  Hold hold(*this);
  auto it = combTotals_.find(Key(Arg(text1), Arg(text2)));
  return it == combTotals_.end() ? nullptr : it->second.get();
}

void TradeData::GetTradableCommodities(IDataContainer* out, const void* signAndExchange) {
  if (out == nullptr || signAndExchange == nullptr) return;
  const char* r = static_cast<const char*>(signAndExchange);
  const std::string key = Key(FieldText(r, 21), FieldText(r + 21, 11));
  Hold hold(*this);
  auto it = tradable_.find(key);
  if (it == tradable_.end()) return;
  for (const std::string& text : it->second) out->Add(text.c_str());
}

void TradeData::GetLoginUserInfos(IDataContainer* out, const TLogin* login) {
  if (out == nullptr || login == nullptr) return;
  const std::string sign(Text(login->Sign)), user(Text(login->UserNo));
  Hold hold(*this);
  for (auto& [key, u] : users_)
    if (Text(u->Sign) == sign && Text(u->UserNo) == user) out->Add(u.get());
}

int TradeData::GetUserInfoCount() {
  Hold hold(*this);
  return static_cast<int>(users_.size());
}

// ---- forwards (no data lock) ---------------------------------------------------

bool TradeData::IsAccessReady() {
  IAccessGateway* access = Services().access;
  return access != nullptr && access->IsAccessReady();
}

bool TradeData::CheckAccess(const void* a, const void* b, const void* c, const void* d) {
  IAccessGateway* access = Services().access;
  return access != nullptr && access->CheckAccess(a, b, c, d);
}

int TradeData::WriteAccess(const void* a, const void* b, const void* c) {
  IAccessGateway* access = Services().access;
  return access != nullptr ? access->WriteAccess(a, b, c) : 0;
}

int TradeData::CheckQuote(const void* a, const void* b) {
  IVornApi* feed = Services().marketFeed;
  if (feed == nullptr) return 0;
  return feed->GetCommodityMap(static_cast<const char*>(a), static_cast<std::uint64_t*>(const_cast<void*>(b)));
}

// ---- reserved slots: nothing, or 0, logged the first time ---------------------

void TradeData::Reserved26() { LogReservedOnce("trade data", 26); }
int TradeData::Reserved27() {
  LogReservedOnce("trade data", 27);
  return 0;
}
void TradeData::Reserved31() { LogReservedOnce("trade data", 31); }
int TradeData::Reserved32() {
  LogReservedOnce("trade data", 32);
  return 0;
}
void TradeData::Reserved33() { LogReservedOnce("trade data", 33); }
void TradeData::Reserved34() { LogReservedOnce("trade data", 34); }
void TradeData::Reserved35() { LogReservedOnce("trade data", 35); }
void TradeData::Reserved37() { LogReservedOnce("trade data", 37); }
void TradeData::Reserved38() { LogReservedOnce("trade data", 38); }
int TradeData::Reserved104() {
  LogReservedOnce("trade data", 104);
  return 0;
}
int TradeData::Reserved105() {
  LogReservedOnce("trade data", 105);
  return 0;
}
int TradeData::Reserved111() {
  LogReservedOnce("trade data", 111);
  return 0;
}

}  // namespace korvane::hub
