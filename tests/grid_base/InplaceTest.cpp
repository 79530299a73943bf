// The cell editor of the base grid: shown on edit, loaded from the grid's
// answers, Enter and Esc, the keys it hands to the grid, read-only cells,
// and its place following the cell.

#include "GridTestWindow.h"

#include "platform/ui/Clipbrd.h"

namespace {

// 10 columns of 64 and 20 rows of 24 in 300 x 200, editing on: cell (c, r)
// starts at (65 c, 25 r) for c, r >= 1 while (1, 1) is the first cell shown.
class GridInplace : public TGridWindowTest {
protected:
    // MakeGrid leaves the form without an active control, so the focus is given last, once editing
    // is on and the texts are there to be loaded.
    void SetUp() override {
        MakeGrid(300, 200, 10, 20, 64, 24);
        Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
        // Only data cells get a text, built from column and row: (2, 3) holds "t23" and (1, 12)
        // holds "t112". With columns below 10, no two cells share a text, so the text alone tells
        // which cell was loaded.
        for (int c = 1; c < 10; ++c)
            for (int r = 1; r < 20; ++r) Grid->Texts[{c, r}] = QString("t%1%2").arg(c).arg(r);
        Focus();
    }
    TInplaceEdit* Editor() { return Grid->InplaceEditor(); }
    void KeyToGrid(Word Key, TShiftState Shift = TShiftState(), const String& Text = String()) {
        TestHooks::PressKeyTo(Grid, Key, Shift, Text);
        TestHooks::ProcessEvents();
    }
    // Needs an editor that exists already, so tests check Shown() before the first key.
    void KeyToEditor(Word Key, TShiftState Shift = TShiftState(), const String& Text = String()) {
        TestHooks::PressKeyTo(Editor(), Key, Shift, Text);
        TestHooks::ProcessEvents();
    }
    // The grid has no editor object until editing first starts, hence the null check before
    // Visible().
    bool Shown() { return Editor() && Editor()->Visible(); }
};

}  // namespace

TEST_F(GridInplace, F2ShowsTheEditorLoadedFromTheGrid) {
    Grid->MaxLength = 5;
    // Written straight into the fields, so no move runs. Current cell and anchor are set together
    // to keep the selection at this one cell.
    Grid->Current() = Grid->Anchor() = TGridCoord(2, 3);
    EXPECT_EQ(Editor(), nullptr);
    KeyToGrid(VK_F2);
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->InplaceCell(), TGridCoord(2, 3));
    EXPECT_EQ(Editor()->Text(), "t23");
    EXPECT_EQ(Editor()->MaxLength(), 5);
    // Left is 2 * 65 = 130 and top 3 * 25 = 75; the size is the bare cell, 64 by 24, without its
    // grid lines.
    EXPECT_EQ(Editor()->BoundsRect(), TRect(130, 75, 194, 99));
    EXPECT_EQ(Editor()->BoundsRect(), Grid->CellDisplayRect(2, 3));
    EXPECT_EQ(Editor()->SelLength(), 0) << "F2 puts the caret at the end";
    // The caret stands behind the three characters of "t23".
    EXPECT_EQ(Editor()->SelStart(), 3);
    EXPECT_TRUE(Editor()->Focused());
    EXPECT_TRUE(Grid->HasInputFocus()) << "the form keeps the grid as its active control";
}

TEST_F(GridInplace, TheMaskComesFromTheGrid) {
    Grid->Mask = "00;1;_";
    Grid->Texts[{1, 1}] = "42";
    // Mask and text are set first because the editor fetches them from the grid as it opens.
    Grid->SetEditorMode(true);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Editor()->EditMask(), "00;1;_");
    EXPECT_EQ(Editor()->Text(), "42");
}

