// The special row: its cells parsed from one text, key matching, colour and
// font that follow the owner until set, and grouped notifications.

#include "controls/ToolCtrlsLx.h"

#include <gtest/gtest.h>

namespace {

// Checks a special row on its own, without a list around it. One text is split into cells, and
// this helper gathers them into a vector so that a whole row compares at once. Colour and font are
// read from the owner until the row gets its own, and Assign turns an inherited colour into an
// assigned one. Setters report through OnChanged when a value really changes, and BeginUpdate and
// EndUpdate fold several reports into one.
std::vector<String> Cells(const TSpecRowLx& Row) {
    std::vector<String> out;
    for (int i = 0; i < Row.CellsStrings()->Count(); ++i) out.push_back(Row.CellsStrings()->Strings(i));
    return out;
}

TEST(SpecRow, Defaults) {
    // Without an owner there is nothing to take a colour from, so Color gives 0 while still
    // counting as not assigned.
    TSpecRowLx row(nullptr);
    EXPECT_EQ(row.ShortCut(), 32814);
    EXPECT_TRUE(row.ShowIfNotInKeyList());
    EXPECT_TRUE(VarIsNull(row.Value()));
    EXPECT_FALSE(row.Visible());
    EXPECT_FALSE(row.Selected());
    EXPECT_EQ(row.Color(), 0);
    EXPECT_FALSE(row.ColorAssigned());
    EXPECT_FALSE(row.FontAssigned()) << "the copy of the default font is no assignment";
    EXPECT_EQ(row.UpdateCount(), 0);
}

TEST(SpecRow, CellsFromText) {
    struct TCase {
        String Text;
        std::vector<String> Cells;
    };
    // A semicolon ends a cell, and one at the very end adds no empty cell. Spaces are skipped only
    // at the start of the text, so "a; b" keeps the one before b. A closing quote ends its cell,
    // so the space after "a" becomes a cell of its own. Inside quotes a semicolon is plain text
    // and a doubled quote stands for one. An open quote runs to the end of the text.
    const TCase cases[] = {
        {"None;-;x", {"None", "-", "x"}},
        {"a; b", {"a", " b"}},
        {"  a", {"a"}},
        {"\"a;b\";c", {"a;b", "c"}},
        {"\"say \"\"hi\"\"\";x", {"say \"hi\"", "x"}},
        {"\"a\" ;c", {"a", " ", "c"}},
        {"a;", {"a"}},
        {"", {}},
        {"a\tb;c", {"a", "b", "c"}},  // a control character ends a cell too
        {"a;\r\n b", {"a", " b"}},
        {QStringLiteral("ab") + QChar(0) + QStringLiteral(";c"), {"ab"}},  // #0 ends the text
        {"\"open", {"open"}},
        {QStringLiteral("Ж😀;é"), {QStringLiteral("Ж😀"), QStringLiteral("é")}},
    };
    for (const TCase& c : cases) {
        TSpecRowLx row(nullptr);
        row.SetCellsText(c.Text);
        EXPECT_EQ(Cells(row), c.Cells) << c.Text.toStdString();
    }
    TSpecRowLx row(nullptr);
    row.SetCellsText("one;two");
    EXPECT_EQ(row.GetCellText(1), "two");
    // An index outside the two cells gives an empty text on either side, so callers need no range
    // check.
    EXPECT_EQ(row.GetCellText(5), "");
    EXPECT_EQ(row.GetCellText(-1), "");
}

TEST(SpecRow, LocateKey) {
    struct TCase {
        bool Visible;
        Variant Value, Key;
        bool Found;
    };
    // A hidden row matches no key, not even its own value. Null matches Null but not 0, so an
    // empty key stays distinct from a zero one. Keys of several fields arrive as arrays and are
    // compared by content.
    const TCase cases[] = {
        {false, Variant(5), Variant(5), false},
        {true, Variant(5), Variant(5), true},
        {true, Variant(5), Variant(6), false},
        {true, Variant::Null(), Variant::Null(), true},
        {true, Variant::Null(), Variant(0), false},
        {true, VarArrayOf({Variant(1), Variant(String("a"))}), VarArrayOf({Variant(1), Variant(String("a"))}), true},
    };
    for (const TCase& c : cases) {
        TSpecRowLx row(nullptr);
        row.SetValue(c.Value);
        row.SetVisible(c.Visible);
        EXPECT_EQ(row.LocateKey(c.Key), c.Found);
    }
}

TEST(SpecRow, ColourAndFontFollowTheOwnerUntilSet) {
    TCustomControl owner(nullptr);
    owner.SetColor(clYellow);
    owner.Font()->SetName("Arial");
    TSpecRowLx row(&owner);
    EXPECT_EQ(row.Color(), clYellow);
    EXPECT_EQ(row.Font()->Name(), "Arial");
    // The row is not told about these changes; its next reads must give the owner's new values.
    owner.SetColor(clAqua);
    owner.Font()->SetSize(14);
    EXPECT_EQ(row.Color(), clAqua);
    EXPECT_EQ(row.Font()->Size(), 14);
    EXPECT_FALSE(row.FontAssigned());

    row.SetColor(clRed);
    EXPECT_TRUE(row.ColorAssigned());
    EXPECT_EQ(row.Color(), clRed);
    TFont bold;
    bold.SetStyle(TFontStyles{fsBold});
    row.SetFont(&bold);
    EXPECT_TRUE(row.FontAssigned());
    // The bold font was assigned as a whole, so the owner's size is no longer taken over, although
    // only the style was set on it.
    owner.Font()->SetSize(20);
    EXPECT_TRUE(row.Font()->Style().Contains(fsBold));
    EXPECT_NE(row.Font()->Size(), 20) << "an assigned font no longer follows";

    TComponent column(nullptr);  // an owner that is no control
    TSpecRowLx plain(&column);
    // An owner without a colour counts like no owner at all.
    EXPECT_EQ(plain.Color(), 0);
}

TEST(SpecRow, NotificationsAreGrouped) {
    TSpecRowLx row(nullptr);
    int changes = 0;
    row.OnChanged = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &row);
        ++changes;
    };
    row.SetCellsText("a");
    row.SetCellsText("a");  // unchanged
    row.SetVisible(true);
    row.SetValue(Variant::Null());  // unchanged
    row.SetValue(Variant(1));
    row.SetShortCut(0);  // a plain field
    // The first text, Visible and the value 1 are reported; the repeated text, the Null that was
    // already there and the shortcut are not.
    EXPECT_EQ(changes, 3);

    changes = 0;
    row.BeginUpdate();
    row.SetColor(clRed);
    TFont f;
    f.SetSize(12);
    row.SetFont(&f);
    row.SetCellsText("x;y");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(row.UpdateCount(), 1);
    // Three changes were held back since BeginUpdate, and the outermost EndUpdate reports them as
    // one.
    row.EndUpdate();
    EXPECT_EQ(changes, 1);
}

