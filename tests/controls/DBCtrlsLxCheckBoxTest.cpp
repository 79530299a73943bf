// The data-aware check box: states from and to fields through the value
// lists, the click order, keys, the value of its own, and its picture.

#include "controls/DBCtrlsLx.h"

#include "platform/db/MemDataSet.h"
#include "platform/gfx/Colors.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/FormFixture.h"
#include "tests/controls/PictureChecks.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

// Items are compared without regard to case, Cyrillic included, and without the blanks around
// them. An empty text matches an empty list or an empty item: "No;" ends in one after the
// separator, while "No" has none.
TEST(DBCheckBoxValueList, Membership) {
    const struct {
        const char* List;
        const char* Text;
        bool In;
    } cases[] = {
        {"Yes;Y;1", "yes", true}, {"Yes; Y ;1", "y", true}, {"Yes;Y;1", "no", false},
        {"No;", "", true},        {"", "", true},           {"No", "", false},
        {"Да;Нет", "да", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueInListLx(QString::fromUtf8(c.List), QString::fromUtf8(c.Text)), c.In) << c.List << "|" << c.Text;
}

// Lets a test call PaintWindow on an image of its own, so the drawing can be examined pixel by
// pixel without a picture of the whole form.
class TPaintableCheckBox : public TDBCheckBoxLx {
public:
    using TDBCheckBoxLx::TDBCheckBoxLx;
    QImage PaintToImage() {
        QImage image(Width(), Height(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and the tests count everything that is not white as
        // drawn.
        image.fill(Qt::white);
        TCanvas canvas;
        canvas.Attach(&image);
        PaintWindow(&canvas);
        // The canvas lets go of the image before it is returned, so nothing is left attached to
        // it.
        canvas.Detach();
        return image;
    }
};

// Each test starts with one posted record, "yes" and True, and a box that is not yet bound to it.
// Tests that need a field call Bind; the others see the box keep a value of its own.
class DBCheckBoxTest : public TFormFixture {
protected:
    DBCheckBoxTest() : TFormFixture(300, 200) {}
    void SetUp() override {
        // The base class has to run first, since everything below is created on Form.
        TFormFixture::SetUp();
        DataSet = new TMemDataSet(Form);
        DataSet->FieldDefs()->Add("Answer", ftWideString, 10);
        DataSet->FieldDefs()->Add("Flag", ftBoolean);
        DataSet->Open();
        DataSet->Append();
        DataSet->FieldByName("Answer")->SetAsString("yes");
        DataSet->FieldByName("Flag")->SetAsBoolean(true);
        // Posting returns the data set to browsing, so a later edit state can only come from the
        // test itself.
        DataSet->Post();
        Source = new TDataSource(Form);
        Source->SetDataSet(DataSet);
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Box = new TPaintableCheckBox(Form);
        Box->SetParent(Form);
        Box->SetBounds(10, 40, 120, 17);
        Box->SetCaption("&Годен");
        Form->Show();
        // The focus starts on the other control, so a test can see the box gain it by a click and
        // lose it again.
        Other->SetFocus();
        ProcessEvents();
    }
    void Bind(const char* FieldName) {
        Box->SetDataSource(Source);
        Box->SetDataField(FieldName);
    }
    TMemDataSet* DataSet = nullptr;
    TDataSource* Source = nullptr;
    TEdit* Other = nullptr;
    TPaintableCheckBox* Box = nullptr;
};

// The stored "yes" matches the item "Yes" because case is ignored. Reading accepts any item of a
// list, but writing uses only the first, so a record holding "Y" or "1" would be read as checked
// too.
TEST_F(DBCheckBoxTest, StringFieldThroughTheValueLists) {
    Box->SetValueChecked("Yes;Y;1");
    Box->SetValueUnchecked("No;N;0");
    Bind("Answer");
    EXPECT_EQ(Box->State(), cbChecked);
    Box->SetChecked(false);
    EXPECT_EQ(DataSet->FieldByName("Answer")->AsString(), "No") << "the first item is written";
    Box->SetChecked(true);
    EXPECT_EQ(DataSet->FieldByName("Answer")->AsString(), "Yes");
    // The field is changed directly here, without going through the box, to show that the box
    // follows its field.
    DataSet->FieldByName("Answer")->SetAsString("maybe");
    EXPECT_EQ(Box->State(), cbGrayed) << "in neither list";
    DataSet->FieldByName("Answer")->Clear();
    EXPECT_EQ(Box->State(), cbGrayed);
    // A cleared field reads as empty text. The earlier list "No;N;0" has no empty item, hence
    // grayed; "No;" has one, and the state changes as soon as the list is set.
    Box->SetValueUnchecked("No;");
    EXPECT_EQ(Box->State(), cbUnchecked) << "an empty text matches a list ending with ';'";
    // Drops the edit that the box and the field changes left open, so the record keeps its posted
    // values.
    DataSet->Cancel();
}

// Reading compares the field's text with the lists, so Russian lists no longer recognise True.
// Writing passes the lists by: unchecked stores the Boolean False although the list says "Нет",
// and grayed stores null.
TEST_F(DBCheckBoxTest, BooleanFieldReadsByTextWithOwnListsButWritesTheBoolean) {
    Bind("Flag");
    EXPECT_EQ(Box->State(), cbChecked);
    Box->SetValueChecked("Да");
    Box->SetValueUnchecked("Нет");
    EXPECT_EQ(Box->State(), cbGrayed) << "the field's text True is in neither list";
    Box->SetState(cbUnchecked);
    EXPECT_FALSE(DataSet->FieldByName("Flag")->IsNull());
    EXPECT_FALSE(DataSet->FieldByName("Flag")->AsBoolean());
    Box->SetState(cbGrayed);
    EXPECT_TRUE(DataSet->FieldByName("Flag")->IsNull());
    DataSet->Cancel();
}

// From unchecked, a click goes to checked and back when graying is off. With graying on the cycle
// is unchecked, grayed, checked, unchecked, so the first click already gives the grayed state.
TEST_F(DBCheckBoxTest, ClickOrder) {
    struct TCase {
        bool AllowGrayed;
        std::vector<TCheckBoxState> Order;
    } cases[] = {
        {false, {cbChecked, cbUnchecked, cbChecked}},
        {true, {cbGrayed, cbChecked, cbUnchecked}},
    };
    for (const TCase& c : cases) {
        Box->SetAllowGrayed(c.AllowGrayed);
        // The state is reset before the handler is attached, so that only real clicks can be
        // counted.
        Box->SetState(cbUnchecked);
        int clicks = 0;
        Box->OnClick = [&](TObject*) { ++clicks; };
        for (TCheckBoxState s : c.Order) {
            // The point lies within the box itself, about half way down its 17 pixels.
            Click(Box, TPoint(5, 8));
            EXPECT_EQ(Box->State(), s) << c.AllowGrayed;
        }
        EXPECT_EQ(clicks, int(c.Order.size()));
        // The handler holds a reference to clicks, which ends with this pass of the loop, so it
        // must be removed before then.
        Box->OnClick = nullptr;
    }
    EXPECT_TRUE(Box->Focused()) << "a press focuses it";
}

// Without a data source the value lives in the data link. Checked and unchecked are kept there as
// a Boolean and grayed as null, and the mapping works both ways: setting the link's value changes
// the box as well.
TEST_F(DBCheckBoxTest, IndependentValueAndKeys) {
    EXPECT_TRUE(Box->IsDataIndependent());
    EXPECT_EQ(Box->State(), cbUnchecked) << "starts as False";
    Box->SetFocus();
    ProcessEvents();
    PressKey(VK_SPACE);
    EXPECT_EQ(Box->State(), cbChecked);
    // The stored value is read only after the focus has left the box, so the check holds whether
    // it is saved at the key press or on leaving.
    Other->SetFocus();
    ProcessEvents();
    EXPECT_EQ(VarType(Box->DataLink()->DataIndependentValue), varBoolean);
    EXPECT_TRUE(Box->DataLink()->DataIndependentValue.AsBoolean());
    Box->SetState(cbGrayed);
    EXPECT_TRUE(VarIsNull(Box->DataLink()->DataIndependentValue));
    Box->DataLink()->SetValue(Variant(false));
    EXPECT_EQ(Box->State(), cbUnchecked);
    Box->DataLink()->SetValue(Variant::Null());
    EXPECT_EQ(Box->State(), cbGrayed);
}

TEST_F(DBCheckBoxTest, ReadOnlyDataSetDoesNotToggle) {
    Bind("Flag");
    DataSet->SetReadOnly(true);
    Click(Box, TPoint(5, 8));
    EXPECT_EQ(Box->State(), cbChecked);
    // The refused click must not leave the data set in an edit state either.
    EXPECT_EQ(DataSet->State(), dsBrowse);
}

TEST_F(DBCheckBoxTest, BoxLeftCaptionFiveToTheRight) {
    Box->SetColor(clWhite);
    const QImage img = Box->PaintToImage();
    // Counts the pixels that are not white in columns x1 up to but not including x2, so
    // neighbouring ranges share no column.
    auto ink = [&](int x1, int x2) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = x1; x < x2; ++x)
                if (QColorToColor(img.pixelColor(x, y)) != clWhite) ++n;
        return n;
    };
    const int w = DefaultCheckBoxWidth();
    EXPECT_GT(ink(0, w), 0) << "the box";
    EXPECT_EQ(ink(w, w + 5), 0) << "the gap";
    EXPECT_GT(ink(w + 5, 60), 0) << "the caption";
    Box->SetAlignment(taLeftJustify);
    const QImage right = Box->PaintToImage();
    int frame = 0;
    // With the box moved to the right, its left edge is at column Width() - w, so this single
    // column is enough to find the frame.
    for (int y = 0; y < right.height(); ++y)
        if (QColorToColor(right.pixelColor(Box->Width() - w, y)) != clWhite) ++frame;
    EXPECT_GT(frame, 0) << "the box at the right";
    int caption = 0;
    for (int y = 0; y < right.height(); ++y)
        for (int x = 0; x < 40; ++x)
            if (QColorToColor(right.pixelColor(x, y)) != clWhite) ++caption;
    EXPECT_GT(caption, 0) << "the caption at the left";
}

TEST_F(DBCheckBoxTest, Snapshot) {
    const String folder = SnapshotFolder();
    Box->SetState(cbChecked);
    auto* grayed = new TDBCheckBoxLx(Form);
    grayed->SetParent(Form);
    grayed->SetBounds(10, 70, 120, 17);
    grayed->SetCaption("Неизвестно");
    grayed->SetState(cbGrayed);
    auto* flat = new TDBCheckBoxLx(Form);
    flat->SetParent(Form);
    flat->SetBounds(10, 100, 120, 17);
    flat->SetFlat(true);
    flat->SetAlignment(taLeftJustify);
    flat->SetCaption("Плоский слева");
    Form->Show();
    ProcessEvents();
    const QImage picture = WindowPicture(Form);
    // Each box where it stands: a black tick in the checked one, a grey one
    // in the grayed box, and the flat one at the right of its caption with
    // a frame in the shadow colour.
    auto boxOf = [&](TDBCheckBoxLx* c, bool CaptionLeft) {
        // CheckBoxRect takes the side of the box, while the control's Alignment gives the side of
        // the caption. A caption on the left therefore asks for a box on the right.
        const TRect r = CheckBoxRect(c->ClientRect(), CaptionLeft ? taRightJustify : taLeftJustify, tlCenter);
        const TPoint tl = PicturePoint(Form, c, TPoint(r.Left, r.Top));
        return TRect(tl.X, tl.Y, tl.X + r.Width(), tl.Y + r.Height());
    };
    const TRect checked = boxOf(Box, false), gray = boxOf(grayed, false), plain = boxOf(flat, true);
    // Shrinking by 2 on each side cuts off the frame, so only the tick is counted. The rectangle
    // is taken by value and the caller's copy stays whole.
    auto inner = [](TRect r) {
        r.Inflate(-2, -2);
        return r;
    };
    EXPECT_GE(CountColor(picture, inner(checked), clBlack), 7);
    EXPECT_GE(CountColor(picture, inner(gray), clBtnShadow), 7);
    EXPECT_EQ(CountColor(picture, inner(gray), clBlack), 0);
    // Here the whole rectangle counts, because the flat box is recognised by its frame and not by
    // a tick.
    EXPECT_GE(CountColor(picture, plain, clBtnShadow), 30);
    EXPECT_GT(plain.Left, PicturePoint(Form, flat, TPoint(flat->Width() / 2, 0)).X) << "at the right";
    if (!folder.isEmpty()) {
        EXPECT_FALSE(SaveWindowPicture(Form, folder, "controls_dbcheckbox").isEmpty());
    }
}

TEST_F(DBCheckBoxTest, ReadRightToLeftTheCaptionStandsOnTheOtherSide) {
    // First column (from the given side) holding a pixel that is not white.
    auto inkFrom = [](const QImage& I, bool FromLeft) {
        for (int i = 0; i < I.width(); ++i) {
            const int x = FromLeft ? i : I.width() - 1 - i;
            for (int y = 0; y < I.height(); ++y)
                if (QColorToColor(I.pixelColor(x, y)) != clWhite) return i;
        }
        return -1;
    };
    Box->SetColor(clWhite);
    ASSERT_EQ(Box->Alignment(), taRightJustify);
    const QImage ltr = Box->PaintToImage();
    EXPECT_EQ(Box->GetControlsAlignment(), taRightJustify);
    EXPECT_LE(inkFrom(ltr, true), 1) << "the box at the left edge";
    EXPECT_GT(inkFrom(ltr, false), 20) << "the caption ends well before the right edge";
    // This setting is global. Painting and reading the alignment both have to happen while it is
    // on, and it is switched off again before the results are checked.
    SetSysLocaleMiddleEast(true);
    Box->SetBiDiMode(bdRightToLeft);
    const QImage rtl = Box->PaintToImage();
    const TAlignment mirrored = Box->GetControlsAlignment();
    SetSysLocaleMiddleEast(false);
    // The Alignment property was never changed; only the effective alignment is mirrored by the
    // reading direction.
    EXPECT_EQ(mirrored, taLeftJustify);
    EXPECT_LE(inkFrom(rtl, false), 1) << "the box at the right edge";
    EXPECT_GT(inkFrom(rtl, true), 20) << "the caption right-aligned next to the box";
}

}  // namespace
