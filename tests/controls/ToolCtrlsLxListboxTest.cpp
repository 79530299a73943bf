// The drop-down list box: whole rows, type-ahead on the platform clock, hot
// tracking, item objects, outside strings and images.

#include "controls/ToolCtrlsLx.h"

#include "platform/core/Clock.h"
#include "platform/ui/TestHooks.h"
#include "tests/controls/PictureChecks.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The tick count under the test's control.
struct TClockScope {
    // Time stands still unless a test adds to this value.
    std::uint64_t Now = 1000000;
    // The source captures this, so the scope must live as long as anything asks the clock.
    TClockScope() { Clock::SetTickSource([this] { return Now; }); }
    // Takes the source away again, so that later tests do not call into a destroyed object.
    ~TClockScope() { Clock::SetTickSource({}); }
};

// Packs a point the way mouse messages carry it, X in the low word and Y in the high one.
LPARAM At(int X, int Y) { return MakeLParam(Word(X), Word(Y)); }

// A list with its owner, ready for messages. The owner frees the list, so the pointer is never
// deleted here.
struct TListProbe {
    TComponent Owner{nullptr};
    TPopupListboxLx* List;
    explicit TListProbe(std::initializer_list<const char*> Items = {}, int Rows = 5) {
        List = new TPopupListboxLx(&Owner);
        for (const char* s : Items) List->Items()->Add(QString::fromUtf8(s));
        // The height of 0 does not last: SetRowCount sets it from the rows, for five of them 5 *
        // 16 + 4 = 84.
        List->SetBounds(10, 10, 150, 0);
        List->SetRowCount(Rows);
        List->HandleNeeded();
    }
    // A point three pixels below the top of the row, for rows of 16: row 1 gives 19, which lies
    // within 16 to 31.
    int RowY(int Row) const { return Row * 16 + 3; }
    QImage Paint() {
        List->Show();
        // Lets the pending events run before the window is grabbed.
        TestHooks::ProcessEvents();
        return List->Handle()->grab().toImage();
    }
};

