// The manager's partitions and strategies, and what QuantLink hears of them.
#include "StoreFixture.h"

namespace qdtest {
namespace {

using quantdesk::StrategyEntry;

// The base check is an ASSERT, so without the installed text file the test ends there and doesn't
// go on to report nine empty lookups, three ids in each of three language types.
TEST_F(StoreTest, TheDefaultPartitionsAreTheShippedTextsInEveryLanguage) {
  ASSERT_GE(lang_.base(), 0) << "LangPack.QuantDesk.txt is installed";
  for (int type = 0; type < 3; ++type)
    for (int id = 34; id <= 36; ++id) EXPECT_STRNE(lang_.GetString(id, type), L"") << "text " << id << " language " << type;
  // The first default is already current before AddDefaultPartitions fills the list.
  EXPECT_EQ(manager_.CurrentPartition(), Default(0));
  manager_.AddDefaultPartitions();
  EXPECT_EQ(manager_.Partitions(), (std::vector<std::wstring>{Default(0), Default(1), Default(2)}));
}

TEST_F(StoreTest, PartitionsKeepTheirOrderAndTheDefaultsCannotGo) {
  manager_.AddDefaultPartitions();
  // AddPartition answers 1 for a new name and 0 for one already listed, default or not. A refused
  // name adds no second entry, which the list comparison below confirms.
  EXPECT_EQ(manager_.AddPartition(L"Trend"), 1);
  EXPECT_EQ(manager_.AddPartition(Default(1)), 0);
  EXPECT_EQ(manager_.AddPartition(L"Trend"), 0);
  EXPECT_EQ(manager_.Partitions(), (std::vector<std::wstring>{Default(0), Default(1), Default(2), L"Trend"}));
  // In every state: with strategies, running or stopped, current or not.
  Add(Default(1), L"Alpha", true);
  Add(Default(2), L"Beta", false);
  for (int n = 0; n < 3; ++n) EXPECT_FALSE(manager_.RemovePartition(Default(n))) << n;
  // True doesn't mean that something was removed: an unknown name gives it too, and only the
  // defaults answer false.
  EXPECT_TRUE(manager_.RemovePartition(L"Nowhere"));
  EXPECT_TRUE(manager_.RemovePartition(L"Trend"));
  EXPECT_EQ(manager_.Partitions(), (std::vector<std::wstring>{Default(0), Default(1), Default(2)}));
}

TEST_F(StoreTest, StartingSendsTheStopForAFailedRunFirstAndNothingForARunningOne) {
  // Ids count up from 40, so Add's run gets 40 and the restart below gets 41. That tells the old
  // run from the new one.
  quant_.SetNextId(40);
  StrategyEntry* e = Add(L"P", L"Alpha", true);
  EXPECT_EQ(e->id, 40u);
  EXPECT_EQ(e->state, '0');
  quant_.ClearJournal();
  manager_.StartStrategy(L"P", L"Alpha");  // running: nothing
  EXPECT_TRUE(quant_.Journal().empty());

  // The failed state is set by hand. The restart must send its stop while the entry still holds id
  // 40, because creating the new run overwrites the id with 41.
  e->state = '3';
  manager_.StartStrategy(L"P", L"Alpha");
  std::vector<std::string> ops;
  std::vector<fakes::FakeQuantLink::Call> journal;
  // Log fetches are left out, so that the size and positions checked below concern only the stop
  // and the create.
  for (const auto& c : quant_.Journal())
    if (c.operation != "GetLogs") journal.push_back(c);
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].operation, "OperateStrategy");
  EXPECT_EQ(journal[0].id, 40u);
  EXPECT_EQ(journal[0].letter, 'P');
  EXPECT_EQ(journal[1].operation, "CreateStrategy");
  EXPECT_EQ(e->id, 41u);
  EXPECT_EQ(e->state, '0');
  const auto created = quant_.CreatedStrategies();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].modulePath, L"/opt/k/Zudev/Strategy/demo/ma.py");
  EXPECT_EQ(created[0].config.Balance, 1000000.0);

  // A stopped one starts without a stop request.
  e->state = '2';
  // Clearing the journal doesn't reset what Calls counts. The one OperateStrategy is the stop of
  // the failed run, and the three CreateStrategy calls are Add, the restart and this start.
  quant_.ClearJournal();
  manager_.StartStrategy(L"P", L"Alpha");
  EXPECT_EQ(quant_.Calls("OperateStrategy"), 1);
  EXPECT_EQ(quant_.Calls("CreateStrategy"), 3);
}

