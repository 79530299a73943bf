// The remembered texts of an edit: adding, limits, filtering, and the
// drop-down with its own scroll bar.

#include "controls/ToolCtrlsLx.h"

#include "platform/ui/TestHooks.h"
#include "tests/controls/PictureChecks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Exercises a list of remembered texts, TMRUListLx, and the list window that drops down to show
// such texts, TMRUListboxLx. The list tests fill a list either through Add, which applies the
// rules on duplicates and the limit, or straight through Items(), which does not, and then compare
// the whole content in order. The listbox tests build their control through TMRUDropDown, drive it
// with window messages and read back the bar and the list. The source that tells whether a key is
// waiting is shared by the whole program, so the test that replaces it has to put it back.
std::vector<String> Texts(const TStrings* s) {
    std::vector<String> out;
    for (int i = 0; i < s->Count(); ++i) out.push_back(s->Strings(i));
    return out;
}

TEST(MRUList, Defaults) {
    TMRUListLx mru(nullptr);
    EXPECT_FALSE(mru.Active());
    EXPECT_TRUE(mru.AutoAdd());
    EXPECT_FALSE(mru.CaseSensitive());
    EXPECT_EQ(mru.Limit(), 100);
    EXPECT_EQ(mru.Rows(), 7);
    EXPECT_EQ(mru.Width(), 0);
    EXPECT_TRUE(mru.CancelIfKeyInQueue());
    EXPECT_EQ(mru.Items()->Count(), 0);
}

TEST(MRUList, AddKeepsTheNewestLast) {
    struct TCase {
        const char* Name;
        bool CaseSensitive;
        std::vector<String> Before;
        String Added;
        std::vector<String> After;
    };
    // Before and After run from oldest to newest. With case ignored, adding "ABC" to {"abc", "x"}
    // finds "abc" and moves it to the end in its stored spelling; with case respected nothing
    // matches and "ABC" becomes a third text. A text of blanks only is dropped, but blanks around
    // other characters are stored untrimmed.
    const TCase cases[] = {
        {"blanks only", false, {"a"}, "   ", {"a"}},
        {"blanks kept", false, {"a"}, " abc ", {"a", " abc "}},
        {"known text moves, stored form kept", false, {"abc", "x"}, "ABC", {"x", "abc"}},
        {"case-sensitive: a new text", true, {"abc", "x"}, "ABC", {"abc", "x", "ABC"}},
        {"case-sensitive: same text moves", true, {"abc", "x"}, "abc", {"x", "abc"}},
        {"newest already last", false, {"x", "abc"}, "abc", {"x", "abc"}},
    };
    for (const TCase& c : cases) {
        TMRUListLx mru(nullptr);
        mru.SetCaseSensitive(c.CaseSensitive);
        // Filling through Items() places the texts exactly as listed, which leaves the one Add
        // below as the only call whose rules are tested.
        for (const String& s : c.Before) mru.Items()->Add(s);
        mru.Add(c.Added);
        EXPECT_EQ(Texts(mru.Items()), c.After) << c.Name;
    }
}

TEST(MRUList, LimitDropsTheOldest) {
    TMRUListLx mru(nullptr);
    // One text more than the default limit of 100, so "1" is dropped and index 0 holds "2".
    for (int i = 1; i <= 101; ++i) mru.Add(QString::number(i));
    EXPECT_EQ(mru.Items()->Count(), 100);
    EXPECT_EQ(mru.Items()->Strings(0), "2");
    EXPECT_EQ(mru.Items()->Strings(99), "101");

    TMRUListLx fifty(nullptr);
    for (int i = 1; i <= 50; ++i) fifty.Add(QString::number(i));
    // Lowering the limit trims at once and from the front: of 50 texts the first 40 go, the last
    // 10 keep their order.
    fifty.SetLimit(10);
    EXPECT_EQ(Texts(fifty.Items()),
              (std::vector<String>{"41", "42", "43", "44", "45", "46", "47", "48", "49", "50"}));

    fifty.SetLimit(0);
    EXPECT_EQ(fifty.Items()->Count(), 0);
    fifty.Add("x");
    EXPECT_EQ(fifty.Items()->Count(), 0) << "a text added under limit 0 goes at once";

    TMRUListLx negative(nullptr);
    negative.Add("a");
    // A negative limit is stored as 0, so it empties the list just as 0 does.
    EXPECT_NO_THROW(negative.SetLimit(-3));
    EXPECT_EQ(negative.Limit(), 0);
    EXPECT_EQ(negative.Items()->Count(), 0);

    TMRUListLx assigned(nullptr);
    TStringList many;
    for (int i = 0; i < 5; ++i) many.Add(QString::number(i));
    // The limit has to come before SetItems. Set afterwards, it would trim the five texts to two
    // and say nothing about assigning.
    assigned.SetLimit(2);
    assigned.SetItems(&many);
    EXPECT_EQ(assigned.Items()->Count(), 5) << "assigning the texts does not apply the limit";
}

