// The find window as a person works it: opened by Ctrl+F over a grid, a
// text typed and found with Enter, and Esc closing it after the search.

#include "tests/grid/GridFixture.h"

#include "gridext/DBGridLxFindDlgs.h"
#include "controls/DBCtrlsLx.h"
#include "gridext/DBGridLxGrouping.h"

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
    void OpenByKeys() {
        TDBGridLxOptions o = Grid->OptionsLx();
        o.Include(dghDialogFind);
        Grid->SetOptionsLx(o);
        Grid->SetFocus();
        ProcessEvents();
        PressKey('F', TShiftState{ssCtrl});
    }
};

// A memory table that shows its records as a tree, or not.
class TTreeShowingTable : public TMemTableLx {
public:
    explicit TTreeShowingTable(bool Tree) : TMemTableLx(nullptr), FTree(Tree) {}
    bool TreeModeActive() const override { return FTree; }

private:
    bool FTree;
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

// The row for the tree range is there only while the grid's records are
// shown as a tree; without it the window ends above that row.
TEST_F(TFindDialogTest, TreeRangeRowOnlyForRecordsShownAsTree) {
    struct Case {
        const char* name;
        bool memTable;
        bool tree;
    } cases[] = {{"ordinary", false, false}, {"memtable_flat", true, false}, {"memtable_tree", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.memTable) {
            Data = new TTreeShowingTable(c.tree);
            Data->FieldDefs()->Add("id", ftInteger);
            Data->FieldDefs()->Add("name", ftWideString, 20);
            Data->Open();
            for (int i = 1; i <= 4; ++i) {
                Data->Append();
                Data->FieldByName("id")->SetAsInteger(i);
                Data->FieldByName("name")->SetAsString(QStringLiteral("n%1").arg(i));
                Data->Post();
            }
            Data->First();
        } else {
            MakeData(4);
        }
        MakeGrid();
        OpenByKeys();
        ASSERT_TRUE(Shown());
        TDBGridLxFindDlg* dlg = DBGridLxFindDlg();
        QWidget* range = dlg->dbcTreeFindRange->Handle();
        EXPECT_EQ(dlg->Label4->Visible(), c.tree);
        EXPECT_EQ(range->isVisible(), c.tree);
        const TRect win = ScreenRectOfWidget(dlg->Handle());
        const TRect at = ScreenRectOfWidget(range);
        if (c.tree) {
            // The whole row lies inside the window, seen there on the screen.
            EXPECT_LE(at.Bottom, win.Bottom);
            EXPECT_EQ(TestHooks::WindowAtScreen(TPoint((at.Left + at.Right) / 2, (at.Top + at.Bottom) / 2)),
                      dlg->Handle());
            EXPECT_EQ(dlg->dbcTreeFindRange->Text(), QStringLiteral("Во всех ветвях"));
        } else {
            EXPECT_EQ(dlg->ClientHeight(), dlg->dbcTreeFindRange->Top());
        }
        const String folder = SnapshotFolder();
        if (!folder.isEmpty())
            TestHooks::GrabScreen(TRect(win.Left, win.Top, win.Right, win.Bottom + 40))
                .save(folder + QStringLiteral("/find_window_") + QString::fromUtf8(c.name) + QStringLiteral(".png"));
        dlg->Hide();
        TearDown();
        Form = nullptr;
        Grid = nullptr;
        Source = nullptr;
    }
}