TEST_F(GridInplace, TypingOpensTheEditorAndReplacesTheText) {
    ASSERT_FALSE(Grid->EditorMode());
    KeyToGrid('X', TShiftState(), "x");
    ASSERT_TRUE(Shown());
    // The typed character took the place of the loaded "t11" instead of being added to it.
    EXPECT_EQ(Editor()->Text(), "x");
    ASSERT_FALSE(Grid->Accepted.empty());
    EXPECT_EQ(Grid->Accepted.back().first, TGridCoord(1, 1));
    EXPECT_EQ(Grid->Accepted.back().second, "x") << "every change reaches the grid at once";
    KeyToEditor('Y', TShiftState(), "y");
    // The second key goes to the open editor and is added behind the first, with nothing selected
    // any more.
    EXPECT_EQ(Grid->Accepted.back().second, "xy");
}

// A scanner or a fast typist: the keys after the first wait while the first
// one opens the editor, typed without the program looking between them or
// queued while it is busy. Each character keeps its place.
TEST_F(GridInplace, FastTypingKeepsTheOrderOfTheCharacters) {
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued while busy" : "typed without a pause");
        // Each pass must start with a closed editor, as the case under test is the first key
        // opening it. The second pass also uses another cell, (2, 1).
        Grid->SetEditorMode(false);
        Grid->Current() = Grid->Anchor() = TGridCoord(queued ? 2 : 1, 1);
        Focus();
        ASSERT_FALSE(Shown());
        if (queued) {
            // These are key codes, which are the capital letters; without Shift they arrive as the
            // lower-case text expected below.
            for (const char k : {'Q', 'W', 'E', 'R', 'T', 'Y'}) TestHooks::QueueKeyPress(Word(k));
        } else {
            TestHooks::TypeText("qwerty");
        }
        // Nothing is pumped between the keys, so in the queued pass all six are still waiting when
        // this call starts to deliver them.
        TestHooks::ProcessEvents();
        ASSERT_TRUE(Shown());
        EXPECT_EQ(Editor()->Text().toStdString(), "qwerty");
        EXPECT_EQ(Grid->Accepted.back().second.toStdString(), "qwerty");
    }
}

// Ctrl+A in the editor selects its whole text, with a mask too, and what is
// typed next replaces it.
TEST_F(GridInplace, CtrlASelectsAllAndTypingReplacesIt) {
    struct Case {
        const char* mask;
        const char* text;
        const char* typed;
        const char* shown;
    } cases[] = {{"", "t11", "x", "x"}, {"00;1;_", "42", "7", "7 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // The editor is closed before mask and text change, so that F2 opens it afresh and loads
        // the values of this case.
        Grid->SetEditorMode(false);
        Grid->Mask = c.mask;
        Grid->Texts[{1, 1}] = c.text;
        KeyToGrid(VK_F2);
        ASSERT_TRUE(Shown());
        // Nothing is selected yet, so the selection found below is the work of Ctrl+A.
        ASSERT_EQ(Editor()->SelLength(), 0);
        KeyToEditor('A', TShiftState{ssCtrl});
        EXPECT_EQ(Editor()->SelStart(), 0);
        EXPECT_EQ(Editor()->SelLength(), int(strlen(c.text)));
        TestHooks::TypeText(c.typed);
        TestHooks::ProcessEvents();
        // In the masked case "7" replaces both characters of "42", and the position left open
        // reads as a blank, which gives "7 " and not "72".
        EXPECT_EQ(Editor()->Text().toStdString(), c.shown);
        EXPECT_EQ(Grid->Accepted.back().second.toStdString(), c.shown);
    }
}

TEST_F(GridInplace, EnterTogglesEditorModeAndStoresTheText) {
    KeyToGrid(VK_RETURN);
    ASSERT_TRUE(Shown());
    // Opened with Enter, the editor has its whole text selected, so "q" replaces "t11"; after F2
    // the caret would stand at the end.
    KeyToEditor('Q', TShiftState(), "q");
    const size_t before = Grid->Accepted.size();
    KeyToEditor(VK_RETURN);
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->InplaceCell(), TGridCoord(-1, -1));
    // Closing hands the text over once more, even though typing "q" had already stored it.
    ASSERT_GT(Grid->Accepted.size(), before);
    EXPECT_EQ(Grid->Accepted.back().second, "q");
    EXPECT_TRUE(Grid->Focused()) << "the focus went back to the grid";
    KeyToGrid(VK_RETURN);
    EXPECT_TRUE(Shown());
}

