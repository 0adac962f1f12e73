// MainShell: the client's main-window plug-in, fetched as "MainShell"
// "9.5.1.1". It owns the main form with its pages (shown as tabs), the frames
// that other plug-ins register by class, the menus, header, status bar and
// tool bars, the hot keys, the skin and the shared display options, and the
// command bus on which plug-ins exchange named commands. Every operation and
// every callback runs on the UI thread.
//
// Texts: class names, captions, menu names, tool-bar captions and labels are
// UTF-16 (wchar_t); sender names, commands, texts, tool-bar commands and
// parameters and saved layouts are GBK bytes, passed on unchanged.
#pragma once
#include <cstdint>

class VLForm;
class VLCtrlZone;

namespace korvane {

// Main-window events, handed to every IFrameEvent sink.
enum : int {
  kFrameEventSkin = 1,          // the skin changed (GetSkinId)
  kFrameEventPage = 2,          // the page shown changed
  kFrameEventOption = 3,        // display option 3 changed (rise/fall colours)
  kFrameEventUpdate = 4,        // once every plug-in started, and when option 4 (the update command) changes
  kFrameEventSkinReload = 6,    // skin settings are to be read again
  kFrameEventMinimised = 7,     // the main form was minimised
};

// Tool bars: 0 the main bar, 1 the bar of page 2.
inline constexpr int kMainToolbar = 0;
inline constexpr int kPageToolbar = 1;
// Ids of the main bar's built-in buttons lie below this.
inline constexpr int kFirstPluginToolbarId = 150;
// A saved frame layout holds fewer bytes than this.
inline constexpr int kFrameLayoutLimit = 8000;
// The shared board: each record at most this size, at most this many held.
inline constexpr int kBoardRecordLimit = 64 * 1024;
inline constexpr int kBoardRecordCount = 4096;

class IFrameEvent {
 public:
  virtual int OnFrameEvent(int event, int64_t a, int64_t b) = 0;  // 0

 protected:
  ~IFrameEvent() = default;
};

// The host object a frame receives through VLCtrlZone::OnZoneEvent(host, 0, 0).
class FrameHost {
 public:
  // 5 toggles the frame between filling its page and its normal place.
  virtual void OnAction(int code) = 0;                              // 0
  virtual bool IsMaximized() = 0;                                   // 1
  // A caption button or the link marker was clicked; the point in the
  // zone's coordinates.
  virtual void OnCaptionButton(void* point, int x, int y) = 0;      // 2
  virtual void OnLinkMarker(void* point, VLCtrlZone* zone) = 0;     // 3

