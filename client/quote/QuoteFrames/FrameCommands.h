// The command-bus receivers (the plug-in's global one and one per frame),
// the shared handlers they use and the two hot keys.
#pragma once
#include <string>

namespace quoteframes {

// A value of a "name=value;" text: up to the next ';' or the end, at most
// `limit` characters; false when the name is missing.
bool CommandValue(const char* text, const char* name, std::string& out, std::size_t limit = 100);

// The period a "KLINE" text names ("t0", "d7", "m5", "h2", "c3", ...);
// false for the navigation texts left, right, up, down, zoomin, zoomout.
struct PeriodChoice {
  char chartType = 'K';
  char kind = 'M';
  int count = 1;
  bool natural = false;
};
bool PeriodFromText(const char* text, PeriodChoice& out);

void OnGlobalCommand(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                     const char* text);
void OnQuoteFrameCommand(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                         const char* text);
// The receiver of every self-selected frame and every panel frame.
void OnSelfFrameCommand(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                        const char* text);
void OnSpreadFrameCommand(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                          const char* text);
void OnOptionFrameCommand(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                          const char* text);
void OnStrategyFrameCommand(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                            const char* text);
bool OnHotKey(int f1, int f2, int f3, int vkey);

}  // namespace quoteframes
