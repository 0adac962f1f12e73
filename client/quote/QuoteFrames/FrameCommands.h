// The command-bus receivers (the plug-in's global one and one per frame),
// the shared handlers they use and the two hot keys.
#pragma once
#include <string>

namespace quoteframes {

// A value of a "name=value;" text: up to the next ';' or the end, at most
// `limit` characters; false when the name is missing.
bool CommandValue(const char* text, const char* name, std::string& out, std::size_t limit = 100);

void OnGlobalCommand(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                     const char* text);
void OnQuoteFrameCommand(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                         const char* text);
bool OnHotKey(int f1, int f2, int f3, int vkey);

}  // namespace quoteframes
