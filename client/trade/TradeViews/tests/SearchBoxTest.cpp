// The log view's search box on a shown form: what Return, the clear button
// and the history list do, with and without an owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "Edits.h"
#include "Lists.h"
#include "SearchBox.h"

namespace tvtest {
namespace {

using tradeviews::TSearchBox;

struct Searches {
  std::vector<std::wstring> texts;  // the entry's text at each search
};

class SearchBoxTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    box = new TSearchBox();
    box->SetPos(20, 20);
    box->SetSize(200, 24);
    form->AddInline(box);
    box->Owner = &seen;
    box->OnSearch = [](void* owner, TSearchBox* b) {
      static_cast<Searches*>(owner)->texts.push_back(TextOf(b->Edit()));
    };
    Pump();
  }
  void Search(const std::wstring& text) {
    box->Edit()->SetFocus();
    Pump();
    box->Edit()->SetText(text.c_str());
    Key(VK_RETURN);
  }
  TSearchBox* box = nullptr;
  Searches seen;
};

TEST_F(SearchBoxTest, ReturnSearchesAndKeepsTheLastThreeTexts) {
  Search(L"");
  EXPECT_EQ(seen.texts, std::vector<std::wstring>{L""});
  EXPECT_TRUE(box->History().empty()) << "an empty search adds nothing";

  for (const wchar_t* text : {L"A", L"B", L"A"}) Search(text);
  EXPECT_EQ(box->History(), (std::vector<std::wstring>{L"B", L"A"}));
  EXPECT_EQ(box->HistoryList()->Strings, (std::vector<std::wstring>{L"A", L"B"})) << "newest first";
  EXPECT_FALSE(box->PopupForm()->IsShow()) << "a search hides the history";
  EXPECT_FALSE(box->Edit()->IsFocus());

  for (const wchar_t* text : {L"C", L"D"}) Search(text);
  EXPECT_EQ(box->History().size(), 4u);
  EXPECT_EQ(box->HistoryList()->Strings, (std::vector<std::wstring>{L"D", L"C", L"A"}));
}

TEST_F(SearchBoxTest, TheClearButtonSearchesAgainEvenWhenEmpty) {
  Search(L"cu");
  const D2D_RECT_F r = box->ClearRect();
  const int x = 20 + int((r.left + r.right) / 2), y = 20 + int((r.top + r.bottom) / 2);
  Click(x, y);
  EXPECT_EQ(TextOf(box->Edit()), L"");
  Click(x, y);
  EXPECT_EQ(seen.texts, (std::vector<std::wstring>{L"cu", L"", L""}));
}

TEST_F(SearchBoxTest, AFocusedEntryShowsTheHistoryAndAPickSearchesIt) {
  Search(L"rb2310");
  box->Edit()->SetFocus();
  Pump();
  ASSERT_TRUE(box->PopupForm()->IsShow());
  int fx = 0, fy = 0, px = 0, py = 0;
  form->GetPos(fx, fy);
  box->PopupForm()->GetPos(px, py);
  EXPECT_EQ(px, fx + 20);
  EXPECT_EQ(py, fy + 20 + 24 + 1) << "one unit below the box";
  ClickOn(box->PopupForm(), 30, 12);
  EXPECT_EQ(seen.texts.back(), L"rb2310");
  EXPECT_EQ(seen.texts.size(), 2u);
}

TEST_F(SearchBoxTest, WithoutAnOwnerReturnOnlyRedraws) {
  box->Owner = nullptr;
  box->Edit()->SetFocus();
  Pump();
  box->Edit()->SetText(L"x");
  Key(VK_RETURN);
  EXPECT_TRUE(seen.texts.empty());
  EXPECT_TRUE(box->History().empty());
  EXPECT_TRUE(box->PopupForm()->IsShow()) << "the history stays";
}

}  // namespace
}  // namespace tvtest
