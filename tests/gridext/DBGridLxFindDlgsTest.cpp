// The find window as a person works it: opened by Ctrl+F over a grid, a
// text typed and found with Enter, and Esc closing it after the search.

#include "tests/grid/GridFixture.h"

#include "gridext/DBGridLxFindDlgs.h"
#include "controls/DBCtrlsLx.h"

using namespace TestHooks;

namespace {

class TFindDialogTest : public TGridTest {
protected:
    void TearDown() override {
        if (TDBGridLxFindDlg* dlg = DBGridLxFindDlg()) dlg->Hide();
        TGridTest::TearDown();
    }
    bool Shown() {
        ProcessEvents();
        TDBGridLxFindDlg* dlg = DBGridLxFindDlg();
        return dlg && dlg->Handle()->isVisible();
    }
    int Id() { return Data->FieldByName("id")->AsInteger(); }
};

}  // namespace

TEST_F(TFindDialogTest, EnterFindsAndEscThenCloses) {
    MakeData(6);
    MakeGrid();
    TDBGridLxOptions o = Grid->OptionsLx();
    o.Include(dghDialogFind);
    Grid->SetOptionsLx(o);
    Grid->SetSelectedIndex(Grid->FindFieldColumn("name")->Index());
    Grid->SetFocus();
    ProcessEvents();
    PressKey('F', TShiftState{ssCtrl});
    ASSERT_TRUE(Shown());
    TDBGridLxFindDlg* dlg = DBGridLxFindDlg();
    EXPECT_EQ(dlg->ActiveControl(), dlg->cbText);
    dlg->Handle()->activateWindow();
    dlg->cbText->SetFocus();
    ProcessEvents();
    TypeText("n4");
    EXPECT_TRUE(dlg->cbText->Modified());
    PressKey(VK_RETURN);
    EXPECT_EQ(Id(), 4);
    EXPECT_FALSE(dlg->cbText->Modified());
    // The text was searched: Esc closes the window.
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Id(), 4);
}
