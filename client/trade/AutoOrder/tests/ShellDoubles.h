// MainShell as the window cases hand it to the plug-in: one that records
// the commands sent on its bus, and one whose link and board operations are
// MainShell's own command bus and board.
#pragma once
#include <string>
#include <vector>

#include "AutoOrderTestStubs.h"
#include "Board.h"
#include "CommandBus.h"

namespace autoorder_test {

class RecordingShell final : public korvane::stubs::IMainShellApiStub {
 public:
  VLForm* mainForm = nullptr;
  std::vector<std::string> sent;  // "<sender>|<command>|<text>"
  std::vector<void*> senders;
  VLForm* GetMainForm() override { return mainForm; }
  void SendCommand(void* window, const char* sender, const char* command, const char* text) override {
    senders.push_back(window);
    sent.push_back(std::string(sender) + "|" + command + "|" + text);
  }
};

class BusShell final : public korvane::stubs::IMainShellApiStub {
 public:
  VLForm* mainForm = nullptr;
  mainshell::CommandBus bus;
  mainshell::Board board;
  VLForm* GetMainForm() override { return mainForm; }
  bool SetLinkReceiver(void* window, int group, korvane::LinkCallback callback) override {
    return bus.SetReceiver(window, group, callback);
  }
  void RemoveLinkReceiver(void* window) override { bus.RemoveReceiver(window); }
  int GetLinkGroup(void* window) override { return bus.GroupOf(window); }
  void SendCommand(void* sender, const char* name, const char* command, const char* text) override {
    bus.SendFrom(sender, name, command, text);
  }
  int64_t PutBoardRecord(const void* bytes, int size) override { return board.Put(bytes, size); }
  int GetBoardRecord(int64_t id, void* buffer, int size) override { return board.Get(id, buffer, size); }
  void DropBoardRecord(int64_t id) override { board.Drop(id); }
};

}  // namespace autoorder_test
