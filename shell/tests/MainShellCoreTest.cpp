// The main window's command bus, saved workspace and shared board, without a
// display.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Board.h"
#include "CommandBus.h"
#include "Workspace.h"

namespace mainshell {
namespace {

// ---- Command bus ---------------------------------------------------------------

struct Heard {
  void* receiver;
  std::string sender, command, text;
};
std::vector<Heard> g_heard;
CommandBus* g_bus = nullptr;

void Record(void*, void* receiver, const char* sender, const char* command, const char* text) {
  g_heard.push_back(Heard{receiver, sender, command, text});
}

// One window per group 0..3, plus a second window of group 1.
struct BusFixture : ::testing::Test {
  CommandBus bus;
  int w0, w1, w1b, w2, w3;
  std::vector<std::string> logged;
  void SetUp() override {
    g_heard.clear();
    g_bus = &bus;
    bus.log = [this](const std::string& l) { logged.push_back(l); };
    bus.SetReceiver(&w0, 0, Record);
    bus.SetReceiver(&w1, 1, Record);
    bus.SetReceiver(&w2, 2, Record);
    bus.SetReceiver(&w3, 3, Record);
    bus.SetReceiver(&w1b, 1, Record);
  }
  std::vector<void*> Receivers() const {
    std::vector<void*> out;
    for (const Heard& h : g_heard) out.push_back(h.receiver);
    return out;
  }
};

TEST_F(BusFixture, RoutesByGroupAsTheTableGives) {
  struct Case {
    const char* name;
    int group;          // -1: SendCommand from the sender window
    void* sender;
    std::vector<void*> expected;  // in registration order
  };
  const std::vector<Case> cases = {
      {"SendCommand from a group-1 window", -1, &w1, {&w0, &w1b}},
      {"SendGroupCommand(3, none)", 3, nullptr, {&w0, &w3}},
      {"SendGroupCommand(0, none)", 0, nullptr, {&w0, &w1, &w2, &w3, &w1b}},
      {"SendCommand from a group-0 window", -1, &w0, {&w1, &w2, &w3, &w1b}},
      {"SendCommand from an unregistered window", -1, &logged, {&w0, &w1, &w2, &w3, &w1b}},
      {"toolbar press on page 1", 1, nullptr, {&w0, &w1, &w1b}},
      {"bar 1 to group 2", 2, nullptr, {&w0, &w2}},
      {"SwitchTab to page 3", 3, nullptr, {&w0, &w3}},
      {"a group nobody has", 9, nullptr, {&w0}},
  };
  for (const Case& c : cases) {
    g_heard.clear();
    if (c.group < 0) {
      bus.SendFrom(c.sender, "S", "C", "T");
    } else {
      bus.Send(c.group, c.sender, "S", "C", "T");
    }
    EXPECT_EQ(Receivers(), c.expected) << c.name;
  }
}

TEST_F(BusFixture, BroadcastSkipsOnlyTheSenderAndReceiversWithoutCallback) {
  int silent;
  bus.SetReceiver(&silent, 0, nullptr);
  bus.Send(0, &w2, "S", "C", "T");
  EXPECT_EQ(Receivers(), (std::vector<void*>{&w0, &w1, &w3, &w1b}));
}

TEST_F(BusFixture, RegisteringAgainMovesTheWindowInPlace) {
  bus.SetReceiver(&w1, 3, Record);
  EXPECT_EQ(bus.GroupOf(&w1), 3);
  bus.Send(3, nullptr, "S", "C", "T");
  EXPECT_EQ(Receivers(), (std::vector<void*>{&w0, &w1, &w3})) << "once, in its old place";
  g_heard.clear();
  bus.Send(1, nullptr, "S", "C", "T");
  EXPECT_EQ(Receivers(), (std::vector<void*>{&w0, &w1b}));
}

TEST_F(BusFixture, TextsPassUnchangedAndRemovalOfUnknownWindowsDoesNothing) {
  const std::string gbk = "contractid=\xD6\xD0\xBD\xF0;datapointer=12;$%\x01";
  int never;
  bus.RemoveReceiver(&never);  // never added
  bus.Send(2, nullptr, "QuoteFrames", "\xB2\xE2", gbk.c_str());
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[1].text, gbk);
  EXPECT_EQ(g_heard[1].command, "\xB2\xE2");
  EXPECT_EQ(bus.GroupOf(&never), 0);
}

// A window destroyed without RemoveReceiver: its control's serial is gone
// (or belongs to a control made since at its address), so its entry is
// dropped and its callback never gets the freed window.
TEST_F(BusFixture, AWindowWhoseControlIsGoneIsNeverCalledAgain) {
  std::map<const void*, uint64_t> serials = {{&w2, 7}, {&w3, 8}};
  bus.watch = [&](void* window) {
    auto it = serials.find(window);
    return it == serials.end() ? CommandBus::Watch{} : CommandBus::Watch{window, it->second};
  };
  bus.serialOf = [&](const void* object) {
    auto it = serials.find(object);
    return it == serials.end() ? uint64_t(0) : it->second;
  };
  bus.SetReceiver(&w2, 2, Record);  // registered again: now watched
  bus.SetReceiver(&w3, 3, Record);
  serials.erase(&w2);   // destroyed
  serials[&w3] = 99;    // destroyed, and another control made at its address
  bus.Send(0, nullptr, "S", "C", "T");
  EXPECT_EQ(Receivers(), (std::vector<void*>{&w0, &w1, &w1b}));
  EXPECT_FALSE(bus.Has(&w2));
  EXPECT_FALSE(bus.Has(&w3));
  EXPECT_EQ(bus.GroupOf(&w3), 0);
  EXPECT_FALSE(logged.empty());
  // A window whose control cannot be told (serial 0) stays as it was.
  EXPECT_TRUE(bus.Has(&w1));
}

// A receiver that answers: the answer arrives before the first send returns.
void Answer(void*, void* receiver, const char*, const char* command, const char*) {
  g_heard.push_back(Heard{receiver, "", command, ""});
  if (std::string(command) == "ask") g_bus->Send(0, receiver, "R", "answer", "");
}

TEST_F(BusFixture, ReplyArrivesBeforeTheSendReturns) {
  CommandBus b;
  g_bus = &b;
  int asker, answerer;
  b.SetReceiver(&asker, 0, Answer);
  b.SetReceiver(&answerer, 0, Answer);
  g_heard.clear();
  b.Send(0, &asker, "A", "ask", "");
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].command, "ask");
  EXPECT_EQ(g_heard[1].command, "answer");
  EXPECT_EQ(g_heard[1].receiver, &asker);
}