TEST(SpecRow, Assign) {
    TCustomControl owner(nullptr);
    owner.SetColor(clLime);
    TSpecRowLx source(&owner);
    source.SetCellsText("none;-");
    // The shortcut 0 and the false below differ from the defaults of a new row, so the target
    // shows whether they were copied.
    source.SetShortCut(0);
    source.SetShowIfNotInKeyList(false);
    source.SetValue(Variant(0));
    source.SetVisible(true);
    TSpecRowLx target(nullptr);
    int changes = 0;
    target.OnChanged = [&](TObject*) { ++changes; };
    target.Assign(&source);
    // Several properties change in this Assign, but the listener hears of it once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Cells(target), (std::vector<String>{"none", "-"}));
    EXPECT_EQ(target.Color(), clLime) << "the source's default colour";
    // The source only borrowed its colour from its owner. The target has no owner to borrow from,
    // so it stores the colour as its own.
    EXPECT_TRUE(target.ColorAssigned());
    EXPECT_FALSE(target.FontAssigned()) << "an unassigned font is not taken";
    EXPECT_EQ(target.ShortCut(), 0);
    EXPECT_FALSE(target.ShowIfNotInKeyList());
    EXPECT_EQ(target.Value(), Variant(0));
    EXPECT_TRUE(target.Visible());

    TFont big;
    big.SetSize(16);
    source.SetFont(&big);
    // The second Assign takes the font, because now the source has one of its own.
    target.Assign(&source);
    EXPECT_TRUE(target.FontAssigned());
    EXPECT_EQ(target.Font()->Size(), 16);
}

}  // namespace
