// The data-aware edit's picture, read at pixels (image, placeholder, mark of
// an empty required value, right-aligned text, flat border), and its
// in-place mode under a small fake holder.

#include "controls/DBCtrlsLx.h"

#include "platform/db/MemDataSet.h"
#include "platform/gfx/Colors.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/FormFixture.h"
#include "tests/controls/PictureChecks.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

// Each test starts with the focus on a plain edit, because the placeholder, the text alignment and
// the border of the edit under test are checked in its unfocused state. Tests then move the focus
// between Other and the tested edit to compare the two pictures.
class DBEditPaintTest : public TFormFixture {
protected:
    DBEditPaintTest() : TFormFixture(360, 260) {}
    void SetUp() override {
        TFormFixture::SetUp();
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Form->Show();
        // The focus is set only after the form is shown, and the events are run so that it has
        // settled before a test creates its own edit.
        Other->SetFocus();
        ProcessEvents();
    }
    // Left, width and height are fixed, so tests that place several edits keep them apart by Top
    // alone; at 21 pixels high, steps of 30 do not overlap.
    TDBEditLx* NewEdit(int Top) {
        auto* e = new TDBEditLx(Form);
        e->SetParent(Form);
        e->SetBounds(10, Top, 180, 21);
        ProcessEvents();
        return e;
    }
    // The client area of the edit as it shows on the screen.
    static QImage Client(TDBEditLx* Edit) {
        ProcessEvents();
        // The grab holds the whole widget with its border. Cutting off the non-client left and top
        // makes (0, 0) of the result the client origin, so tests can use client coordinates such
        // as TextAreaRect() directly.
        const QImage all = Edit->Handle()->grab().toImage();
        const TNonClient nc = Edit->NonClient();
        return all.copy(nc.Left, nc.Top, Edit->ClientWidth(), Edit->ClientHeight());
    }
    static TColor At(const QImage& I, int X, int Y) { return QColorToColor(I.pixelColor(X, Y)); }
    // Pixels in the columns [X1, X2) that are not the background.
    static int Ink(const QImage& I, int X1, int X2, TColor Background = clWhite) {
        // X1 and X2 are clipped to the image, so a range that reaches past an edge is harmless.
        // The comparison is exact: a softened edge pixel of a letter counts as ink too.
        int n = 0;
        for (int y = 0; y < I.height(); ++y)
            for (int x = std::max(X1, 0); x < std::min(X2, I.width()); ++x)
                if (At(I, x, y) != Background) ++n;
        return n;
    }
    // Counts along the single row Y, which must lie inside the image. Inside the fixture this name
    // hides the CountColor for rectangles, which is why the Snapshot test writes ::CountColor.
    static int CountColor(const QImage& I, int Y, TColor Color) {
        int n = 0;
        for (int x = 0; x < I.width(); ++x)
            if (At(I, x, Y) == Color) ++n;
        return n;
    }
    TEdit* Other = nullptr;
};

TEST_F(DBEditPaintTest, ImageAtTheLeft) {
    TImageList images(Form, 16, 16);
    // Two colours tell the images apart: red is index 0 and blue is index 1, so blue in the
    // picture proves that the index came from the handler.
    for (TColor c : {clRed, clBlue}) {
        TBitmap piece(16, 16);
        FillRect(piece.Canvas(), TRect(0, 0, 16, 16), c);
        images.Add(&piece, nullptr);
    }
    TDBEditLx* e = NewEdit(40);
    e->SetImages(&images);
    // The 16 pixel image takes 20 columns with its free space, and the text area begins exactly
    // where they end.
    EXPECT_EQ(e->ImageWidth(), 20);
    EXPECT_EQ(e->TextAreaRect().Left, 20);
    // With a border metric of 1 this is 16 + 6 + 2 = 24, the figure the last check of this test
    // compares with once the image no longer sets the height.
    EXPECT_EQ(e->Height(), 16 + 6 * GetSystemMetrics(SM_CYBORDER) + 2) << "auto height grows to the image";
    e->SetOnGetImageIndex([](TObject*, int& Index) { Index = 1; });
    const QImage pic = Client(e);
    EXPECT_EQ(At(pic, 10, e->ClientHeight() / 2), clBlue);
    EXPECT_EQ(At(pic, 1, e->ClientHeight() / 2), clWhite) << "2 pixels left free";
    e->EditImage()->SetUseImageHeight(false);
    EXPECT_LT(e->Height(), 24);
}