TEST_F(StoreTest, WithoutQuantLinkNothingStartsAndTheEntryStaysStopped) {
  // QuantLink has to be taken away before Add, which is asked to run the entry at once. The entry
  // then keeps state '2' and id 0, and the later explicit start changes nothing either.
  manager_.SetQuant(nullptr);
  StrategyEntry* e = Add(L"P", L"Alpha", true);
  EXPECT_EQ(e->state, '2');
  EXPECT_EQ(e->id, 0u);
  EXPECT_TRUE(manager_.RunOnAdd());
  manager_.StartStrategy(L"P", L"Alpha");
  EXPECT_EQ(e->state, '2');
  EXPECT_EQ(quant_.Calls("CreateStrategy"), 0);
  EXPECT_NE(LogText().find("strategy \"Alpha\" not started: QuantLink is not loaded"), std::string::npos) << LogText();
}

TEST_F(StoreTest, TheCurrentListHoldsTheRunningAndFailedEntriesOnly) {
  Add(L"P", L"A", false);
  Add(L"P", L"B", false);
  std::vector<StrategyEntry*> list;
  manager_.GetCurrentList(list);
  EXPECT_TRUE(list.empty());
  StrategyEntry* c = Add(L"P", L"C", true);
  StrategyEntry* d = Add(L"P", L"D", true);
  d->state = '3';
  manager_.GetCurrentList(list);
  EXPECT_EQ(list, (std::vector<StrategyEntry*>{c, d}));
  // The failed entry is in the current list but isn't counted as running, so two listed entries
  // give a count of 1.
  EXPECT_EQ(manager_.RunningCount(), 1);
  StrategyEntry* item = nullptr;
  // The index counts within the current list, where 1 is d. In the partition as a whole, the entry
  // at 1 would be B.
  manager_.GetListItem(1, &item);
  EXPECT_EQ(item, d);
  manager_.GetListItem(2, &item);
  EXPECT_EQ(item, d) << "out of range leaves the out value";
}

TEST_F(StoreTest, BindingAStoppedStrategyStoresTheAccountARunningOneTellsQuantLink) {
  StrategyEntry* stopped = Add(L"P", L"Idle", false);
  StrategyEntry* running = Add(L"P", L"Live", true);
  // The buffer holds two 21-byte fields, the user number at 0 and the sign at 21. Zero filling
  // terminates both texts.
  char account[42] = {};
  std::strcpy(account, "U1001");
  std::strcpy(account + 21, "SIMFRONT");
  manager_.SetStrategyAccounts(L"P", L"Idle", account);
  EXPECT_STREQ(stopped->config.UserNo[0], "U1001");
  EXPECT_STREQ(stopped->config.Sign[0], "SIMFRONT");
  EXPECT_EQ(quant_.Calls("SwitchAccount"), 0);

  // For a running entry the binding must also reach QuantLink, under the id of its run. The
  // stopped entry above changed only its config.
  manager_.SetStrategyAccounts(L"P", L"Live", account);
  auto journal = quant_.Journal();
  ASSERT_EQ(quant_.Calls("SwitchAccount"), 1);
  const auto& call = journal.back();
  EXPECT_EQ(call.operation, "SwitchAccount");
  EXPECT_EQ(call.id, running->id);
  EXPECT_EQ(call.userNo, "U1001");
  EXPECT_EQ(call.sign, "SIMFRONT");

  // Clearing blanks the stored user number, and the last call QuantLink receives carries an empty
  // one as well.
  manager_.ClearStrategyAccounts(L"P", L"Live");
  EXPECT_STREQ(running->config.UserNo[0], "");
  EXPECT_EQ(quant_.Journal().back().userNo, "");
  manager_.SetStrategyAccounts(L"P", L"Idle", nullptr);  // nothing
  EXPECT_STREQ(stopped->config.UserNo[0], "U1001");
}