TEST(PopupListbox, Defaults) {
    TComponent owner(nullptr);
    TPopupListboxLx list(&owner);
    EXPECT_EQ(list.ItemHeight(), 16);
    EXPECT_EQ(list.BorderWidth(), 2);
    // Two pixels of border at the top and two at the bottom.
    EXPECT_EQ(list.BorderHeight(), 4);
    EXPECT_FALSE(list.CanFocus());
    EXPECT_FALSE(list.TabStop());
    EXPECT_FALSE(list.Visible());
    EXPECT_FALSE(list.IntegralHeight());
    EXPECT_EQ(list.Style(), lbOwnerDrawFixed);
    EXPECT_TRUE(list.ControlStyle().Contains(csReplicatable));
    // The lines below use the grip, so a missing one must end the test here.
    ASSERT_NE(list.SizeGrip(), nullptr);
    EXPECT_EQ(list.SizeGrip()->Parent(), &list);
    EXPECT_TRUE(list.SizeGrip()->TriangleWindow());
    EXPECT_EQ(list.MouseIndex(), -1);
    list.HandleNeeded();
    EXPECT_TRUE(list.WindowExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(list.WindowExStyle() & WS_EX_TOPMOST);
    EXPECT_FALSE(list.WindowExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(list.WindowStyle() & WS_BORDER);
    // The window exists already, so its style has to follow the change. The frame is now the thin
    // line of WS_BORDER, one pixel at the top and one at the bottom, which makes the border height
    // 2.
    list.SetCtl3D(false);
    EXPECT_EQ(list.BorderWidth(), 0);
    EXPECT_TRUE(list.WindowStyle() & WS_BORDER);
    EXPECT_EQ(list.BorderHeight(), 2);
}

// A requested height is rounded down to whole rows of 16 plus the border of 4, with at least one
// row. For 101, (101 - 4) / 16 is 6, and 6 * 16 + 4 gives 100; a request of 10 or 0 ends at one
// row, 20.
TEST(PopupListbox, HeightIsAWholeNumberOfRows) {
    struct TCase {
        int Requested, Rows, Height;
    };
    const TCase cases[] = {{100, 6, 100}, {10, 1, 20}, {101, 6, 100}, {116, 7, 116}, {0, 1, 20}};
    TListProbe l;
    for (const TCase& c : cases) {
        l.List->SetHeight(c.Requested);
        EXPECT_EQ(l.List->RowCount(), c.Rows) << c.Requested;
        EXPECT_EQ(l.List->Height(), c.Height) << c.Requested;
    }
    l.List->SetRowCount(3);
    EXPECT_EQ(l.List->Height(), 52);
    // Zero rows are raised to one, the same lower limit as for the height.
    l.List->SetRowCount(0);
    EXPECT_EQ(l.List->Height(), 20);
    l.List->SetWidth(5);
    EXPECT_EQ(l.List->Width(), 17) << "not below a scroll bar's width";
}

TEST(PopupListbox, TypeAheadResetsAfterTwoSeconds) {
    TClockScope clock;
    TListProbe l({"alpha", "abacus", "abc", "beta", "cat", "cab"});
    struct TStep {
        int After;  // ms since the previous key
        ushort Key;
        const char* Search;
        int Index;
    };
    // Keys gather into one search text as long as no more than 2000 ms pass between them; after
    // 2100 ms the c starts a new text. Keys 8 and 27 clear the whole text, not just its last
    // character, and leave the current item alone. The search takes the first item that begins
    // with the text, so "ca" stays on cat and "cab" moves on to the last item.
    const TStep steps[] = {
        {0, 'a', "a", 0},      {500, 'b', "ab", 1},   {2000, 'c', "abc", 2},  // 2000 ms is still in time
        {2100, 'c', "c", 4},   {10, 'a', "ca", 4},    {10, 'b', "cab", 5},
        {10, 8, "", 5},        {10, 'b', "b", 3},     {10, 27, "", 3},
        {10, 'x', "x", 3},  // nothing begins with it: the current item stays
    };
    for (const TStep& s : steps) {
        // The clock moves before the key is sent, so After is the pause in front of this key.
        clock.Now += s.After;
        l.List->Perform(WM_CHAR, s.Key);
        EXPECT_EQ(l.List->SearchText(), QString::fromLatin1(s.Search)) << s.Search;
        EXPECT_EQ(l.List->ItemIndex(), s.Index) << s.Search;
    }
}

TEST(PopupListbox, TypeAheadKeepsAtMost32Characters) {
    TClockScope clock;
    TListProbe l({"aaaa", "bbbb"});
    // The clock does not move in this test, so the text is never reset by a pause.
    for (int i = 0; i < 32; ++i) l.List->Perform(WM_CHAR, 'b');
    EXPECT_EQ(l.List->SearchText().size(), 32);
    // Moves the current item away, so that a new search can be seen by its result.
    l.List->SetItemIndex(0);
    // Only this item begins with 32 times b; "bbbb" is too short to match. It becomes item 2.
    l.List->Items()->Add(String(40, QChar('b')) + "!");
    l.List->Perform(WM_CHAR, 'z');  // not appended, but the search is sent again
    EXPECT_EQ(l.List->SearchText(), String(32, QChar('b')));
    EXPECT_EQ(l.List->ItemIndex(), 2);
}

TEST(PopupListbox, HotTrackingFollowsTheMouseButNotADrag) {
    TListProbe l({"zero", "one", "two", "three"});
    int moves = 0;
    // Counts the calls of the handler, which must come for all four moves, also for the drag and
    // the one over no item.
    l.List->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++moves; };
    l.List->Perform(WM_MOUSEMOVE, 0, At(5, l.RowY(0)));
    EXPECT_EQ(l.List->ItemIndex(), 0);
    EXPECT_EQ(l.List->MouseIndex(), 0);
    l.List->Perform(WM_MOUSEMOVE, 0, At(5, l.RowY(1)));
    EXPECT_EQ(l.List->ItemIndex(), 1);
    EXPECT_EQ(l.List->MouseIndex(), 1);
    l.List->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(5, l.RowY(3)));
    EXPECT_EQ(l.List->ItemIndex(), 1) << "a held button does not move the current item";
    // Four items in five rows leave row 4 empty. MouseIndex says that there is no item under the
    // mouse, while the current item keeps its last place.
    l.List->Perform(WM_MOUSEMOVE, 0, At(5, l.RowY(4)));  // below the last item
    EXPECT_EQ(l.List->ItemIndex(), 1);
    EXPECT_EQ(l.List->MouseIndex(), -1);
    EXPECT_EQ(moves, 4);
}