TEST_F(DBEditPaintTest, PlaceholderOnlyWhileEmptyAndUnfocused) {
    TDBEditLx* e = NewEdit(40);
    e->EmptyDataInfo()->SetText("введите имя");
    EXPECT_EQ(e->EmptyDataInfo()->Font()->Color(), clSilver);
    EXPECT_TRUE(e->EmptyDataInfo()->Font()->Style().Contains(fsItalic));
    // The order of the cases matters little, since each one sets both text and focus; the third
    // moves the focus back to Other, so only its text can hide the placeholder.
    struct TCase {
        const char* Name;
        bool Focus;
        const char* Text;
        bool Shows;
    } cases[] = {
        {"empty", false, "", true},
        {"focused", true, "", false},
        {"with text", false, "x", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        e->SetText(c.Text);
        if (c.Focus) e->SetFocus();
        else Other->SetFocus();
        ProcessEvents();
        EXPECT_EQ(e->EmptyDataInfo()->Showing(), c.Shows);
        const QImage pic = Client(e);
        // Italic silver text shows grey ink far to the right of a one-letter text.
        EXPECT_EQ(Ink(pic, 30, e->ClientWidth()) > 0, c.Shows);
    }
}

TEST_F(DBEditPaintTest, RequiredMarkOnAnEmptyInsertedValue) {
    TMemDataSet ds(Form);
    // The last argument makes the field required; together with the null value of a freshly
    // appended record it gives the state in which the mark is due.
    ds.FieldDefs()->Add("Code", ftWideString, 8, true);
    ds.Open();
    TDataSource src(Form);
    src.SetDataSet(&ds);
    TDBEditLx* e = NewEdit(40);
    e->SetHighlightRequired(true);
    e->SetDataSource(&src);
    e->SetDataField("Code");
    ds.Append();
    // The mark is looked for in the lowest client row only, so letters of the text higher up
    // cannot disturb the count.
    const int bottom = e->ClientHeight() - 1;
    EXPECT_GT(CountColor(Client(e), bottom, clRed), 20) << "a red dotted line";
    // The value is set through the dataset and not through the edit, so the mark can vanish only
    // if the edit follows its data link.
    ds.FieldByName("Code")->SetAsString("A1");
    EXPECT_EQ(CountColor(Client(e), bottom, clRed), 0);
    // Cancel drops the record that holds A1 and Append starts another empty one. The mark would be
    // due again, so its absence below is the handler's doing.
    ds.Cancel();
    ds.Append();
    bool asked = false;
    // The handler runs while Client() has the edit painted. The asked flag shows that it was
    // really consulted, not that the mark was missing for another reason.
    e->OnCheckDrawRequiredState = [&](TObject*, bool& Draw) {
        asked = true;
        Draw = false;
    };
    EXPECT_EQ(CountColor(Client(e), bottom, clRed), 0);
    EXPECT_TRUE(asked);
    ds.Cancel();
}

TEST_F(DBEditPaintTest, RightAlignedTextIsPaintedAtTheRightUntilFocused) {
    TDBEditLx* e = NewEdit(40);
    // The visible button puts its own ink at the right end, so the columns below are limited by
    // TextAreaRect() and not by the client width.
    e->EditButton()->SetVisible(true);
    e->SetAlignment(taRightJustify);
    e->SetText("12345");
    // The text must be short enough to fit in one half of the text area; then ink in the left half
    // means left-aligned and ink in the right half means right-aligned.
    const int half = e->TextAreaRect().Right / 2;
    QImage pic = Client(e);
    EXPECT_EQ(Ink(pic, 0, half), 0);
    EXPECT_GT(Ink(pic, half, e->TextAreaRect().Right), 0);
    e->SetFocus();
    ProcessEvents();
    pic = Client(e);
    EXPECT_GT(Ink(pic, 0, half), 0) << "focused: the window's own left-aligned text";
    // A password edit paints one password character per character.
    Other->SetFocus();
    e->SetPasswordChar(QChar('*'));
    e->SetText("ab");
    pic = Client(e);
    EXPECT_GT(Ink(pic, half, e->TextAreaRect().Right), 0);
}

TEST_F(DBEditPaintTest, FlatBorderRings) {
    TDBEditLx* e = NewEdit(40);
    e->SetFlat(true);
    ProcessEvents();
    // The whole widget is grabbed here, since the rings lie in the border that Client() cuts away.
    // Column 0 is the outer ring, column 1 the inner one, and row 5 keeps clear of the corners.
    const QImage idle = e->Handle()->grab().toImage();
    EXPECT_EQ(QColorToColor(idle.pixelColor(0, 5)), ColorToRGB(clBtnFace));
    EXPECT_EQ(QColorToColor(idle.pixelColor(1, 5)), ColorToRGB(clBtnFace));
    // The border becomes active without focus or mouse, so the second picture differs from the
    // first by this setting alone.
    e->SetAlwaysShowBorder(true);
    EXPECT_TRUE(e->BorderActive());
    ProcessEvents();
    const QImage active = e->Handle()->grab().toImage();
    EXPECT_EQ(QColorToColor(active.pixelColor(0, 5)), ColorToRGB(clBtnShadow)) << "sunken outer edge";
    EXPECT_EQ(QColorToColor(active.pixelColor(1, 5)), ColorToRGB(clBtnFace));
}

TEST_F(DBEditPaintTest, ToolTipForCutText) {
    TDBEditLx* e = NewEdit(40);
    e->SetTooltips(true);
    EXPECT_TRUE(e->TControl::ShowHint()) << "tool tips need the hint machinery";
    // A result of 0 lets the hint appear and 1 refuses it. Cut text gets the tip even without an
    // own hint; text that fits falls back to the own hint if that is switched on, and is refused
    // otherwise.
    struct TCase {
        const char* Text;
        bool Own;
        LRESULT Result;
        bool Tip;
    } cases[] = {
        {"a text far too long to be seen whole in this edit", false, 0, true},
        {"short", false, 1, false},  // no own hint: refused
        {"short", true, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        e->SetText(c.Text);
        e->SetShowHint(c.Own);
        THintInfo info;
        // This preset string shows what the edit did: it stays when the own hint is used, and is
        // replaced by the edit's text when the tool tip takes over.
        info.HintStr = "own hint";
        // Sending the message directly tests the decision without mouse movement or waiting; the
        // next test goes the whole way through the application.
        const LRESULT r = e->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(r, c.Result);
        EXPECT_EQ(info.HintStr == e->Text(), c.Tip);
        if (c.Tip) {
            EXPECT_EQ(info.HintData, e->Font());
            EXPECT_EQ(info.HintPos, e->ClientToScreen(TPoint(0, e->Height())));
        }
    }
    EXPECT_EQ(reinterpret_cast<TFieldDataLinkLx*>(e->Perform(CM_GETDATALINK)), e->DataLink());
}

TEST_F(DBEditPaintTest, ToolTipShowsAfterThePauseOverACutEditWithoutHint) {
    // A person rests the mouse on an edit whose text does not fit; the edit
    // has no Hint of its own. After the hint pause a tool tip window with
    // the whole text stands under the edit.
    Form->SetBounds(100, 100, 360, 260);
    TDBEditLx* e = NewEdit(40);
    e->SetTooltips(true);
    const String text = QStringLiteral("Поверка магазина сопротивлений, протокол номер 1234567");
    e->SetText(text);
    ASSERT_TRUE(e->Hint().isEmpty());
    // The pause belongs to the application and outlives this test, so it is kept for restoring.
    const int savedPause = Application->HintPause();
    Application->SetHintPause(50);
    ASSERT_TRUE(MoveMouseScreen(e->ClientToScreen(TPoint(20, 8))));
    // The hint window and its view are tested for null before visibility is asked, because neither
    // need exist until a hint has been shown.
    const bool shown = WaitFor([] {
        return Application->HintWindow() && Application->HintWindow()->View() &&
               Application->HintWindow()->View()->isVisible();
    });
    // Restored before the assertion below, because a failing ASSERT leaves the test at once.
    Application->SetHintPause(savedPause);
    ASSERT_TRUE(shown);
    THintWindow* tip = Application->HintWindow();
    EXPECT_NE(dynamic_cast<TToolTipsWindow*>(tip), nullptr);
    EXPECT_EQ(tip->Caption(), text);
    QWidget* w = tip->View();
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->mapToGlobal(QPoint(0, 0)), QPoint(e->ClientToScreen(TPoint(0, e->Height())).X,
                                                   e->ClientToScreen(TPoint(0, e->Height())).Y));
    EXPECT_GT(w->width(), e->Width()) << "the whole text is shown";
    {
        // Every line fits inside the tip's text inset (2 pixels a side, one
        // more at the left) within its client area.
        TBitmap probe(1, 1);
        probe.Canvas()->Font()->Assign(e->Font());
        // DT_CALCRECT draws nothing; it keeps this width and stretches the rectangle to the height
        // of the wrapped text. The 5 is 2 + 2 + 1 pixels across, and the 4 below is 2 + 2 pixels
        // down.
        TRect need(0, 0, tip->ClientWidth() - 5, 0);
        DrawText(probe.Canvas(), text, need, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        EXPECT_LE(need.Height(), tip->ClientHeight() - 4);
        // Without word breaking the text gives the height of one line. The wrapped height must be
        // a whole multiple of it: with lines of 13 pixels, two lines give 26 and a remainder of 0.
        TRect oneLine(0, 0, 1000, 0);
        DrawText(probe.Canvas(), text, oneLine, DT_CALCRECT | DT_LEFT | DT_NOPREFIX);
        EXPECT_EQ(need.Height() % oneLine.Height(), 0);
    }
    const String folder = SnapshotFolder();
    if (!folder.isEmpty()) GrabScreen(TRect(100, 100, 600, 260)).save(folder + "/controls_dbedit_tooltip.png");
    // Leaving the edit takes the tip away.
    MoveMouseScreen(Other->ClientToScreen(TPoint(2, 2)));
    EXPECT_FALSE(w->isVisible());
    Application->CancelHint();
}

TEST_F(DBEditPaintTest, Snapshot) {
    // An empty folder name only skips the saving at the end; the pixel checks run either way.
    const String folder = SnapshotFolder();
    TImageList images(Form, 16, 16);
    TBitmap piece(16, 16);
    FillRect(piece.Canvas(), TRect(0, 0, 16, 16), clTeal);
    images.Add(&piece, nullptr);
    TDBEditLx* plain = NewEdit(30);
    plain->SetText("обычный текст");
    TDBEditLx* right = NewEdit(60);
    right->SetAlignment(taRightJustify);
    right->SetText("1 234,50");
    right->EditButton()->SetVisible(true);
    right->EditButtons()->Add()->SetStyle(ebsEllipsisLx);
    TDBEditLx* empty = NewEdit(90);
    empty->EmptyDataInfo()->SetText("введите имя");
    empty->SetHighlightRequired(true);
    TDBEditLx* image = NewEdit(120);
    image->SetImages(&images);
    image->SetOnGetImageIndex([](TObject*, int& Index) { Index = 0; });
    image->SetText("с картинкой");
    TDBEditLx* flat = NewEdit(160);
    flat->SetFlat(true);
    flat->EditButton()->SetVisible(true);
    flat->SetText("плоский");
    ProcessEvents();
    const QImage picture = WindowPicture(Form);
    // Gives the client area of an edit in the coordinates of the form's picture, so that one
    // picture serves the checks of all five edits.
    auto area = [&](TDBEditLx* e) {
        const TPoint p = PicturePoint(Form, e, TPoint(0, 0));
        return TRect(p.X, p.Y, p.X + e->ClientWidth(), p.Y + e->ClientHeight());
    };
    // The placeholder over the mark of the missing value, the image in its
    // colour, each in its own edit.
    EXPECT_GT(CountInk(picture, area(empty), clWindow) - ::CountColor(picture, area(empty), clRed), 10);
    EXPECT_GT(::CountColor(picture, area(empty), clRed), 10);
    EXPECT_EQ(::CountColor(picture, area(plain), clRed), 0);
    // The full image has 16 x 16 = 256 teal pixels, so 100 is a lenient lower bound.
    EXPECT_GE(::CountColor(picture, area(image), clTeal), 100);
    EXPECT_EQ(::CountColor(picture, area(right), clTeal), 0);
    // The right-aligned text ends at the buttons, the plain one starts at the left.
    const TRect r = area(right), p = area(plain);
    // The strip is the 20 columns just left of the buttons. Taking off ButtonWidth() keeps the
    // button faces from being counted as text.
    EXPECT_GT(CountInk(picture, TRect(r.Right - right->ButtonWidth() - 20, r.Top, r.Right - right->ButtonWidth(), r.Bottom),
                       clWindow),
              10);
    EXPECT_EQ(CountInk(picture, TRect(r.Left, r.Top, r.Left + 20, r.Bottom), clWindow), 0);
    EXPECT_GT(CountInk(picture, TRect(p.Left, p.Top, p.Left + 20, p.Bottom), clWindow), 10);
    if (!folder.isEmpty()) {
        EXPECT_FALSE(SaveWindowPicture(Form, folder, "controls_dbedit_states").isEmpty());
    }
}

// ---------------------------------------------------------------- in-place mode

class TFakeHolder : public TCustomControl, public IInplaceEditHolderLx {
public:
    using TCustomControl::TCustomControl;
    bool CanModify = true;
    // Keys are recorded before the holder decides about them, so a key it consumes is listed as
    // well.
    std::vector<Word> KeysSeen;
    std::vector<ushort> CharsSeen;
    int Messages = 0;
    // In screen coordinates, as the interface asks; tests convert from the editor's client area.
    TPoint DownPos;
    Cardinal DownTime = 0;
    bool EditorCanModify(TWinControl*) override { return CanModify; }
    void GetEditorMouseDownInfo(TPoint& ScreenPos, Cardinal& Time) override {
        ScreenPos = DownPos;
        Time = DownTime;
    }
    // Only counts; the message is left unchanged for the editor to handle.
    void EditorWndProc(TWinControl*, TMessage&) override { ++Messages; }
    void EditorKeyDown(TWinControl*, Word& Key, TShiftState) override {
        KeysSeen.push_back(Key);
        // Key is passed by reference, and setting it to 0 marks it as consumed, so the editor's
        // own OnKeyDown is not called for it.
        if (Key == VK_F5) Key = 0;  // the holder keeps F5
    }
    void EditorKeyPress(TWinControl*, WideChar& Key) override { CharsSeen.push_back(Key.unicode()); }
    void EditorKeyUp(TWinControl*, Word&, TShiftState) override {}
};

// The editor sits inside a focusable holder that has the focus when a test begins. That start
// matters for Move, which is expected to take the focus over from the holder and hand it back on
// hiding.
class DBEditInplaceTest : public TFormFixture {
protected:
    DBEditInplaceTest() : TFormFixture(360, 220) {}
    void SetUp() override {
        TFormFixture::SetUp();
        Holder = new TFakeHolder(Form);
        Holder->SetParent(Form);
        Holder->SetBounds(10, 10, 300, 150);
        Holder->SetTabStop(true);
        Editor = new TDBEditLx(Form);
        Editor->SetParent(Holder);
        Editor->SetBorderStyle(bsNone);
        Editor->SetInplaceEditHolder(Holder);
        Form->Show();
        Holder->SetFocus();
        ProcessEvents();
    }
    TFakeHolder* Holder = nullptr;
    TDBEditLx* Editor = nullptr;
};

TEST_F(DBEditInplaceTest, HolderMustSpeakTheInterface) {
    TDBEditLx e(Form);
    // A plain window control compiles as an argument but does not implement the interface, so the
    // refusal has to come at run time as an exception.
    TWinControl plain(Form);
    try {
        e.SetInplaceEditHolder(&plain);
        FAIL() << "accepted";
    } catch (const Exception& ex) {
        EXPECT_EQ(ex.Message(), "InplaceEditHolder have to support IInplaceEditHolderLx interface");
    }
    // The refused call must leave the edit in its normal mode. A null holder, further down, is
    // accepted and ends the in-place mode.
    EXPECT_FALSE(e.InplaceMode());
    EXPECT_TRUE(Editor->InplaceMode());
    Editor->SetInplaceEditHolder(nullptr);
    EXPECT_FALSE(Editor->InplaceMode());
}

TEST_F(DBEditInplaceTest, MoveShowsAndAnEmptyRectangleHides) {
    Editor->Move(TRect(20, 30, 140, 48));
    EXPECT_TRUE(Editor->Visible());
    EXPECT_EQ(Editor->BoundsRect(), TRect(20, 30, 140, 48));
    EXPECT_TRUE(Editor->Focused()) << "the holder had the focus";
    EXPECT_GT(Holder->Messages, 0) << "the holder sees the messages first";
    // A default rectangle is empty, which is the request to hide.
    Editor->Move(TRect());
    EXPECT_FALSE(Editor->Visible());
    EXPECT_TRUE(Holder->Focused()) << "the focus goes back to the holder";
    Editor->UpdateLoc(TRect(0, 0, 100, 18));
    EXPECT_TRUE(Editor->Visible());
    Editor->SetVisible(false);
    EXPECT_FALSE(Editor->Visible());
}

TEST_F(DBEditInplaceTest, HolderDecidesEditingAndSeesKeysFirst) {
    Editor->Move(TRect(20, 30, 140, 48));
    Holder->CanModify = false;
    TypeText("ab");
    EXPECT_EQ(Editor->Text(), "") << "the holder refuses changes";
    // The characters reach the holder even though the text stays unchanged: refusing an edit does
    // not hide the typing from it.
    EXPECT_EQ(Holder->CharsSeen, (std::vector<ushort>{'a', 'b'}));
    Holder->CanModify = true;
    Editor->SetReadOnly(false);  // the holder is asked again
    TypeText("ab");
    EXPECT_EQ(Editor->Text(), "ab");
    int f5 = 0;
    Editor->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        if (Key == VK_F5) ++f5;
    };
    // The handler above counts F5 only if the key arrives there with its code intact; the holder
    // has set it to 0 by then.
    PressKey(VK_F5);
    EXPECT_EQ(f5, 0) << "consumed by the holder";
    EXPECT_EQ(Holder->KeysSeen.back(), VK_F5);
    EXPECT_EQ(Editor->Perform(CM_WANTSPECIALKEY, VK_RETURN), 1) << "Enter is wanted in place";
}

TEST_F(DBEditInplaceTest, SecondPressNearTheHoldersPressIsADoubleClick) {
    Editor->Move(TRect(20, 30, 140, 48));
    int doubles = 0;
    Editor->OnDblClick = [&](TObject*) { ++doubles; };
    // Stands for a first press that landed on the holder before the editor appeared. The editor's
    // press at (6, 6) is one pixel away from it and follows at once, so the two together make a
    // double click.
    Holder->DownPos = Editor->ClientToScreen(TPoint(5, 5));
    Holder->DownTime = GetMessageTime();
    Editor->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(6, 6));
    Editor->Perform(WM_LBUTTONUP, 0, MakeLParam(6, 6));
    EXPECT_EQ(doubles, 1);
    // Only the distance changes: 60 against 6 is 54 pixels apart, while DownTime stays as it was.
    // The count therefore has to remain at 1.
    Holder->DownPos = Editor->ClientToScreen(TPoint(60, 5));  // too far
    Editor->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(6, 6));
    Editor->Perform(WM_LBUTTONUP, 0, MakeLParam(6, 6));
    EXPECT_EQ(doubles, 1);
}

}  // namespace
