// A check box with its caption on the left: the caption starts at the left
// edge and keeps its first letters, the box stands at the right edge and a
// click on it toggles the check.

#include "platform/gfx/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"

#include <QImage>
#include <gtest/gtest.h>

#include "tests/support/FormFixture.h"

namespace {

class CheckBoxCaptionTest : public TFormFixture {
protected:
    TCheckBox* Put(const String& caption, TAlignment alignment, int width) {
        auto* c = new TCheckBox(Form);
        c->SetParent(Form);
        c->SetBounds(10, 10, width, 17);
        c->SetCaption(caption);
        c->SetAlignment(alignment);
        Form->Show();
        TestHooks::ProcessEvents();
        return c;
    }
    // Columns of the control, seen on the screen, that hold dark (text or
    // box frame) pixels.
    std::vector<bool> DarkColumns(TCheckBox* c) {
        const TPoint at = c->ClientToScreen(TPoint(0, 0));
        const QImage img = TestHooks::GrabScreen(TRect(at.X, at.Y, at.X + c->Width(), at.Y + c->Height()));
        std::vector<bool> dark(img.width(), false);
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 100) dark[x] = true;
        return dark;
    }
    static int FirstDark(const std::vector<bool>& d) {
        for (size_t i = 0; i < d.size(); ++i)
            if (d[i]) return int(i);
        return -1;
    }
};

TEST_F(CheckBoxCaptionTest, LeftCaptionStartsAtTheLeftEdge) {
    TCheckBox* c = Put(QStringLiteral("Цвет"), taLeftJustify, 120);
    const auto dark = DarkColumns(c);
    // The caption's first letter is within the first few pixels, not pushed
    // against the box at the right.
    EXPECT_GE(FirstDark(dark), 0);
    EXPECT_LE(FirstDark(dark), 3);
    // Between the short caption and the box the control is empty.
    bool gap = false;
    for (int x = 40; x < 90; ++x) gap = gap || !dark[x];
    EXPECT_TRUE(gap);
    // The box is at the right edge.
    bool box = false;
    for (int x = c->Width() - 16; x < c->Width(); ++x) box = box || dark[x];
    EXPECT_TRUE(box);
}

TEST_F(CheckBoxCaptionTest, TooLongLeftCaptionKeepsItsFirstLetter) {
    // The same caption, once wide enough and once too narrow: the first
    // letter's pixels are the same, the end is what gets cut.
    TCheckBox* wide = Put(QStringLiteral("Оптимальная ширина столбцов"), taLeftJustify, 260);
    TCheckBox* narrow = Put(QStringLiteral("Оптимальная ширина столбцов"), taLeftJustify, 120);
    narrow->SetTop(40);
    // Neither shows the focus frame (the window gave the first one the focus).
    Form->SetActiveControl(nullptr);
    TestHooks::ProcessEvents();
    const TPoint w = wide->ClientToScreen(TPoint(0, 0));
    const TPoint n = narrow->ClientToScreen(TPoint(0, 0));
    const QImage a = TestHooks::GrabScreen(TRect(w.X, w.Y, w.X + 12, w.Y + 17));
    const QImage b = TestHooks::GrabScreen(TRect(n.X, n.Y, n.X + 12, n.Y + 17));
    EXPECT_EQ(a, b);
}

TEST_F(CheckBoxCaptionTest, ClickOnTheBoxAtTheRightToggles) {
    TCheckBox* c = Put(QStringLiteral("Цвет"), taLeftJustify, 120);
    ASSERT_FALSE(c->Checked());
    ASSERT_TRUE(TestHooks::ClickScreen(c->ClientToScreen(TPoint(c->Width() - 6, 8))));
    TestHooks::ProcessEvents();
    EXPECT_TRUE(c->Checked());
}

TEST_F(CheckBoxCaptionTest, RightCaptionStaysRightOfTheBox) {
    TCheckBox* c = Put(QStringLiteral("Цвет"), taRightJustify, 120);
    const auto dark = DarkColumns(c);
    EXPECT_LE(FirstDark(dark), 3);  // the box
    bool box = false;
    for (int x = c->Width() - 16; x < c->Width(); ++x) box = box || dark[x];
    EXPECT_FALSE(box);
}

}  // namespace
