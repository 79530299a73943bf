// The splitter: dragging resizes the control aligned before it, not below
// the minimum size, as the can-resize event allows, at once or on release.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/TestHooks.h"

#include <gtest/gtest.h>

#include "tests/support/FormFixture.h"

using namespace TestHooks;

namespace {

// Sets up a left-aligned panel 100 pixels wide, the splitter at its right edge and a second panel
// filling what remains. The tests drag the bar and read the outcome from Side's width.
class Splitter : public TFormFixture {
protected:
    void SetUp() override {
        TFormFixture::SetUp();
        Side = new TPanel(Form);
        Side->SetAlign(alLeft);
        Side->SetWidth(100);
        Side->SetParent(Form);
        Bar = new TSplitter(Form);
        Bar->SetLeft(100);
        Bar->SetParent(Form);
        Rest = new TPanel(Form);
        Rest->SetAlign(alClient);
        Rest->SetParent(Form);
        Form->Show();
    }
    // Drags the bar by Dx pixels from where it was pressed.
    void Drag(std::initializer_list<int> Steps) {
        // The press point is kept in screen coordinates because the bar may move during the drag,
        // which would shift its client coordinates. Each step is an offset from this point, not
        // from the step before: {10, 30} ends 30 pixels away, not 40.
        const TPoint down = Bar->ClientToScreen(TPoint(1, 50));
        MouseDown(Bar, TPoint(1, 50));
        for (int dx : Steps) MouseMove(Bar, Bar->ScreenToClient(TPoint(down.X + dx, down.Y)), {ssLeft});
        // An empty list releases the button where it was pressed.
        const int last = Steps.size() ? *(Steps.end() - 1) : 0;
        MouseUp(Bar, Bar->ScreenToClient(TPoint(down.X + last, down.Y)));
    }
    TPanel* Side = nullptr;
    TSplitter* Bar = nullptr;
    TPanel* Rest = nullptr;
};

}  // namespace

TEST_F(Splitter, DragResizesTheControlBeforeIt) {
    ASSERT_EQ(Bar->ResizeControl(), Side);
    EXPECT_EQ(Bar->Cursor(), crHSplit);
    int moved = 0;
    Bar->OnMoved = [&](TObject*) { ++moved; };
    Drag({30});
    EXPECT_EQ(Side->Width(), 130);
    EXPECT_EQ(Bar->Left(), 130);  // the bar follows its control
    EXPECT_EQ(moved, 1);
}

TEST_F(Splitter, UpdateStyleFollowsTheMouseAndPatternWaitsForTheRelease) {
    Bar->SetResizeStyle(rsUpdate);
    const TPoint down = Bar->ClientToScreen(TPoint(1, 50));
    MouseDown(Bar, TPoint(1, 50));
    MouseMove(Bar, Bar->ScreenToClient(TPoint(down.X + 20, down.Y)), {ssLeft});
    EXPECT_EQ(Side->Width(), 120);
    MouseUp(Bar, Bar->ScreenToClient(TPoint(down.X + 20, down.Y)));

    Bar->SetResizeStyle(rsPattern);
    const TPoint again = Bar->ClientToScreen(TPoint(1, 50));
    MouseDown(Bar, TPoint(1, 50));
    // The first drag left the panel at 120, so this one aims at 120 - 40 = 80, which shows only
    // after the release.
    MouseMove(Bar, Bar->ScreenToClient(TPoint(again.X - 40, again.Y)), {ssLeft});
    EXPECT_EQ(Side->Width(), 120);
    MouseUp(Bar, Bar->ScreenToClient(TPoint(again.X - 40, again.Y)));
    EXPECT_EQ(Side->Width(), 80);
}

TEST_F(Splitter, MinimumSizeAndTheCanResizeEvent) {
    Bar->SetMinSize(40);
    // 100 - 90 would leave 10 pixels, so the minimum of 40 holds.
    Drag({-90});
    EXPECT_EQ(Side->Width(), 40);

    std::vector<int> asked;
    Bar->OnCanResize = [&](TObject*, int& size, bool& accept) {
        asked.push_back(size);
        if (size > 60) size = 60;   // a handler may change the size...
        accept = size != 50;        // ...or refuse it
    };
    // From 40, the first step asks for 50 and is refused. The second asks for 40 + 30 = 70, which
    // the handler cuts to 60 and accepts. The release at the same offset asks nothing more.
    Drag({10, 30});
    EXPECT_EQ(asked, (std::vector<int>{50, 70}));
    EXPECT_EQ(Side->Width(), 60);
}