TEST_F(GridInplace, EnterWithTheEditorAlwaysShownSelectsOrDeselects) {
    // With the grid focused, this option brings up the editor at once, with no key pressed.
    Grid->SetOptions(Grid->Options() + TGridOptions{goAlwaysShowEditor});
    ASSERT_TRUE(Shown());
    Editor()->SelectAll();
    KeyToEditor(VK_RETURN);
    // Here Enter does not close the editor but flips the selection: from all selected to a caret
    // at 3, the end of "t11", and with the next Enter back to all three characters.
    EXPECT_EQ(Editor()->SelLength(), 0);
    EXPECT_EQ(Editor()->SelStart(), 3);
    KeyToEditor(VK_RETURN);
    EXPECT_EQ(Editor()->SelLength(), 3);
    EXPECT_TRUE(Shown());
}

TEST_F(GridInplace, EscAndNavigationKeysGoToTheGrid) {
    std::vector<Word> gridKeys;
    // Records what reaches the grid, which shows that a key pressed in the editor was passed on.
    Grid->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { gridKeys.push_back(Key); };
    Grid->SetEditorMode(true);
    KeyToEditor(VK_ESCAPE);
    EXPECT_TRUE(Shown()) << "the base grid keeps the editor on Esc";
    ASSERT_FALSE(gridKeys.empty());
    EXPECT_EQ(gridKeys.back(), VK_ESCAPE);
    // Down is the grid's: without the editor always shown, moving ends editing.
    KeyToEditor(VK_DOWN);
    EXPECT_EQ(Grid->Current(), TGridCoord(1, 2));
    EXPECT_FALSE(Grid->EditorMode());
}

TEST_F(GridInplace, TheEditorFollowsTheCell) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goAlwaysShowEditor});
    ASSERT_TRUE(Shown());
    KeyToEditor(VK_DOWN);
    EXPECT_EQ(Grid->Current(), TGridCoord(1, 2));
    // Row 2 starts at 2 * 25 = 50. The same editor was moved there and loaded again, from "t11" to
    // "t12".
    EXPECT_EQ(Editor()->BoundsRect(), TRect(65, 50, 129, 74));
    EXPECT_EQ(Editor()->Text(), "t12");
    Grid->SetTopRow(2);
    // With row 2 as the first data row, its top is 25, directly below the fixed row.
    EXPECT_EQ(Editor()->BoundsRect(), TRect(65, 25, 129, 49)) << "scrolled one row up";
    Grid->SetColWidths(1, 80);
    // The right edge is 65 + 80 = 145; the left edge stays because column 1 is still the first one
    // shown.
    EXPECT_EQ(Editor()->BoundsRect(), TRect(65, 25, 145, 49)) << "the column grew";
    Snapshot("grid_base_editor");
}

TEST_F(GridInplace, LeftAtTheFirstCharacter) {
    Grid->Current() = Grid->Anchor() = TGridCoord(3, 1);
    Grid->SetEditorMode(true);
    ASSERT_TRUE(Shown());
    KeyToEditor(VK_HOME);
    KeyToEditor(VK_LEFT);
    EXPECT_EQ(Grid->Current(), TGridCoord(3, 1)) << "the caret stays in the editor";
    EXPECT_TRUE(Shown());

    // With the editor always shown, Left at the left side is the grid's
    // (Home there would be too: it would go to the first column).
    Grid->SetOptions(Grid->Options() + TGridOptions{goAlwaysShowEditor});
    // The caret has to be at the very left, for only there does Left leave the editor.
    Editor()->SetSelStart(0);
    KeyToEditor(VK_LEFT);
    EXPECT_EQ(Grid->Current(), TGridCoord(2, 1));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Editor()->Text(), "t21");
}

