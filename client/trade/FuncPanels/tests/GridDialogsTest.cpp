// The column and colour dialogs: what the receiver reads on OK, and that
// nothing reaches it on Cancel.
#include "GridDialogs.h"
#include "Harness.h"

namespace {

using funcpanels::DialogForm;

// Builds a column whose unnamed fields are zero, Flag among them. At most 20 characters of the
// name are copied, one by one, because wchar_t and char16_t differ in size on Linux.
korvane::PlateColumn Column(std::uint8_t id, const wchar_t* name, std::uint8_t visible) {
  korvane::PlateColumn c{};
  c.FieldId = id;
  for (size_t i = 0; name[i] != 0 && i < 20; ++i) c.Name[i] = char16_t(name[i]);
  c.Width = 80;
  c.Visible = visible;
  return c;
}

class GridDialogsTest : public fptest::Test {};

TEST_F(GridDialogsTest, ColumnDialogHandsBackOrderShownAlignmentAndAllPlates) {
  auto* dlg = new funcpanels::ColumnConfigDlg(nullptr);
  const korvane::PlateColumn columns[] = {Column(1, L"Code", 1), Column(7, L"Last", 1), Column(9, L"Volume", 0)};
  dlg->SetColumns(columns, 3);
  dlg->SetTitle(L"Columns of the plate");
  // The receiver gets this back as its untyped owner pointer, so it has to outlive the dialog's
  // run.
  struct Got {
    std::vector<korvane::PlateColumn> columns;
    bool all = false;
    int calls = 0;
  } got;
  dlg->SetReceiver(&got, [](void* owner, korvane::IColumnConfig* d) {
    auto* g = static_cast<Got*>(owner);
    ++g->calls;
    for (int i = 0; i < d->GetColumnCount(); ++i) {
      korvane::PlateColumn c{};
      d->GetColumn(i, &c);
      g->columns.push_back(c);
    }
    g->all = d->AppliesToAllPlates();
  });
  fptest::Then([&](DialogForm*) {
    // Rows are taken as 22 high, so y = 22 * 2 + 10 = 54 falls within the third row, from 44 to
    // 66.
    fptest::ClickAt(dlg->Rows(), 20, 22 * 2 + 10);  // Volume
    // Volume came in with Visible 0, so one click turns it to 1.
    fptest::Click(dlg->ShownBox());                // shown again
    fptest::Click(dlg->AlignButton(2));            // right
    vorntest::RunUntilIdle();
    // Moves the selected row up one place each time: Code, Last, Volume becomes Code, Volume, Last
    // and then Volume, Code, Last. The field ids are therefore expected as 9, 1, 7.
    dlg->Move(-1);
    dlg->Move(-1);                                 // first
    fptest::Click(dlg->AllPlatesBox());
    vorntest::RunUntilIdle();
    fptest::Shot(dlg, "columns");
    fptest::Click(dlg->OkButton());
  });
  dlg->Show();
  ASSERT_EQ(got.calls, 1);
  ASSERT_EQ(got.columns.size(), 3u);
  EXPECT_EQ(got.columns[0].FieldId, 9) << "byte 0 kept with its column";
  EXPECT_EQ(got.columns[0].Visible, 1);
  // Was 0 in Column; the third alignment button, index 2, sets it to 2.
  EXPECT_EQ(got.columns[0].Flag, 2);
  EXPECT_EQ(got.columns[0].Width, 80);
  EXPECT_EQ(got.columns[1].FieldId, 1);
  EXPECT_EQ(got.columns[2].FieldId, 7);
  EXPECT_TRUE(got.all);
}

TEST_F(GridDialogsTest, ColourDialogGivesRgbOnOkOnly) {
  struct Got {
    std::uint32_t colour = 0;
    int calls = 0;
  } got;
  // Both dialogs below share this receiver and the same Got, so a call made by the cancelled one
  // would raise the count to 2.
  auto receiver = [](void* owner, korvane::IChooseColor* d) {
    auto* g = static_cast<Got*>(owner);
    ++g->calls;
    g->colour = d->GetColour();
  };
  auto* dlg = new funcpanels::ChooseColorDlg(nullptr);
  dlg->SetReceiver(&got, receiver);
  // Read back in the step as 0x123456, before anything is typed.
  dlg->SetColour(0xFF123456);  // the top byte is not a colour
  std::uint32_t preset = 0;
  fptest::Then([&](DialogForm* form) {
    preset = dlg->GetColour();
    dlg->HexField()->SetText(L"#E0352B");
    fptest::Shot(dlg, "colour");
    // Return acts as OK, and the receiver then reads the typed colour as 0xE0352B.
    fptest::Key(form, VK_RETURN);
  });
  dlg->Show();
  EXPECT_EQ(preset, 0x123456u);
  EXPECT_EQ(got.calls, 1);
  EXPECT_EQ(got.colour, 0xE0352Bu);
  vorntest::RunUntilIdle();

  auto* cancelled = new funcpanels::ChooseColorDlg(nullptr);
  cancelled->SetReceiver(&got, receiver);
  fptest::Then([&](DialogForm* form) { fptest::Key(form, VK_ESCAPE); });
  cancelled->Show();
  EXPECT_EQ(got.calls, 1);

  std::uint32_t v = 0;
  // The # may be left out and small letters are accepted. The two refused below have five digits,
  // and six characters of which the last, G, is not a hex digit.
  EXPECT_TRUE(funcpanels::ParseHexColour(L"00ff80", &v));
  EXPECT_EQ(v, 0x00FF80u);
  EXPECT_FALSE(funcpanels::ParseHexColour(L"#12345", &v));
  EXPECT_FALSE(funcpanels::ParseHexColour(L"#12345G", &v));
}

}  // namespace
