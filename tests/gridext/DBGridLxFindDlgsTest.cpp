// The find window as a person works it: opened by Ctrl+F over a grid, a
// text typed and found with Enter, and Esc closing it after the search.

#include "tests/grid/GridFixture.h"

#include "gridext/DBGridLxFindDlgs.h"
#include "controls/DBCtrlsLx.h"
#include "gridcore/DBGridLxGrouping.h"
#include "tests/support/LayoutKeys.h"

#include <QApplication>
#include <QTimer>

#include <functional>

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
    // Ctrl+F over the grid opens the find window modal: the key's own call
    // waits while the person works in it. Steps run once the window is the
    // modal one; a window they leave open is cancelled, so a failed step
    // ends the test instead of hanging it. Answers whether the window showed.
    bool OpenByKeys(const std::function<void(TDBGridLxFindDlg*)>& Steps) {
        TDBGridLxOptions o = Grid->OptionsLx();
        o.Include(dghDialogFind);
        Grid->SetOptionsLx(o);
        Grid->SetFocus();
        ProcessEvents();
        bool shown = false;
        QObject scope;
        QTimer person;
        person.setInterval(5);
        QObject::connect(&person, &QTimer::timeout, [&] {
            TDBGridLxFindDlg* dlg = DBGridLxFindDlg();
            if (shown || !dlg || !dlg->HandleAllocated() || QApplication::activeModalWidget() != dlg->Handle() ||
                !dlg->Handle()->isVisible())
                return;
            shown = true;
            QTimer::singleShot(0, &scope, [&, dlg] {
                Steps(dlg);
                if (dlg->ModalResult() == mrNone) dlg->SetModalResult(mrCancel);
            });
        });
        person.start();
        PressKey('F', TShiftState{ssCtrl});
        person.stop();
        ProcessEvents();
        return shown;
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
    bool closedByEsc = false;
    const bool shown = OpenByKeys([&](TDBGridLxFindDlg* dlg) {
        ProcessEvents();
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
        PressKeyTo(dlg->cbText, VK_ESCAPE);
        ProcessEvents();
        closedByEsc = dlg->ModalResult() == mrCancel;  // the modal loop ends on it
    });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(closedByEsc);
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
        const bool shown = OpenByKeys([&](TDBGridLxFindDlg* dlg) {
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
        });
        EXPECT_TRUE(shown);
        EXPECT_FALSE(Shown());
        TearDown();
        Form = nullptr;
        Grid = nullptr;
        Source = nullptr;
    }
}

// Find next: the first search of a setting starts at the first record, the
// next ones go on from the found cell, Ctrl turns the direction round, the
// column choice limits the search and a text searched again stands once in
// the history.
TEST_F(TFindDialogTest, FindNextGoesOnFromTheFoundCellAndCtrlTurnsBack) {
    MakeData(6);
    MakeGrid();
    Grid->SetSelectedIndex(Grid->FindFieldColumn("name")->Index());
    Data->MoveBy(2);
    ASSERT_EQ(Id(), 3);
    const bool shown = OpenByKeys([&](TDBGridLxFindDlg* dlg) {
        ProcessEvents();
        dlg->Handle()->activateWindow();
        dlg->cbText->SetFocus();
        ProcessEvents();
        EXPECT_EQ(dlg->cbFindIn->Text(), QStringLiteral("name"));
        EXPECT_EQ(dlg->cbFindDirection->Text(), QStringLiteral("Все"));
        // The window is the process's one: texts of earlier searches would
        // complete what is typed here.
        dlg->cbText->Items()->Clear();
        dlg->cbText->SelectAll();
        TypeText("n");
        PressKey(VK_RETURN);
        EXPECT_EQ(Id(), 1) << "the first search starts at the first record";
        PressKey(VK_RETURN);
        EXPECT_EQ(Id(), 2) << "then it goes on downwards";
        dlg->cbText->SelectAll();
        TypeText("N");
        PressKey(VK_RETURN);
        EXPECT_EQ(Id(), 1) << "an edited text starts at the first record again";
        PressKey(VK_RETURN);
        PressKey(VK_RETURN);
        EXPECT_EQ(Id(), 3);
        PressKey(VK_RETURN, TShiftState{ssCtrl});
        EXPECT_EQ(Id(), 2) << "Ctrl with \"Все\" searches upwards from the current cell";
        dlg->cbFindDirection->SetFocus();
        ProcessEvents();
        PressKey(VK_UP);  // "Вниз"
        EXPECT_EQ(dlg->cbFindDirection->Text(), QStringLiteral("Вниз"));
        dlg->cbText->SetFocus();
        ProcessEvents();
        PressKey(VK_RETURN, TShiftState{ssCtrl});
        EXPECT_EQ(Id(), 1) << "Ctrl with \"Вниз\" searches upwards";
        EXPECT_EQ(dlg->cbText->Items()->Count(), 1) << "\"n\" and \"N\" stand once";

        // "2": the first record's date holds one, its name does not.
        dlg->cbFindDirection->SetFocus();
        ProcessEvents();
        PressKey(VK_DOWN);  // "Все"
        dlg->cbText->SetFocus();
        ProcessEvents();
        dlg->cbText->SelectAll();
        TypeText("2");
        dlg->cbFindIn->SetFocus();
        ProcessEvents();
        for (int i = 0; i < 4; ++i) PressKey(VK_DOWN);  // past val, flag and d to "<All>"
        EXPECT_EQ(dlg->cbFindIn->Text(), QStringLiteral("<All>"));
        PressKey(VK_RETURN);
        EXPECT_EQ(Id(), 1);
        EXPECT_EQ(Grid->SelectedField()->FieldName(), QStringLiteral("d"));
        for (int i = 0; i < 4; ++i) PressKey(VK_UP);  // back to "name"
        EXPECT_EQ(dlg->cbFindIn->Text(), QStringLiteral("name"));
        PressKey(VK_RETURN);
        EXPECT_EQ(Id(), 2) << "only the chosen column is searched";
        EXPECT_EQ(Grid->SelectedField()->FieldName(), QStringLiteral("name"));
    });
    ASSERT_TRUE(shown);
}