int g_depth = 0;
int g_maxDepth = 0;
void Echo(void*, void* receiver, const char*, const char*, const char*) {
  ++g_depth;
  g_maxDepth = std::max(g_maxDepth, g_depth);
  g_bus->Send(0, nullptr, "E", "echo", "");  // never the sender window: it hears itself
  --g_depth;
}

TEST_F(BusFixture, SendsNestedPast32AreRefusedAndLogged) {
  CommandBus b;
  g_bus = &b;
  std::vector<std::string> lines;
  b.log = [&](const std::string& l) { lines.push_back(l); };
  int w;
  b.SetReceiver(&w, 0, Echo);
  g_depth = g_maxDepth = 0;
  EXPECT_TRUE(b.Send(0, nullptr, "E", "echo", ""));
  EXPECT_EQ(g_maxDepth, CommandBus::kMaxDepth);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("nested"), std::string::npos);
  // The bus is usable afterwards.
  g_maxDepth = 0;
  lines.clear();
  EXPECT_TRUE(b.Send(0, nullptr, "E", "echo", ""));
  EXPECT_EQ(g_maxDepth, CommandBus::kMaxDepth);
}

void* g_removeTarget = nullptr;
void RemoveOther(void* s, void* receiver, const char* a, const char* b, const char* c) {
  Record(s, receiver, a, b, c);
  g_bus->RemoveReceiver(g_removeTarget);
}

TEST_F(BusFixture, AReceiverRemovedDuringDeliveryIsNotCalled) {
  bus.SetReceiver(&w0, 0, RemoveOther);
  g_removeTarget = &w2;
  bus.Send(0, nullptr, "S", "C", "T");
  EXPECT_EQ(Receivers(), (std::vector<void*>{&w0, &w1, &w3, &w1b}));
}

TEST_F(BusFixture, RefusesOversizeNamesAndTextsAndEverythingAfterClose) {
  const std::string longName(64, 'n');
  const std::string longText(64 * 1024 + 1, 't');
  EXPECT_FALSE(bus.Send(0, nullptr, longName.c_str(), "C", ""));
  EXPECT_FALSE(bus.Send(0, nullptr, "S", longName.c_str(), ""));
  EXPECT_FALSE(bus.Send(0, nullptr, "S", "C", longText.c_str()));
  EXPECT_TRUE(g_heard.empty());
  EXPECT_TRUE(bus.Send(0, nullptr, std::string(63, 'n').c_str(), "C", std::string(64 * 1024, 't').c_str()));
  g_heard.clear();
  bus.Close();
  EXPECT_FALSE(bus.Send(0, nullptr, "S", "C", "T"));
  EXPECT_FALSE(bus.SetReceiver(&w0, 0, Record));
  EXPECT_TRUE(g_heard.empty());
}

