// The factory: the plug-in hands it out for "9.5.1.1" only; slots that come
// with the quote and chart dialogs answer null; calls off the UI thread are
// refused and logged; shared objects are one per process.
#include <dlfcn.h>

#include <thread>

#include "Factory.h"
#include "Harness.h"

namespace {

class FactoryTest : public fptest::Test {};

TEST_F(FactoryTest, PluginAnswersItsVersionOnly) {
  const std::string path = std::string(KORVANE_DIST) + "/plugins/FuncPanels/FuncPanels.so";
  // RTLD_NOW binds the plug-in's undefined functions at load, so a missing one fails here with
  // dlerror's text instead of at some later call. RTLD_LOCAL keeps its symbols out of the lookup
  // for libraries loaded afterwards.
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  // dlsym gives an untyped pointer, so nothing checks this signature. It has to match the exported
  // function exactly: one wide string in, an untyped pointer out.
  auto create = reinterpret_cast<void* (*)(const wchar_t*)>(dlsym(lib, "CreatePluginApi"));
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create(L"9.5.1.0"), nullptr);
  EXPECT_EQ(create(nullptr), nullptr);
  auto* factory = static_cast<korvane::IFuncFactory*>(create(L"9.5.1.1"));
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(create(L"9.5.1.1"), factory) << "one factory";
  // These entries are only looked up, not called; the test asks that the names are exported.
  for (const char* entry : {"OnPluginLoad", "OnPluginInit", "FreePluginApi", "OnPluginFree"})
    EXPECT_NE(dlsym(lib, entry), nullptr) << entry;
  // Libraries stay loaded, as the loader keeps them.
}

TEST_F(FactoryTest, LaterSlotsAnswerNullAndSharedObjectsAreOne) {
  korvane::IFuncFactory* f = funcpanels::Factory();
  EXPECT_EQ(f->GetMessageBox(), f->GetMessageBox());
  EXPECT_EQ(f->GetSaveFileSel(), f->GetSaveFileSel());
  EXPECT_EQ(f->GetOpenFile(), f->GetOpenFile());
  EXPECT_EQ(f->Reserved29(), nullptr);
}

TEST_F(FactoryTest, CallsOffTheUiThreadAreRefusedAndLogged) {
  vorntest::RunUntilIdle();
  korvane::IFuncFactory* f = funcpanels::Factory();
  // Filled by the other thread alone and read only after join, so it needs no lock.
  std::vector<const void*> got;
  std::thread other([&] {
    got.push_back(f->GetMessageBox());
    got.push_back(f->CreateBaseFrm(nullptr, 0));
    got.push_back(f->CreateContractSel(nullptr));
    got.push_back(f->CreateTradeSelContract(nullptr, 0));
    got.push_back(f->CreateColumnConfig(nullptr));
    got.push_back(f->CreateChooseColor(nullptr));
    got.push_back(f->GetSaveFileSel());
    got.push_back(f->GetTextFormat(12));
  });
  other.join();
  for (const void* p : got) EXPECT_EQ(p, nullptr);
  // A refused create call must also leave no half-made dialog behind.
  EXPECT_TRUE(funcpanels::LiveDialogs().empty());
  int refusals = 0;
  // The comparison adds 0 or 1, so this counts lines, not matches within a line. The thread makes
  // eight calls, and each is expected to log one refusal.
  for (const std::string& line : fptest::LogLines()) refusals += line.find("off the UI thread") != std::string::npos;
  EXPECT_EQ(refusals, 8);
}

}  // namespace

#include "FakeFuncPanels.h"

namespace {

// Scripted answers are handed out in the order given, one per box: 1, then 4, then 0 once none is
// left. Paths work the same way: the save chooser takes the only one, so the open chooser gives an
// empty path.
TEST_F(FactoryTest, TheSharedFakeScriptsAnswersAndPathsAndTracesEveryCall) {
  fakes::FakeFuncPanels fake;
  korvane::IFuncFactory* f = fake.Api();
  fake.ScriptBoxAnswer(1);
  fake.ScriptBoxAnswer(4);
  fake.ScriptPath(L"/tmp/orders.csv");
  korvane::TMessageBox* box = f->GetMessageBox();
  EXPECT_EQ(box->Show(nullptr, L"Cancel all?", L"Orders", nullptr, 1, nullptr, 0), 1);
  EXPECT_EQ(box->Show(nullptr, L"Again?", L"Orders", nullptr, 1, nullptr, 0), 4);
  EXPECT_EQ(box->Show(nullptr, L"Done", L"Orders", nullptr, 0, nullptr, 0), 0) << "script used up";
  // Filled beforehand so that a Show that leaves the buffer alone is noticed. The second chooser
  // likewise has to clear the path the first one wrote.
  wchar_t path[64] = L"junk";
  f->GetSaveFileSel()->Show(path, 64, nullptr, L"orders", L".csv", '0');
  EXPECT_EQ(std::wstring(path), L"/tmp/orders.csv");
  f->GetOpenFile()->Show(path, 64, nullptr, L"", L".txt");
  EXPECT_EQ(std::wstring(path), L"");
  korvane::IBaseFrm* frame = f->CreateBaseFrm(nullptr, 0);
  ASSERT_NE(frame, nullptr);
  frame->SetSize(200, 150);
  int w = 0, h = 0;
  frame->GetSize(&w, &h);
  EXPECT_EQ(w, 200);
  // The calls on the frame itself (SetSize, GetSize, Destroy) are not in the trace expected below,
  // which ends with CreateBaseFrm.
  frame->Destroy();
  vorntest::RunUntilIdle();
  EXPECT_EQ(fake.BoxTexts(), (std::vector<std::wstring>{L"Cancel all?", L"Again?", L"Done"}));
  EXPECT_EQ(fake.Calls(), (std::vector<std::string>{"GetMessageBox", "TMessageBox::Show", "TMessageBox::Show",
                                                     "TMessageBox::Show", "GetSaveFileSel", "TSaveFileSel::Show",
                                                     "GetOpenFile", "TOpenFile::Show", "CreateBaseFrm"}));
}

}  // namespace