TEST_F(GridInplace, MaxLengthMinusOneMakesTheEditorReadOnly) {
    Grid->MaxLength = -1;
    // Gives the paste below something to insert; with nothing to paste, an unchanged text would
    // prove little.
    Clipboard()->SetAsText("pasted");
    Grid->SetEditorMode(true);
    ASSERT_TRUE(Shown());
    const size_t before = Grid->Accepted.size();
    KeyToEditor('Q', TShiftState(), "q");
    KeyToEditor(VK_BACK);
    KeyToEditor(VK_HOME);
    KeyToEditor(VK_DELETE);
    Editor()->SelectAll();
    // These messages change the text without any key, so they check that read-only holds on that
    // path too.
    Editor()->Perform(WM_PASTE);
    Editor()->Perform(WM_CUT);
    Editor()->Perform(WM_CLEAR);
    EXPECT_EQ(Editor()->Text(), "t11");
    EXPECT_EQ(Grid->Accepted.size(), before);

    Grid->MaxLength = 0;
    // The limit is read when the editor is loaded, so the new MaxLength takes effect through this
    // reset.
    Grid->ResetInplaceEditor();
    KeyToEditor('Q', TShiftState(), "q");
    EXPECT_EQ(Editor()->Text(), "q") << "reloaded: writable again";
}

TEST_F(GridInplace, RefusedCharactersBeep) {
    Grid->DigitsOnly = true;
    Grid->SetEditorMode(true);
    ASSERT_TRUE(Shown());
    // With all selected, a character let through would replace the text. The selection must also
    // survive the refusal, since "7" then replaces all of "t11".
    Editor()->SelectAll();
    // Beeps are compared with this starting count, so earlier ones do not matter.
    const int beeps = MessageBeepCount();
    KeyToEditor('A', TShiftState(), "a");
    EXPECT_EQ(Editor()->Text(), "t11");
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    KeyToEditor('7', TShiftState(), "7");
    EXPECT_EQ(Editor()->Text(), "7");
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
}

TEST_F(GridInplace, LosingTheFocusHidesTheEditorButKeepsEditorMode) {
    Grid->SetEditorMode(true);
    ASSERT_TRUE(Shown());
    // The message is sent by hand, so no other control is needed to take the focus. Editor mode
    // stays set, and that is what lets the editor return with WM_SETFOCUS.
    Grid->Perform(WM_KILLFOCUS, 0);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(Grid->EditorMode());
    Grid->Perform(WM_SETFOCUS, 0);
    EXPECT_TRUE(Shown());
}

TEST_F(GridInplace, AFailingAcceptStillHidesTheEditor) {
    Grid->SetEditorMode(true);
    ASSERT_TRUE(Shown());
    Grid->FailAccept = true;
    // Closing hands over the text, where the test grid throws. The exception must reach the
    // caller, yet the editor is hidden and its cell reset to (-1, -1).
    EXPECT_THROW(Grid->SetEditorMode(false), Exception);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->InplaceCell(), TGridCoord(-1, -1));
    // Switched off again so that a hand-over while the form is torn down does not throw.
    Grid->FailAccept = false;
}

TEST_F(GridInplace, APressOnTheEditorSoonAfterThePressOnTheGridIsADoubleClick) {
    Grid->SetEditorMode(true);
    ASSERT_TRUE(Shown());
    int doubles = 0;
    Grid->OnDblClick = [&](TObject*) { ++doubles; };
    // Pretends that the grid was pressed 100 milliseconds ago, the press that would have opened
    // the editor; the editor's own press then counts as the second one.
    Editor()->FClickTime = GetMessageTime() - 100;
    Editor()->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(5, 5));
    Editor()->Perform(WM_LBUTTONUP, 0, PointToLParam(5, 5));
    EXPECT_EQ(doubles, 1);
    // The time is used up by the double click, which is why the second press below is not counted
    // again.
    EXPECT_EQ(Editor()->FClickTime, 0u);
    Editor()->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(5, 5));
    Editor()->Perform(WM_LBUTTONUP, 0, PointToLParam(5, 5));
    EXPECT_EQ(doubles, 1) << "the next press is a plain one";
    // The grid notes the time of every press on it.
    Grid->Perform(WM_RBUTTONDOWN, MK_RBUTTON, PointToLParam(150, 60));
    Grid->Perform(WM_RBUTTONUP, 0, PointToLParam(150, 60));
    // A press with the right button sets the time too, and it lands in the hidden-or-shown
    // editor's field directly from the grid.
    EXPECT_EQ(Editor()->FClickTime, GetMessageTime());
}