// ---- Workspace -----------------------------------------------------------------

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char tmpl[] = "/tmp/mainshell-test-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string AllBytesRecord(size_t size) {
  std::string r;
  for (size_t i = 0; r.size() < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(i % 255 + 1);  // every byte but NUL
    r += char(c);
  }
  r.replace(0, 9, "$\xD6\xD0\xCE\xC4 % \n");
  return r;
}

TEST(Workspace, RecordsOfUpTo7999BytesSurviveAFileRoundTrip) {
  TempDir dir;
  const std::string file = (dir.path / "Workspace.dat").string();
  Workspace ws;
  ws.pages = {1, 2, 3, 7, 12};
  ws.activePage = 3;
  ws.frames.push_back(FrameEntry{L"QuotePlate", 1, 0, AllBytesRecord(7999)});
  ws.frames.push_back(FrameEntry{L"\u59d4\u6258 Order", 3, 1, ""});
  ws.frames.push_back(FrameEntry{L"Unregistered", 0, 0, "x"});
  ASSERT_TRUE(SaveWorkspace(file, ws));
  const Workspace back = LoadWorkspace(file);
  EXPECT_EQ(back.pages, ws.pages);
  EXPECT_EQ(back.activePage, 3);
  ASSERT_EQ(back.frames.size(), 3u);
  EXPECT_EQ(back.frames[0].record, ws.frames[0].record);
  EXPECT_EQ(back.frames[1].className, ws.frames[1].className);
  EXPECT_EQ(back.frames[1].share, 1);
  EXPECT_EQ(back.frames[2].className, L"Unregistered");
}

TEST(Workspace, BrokenFilesAreSetAsideAndDefaultsUsed) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not a workspace", "hello\n"},
      {"cut short", "korvane-workspace 1\nactive 2\npage 1\n"},
      {"bad escape", "korvane-workspace 1\nframe A%Z 1 0 %\nend\n"},
      {"record of 8,000 bytes", "korvane-workspace 1\nframe A 1 0 " + std::string(8000, 'r') + "\nend\n"},
      {"number out of range", "korvane-workspace 1\nactive 99999999999\nend\n"},
  };
  for (const auto& [name, text] : cases) {
    TempDir dir;
    const std::string file = (dir.path / "Workspace.dat").string();
    std::ofstream(file, std::ios::binary) << text;
    std::string aside;
    const Workspace ws = LoadWorkspace(file, &aside);
    EXPECT_EQ(ws.pages, Workspace::Defaults().pages) << name;
    EXPECT_TRUE(ws.frames.empty()) << name;
    ASSERT_FALSE(aside.empty()) << name;
    EXPECT_NE(aside.find(".broken-"), std::string::npos) << name;
    std::ifstream kept(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text) << name << ": the broken file is kept";
    EXPECT_FALSE(std::filesystem::exists(file)) << name;
  }
}

// Two broken files met within one second both stay aside: the second does
// not replace the first copy. A broken file that cannot be renamed is
// reported, not silently left.
TEST(Workspace, EveryBrokenFileIsKeptAsideAndAFailedRenameIsReported) {
  TempDir dir;
  const std::string file = (dir.path / "Workspace.dat").string();
  std::vector<std::string> asides;
  for (const char* text : {"first broken\n", "second broken\n", "third broken\n"}) {
    std::ofstream(file, std::ios::binary) << text;
    std::string aside, error;
    LoadWorkspace(file, &aside, &error);
    ASSERT_FALSE(aside.empty()) << text << error;
    EXPECT_TRUE(error.empty()) << error;
    std::ifstream kept(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
    asides.push_back(aside);
  }
  for (const std::string& a : asides) EXPECT_TRUE(std::filesystem::exists(a)) << a << " was overwritten";
  EXPECT_EQ(std::set<std::string>(asides.begin(), asides.end()).size(), 3u);

  // A broken file whose aside name cannot be made (longer than a file name
  // may be): it stays, and the caller hears why.
  const std::string longName = (dir.path / std::string(240, 'w')).string();
  std::ofstream(longName, std::ios::binary) << "broken again\n";
  std::string aside, error;
  const Workspace ws = LoadWorkspace(longName, &aside, &error);
  EXPECT_TRUE(aside.empty());
  EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::exists(longName));
  EXPECT_EQ(ws.pages, Workspace::Defaults().pages);
}