TEST(MRUList, FilterByLeadingText) {
    struct TCase {
        const char* Name;
        bool CaseSensitive;
        String Mask;
        std::vector<String> Expected;
    };
    // The mask has to match from the first character: "ab" takes neither "xab", where it stands
    // later, nor "a", which is shorter. Accepted texts keep the order of the list.
    const TCase cases[] = {
        {"empty mask", false, "", {"abc", "AB", "xab", "a", "Abd"}},
        {"ignoring case", false, "ab", {"abc", "AB", "Abd"}},
        {"with case", true, "ab", {"abc"}},
        {"longer than a text", false, "abcd", {}},
    };
    for (const TCase& c : cases) {
        TMRUListLx mru(nullptr);
        mru.SetCaseSensitive(c.CaseSensitive);
        for (const char* s : {"abc", "AB", "xab", "a", "Abd"}) mru.Items()->Add(s);
        TStringList out;
        // Shows that filtering empties the output first; otherwise "stale" would turn up in the
        // results.
        out.Add("stale");
        EXPECT_TRUE(mru.FilterItemsTo(&out, c.Mask)) << c.Name;
        EXPECT_EQ(Texts(&out), c.Expected) << c.Name;
    }
}

TEST(MRUList, FilterHandlerDecides) {
    TMRUListLx mru(nullptr);
    for (const char* s : {"abc", "xyz", "abd"}) mru.Items()->Add(s);
    // Accepts "xyz" although it does not match, rejects "abd" although it does.
    mru.OnFilterItem = [&](TObject* Sender, bool& Accept) {
        EXPECT_EQ(Sender, &mru);
        // FilteringIndex() names the text being judged while the handler runs. Afterwards it is
        // -1, as checked below, and no longer usable as an index.
        const String& text = mru.Items()->Strings(mru.FilteringIndex());
        // Accept arrives holding the result of the match, so "abc", which the handler leaves
        // alone, still passes.
        if (text == "xyz") Accept = true;
        if (text == "abd") Accept = false;
    };
    TStringList out;
    EXPECT_TRUE(mru.FilterItemsTo(&out, "ab"));
    EXPECT_EQ(Texts(&out), (std::vector<String>{"abc", "xyz"}));
    EXPECT_EQ(mru.FilteringIndex(), -1);
}

TEST(MRUList, WaitingKeyCutsFilteringShort) {
    // Puts the platform's source back however the test ends. The sources set below hold a
    // reference to the local counter and must not outlive this test.
    struct TScope {
        ~TScope() { SetKeyWaitingSource(PlatformKeyWaitingSource()); }
    } scope;
    TMRUListLx mru(nullptr);
    // Adding through Items() gets round the default limit of 100; through Add only the last 100
    // texts would remain.
    for (int i = 0; i < 1000; ++i) mru.Items()->Add(QStringLiteral("t%1").arg(i));
    int asked = 0;
    SetKeyWaitingSource([&] {
        ++asked;
        return true;
    });
    TStringList out;
    // Every text matches "t", so only the waiting key can end this early. The first text is
    // already in the output by then, and one look at the queue is enough to stop.
    EXPECT_FALSE(mru.FilterItemsTo(&out, "t"));
    EXPECT_EQ(Texts(&out), std::vector<String>{"t0"}) << "what was accepted until then";
    EXPECT_EQ(asked, 1);

    // The key still counts as waiting, but with the check switched off all 1000 texts are gone
    // through.
    mru.SetCancelIfKeyInQueue(false);
    EXPECT_TRUE(mru.FilterItemsTo(&out, "t"));
    EXPECT_EQ(out.Count(), 1000);

    // Without a waiting key the queue is looked at every 100 texts.
    mru.SetCancelIfKeyInQueue(true);
    asked = 0;
    SetKeyWaitingSource([&] {
        ++asked;
        return false;
    });
    EXPECT_TRUE(mru.FilterItemsTo(&out, "t9"));
    // 1000 texts with one look per 100 make 10. The matches for "t9" are t9 itself, t90 to t99 and
    // t900 to t999: 1 + 10 + 100 = 111.
    EXPECT_EQ(asked, 10);
    EXPECT_EQ(out.Count(), 111);
}

