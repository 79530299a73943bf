// The simple filter dialog's form as it opens over a column: its font, the
// value boxes where the hidden markers stand, and a lone "%" read back.

#include "tests/grid/GridFixture.h"

#include "controls/DBCtrlsLx.h"
#include "grid/DBGridLxFilterRow.h"
#include "gridext/DBGridLxSimpleFilterDlg.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/StdCtrls.h"

namespace {
class TSimpleFilterDialogTest : public TGridTest {};
}  // namespace

TEST_F(TSimpleFilterDialogTest, OpensWithItsFontAndItsValueBoxesInPlace) {
    MakeData(3);
    MakeGrid();
    TColumnLx* name = Grid->FindFieldColumn("name");
    // A pattern of "%" alone: a "contains" of nothing.
    name->STFilter()->SetExpressionStr("~%");
    auto* dlg = new TDBGridLxSimpleFilterDialog(Form);
    dlg->Column = name;
    dlg->Init();
    dlg->Show();
    TestHooks::ProcessEvents();
    EXPECT_EQ(dlg->Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(dlg->ComboBox1->Items()->Strings(dlg->ComboBox1->ItemIndex()), QStringLiteral("содержит"));
    EXPECT_EQ(dlg->DBComboBoxLx1->Text(), "");
    // The markers stay hidden; the value boxes stand where they are.
    for (TControl* hidden : std::initializer_list<TControl*>{dlg->Edit1, dlg->Edit2, dlg->DBDateTimeEditLx1,
                                                              dlg->DBDateTimeEditLx2, dlg->DBNumberEditLx1,
                                                              dlg->DBNumberEditLx2})
        EXPECT_FALSE(hidden->Visible());
    EXPECT_TRUE(dlg->DBComboBoxLx1->Visible());
    EXPECT_EQ(TPoint(dlg->DBComboBoxLx1->Left(), dlg->DBComboBoxLx1->Top()), TPoint(dlg->Edit1->Left(), dlg->Edit1->Top()));
    EXPECT_EQ(TPoint(dlg->DBComboBoxLx2->Left(), dlg->DBComboBoxLx2->Top()), TPoint(dlg->Edit2->Left(), dlg->Edit2->Top()));
    delete dlg;
}