// A page whose frames were made keeps exactly its saved frames, none
// included: the "made" lines survive the file.
TEST(Workspace, MadePagesRoundTrip) {
  Workspace ws = Workspace::Defaults();
  ws.madePages = {1, 3};
  Workspace back;
  ASSERT_TRUE(Workspace::Parse(ws.Serialise(), back));
  EXPECT_EQ(back.madePages, (std::vector<int>{1, 3}));
  ASSERT_TRUE(Workspace::Parse("korvane-workspace 1\nactive 1\npage 1\nend\n", back));
  EXPECT_TRUE(back.madePages.empty()) << "a file of before knows of no made page";
}

// A writer killed inside its write (between two pieces of the temporary
// file) leaves the old workspace whole: the file is replaced by rename only.
TEST(Workspace, KillWhileSavingLeavesAParsableFile) {
  TempDir dir;
  const std::string file = (dir.path / "Workspace.dat").string();
  Workspace ws = Workspace::Defaults();
  for (int i = 0; i < 200; ++i) ws.frames.push_back(FrameEntry{L"F" + std::to_wstring(i), 1, 0, AllBytesRecord(7000)});
  ASSERT_TRUE(SaveWorkspace(file, ws));
  const std::string before = ReadAll(file);
  Workspace changed = ws;
  changed.frames.resize(100);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Killed once the first piece is down and the rest is not.
    g_workspaceWriteHook = [](size_t written, size_t total) {
      if (written < total) ::kill(::getpid(), SIGKILL);
    };
    SaveWorkspace(file, changed);
    ::_exit(0);  // not reached when the kill landed
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the kill did not land inside the write";
  const std::string temp = file + ".tmp";
  ASSERT_TRUE(std::filesystem::exists(temp));
  EXPECT_LT(std::filesystem::file_size(temp), changed.Serialise().size()) << "the temporary file was whole";
  EXPECT_EQ(ReadAll(file), before);
  std::string aside;
  const Workspace back = LoadWorkspace(file, &aside);
  EXPECT_TRUE(aside.empty());
  EXPECT_EQ(back.frames.size(), 200u);
  // The next save replaces the leftover temporary file.
  ASSERT_TRUE(SaveWorkspace(file, changed));
  EXPECT_EQ(LoadWorkspace(file).frames.size(), 100u);
}

// ---- Shared board --------------------------------------------------------------

TEST(Board, CopiesUnderIdsNeverReusedAndDropsOnlyRecordsOlderThanAMinutePastTheLimit) {
  Board board;
  int64_t now = 1000;
  board.nowMs = [&] { return now; };
  std::vector<std::string> lines;
  board.log = [&](const std::string& l) { lines.push_back(l); };
  std::string bytes("abc\0def", 7);
  const int64_t first = board.Put(bytes.data(), 7);
  ASSERT_GT(first, 0);
  bytes[0] = 'X';  // the board holds a copy
  char out[16] = {};
  EXPECT_EQ(board.Get(first, out, sizeof out), 7);
  EXPECT_EQ(std::string(out, 7), std::string("abc\0def", 7));
  EXPECT_EQ(board.Get(first, out, 2), 7) << "a short buffer gets the first bytes and the full size";
  board.Drop(first);
  EXPECT_EQ(board.Get(first, out, sizeof out), -1);
  const int64_t second = board.Put("z", 1);
  EXPECT_GT(second, first) << "ids are never reused";

  EXPECT_EQ(board.Put(nullptr, 5), -1);
  EXPECT_EQ(board.Put("x", -1), -1);
  const std::string big(64 * 1024 + 1, 'b');
  EXPECT_EQ(board.Put(big.data(), int(big.size())), -1);
  EXPECT_GT(board.Put(big.data(), 64 * 1024), 0);

  for (int i = 0; board.Count() < 4096; ++i) ASSERT_GT(board.Put("r", 1), 0) << i;
  // Full of records put within the last minute: none of their ids may go
  // before a receiver took it, so the new record is refused.
  now += Board::kKeepMs - 1;
  EXPECT_EQ(board.Put("n", 1), -1);
  EXPECT_EQ(board.Get(second, out, 1), 1) << "a record younger than 60 s was dropped";
  now += 1;
  EXPECT_GT(board.Put("n", 1), 0);
  EXPECT_EQ(board.Count(), 4096u);
  EXPECT_EQ(board.Get(second, out, 1), -1) << "the oldest went first";
  EXPECT_FALSE(lines.empty());
}

}  // namespace
}  // namespace mainshell