TEST(PopupListbox, WheelScrollsOneRowPerNotch) {
    // Ten items with four rows in view leave enough to scroll, so no step here is cut short at the
    // end of the list.
    TListProbe l({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 4);
    l.List->Perform(WM_MOUSEWHEEL, MakeWParam(0, Word(-120)), 0);
    EXPECT_EQ(l.List->TopIndex(), 1);
    // Two notches in one message scroll two rows, from 1 to 3. A negative value scrolls down.
    l.List->Perform(WM_MOUSEWHEEL, MakeWParam(0, Word(-240)), 0);
    EXPECT_EQ(l.List->TopIndex(), 3);
    l.List->Perform(WM_MOUSEWHEEL, MakeWParam(0, Word(120)), 0);
    EXPECT_EQ(l.List->TopIndex(), 2);
    bool handled = false;
    // Setting the argument to true claims the wheel, and the list then leaves its top row where it
    // is.
    l.List->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& h) { h = handled = true; };
    l.List->Perform(WM_MOUSEWHEEL, MakeWParam(0, Word(-120)), 0);
    EXPECT_TRUE(handled);
    EXPECT_EQ(l.List->TopIndex(), 2) << "the handler took the wheel";
}

TEST(PopupListbox, SideMessageMovesTheGrip) {
    TListProbe l({"a"});
    l.List->Perform(WM_DROPDOWNSIDELX, sgcpToTop);
    EXPECT_EQ(l.List->SizeGrip()->Position(), sgpTopRight);
    // This message changes only the horizontal side; the top from the message before is kept.
    l.List->Perform(WM_DROPDOWNSIDELX, sgcpToLeft);
    EXPECT_EQ(l.List->SizeGrip()->Position(), sgpTopLeft);
    EXPECT_EQ(TPoint(l.List->SizeGrip()->Left(), l.List->SizeGrip()->Top()), TPoint(0, 0));
    // Cleared first, so that the flag seen below can only come from the new height.
    l.List->SetSizeGripResized(false);
    l.List->SetHeight(100);
    EXPECT_TRUE(l.List->SizeGripResized());
}

// An item object that records what the list asks of it.
class TRecordingItem : public TPopupListboxItemLx {
public:
    bool Selectable = true;
    bool CloseOnRelease = false;
    std::vector<TOwnerDrawState> Painted;
    std::vector<String> Calls;
    bool IsItemSelectable(TPopupListboxLx*, int) override { return Selectable; }
    // Notes the state and then lets the base class draw, so that the item still appears as usual.
    void PaintItem(TPopupListboxLx* Sender, int ItemIndex, const TRect& ARect, TOwnerDrawState State) override {
        Painted.push_back(State);
        TPopupListboxItemLx::PaintItem(Sender, ItemIndex, ARect, State);
    }
    void HandleItemMouseDown(TPopupListboxLx*, int ItemIndex, const TPoint&, TMouseButton, TShiftState) override {
        Calls.push_back(QStringLiteral("down %1").arg(ItemIndex));
    }
    void HandleItemMouseMove(TPopupListboxLx*, int ItemIndex, const TPoint& P, TShiftState) override {
        // The height is noted as it arrives, to show in which coordinates the item gets the point.
        Calls.push_back(QStringLiteral("move %1 at %2").arg(ItemIndex).arg(P.Y));
    }
    void HandleItemKeyPress(TPopupListboxLx*, int ItemIndex, WideChar& Key, TShiftState, bool& Close) override {
        Calls.push_back(QStringLiteral("key %1 %2").arg(ItemIndex).arg(Key));
        Close = true;  // the list does not act on it
    }
    bool CloseOnExecute(TPopupListboxLx*, int) override { return CloseOnRelease; }
};