// Names needn't be unique within a partition. Moving by name therefore takes every match and
// returns the same entry objects, so pointers held by callers stay valid.
TEST_F(StoreTest, MovesKeepEveryEntryOfTheNameInOrder) {
  StrategyEntry* a1 = Add(L"P", L"Alpha", false);
  StrategyEntry* b = Add(L"P", L"Beta", false);
  StrategyEntry* a2 = Add(L"P", L"Alpha", true);
  // To its own partition: at the end.
  auto moved = manager_.MoveStrategy(L"P", L"Beta", L"P");
  EXPECT_EQ(moved, (std::vector<StrategyEntry*>{b}));
  EXPECT_EQ(Names(L"P"), (std::vector<std::wstring>{L"Alpha", L"Alpha", L"Beta"}));
  // Two of one name: both go, in order, both returned.
  moved = manager_.MoveStrategy(L"P", L"Alpha", L"Q");
  // Nothing above adds Q, so the move itself must make the partition available. It also makes Q
  // current and selects the moved name, while the running a2 keeps its state '0'.
  EXPECT_EQ(moved, (std::vector<StrategyEntry*>{a1, a2}));
  EXPECT_EQ(Names(L"P"), (std::vector<std::wstring>{L"Beta"}));
  ASSERT_EQ(manager_.List(L"Q")->size(), 2u);
  EXPECT_EQ((*manager_.List(L"Q"))[0].get(), a1);
  EXPECT_EQ((*manager_.List(L"Q"))[1]->state, '0');
  EXPECT_EQ(manager_.CurrentPartition(), L"Q");
  EXPECT_EQ(manager_.SelectedName(), L"Alpha");
  EXPECT_TRUE(manager_.MoveStrategy(L"P", L"Nobody", L"Q").empty());
  EXPECT_EQ(Names(L"P"), (std::vector<std::wstring>{L"Beta"}));

  // This move goes by entry pointer and not by name, so it can swap two entries both called Alpha.
  // It refuses b, which is still in P.
  EXPECT_TRUE(manager_.MoveStrategyBefore(L"Q", a2, a1));
  EXPECT_EQ((*manager_.List(L"Q"))[0].get(), a2);
  EXPECT_FALSE(manager_.MoveStrategyBefore(L"Q", b, a1));
}

TEST_F(StoreTest, DeletingAndRemovingStopEachRun) {
  StrategyEntry* a = Add(L"P", L"A", true);
  StrategyEntry* b = Add(L"P", L"B", true);
  // The ids are copied now because a and b mustn't be read once their entries are removed.
  const std::uint32_t ida = a->id, idb = b->id;
  quant_.ClearJournal();
  manager_.RemoveStrategy(L"P", L"A");
  EXPECT_EQ(Names(L"P"), (std::vector<std::wstring>{L"B"}));
  manager_.DeletePartitionStrategies(L"P");
  // After its strategies are deleted the partition has no list at all: callers get null, not an
  // empty list.
  EXPECT_EQ(manager_.List(L"P"), nullptr);
  std::vector<std::uint32_t> stopped;
  for (const auto& c : quant_.Journal())
    if (c.operation == "OperateStrategy" && c.letter == 'P') stopped.push_back(c.id);
  EXPECT_EQ(stopped, (std::vector<std::uint32_t>{ida, idb}));
}