TEST(MRUList, AssignEventsAndDropDown) {
    TMRUListLx source(nullptr), target(nullptr);
    source.SetActive(true);
    source.Items()->Add("one");
    source.SetLimit(5);
    source.SetRows(3);
    source.SetCaseSensitive(true);
    source.SetWidth(200);
    int activeChanges = 0;
    // Attached before Assign, so that the change of Active from false to true made by the copying
    // is counted.
    target.OnActiveChanged = [&](TObject*) { ++activeChanges; };
    target.Assign(&source);
    EXPECT_TRUE(target.Active());
    EXPECT_EQ(activeChanges, 1);
    EXPECT_EQ(Texts(target.Items()), std::vector<String>{"one"});
    EXPECT_EQ(target.Limit(), 5);
    EXPECT_EQ(target.Rows(), 3);
    EXPECT_TRUE(target.CaseSensitive());
    EXPECT_EQ(target.Width(), 0) << "the width is the owner's";
    target.SetActive(true);
    EXPECT_EQ(activeChanges, 1) << "no change, no event";

    // Both handlers write to one record, so a single comparison checks the order of the calls and
    // the argument CloseUp hands on. A wrong sender would show as "?".
    std::vector<String> calls;
    target.OnSetDropDown = [&](TObject* s) { calls.push_back(s == &target ? "drop" : "?"); };
    target.OnSetCloseUp = [&](TObject*, bool accept) { calls.push_back(accept ? "accept" : "cancel"); };
    target.DropDown();
    target.CloseUp(true);
    target.CloseUp(false);
    EXPECT_EQ(calls, (std::vector<String>{"drop", "accept", "cancel"}));
}

// ---------------------------------------------------------------- the drop-down

struct TMRUDropDown {
    // Owns the listbox created below and frees it when the struct goes, which is why List is a
    // plain pointer that is not deleted here.
    TComponent Owner{nullptr};
    TMRUListboxLx* List;
    explicit TMRUDropDown(int Items, int Rows = 7) {
        List = new TMRUListboxLx(&Owner);
        for (int i = 0; i < Items; ++i) List->Items()->Add(QStringLiteral("text %1").arg(i));
        List->SetBounds(0, 0, 150, 0);
        List->SetRowCount(Rows);
        List->HandleNeeded();
        // Comes last because the bar takes its range and page from the texts and the row count,
        // which must be in place by then.
        List->UpdateScrollBar();
    }
};

TEST(MRUListbox, ScrollBarFollowsTheRows) {
    TMRUDropDown many(20);
    TScrollBar* bar = many.List->ScrollBar();
    EXPECT_EQ(bar->Parent(), many.List);
    EXPECT_EQ(bar->Kind(), sbVertical);
    EXPECT_FALSE(bar->TabStop());
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(bar->PageSize(), 7);
    EXPECT_EQ(bar->Min(), 0);
    // The range ends at the index of the last of the 20 texts, while the page is the 7 visible
    // rows.
    EXPECT_EQ(bar->Max(), 19);
    EXPECT_FALSE(many.List->SizeGrip()->TriangleWindow()) << "a square beside the bar";
    EXPECT_FALSE(many.List->ScrollBarVisible(SB_VERT)) << "the list's own bar stays off";
    // From the top down to the grip at the right edge.
    const int cw = many.List->ClientWidth(), ch = many.List->ClientHeight();
    // The bar is 17 pixels wide and stops 17 above the bottom, leaving the corner square to the
    // grip.
    EXPECT_EQ(bar->BoundsRect(), TRect(cw - 17, 0, cw, ch - 17));

    // The grip now sits in the upper right corner, so the bar starts 17 pixels down and reaches
    // the bottom.
    many.List->Perform(WM_DROPDOWNSIDELX, sgcpToTop);
    EXPECT_EQ(bar->BoundsRect(), TRect(cw - 17, 17, cw, ch));
    // With the grip on the left, the bar gets the full height of the right edge.
    many.List->Perform(WM_DROPDOWNSIDELX, sgcpToLeft);
    EXPECT_EQ(bar->BoundsRect(), TRect(cw - 17, 0, cw, ch));
    EXPECT_TRUE(many.List->SizeGrip()->TriangleWindow());

    // Moved by someone else, the bar goes back to its place.
    bar->SetBounds(0, 0, 17, 20);
    EXPECT_EQ(bar->Perform(WM_MOVE), 0);
    // The grip is still on the left from the message above, so the bar's place is again the full
    // height.
    EXPECT_EQ(bar->BoundsRect(), TRect(cw - 17, 0, cw, ch));

    // Five texts fit into the seven rows, so there is nothing to scroll.
    TMRUDropDown few(5);
    EXPECT_FALSE(few.List->ScrollBar()->Visible());
    EXPECT_TRUE(few.List->SizeGrip()->TriangleWindow());
}