TEST(PopupListbox, ItemObjectsHandleTheirItems) {
    // Declared before the list, which holds only a pointer to it, and so destroyed after it.
    TRecordingItem item;
    TListProbe l({"plain", "special"});
    l.List->Items()->PutObject(1, &item);
    int ups = 0;
    l.List->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };

    l.List->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(5, l.RowY(1)));
    EXPECT_TRUE(item.Calls.empty()) << "without UseItemObjects the object is nobody's";
    l.List->Perform(WM_LBUTTONUP, 0, At(5, l.RowY(1)));
    // A release over an item that no object handles closes the list.
    EXPECT_TRUE(l.List->IsMouseUpCloseListbox());

    l.List->SetUseItemObjects(true);
    EXPECT_EQ(l.List->ItemObject(1), &item);
    EXPECT_EQ(l.List->ItemObject(0), nullptr);
    // There are only two items, so an index past the end gives null, as an item without an object
    // does.
    EXPECT_EQ(l.List->ItemObject(2), nullptr);
    l.List->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(5, l.RowY(1)));
    l.List->Perform(WM_LBUTTONUP, 0, At(5, l.RowY(1)));
    EXPECT_FALSE(l.List->IsMouseUpCloseListbox()) << "the object keeps the list open";
    item.CloseOnRelease = true;
    l.List->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(5, l.RowY(1)));
    l.List->Perform(WM_LBUTTONUP, 0, At(5, l.RowY(1)));
    EXPECT_TRUE(l.List->IsMouseUpCloseListbox());
    // Item 0 has no object, so the release closes the list whatever CloseOnRelease says.
    l.List->Perform(WM_LBUTTONUP, 0, At(5, l.RowY(0)));  // a plain item
    EXPECT_TRUE(l.List->IsMouseUpCloseListbox());
    EXPECT_EQ(ups, 4);

    l.List->Perform(WM_MOUSEMOVE, 0, At(5, l.RowY(1) + 2));
    // A key goes to the current item, so this must be the one with the object.
    l.List->SetItemIndex(1);
    l.List->Perform(WM_CHAR, '+');
    // The first press is missing because item objects were not in use yet. The move is reported at
    // 1 * 16 + 3 + 2 = 21, counted from the top of the list and not of the item.
    EXPECT_EQ(item.Calls, (std::vector<String>{"down 1", "down 1", QStringLiteral("move 1 at %1").arg(l.RowY(1) + 2),
                                               "key 1 +"}));
}

TEST(PopupListbox, UnselectableItemIsPaintedWithoutFocus) {
    TRecordingItem item;
    TListProbe l({"plain", "separator"});
    l.List->Items()->PutObject(1, &item);
    l.List->SetUseItemObjects(true);
    l.List->SetItemIndex(1);
    l.Paint();
    // Reading back() of an empty vector is undefined, so the test ends here if nothing was
    // painted.
    ASSERT_FALSE(item.Painted.empty());
    EXPECT_TRUE(item.Painted.back().Contains(odSelected));
    EXPECT_TRUE(item.Painted.back().Contains(odFocused));
    item.Selectable = false;
    // Forgets the earlier states, so that the last one must come from the new painting.
    item.Painted.clear();
    l.Paint();
    ASSERT_FALSE(item.Painted.empty());
    // The item remains the current one in the list; only the focus is taken out of the state it is
    // painted with.
    EXPECT_TRUE(item.Painted.back().Contains(odSelected));
    EXPECT_FALSE(item.Painted.back().Contains(odFocused));
}

TEST(PopupListbox, ExtItemsAreShownWithoutCopies) {
    TRecordingItem item;
    TStringList outside;
    outside.Add("first");
    outside.AddObject("second", &item);
    TListProbe l;
    l.List->SetExtItems(&outside);
    EXPECT_EQ(l.List->Style(), lbVirtualOwnerDraw);
    // The strings stay outside the list, so it is told how many rows to show.
    l.List->SetCount(outside.Count());
    EXPECT_EQ(l.List->Items()->Count(), 0);
    EXPECT_EQ(l.List->ItemText(1), "second");
    l.List->SetUseItemObjects(true);
    EXPECT_EQ(l.List->ItemObject(1), &item);
    outside.Put(0, "changed");  // the list reads on demand
    EXPECT_EQ(l.List->ItemText(0), "changed");
    // The outside list has two strings, so index 7 finds none, and the caller's text must come
    // back as it was.
    String data = "kept";
    l.List->GetExtItemText(l.List, 7, data);
    EXPECT_EQ(data, "kept") << "an index past the outside list leaves the result";
    l.List->SetExtItems(nullptr);
    EXPECT_EQ(l.List->Style(), lbOwnerDrawFixed);
}