TEST_F(StoreTest, TheSelectedIdFollowsSelectionRestartAndDeletion) {
  EXPECT_EQ(manager_.SelectedId(), 0u);
  quant_.SetNextId(7);
  StrategyEntry* a = Add(L"P", L"A", true);
  EXPECT_EQ(manager_.SelectedId(), 7u);
  StrategyEntry* b = Add(L"P", L"B", true);
  EXPECT_EQ(manager_.SelectedId(), 8u);
  EXPECT_TRUE(manager_.SelectStrategy(L"A", false));
  EXPECT_EQ(manager_.SelectedId(), a->id);
  a->state = '3';
  manager_.StartStrategy(L"P", L"A");  // a new run, a new id
  EXPECT_EQ(a->id, 9u);
  EXPECT_EQ(manager_.SelectedId(), 9u);
  manager_.RemoveStrategy(L"P", L"A");
  // Removing the selected entry leaves nothing selected. The selection doesn't pass to B, though B
  // is still in the partition.
  EXPECT_EQ(manager_.SelectedId(), 0u);
  // No entry is called Z. With true as the second argument, the first entry of the list is
  // selected instead.
  EXPECT_TRUE(manager_.SelectStrategy(L"Z", true)) << "the first of the list";
  EXPECT_EQ(manager_.SelectedId(), b->id);
  manager_.SetEntryId(b, 99);  // a rerun under a new id
  EXPECT_EQ(manager_.SelectedId(), 99u);
  manager_.SetCurrentPartition(L"Elsewhere");
  EXPECT_EQ(manager_.SelectedId(), 0u);
  manager_.SetCombinationMode(true);
  EXPECT_TRUE(manager_.CombinationMode());
}

TEST_F(StoreTest, DuplicateNamesGetFreeNumbers) {
  struct Case {
    std::wstring name;
    std::wstring base;
    int number;
  };
  // A number of -1 means that the name carries none. Empty brackets are still cut off, and a
  // non-numeric suffix is cut and gives 0. Only the last pair counts, so "G(a)b(3)" keeps "(a)".
  // Ten nines don't fit a 32-bit int, and that name stays whole.
  for (const Case& c : {Case{L"Gamma()", L"Gamma", -1}, Case{L"Gamma(x)", L"Gamma", 0}, Case{L"Gamma", L"Gamma", -1},
                        Case{L"Gamma(12)", L"Gamma", 12}, Case{L"G(a)b(3)", L"G(a)b", 3},
                        Case{L"Big(9999999999)", L"Big(9999999999)", -1}}) {
    // ParseNameSuffix shortens its argument in place, so it works on a copy of the constant case.
    std::wstring name = c.name;
    EXPECT_EQ(quantdesk::StrategyManager::ParseNameSuffix(name), c.number) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(name, c.base);
  }
  // Each call reserves the name it returns, even though no strategy is added. Releasing 1 makes it
  // the lowest free number again; the next call skips 2, which is still held, and gives 3.
  EXPECT_EQ(manager_.NumberedName(L"Alpha"), L"Alpha");
  EXPECT_EQ(manager_.NumberedName(L"Alpha"), L"Alpha(1)");
  EXPECT_EQ(manager_.NumberedName(L"Alpha"), L"Alpha(2)");
  manager_.ReleaseNameSuffix(L"Alpha(1)");
  EXPECT_EQ(manager_.NumberedName(L"Alpha"), L"Alpha(1)");
  EXPECT_EQ(manager_.NumberedName(L"Alpha"), L"Alpha(3)");
}

TEST_F(StoreTest, ALoadedNumberedNameMarksTheNumbersBelowIt) {
  nlohmann::json doc = nlohmann::json::parse(
      R"J({"nPart":1,"vPart":[{"name":"P"}],"mConfigSize":1,"mConfig":[{"key":"P","ValSize":1,"Val":[{"ConfigName":"Beta(4)"}]}]})J");
  // Loading only "Beta(4)" also takes the plain name and 1 to 3, so numbering goes on at 5 and
  // doesn't fill the gaps.
  manager_.ReadStrategies(doc);
  EXPECT_EQ(manager_.NumberedName(L"Beta"), L"Beta(5)");
  EXPECT_EQ(manager_.NumberedName(L"Beta"), L"Beta(6)");
}

}  // namespace
}  // namespace qdtest
