// The plug-in's shared state: the services its start-up fetched (each null
// when the fetch failed), the user's function rights and the latest copies of
// the server's configuration blocks 0, 1, 3, 4 and 5, the top-mode switch and
// the option-leg listener. Rights and blocks are written on ClientLink's
// reader threads and read on the UI thread: both sides go through the state
// lock, so a reader never sees half a block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

class ILangPack;
class TModuleLoaderApi;

namespace korvane {
class IMainShellApi;
class IClientLink;
class IClickTraderParam;
class IFuncFactory;
class TMessageBox;
class TSaveFileSel;
class TOpenFile;
class IOptionLegListener;
}  // namespace korvane

namespace autoorder {

// Rights bits.
inline constexpr std::uint32_t kRightLineOrder = 0x1;
inline constexpr std::uint32_t kRightConditionOrder = 0x2;
inline constexpr std::uint32_t kRightFastOrder = 0x20;

// The kept leading part of each configuration block type (0 where the type
// is not kept). A copy takes at most ClientLink's size of the type; the rest
// of the kept part stays zero.
inline constexpr std::size_t kKeptBlockSize[6] = {61, 89, 0, 11, 91, 154};
inline constexpr std::size_t kMaxKeptBlock = 154;

struct Services {
  TModuleLoaderApi* manager = nullptr;
  korvane::IMainShellApi* mainShell = nullptr;
  ILangPack* langPack = nullptr;
  korvane::IClientLink* clientLink = nullptr;
  void* loginDesk = nullptr;
  korvane::IClickTraderParam* clickTrader = nullptr;
  void* tradeViews = nullptr;
  korvane::IFuncFactory* funcPanels = nullptr;
  korvane::TMessageBox* messageBox = nullptr;
  korvane::TSaveFileSel* saveFileSel = nullptr;
  korvane::TOpenFile* openFile = nullptr;
  void* macroKeys = nullptr;
  // IClientLink::GetMode at start-up: 0 the full client.
  int mode = 0;
  bool topMode = false;
};

// UI thread (set during start-up, cleared at teardown).
Services& GetServices();

// Guards the rights, the block copies and the current contract.
std::mutex& StateLock();

std::uint32_t Rights();
bool HasRight(std::uint32_t bit);
void SetRights(std::uint32_t rights);

// Copies the kept part of block `type` (only the type's low byte counts);
// false for a type that is not kept (2, 6 and above) or a null block.
bool StoreConfigBlock(unsigned type, const void* block);
// The whole kept copy of block 0, 1, 3, 4 or 5 into out (kKeptBlockSize
// bytes); false for another type.
bool CopyConfigBlock(unsigned type, void* out);
// A 16-bit value of a kept block (little-endian), 0 outside it.
std::uint16_t ConfigBlockU16(unsigned type, std::size_t offset);

// Under the listener lock: the listener set by SetOptionListener.
void SetOptionListener(korvane::IOptionLegListener* listener);
// Calls the listener with the record when one is set; any thread.
void NotifyOptionSpi(const void* record);

// Back to the state before start-up (tests).
void ResetGlobals();

}  // namespace autoorder