TEST(PopupListbox, ImagesAskTheOwnerForTheirIndex) {
    TImageList images(nullptr, 16, 16);
    TBitmap red(16, 16), blue(16, 16);
    FillRect(red.Canvas(), TRect(0, 0, 16, 16), clRed);
    FillRect(blue.Canvas(), TRect(0, 0, 16, 16), clBlue);
    images.Add(&red, nullptr);
    images.Add(&blue, nullptr);
    TListProbe l({"first", "second", "third"});
    l.List->SetImageList(&images);
    std::vector<std::pair<TObject*, int>> asked;
    l.List->OnGetImageIndex = [&](TObject* Sender, int Index, int& Image) {
        asked.emplace_back(Sender, Index);
        // Item 2 gets image 0 and the others image 1, so a list that used the item's own index or
        // one fixed image would show the wrong colours.
        Image = Index == 2 ? 0 : 1;  // the third item shows the red image
    };
    const QImage img = l.Paint();
    // A row may be painted more than once, so there can be more questions than items.
    ASSERT_GE(asked.size(), 3u);
    // The sender is the owner of the list and not the list itself.
    EXPECT_EQ(asked[0].first, &l.Owner);
    EXPECT_EQ(asked[2].second, 2);
    // Image strip 20 wide; client starts 2 pixels in.
    EXPECT_EQ(img.pixelColor(2 + 10, 2 + 2 * 16 + 8), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(2 + 10, 2 + 0 * 16 + 8), QColor(Qt::blue));
}

TEST(PopupListbox, Snapshot) {
    const String folder = SnapshotFolder();
    TListProbe l({"Москва", "Санкт-Петербург", "Новосибирск", "Екатеринбург", "Казань", "Самара", "Омск"}, 5);
    l.List->SetItemIndex(2);
    l.List->Perform(WM_DROPDOWNSIDELX, sgcpToBottom);
    l.List->Show();
    TestHooks::ProcessEvents();
    const QImage plain = TestHooks::WindowPicture(l.List);
    EXPECT_EQ(plain.size(), QSize(l.List->Width(), l.List->Height()));
    // Turns the rectangle of an item from list coordinates into those of the picture, so that
    // colours can be counted row by row.
    auto rowOf = [](TPopupListboxLx* List, int Item) {
        const TRect r = List->ItemRect(Item);
        const TPoint p = PicturePoint(List, List, TPoint(r.Left, r.Top));
        return TRect(p.X, p.Y, p.X + r.Width(), p.Y + r.Height());
    };
    // More than eight full lines of the 16 in the row must have the highlight colour; the text
    // takes the rest.
    EXPECT_GT(CountColor(plain, rowOf(l.List, 2), clHighlight), rowOf(l.List, 2).Width() * 8);
    EXPECT_EQ(CountColor(plain, rowOf(l.List, 1), clHighlight), 0);
    if (!folder.isEmpty()) {
        EXPECT_FALSE(TestHooks::SaveWindowPicture(l.List, folder, "controls_popup_listbox").isEmpty());
    }

    TImageList images(nullptr, 16, 16);
    for (TColor c : {clRed, clGreen, clBlue}) {
        TBitmap b(16, 16);
        FillRect(b.Canvas(), TRect(0, 0, 16, 16), clWhite);
        FillRect(b.Canvas(), TRect(3, 3, 13, 13), c);
        // White becomes transparent, which leaves a square of 10 by 10, or 100 coloured pixels,
        // for each image.
        images.AddMasked(&b, clWhite);
    }
    TListProbe withImages({"красный", "зелёный", "синий"}, 3);
    withImages.List->SetImageList(&images);
    withImages.List->SetItemIndex(1);
    withImages.List->Perform(WM_DROPDOWNSIDELX, sgcpToTop);
    withImages.List->Perform(WM_DROPDOWNSIDELX, sgcpToLeft);
    withImages.List->Show();
    TestHooks::ProcessEvents();
    const QImage colored = TestHooks::WindowPicture(withImages.List);
    // Each item shows its image in front of its text; the chosen one's is
    // blended with the highlight (the size grip covers part of the first).
    EXPECT_GE(CountColor(colored, rowOf(withImages.List, 0), clRed), 30);
    EXPECT_GE(CountColor(colored, rowOf(withImages.List, 2), clBlue), 50);
    const TRect chosen = rowOf(withImages.List, 1);
    // The pure green must be gone completely, because the image of the chosen item is mixed with
    // the highlight.
    EXPECT_EQ(CountColor(colored, chosen, clGreen), 0);
    // Sampled near the middle of the image. The exact mixture is not fixed here: it must only
    // differ from the plain highlight and fill at least half of the 100 pixels.
    const TColor blend = PictureColor(colored, chosen.Left + 10, chosen.Top + chosen.Height() / 2);
    EXPECT_NE(blend, static_cast<TColor>(ColorToRGB(clHighlight)));
    EXPECT_GE(CountColor(colored, chosen, blend), 50);
    if (!folder.isEmpty()) {
        EXPECT_FALSE(
            TestHooks::SaveWindowPicture(withImages.List, folder, "controls_popup_listbox_images").isEmpty());
    }
}

}  // namespace