// The window opened beside the grid: Esc in an open list of a combo box
// closes only the list, the next Esc the window.
TEST_F(TFindDialogTest, EscClosesAnOpenListFirstThenTheWindow) {
    MakeData(3);
    MakeGrid();
    Form->Show();
    ProcessEvents();
    DefaultExecuteDBGridLxFindDialog(Grid, QStringLiteral("n"), String(), TColumnFieldsArrLx(), false);
    ASSERT_TRUE(Shown());
    TDBGridLxFindDlg* dlg = DBGridLxFindDlg();
    dlg->Handle()->activateWindow();
    dlg->cbFindIn->SetFocus();
    ProcessEvents();
    PressKey(VK_DOWN, TShiftState{ssAlt});
    ProcessEvents();
    ASSERT_TRUE(dlg->cbFindIn->DroppedDown());
    // The column list can be sized by its grip; the short fixed lists not.
    EXPECT_TRUE(dlg->cbFindIn->PopupListbox()->SizeGrip()->Visible());
    PressKey(VK_ESCAPE);
    ProcessEvents();
    EXPECT_FALSE(dlg->cbFindIn->DroppedDown());
    EXPECT_TRUE(Shown());
    dlg->cbFindDirection->SetFocus();
    ProcessEvents();
    PressKey(VK_DOWN, TShiftState{ssAlt});
    ProcessEvents();
    ASSERT_TRUE(dlg->cbFindDirection->DroppedDown());
    EXPECT_FALSE(dlg->cbFindDirection->PopupListbox()->SizeGrip()->Visible());
    PressKey(VK_ESCAPE);
    ProcessEvents();
    EXPECT_TRUE(Shown());
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(Shown());
}

// The underlined letters of the window as a person presses them with Alt,
// in the Latin and in the Russian layout (the window system gives the
// layout's letter and the key of the Latin one): a label's takes the
// person to its list, a check box's ticks it, the find button's searches,
// and none of them types into the text.
TEST_F(TFindDialogTest, AltWithAnUnderlinedLetterReachesItsControlInBothLayouts) {
    MakeData(6);
    MakeGrid();
    Grid->SetSelectedIndex(Grid->FindFieldColumn("name")->Index());
    const TLayoutKey sample{'J', 44, "о"}, findIn{'G', 42, "п"}, match{'C', 54, "с"}, view{'V', 55, "м"},
        charCase{'U', 30, "г"}, format{'X', 53, "ч"}, findNext{'Q', 24, "й"};
    const bool shown = OpenByKeys([&](TDBGridLxFindDlg* dlg) {
        ProcessEvents();
        dlg->Handle()->activateWindow();
        dlg->cbText->SetFocus();
        ProcessEvents();
        dlg->cbText->Items()->Clear();
        dlg->cbText->SelectAll();
        TypeText("n4");
        for (const bool russian : {false, true}) {
            SCOPED_TRACE(russian ? "Russian layout" : "Latin layout");
            auto alt = [&](const TLayoutKey& l) {
                PressInLayout(l, russian, TShiftState{ssAlt});
                ProcessEvents();
            };
            alt(findIn);
            EXPECT_TRUE(dlg->cbFindIn->Focused());
            alt(match);
            EXPECT_TRUE(dlg->cbMatchinType->Focused());
            alt(view);
            EXPECT_TRUE(dlg->cbFindDirection->Focused());
            alt(sample);
            EXPECT_TRUE(dlg->cbText->Focused());
            const bool caseBefore = dlg->cbCharCase->Checked(), formatBefore = dlg->cbUseFormat->Checked();
            alt(charCase);
            EXPECT_TRUE(dlg->cbCharCase->Focused());
            EXPECT_NE(dlg->cbCharCase->Checked(), caseBefore);
            alt(format);
            EXPECT_NE(dlg->cbUseFormat->Checked(), formatBefore);
            alt(sample);
            Data->First();
            alt(findNext);
            EXPECT_EQ(Id(), 4);
            EXPECT_EQ(dlg->cbText->Text(), QStringLiteral("n4"));
        }
    });
    ASSERT_TRUE(shown);
}