TEST(MRUListbox, BarAndListScrollTogether) {
    TMRUDropDown d(20);
    TScrollBar* bar = d.List->ScrollBar();
    // The bar's own scrolling reaches the list.
    d.List->Perform(WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(bar->Handle()));
    EXPECT_EQ(d.List->TopIndex(), 1);
    // The low word carries the scroll code and the high word the position, here index 6. The
    // handle in the last argument marks the message as coming from the bar and not from the list's
    // own scrolling.
    d.List->Perform(WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, 6), reinterpret_cast<LPARAM>(bar->Handle()));
    EXPECT_EQ(d.List->TopIndex(), 6);
    // The wheel on the list moves the bar.
    d.List->Perform(WM_MOUSEWHEEL, MakeWParam(0, Word(-120)), 0);
    // One wheel notch moves on by one text, from 6 to 7, and the bar must follow.
    EXPECT_EQ(d.List->TopIndex(), 7);
    EXPECT_EQ(bar->Position(), 7);
}

TEST(MRUListbox, Snapshot) {
    const String folder = SnapshotFolder();
    // A list drops from a window of the program that has the focus; its
    // colours are those of an active window.
    TForm host(nullptr);
    host.SetBounds(0, 0, 200, 200);
    host.Show();
    host.SetFocus();
    TestHooks::ProcessEvents();
    // Twelve texts in six rows, so that the bar is needed and appears in the picture.
    TMRUDropDown d(12, 6);
    d.List->SetItemIndex(1);
    d.List->Show();
    TestHooks::ProcessEvents();
    const QImage picture = TestHooks::WindowPicture(d.List);
    EXPECT_EQ(picture.size(), QSize(d.List->Width(), d.List->Height()));
    // The second text in the highlight colour; the bar at the right edge
    // with its arrow buttons in the face colour.
    const TRect item = d.List->ItemRect(1);
    // The picture has the size of the whole window, so client coordinates must be converted before
    // they can address its pixels.
    const TPoint p = PicturePoint(d.List, d.List, TPoint(item.Left, item.Top));
    // Asks for more than 320 pixels, eight full rows of a strip 40 wide, because the letters cover
    // part of the highlight.
    EXPECT_GT(CountColor(picture, TRect(p.X, p.Y, p.X + 40, p.Y + item.Height()), clHighlight), 40 * 8);
    TScrollBar* bar = d.List->ScrollBar();
    const TPoint b = PicturePoint(d.List, bar, TPoint(0, 0));
    // The bound is the area of one square as wide as the bar, which leaves room for arrows and
    // edges in other colours.
    EXPECT_GE(CountColor(picture, TRect(b.X, b.Y, b.X + bar->Width(), b.Y + bar->Height()), clBtnFace),
              bar->Width() * bar->Width());
    EXPECT_EQ(b.X + bar->Width(), PicturePoint(d.List, d.List, TPoint(d.List->ClientWidth(), 0)).X);
    // Without a folder the checks above still run; only the saving is left out.
    if (!folder.isEmpty()) {
        EXPECT_FALSE(TestHooks::SaveWindowPicture(d.List, folder, "controls_mru_listbox").isEmpty());
    }
}

}  // namespace
