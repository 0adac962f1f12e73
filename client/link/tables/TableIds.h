// The message ids and record sizes of trade tables, configuration blocks and
// configuration lists, by table kind, block type and list type.
#pragma once
#include <cstdint>

namespace clientlink::tables {

// ---- trade tables
struct TTableKind {
  std::uint8_t kind;
  std::uint16_t request;
  std::uint16_t answer;   // 0: the answer is not delivered
  std::uint16_t rowSize;  // bytes of one row of the answer
};

inline constexpr TTableKind kTableKinds[] = {
    {0, 0x4100, 0x4101, 959},   {1, 0x4102, 0x4103, 959},   {2, 0x410A, 0x410B, 477},   {3, 0x410C, 0x410D, 477},
    {4, 0x410E, 0x410F, 477},   {5, 0x4104, 0x4105, 457},   {6, 0x4106, 0x4107, 457},   {7, 0x4108, 0x4109, 457},
    {8, 0x4112, 0x4113, 296},   {9, 0x4114, 0x4115, 296},   {10, 0x4110, 0x4111, 316},  {11, 0x4116, 0, 0},
    {12, 0x4118, 0, 0},         {13, 0x411A, 0x411B, 1042}, {14, 0x411E, 0x411F, 234},  {15, 0x4120, 0x4121, 959},
    {17, 0x4130, 0x4131, 460},  {19, 0x4122, 0x4123, 457},  {20, 0x4126, 0x4127, 669},  {21, 0x4124, 0x4125, 959},
    {22, 0x4136, 0x4137, 959},  {23, 0x4138, 0x4139, 959},  {24, 0x413A, 0x413B, 1578}, {25, 0x4144, 0x4145, 386},
    {27, 0x413C, 0x413D, 959},  {28, 0x4147, 0x4148, 591},  {29, 0x4149, 0x414A, 959},  {30, 0x414B, 0x414C, 272},
    {31, 0x4150, 0x4151, 617},  {32, 0x4152, 0x4153, 617},
};

// Rows that arrive under this answer id although no kind requests it.
inline constexpr std::uint16_t kExtraTableAnswer = 0x4133;
inline constexpr std::uint16_t kExtraTableRowSize = 2254;

inline const TTableKind* FindTableKind(std::uint8_t kind) {
  for (const TTableKind& k : kTableKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// Table-rows answer: name char[21], i32 total, i32 echo, u32 row count, rows.
inline constexpr std::uint32_t kTableAnswerHead = 33;
// Table-rows push: name char[21], i32 kind, i32 row count, rows.
inline constexpr std::uint32_t kTablePushHead = 29;
inline constexpr std::uint32_t kTableNameSize = 21;
inline constexpr std::uint32_t kTableConfigRowSize = 105;
inline constexpr std::uint32_t kTableConfigRowsPerFrame = 500;
inline constexpr std::uint32_t kTableConfigHead = 25;
inline constexpr std::uint32_t kExportTextSize = 2048;
inline constexpr std::uint32_t kTableNtf4140Size = 73;
inline constexpr std::uint32_t kTableNtf4146Size = 37;

// ---- configuration blocks: set, query and push ids by block type
struct TBlockIds {
  std::uint16_t set;
  std::uint16_t query;
  std::uint16_t push;
};
inline constexpr int kBlockTypeCount = 6;
inline constexpr TBlockIds kBlockIds[kBlockTypeCount] = {
    {0x6000, 0x6002, 0x6004}, {0x6010, 0x6012, 0x6014}, {0x6020, 0x6022, 0x6024},
    {0x6030, 0x6032, 0x6034}, {0x6040, 0x6042, 0x6044}, {0x6600, 0x6602, 0x6604},
};
inline constexpr int kBaseTradeBlock = 0;
inline constexpr int kFastKeyBlock = 1;
inline constexpr int kBaseQuoteBlock = 5;
// uiClearPosPriceType in block 0 and the clear-position price type in
// FastKeyCfg, both u16.
inline constexpr std::uint32_t kClearPosPriceTypeOffset = 72;
inline constexpr std::uint32_t kFastKeyClearPriceOffset = 1;

// ---- configuration lists by list type
struct TListIds {
  std::uint16_t rowSize;
  std::uint16_t save;
  std::uint16_t remove;   // 0: rows cannot be deleted
  std::uint16_t keySize;  // bytes of one delete key
  std::uint16_t query;
  std::uint16_t answer;
  std::uint16_t notice;
  bool keyed;  // rows keyed by their leading text; else a plain sequence
};
inline constexpr int kListTypeCount = 7;
inline constexpr TListIds kListIds[kListTypeCount] = {
    {22, 0x6070, 0x6072, 21, 0x6074, 0x6075, 0x6076, true},
    {113, 0x6080, 0x6082, 101, 0x6084, 0x6085, 0x6086, true},
    {109, 0x6090, 0x6092, 101, 0x6094, 0x6095, 0x6096, true},
    {113, 0x6050, 0x6052, 101, 0x6054, 0x6055, 0x6056, true},
    {121, 0x6060, 0x6062, 101, 0x6064, 0x6065, 0x6066, true},
    {759, 0x60B0, 0x60B2, 11, 0x60B4, 0x60B5, 0x60B6, false},
    {113, 0x60C0, 0, 0, 0x60C2, 0x60C3, 0x60C4, false},
};
inline constexpr std::uint32_t kListRowsPerFrame = 500;

inline constexpr std::uint32_t kServerFlagId = 0x610E;

}  // namespace clientlink::tables