 protected:
  ~FrameHost() = default;
};

extern "C" {
// owner: the page's form; group: the frame's link group; layout: the
// handle of its saved layout (LoadFrameLayout) or null; flag: 0.
typedef VLCtrlZone* (*FrameFactory)(void* owner, int group, void* layout, int flag);
// senderWindow may be null; receiverWindow is the registered window.
typedef void (*LinkCallback)(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                             const char* text);
// f1 Alt, f2 Ctrl, f3 Shift held (1) or not (0); vkey the virtual key.
typedef bool (*HotKeyCallback)(int f1, int f2, int f3, int vkey);
typedef bool (*MenuCallback)(int id, void* control, int64_t v1, int64_t v2);
}

// Slot order is the plug-in interface; reserved slots keep the numbering.
class IMainShellApi {
 public:
  virtual int Reserved0() = 0;                                                                        // 0
  // A frame class of a page (0: a page chosen when it is opened). true =
  // stored; the same class name again replaces its entry.
  virtual bool RegisterFrameClass(int page, int classId, const wchar_t* className, const wchar_t* caption,
                                  FrameFactory factory) = 0;                                          // 1
  // Menus 1, 3, 5, 9; the same id again replaces its entry.
  virtual bool AddMenuCommand(int menu, int commandId, int subMenu, const wchar_t* name, const wchar_t* caption,
                              MenuCallback callback, int flag) = 0;                                   // 2
  virtual bool AddHeaderCtrl(int index, void* control, int flag) = 0;                                // 3
  virtual bool AddStatusBarCtrl(int position, void* control, int visible) = 0;                       // 4
  virtual int Reserved5() = 0;                                                                        // 5
  // Zero-fills buffer, copies the stored record (at most size - 1 bytes),
  // NUL-terminated; false for an unknown handle.
  virtual bool LoadFrameLayout(void* layout, char* buffer, int size) = 0;                            // 6
  // Stores a record shorter than kFrameLayoutLimit for the frame's window;
  // false (old record kept) otherwise.
  virtual bool SaveFrameLayout(void* frame, const char* text) = 0;                                   // 7
  virtual bool RegisterHotKey(int f1, int f2, int f3, int vkey, int flag, HotKeyCallback callback) = 0;  // 8
  virtual bool UnregisterHotKey(int f1, int f2, int f3, int vkey, int flag, HotKeyCallback callback) = 0;  // 9
  // Group 0: the receiver hears every message. Again for the same window:
  // the entry is replaced in place.
  virtual bool SetLinkReceiver(void* window, int group, LinkCallback callback) = 0;                  // 10
  virtual void RemoveLinkReceiver(void* window) = 0;                                                  // 11
  virtual int GetLinkGroup(void* window) = 0;                                                         // 12
  virtual int Reserved13() = 0;                                                                       // 13
  // To the sender window's group (and the global receivers), or to all when
  // the window has no group; synchronous.
  virtual void SendCommand(void* senderWindow, const char* sender, const char* command, const char* text) = 0;  // 14
  virtual VLForm* GetMainForm() = 0;                                                                  // 15
  virtual void BroadcastCommand(void* senderWindow, const char* sender, const char* command,
                                const char* text) = 0;                                                // 16
  virtual int GetActiveLinkGroup(int kind = 1, int64_t a = 0, int64_t b = 0) = 0;                    // 17
  virtual int Reserved18() = 0;                                                                       // 18
  virtual int Reserved19() = 0;                                                                       // 19
  virtual int GetSkinId() = 0;                                                                        // 20
  virtual bool AddFrameEventSink(IFrameEvent* sink) = 0;                                              // 21
  virtual void RemoveFrameEventSink(IFrameEvent* sink) = 0;                                           // 22
  virtual void RemoveMenuCommand(int commandId) = 0;                                                  // 23
  virtual void SetHeaderCtrlWidth(int index, int width) = 0;                                          // 24
  // label: a short text under the caption, or null.
  virtual bool AddToolbarCommand(int bar, int commandId, const wchar_t* caption, wchar_t glyph, const char* command,
                                 const char* parameter, const wchar_t* label) = 0;                   // 25
  virtual void RemoveToolbarCommand(int bar, int commandId) = 0;                                      // 26
  virtual int GetToolbarCommands(int bar, int* ids, int max) = 0;                                     // 27
  virtual int Reserved28() = 0;                                                                       // 28
  virtual void SetOption(int key, int value) = 0;                                                     // 29
  virtual int GetOption(int key) = 0;                                                                 // 30
  // A trade login of ClientLink is ready.
  virtual bool CheckTradeLogin() = 0;                                                                 // 31
  virtual void OpenLinkHelp() = 0;                                                                    // 32
  virtual void SetQuoteViewFlags(int flags) = 0;                                                      // 33
  virtual int GetQuoteViewFlags() = 0;                                                                // 34
  // Group 0: to every receiver.
  virtual void SendGroupCommand(int group, void* senderWindow, const char* sender, const char* command,
                                const char* text) = 0;                                                // 35
  virtual VLForm* GetPageForm(int page) = 0;                                                          // 36
  virtual int Reserved37() = 0;                                                                       // 37
  // rgba: four floats 0..1, the link-group colour of the window.
  virtual void GetThemeColour(float* rgba, void* window) = 0;                                         // 38
  virtual void ShowPage(int page) = 0;                                                                // 39
  // Called with null after the general settings were saved: options stored.
  virtual void SaveOptions(void* unused) = 0;                                                         // 40
  // The shared board: a copy of at most kBoardRecordLimit bytes under a
  // positive id never given out again; -1 when refused. The board copies
  // bytes and nothing else: a record holds no pointer (its receiver may run
  // after whatever it pointed at is gone), only values and ids. UI thread
  // only, like the rest of this interface: a call from another thread is
  // refused (-1, nothing copied) and logged. An id stays valid until it is
  // dropped; a full board gives way only with records older than 60 s, else
  // refuses the new one.
  virtual int64_t PutBoardRecord(const void* bytes, int size) = 0;                                   // 41
  // Copies the record (at most size bytes); its full size, or -1 when gone.
  virtual int GetBoardRecord(int64_t id, void* buffer, int size) = 0;                                // 42
  virtual void DropBoardRecord(int64_t id) = 0;                                                       // 43

 protected:
  ~IMainShellApi() = default;
};

}  // namespace korvane
