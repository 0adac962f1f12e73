// What QuantDesk hands to MainShell: the quant page's frame factory, the
// command receiver of the tool-bar commands and the frame-event sink of the
// theme and link-group events. UI thread only.
#pragma once
#include <cstdint>

#include "korvane/MainShellApi.h"

class VLCtrlZone;

namespace quantdesk {

// The tool-bar commands: bar 1, these ids, captions and icon glyphs.
struct ToolbarCommand {
  int id;
  const char* name;
  int captionText;
  wchar_t glyph;
};
inline constexpr ToolbarCommand kToolbarCommands[] = {
    {302, "EditStrategy", 146, 0xE6C0},
    {303, "NewStrategy", 28, 0xE6C3},
    {304, "CombMonitor", 4, 0xE6C1},
    {305, "PipInstall", 284, 0xE6C6},
};

// Creates the one frame on the first call; every call registers it with the
// link group and rebuilds its strategy tree.
VLCtrlZone* QuantDeskFrameFactory(void* owner, int group, void* layout, int flag);

// Commands from "TOOLBAR_SENDER" to QuantDesk's own frame only.
void LinkCallback(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                  const char* text);

class QuoteFrameEvent final : public korvane::IFrameEvent {
 public:
  // 1: the theme changed; 2: MainShell's active link group, handed back.
  int OnFrameEvent(int event, int64_t a, int64_t b) override;
};
QuoteFrameEvent& FrameEventSink();

// The palette by MainShell's skin (light without MainShell).
void ChooseColours();

// The program that opens the strategy folder in the script editor, and its
// working folder, under the installation.
std::string ScriptEditorProgram();
std::string ScriptEditorFolder();

}  // namespace quantdesk
