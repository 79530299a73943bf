// Edit buttons: settings and their notifications, presses and repeats of the
// button control, actions, and the look of the buttons in an edit.

#include "controls/ToolCtrlsLx.h"

#include "platform/ui/TestHooks.h"
#include "tests/controls/PictureChecks.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Drives edit buttons from two sides. Settings objects hold the look, images, menu, shortcut and
// action of a button and report changes through OnChanged, while the button control made by
// NewButtonControl is fed mouse messages and timer ticks by hand. TButtonInEdit joins such a
// control to this log: its OnDown handler records the reported half and can switch auto-repeat on
// or off, so a test can follow a press from message to report to timer. The last tests paint
// controls into images and compare pixels.
struct TPressLog {
    std::vector<bool> Downs;  // TopButton of each OnDown
    int Clicks = 0;
    bool ClearAutoRepeatAt = false;  // the handler clears AutoRepeat
    int ClearOnCall = -1;            // ... on this call (0-based), -1 never
    bool SetAutoRepeat = false;      // the handler asks for repeats
};

// An edit-like window with one button control in it.
struct TButtonInEdit {
    // Declared before Log, so it is destroyed after it; the button goes together with its owner,
    // this window.
    TWinControl Edit{nullptr};
    // Owned by Edit, so there is no delete here.
    TEditButtonControlLx* Button;
    TPressLog Log;
    // The edit is four pixels taller than the button, which leaves two rows above and two below
    // it. The settings object lives only inside this constructor, so the control has to work
    // without it afterwards. The handlers capture this, so a TButtonInEdit must stay where it was
    // built and not be copied.
    explicit TButtonInEdit(TEditButtonStyleLx Style, int Height = 21) {
        Edit.SetBounds(0, 0, 120, Height + 4);
        Edit.HandleNeeded();
        TEditButtonLx settings(static_cast<TWinControl*>(nullptr));
        Button = settings.NewButtonControl(&Edit);
        Button->SetBounds(100, 2, 15, Height);
        Button->SetStyle(Style);
        Button->OnDown = [this](TObject*, bool top, bool& autoRepeat, bool&) {
            // Taken before the push_back, so the press itself is call 0 and the first tick is call
            // 1.
            const int call = static_cast<int>(Log.Downs.size());
            Log.Downs.push_back(top);
            if (Log.SetAutoRepeat) autoRepeat = true;
            // Runs after the SetAutoRepeat line, so when both flags are set the clearing wins.
            // ClearOnCall -1 clears on whichever call comes.
            if (Log.ClearAutoRepeatAt && (Log.ClearOnCall < 0 || Log.ClearOnCall == call)) autoRepeat = false;
        };
        Button->OnClick = [this](TObject*) { ++Log.Clicks; };
    }
    // Sent straight to the button, so the row counts from the button's own top and not from the
    // edit's. The column stays at 5, since only the row decides the half.
    void Down(int y) { Button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, Word(y))); }
    void Move(int y) { Button->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5, Word(y))); }
    void Up(int y) { Button->Perform(WM_LBUTTONUP, 0, MakeLParam(5, Word(y))); }
    // A button that never repeated may have no timer, so its presence is asked first and the short
    // circuit keeps RepeatTimer() from being used without one.
    bool Repeating() const { return Button->HasRepeatTimer() && Button->RepeatTimer()->Enabled(); }
    // Fires the timer's event at once, so no test has to wait for 400 real milliseconds.
    void Tick() { Button->RepeatTimer()->Timer(); }
};

TEST(EditButtonControl, NewControlDefaults) {
    TButtonInEdit b(ebsDropDownLx);
    TEditButtonLx settings(static_cast<TWinControl*>(nullptr));
    // The fixture's own control already has a size and style, so the defaults are read from a
    // second one. It is declared after b and is therefore deleted while its owner, b.Edit, still
    // exists.
    std::unique_ptr<TEditButtonControlLx> fresh(settings.NewButtonControl(&b.Edit));
    EXPECT_EQ(fresh->Width(), 10);
    EXPECT_EQ(fresh->Height(), 17);
    EXPECT_TRUE(fresh->Visible());
    EXPECT_FALSE(fresh->Transparent());
    EXPECT_TRUE(fresh->ControlStyle().Contains(csReplicatable));
    EXPECT_EQ(fresh->Parent(), &b.Edit);
    EXPECT_EQ(fresh->Owner(), &b.Edit);
    EXPECT_EQ(fresh->Style(), ebsDropDownLx);
}

// With a height of 21, rows 0 to 9 are the top half, 10 and 11 the gap and 12 to 20 the bottom
// half. ButtonNum is 1 for the top, 2 for the bottom and 0 for neither. The cases sit on both
// sides of each border, where an error of one row would show.
TEST(EditButtonControl, SpinnerHalves) {
    struct TCase {
        int Y;
        std::vector<bool> Downs;
        bool Timer;
        int ButtonNum;
    };
    const TCase cases[] = {
        // The gap (rows 10, 11) reports nothing but starts the repeats.
        {0, {true}, true, 1},   {9, {true}, true, 1},    {10, {}, true, 0},
        {11, {}, true, 0},      {12, {false}, true, 2},  {20, {false}, true, 2},
    };
    for (const TCase& c : cases) {
        // A new fixture for each row, so neither the log nor a timer carries over from the case
        // before.
        TButtonInEdit b(ebsUpDownLx, 21);
        b.Down(c.Y);
        EXPECT_EQ(b.Log.Downs, c.Downs) << "row " << c.Y;
        EXPECT_EQ(b.Repeating(), c.Timer) << "row " << c.Y;
        EXPECT_EQ(b.Button->ButtonNum(), c.ButtonNum) << "row " << c.Y;
        // The interval is read only where a timer is expected; 400 ms is the first, longer delay
        // before the repeats.
        if (c.Timer) {
            EXPECT_EQ(b.Button->RepeatTimer()->Interval(), 400u);
        }
        // The release must stop the repeats and forget the pressed half, also for a press in the
        // gap.
        b.Up(c.Y);
        EXPECT_FALSE(b.Repeating());
        EXPECT_EQ(b.Button->ButtonNum(), 0);
    }
}

// Follows one long press: the press reports once, each tick while the mouse stays on the same half
// reports once more, and leaving that half ends the reports until the next press.
TEST(EditButtonControl, HoldingRepeatsThenSlidingAwayStops) {
    TButtonInEdit b(ebsUpDownLx, 21);
    b.Down(3);
    EXPECT_EQ(b.Log.Downs.size(), 1u);
    b.Tick();
    EXPECT_EQ(b.Log.Downs.size(), 2u) << "after 400 ms";
    // The first tick shortens the interval from 400 to 100 ms, so only the first repeat is
    // delayed.
    EXPECT_EQ(b.Button->RepeatTimer()->Interval(), 100u);
    b.Tick();
    b.Tick();
    EXPECT_EQ(b.Log.Downs, (std::vector<bool>{true, true, true, true}));
    // Row 5 belongs to the same half as row 3, so the move changes nothing and the tick adds the
    // fifth report.
    b.Move(5);
    b.Tick();
    EXPECT_EQ(b.Log.Downs.size(), 5u) << "still on the top half";
    b.Move(15);  // onto the bottom half: the button pops up
    EXPECT_EQ(b.Button->State(), bsUp);
    b.Tick();
    b.Move(4);  // and stays up for the rest of the press
    b.Tick();
    // Two ticks have passed since the button popped up, one on the bottom half and one back on the
    // top, and the count has stayed at five.
    EXPECT_EQ(b.Log.Downs.size(), 5u);
    b.Up(4);
    EXPECT_EQ(b.Log.Clicks, 0) << "no click at the release";
    EXPECT_FALSE(b.Repeating());

    // A plain press and release clicks.
    b.Down(15);
    b.Up(15);
    EXPECT_EQ(b.Log.Clicks, 1);
    EXPECT_EQ(b.Log.Downs.back(), false);
}

// The autoRepeat argument of OnDown is read back after the press and after each tick. A spinner
// goes on unless the handler clears it; the other style tried here goes on only while the handler
// sets it.
TEST(EditButtonControl, HandlerControlsRepeats) {
    {
        TButtonInEdit b(ebsUpDownLx);
        // ClearOnCall is still -1, so the very first report, the press, is cleared.
        b.Log.ClearAutoRepeatAt = true;
        b.Down(2);
        EXPECT_EQ(b.Log.Downs.size(), 1u);
        EXPECT_FALSE(b.Repeating()) << "cleared at the press: no timer";
    }
    {
        TButtonInEdit b(ebsUpDownLx);
        b.Log.ClearAutoRepeatAt = true;
        // Call 0 is the press and call 1 the first tick, so the repeats survive one tick and end
        // at the second, after three reports.
        b.Log.ClearOnCall = 2;
        b.Down(2);
        b.Tick();
        EXPECT_TRUE(b.Repeating());
        b.Tick();
        EXPECT_FALSE(b.Repeating()) << "cleared at a tick: the timer stops";
        EXPECT_EQ(b.Log.Downs.size(), 3u);
    }
    {
        TButtonInEdit b(ebsDropDownLx);
        // Row 18 would be the bottom half of a spinner; without halves it still reports true.
        b.Down(18);
        EXPECT_EQ(b.Log.Downs, (std::vector<bool>{true})) << "the whole button is the top one";
        // Asks for the timer itself and not just whether it runs: a press without repeats creates
        // none.
        EXPECT_FALSE(b.Button->HasRepeatTimer());
        b.Up(18);
        EXPECT_EQ(b.Log.Clicks, 1);
    }
    {
        TButtonInEdit b(ebsEllipsisLx);
        b.Log.SetAutoRepeat = true;
        b.Down(5);
        EXPECT_TRUE(b.Repeating()) << "asked for by the handler";
        // The next tick still reports once, which makes two, and then finds autoRepeat not set and
        // stops.
        b.Log.SetAutoRepeat = false;
        b.Tick();
        EXPECT_EQ(b.Log.Downs.size(), 2u);
        EXPECT_FALSE(b.Repeating()) << "a non-spinner repeats only while asked";
    }
}

// Walks one control through its states in an order that shows which one wins when several apply.
// The mouse enters once and never leaves, so pressed and disabled both have to outrank hot.
TEST(EditButtonControl, StatesAndAlwaysDown) {
    TButtonInEdit b(ebsDropDownLx);
    EXPECT_EQ(b.Button->GetState(), ebstNormalLx);
    b.Button->Perform(CM_MOUSEENTER);
    EXPECT_EQ(b.Button->GetState(), ebstHotLx);
    // Always down is built on the speed button's group: a group index of 1 with AllowAllUp false
    // keeps the button down. Clearing it must undo the group as well, or the button could not come
    // up again.
    b.Button->SetAlwaysDown(true);
    EXPECT_TRUE(b.Button->Down());
    EXPECT_EQ(b.Button->GroupIndex(), 1);
    EXPECT_FALSE(b.Button->AllowAllUp());
    EXPECT_EQ(b.Button->ButtonNum(), 1);
    EXPECT_EQ(b.Button->GetState(), ebstPressedLx);
    b.Button->SetAlwaysDown(false);
    EXPECT_FALSE(b.Button->Down());
    EXPECT_EQ(b.Button->GroupIndex(), 0);
    EXPECT_EQ(b.Button->ButtonNum(), 0);
    b.Button->SetEnabled(false);
    EXPECT_EQ(b.Button->GetState(), ebstDisabledLx);
    // The second argument becomes Active and the third ButtonNum. The state is taken although the
    // button is disabled at this point.
    b.Button->SetState(bsDown, true, 2);
    EXPECT_TRUE(b.Button->Active());
    EXPECT_EQ(b.Button->ButtonNum(), 2);
}

// Counts the notices step by step: a setter reports only a real change, with the glyph as the
// exception.
TEST(EditButtonSettings, NumGlyphsAndNotifications) {
    TEditButtonLx button(static_cast<TWinControl*>(nullptr));
    int changes = 0;
    button.OnChanged = [&](TObject* s) {
        EXPECT_EQ(s, &button);
        ++changes;
    };
    struct TCase {
        int Set, Expected;
    };
    // The count is held within 1 to 4. The order matters for the notices: 0 becomes 1, which it
    // already is, then 7 gives 4, 3 gives 3 and -2 gives 1, so three changes are reported.
    for (const TCase& c : {TCase{0, 1}, TCase{7, 4}, TCase{3, 3}, TCase{-2, 1}}) {
        button.SetNumGlyphs(c.Set);
        EXPECT_EQ(button.NumGlyphs(), c.Expected) << c.Set;
    }
    EXPECT_EQ(changes, 3) << "0 gives 1, unchanged: no notice";
    changes = 0;
    button.SetStyle(ebsPlusLx);
    button.SetStyle(ebsPlusLx);
    button.SetWidth(14);
    button.SetVisible(true);
    button.SetHint("подсказка");
    button.SetEnabled(false);
    // Six calls but five notices, because the second SetStyle repeats the value.
    EXPECT_EQ(changes, 5);
    EXPECT_TRUE(button.Glyph()->Transparent()) << "a new glyph is transparent";
    TBitmap glyph(4, 4);
    button.SetGlyph(&glyph);
    button.SetGlyph(&glyph);
    // Five notices so far plus one for each SetGlyph call makes seven; the glyph is not compared
    // with the one already set.
    EXPECT_EQ(changes, 7) << "the same glyph again still notifies";
    EXPECT_EQ(button.Glyph()->Width(), 4);
    button.SetShortCut(AltDownShortCutLx);
    // The images report through the button that holds them, so this index change arrives at the
    // button's own OnChanged.
    button.Images()->SetHotIndex(3);
    EXPECT_EQ(changes, 8) << "images notify, the shortcut does not";
}

// The list and the index of a state fall back separately: a missing list is replaced by the normal
// one, a missing index is not replaced.
TEST(EditButtonSettings, ImagesFallBackToNormal) {
    TImageList normal(nullptr, 8, 8), hot(nullptr, 8, 8);
    TEditButtonLx button(static_cast<TWinControl*>(nullptr));
    TEditButtonImagesLx* images = button.Images();
    images->SetNormalImages(&normal);
    images->SetNormalIndex(1);
    images->SetHotIndex(2);
    EXPECT_EQ(images->GetStateImages(ebstHotLx), &normal) << "no HotImages: the normal list";
    EXPECT_EQ(images->GetStateIndex(ebstHotLx), 2) << "...at HotIndex";
    EXPECT_EQ(images->GetStateImages(ebstControlHotLx), &normal);
    // Without an index of its own the state gives -1 and not NormalIndex, which is 1 here.
    EXPECT_EQ(images->GetStateIndex(ebstControlHotLx), -1);
    images->SetHotImages(&hot);
    EXPECT_EQ(images->GetStateImages(ebstHotLx), &hot);

    TEditButtonLx other(static_cast<TWinControl*>(nullptr));
    // Assign carries the list references and the indexes across; both buttons then point at the
    // same image lists, which must outlive them.
    other.Images()->Assign(images);
    EXPECT_EQ(other.Images()->HotImages(), &hot);
    EXPECT_EQ(other.Images()->HotIndex(), 2);
    EXPECT_EQ(other.Images()->NormalIndex(), 1);
}

// Enabled, NumGlyphs and Visible get values that a new button does not have, so a property left
// out of the copy would show.
TEST(EditButtonSettings, AssignCopiesEverything) {
    TPopupMenu menu(nullptr);
    TEditButtonLx src(static_cast<TWinControl*>(nullptr)), dst(static_cast<TWinControl*>(nullptr));
    int clicks = 0;
    src.SetDropdownMenu(&menu);
    src.SetEnabled(false);
    src.SetHint("h");
    src.SetNumGlyphs(2);
    src.SetShortCut(AltDownShortCutLx);
    src.SetStyle(ebsMinusLx);
    src.SetVisible(true);
    src.SetWidth(9);
    // The handler is copied too: the click on dst below raises this counter although the handler
    // was only ever set on src.
    src.OnClick = [&](TObject*, bool&) { ++clicks; };
    src.Images()->SetPressedIndex(5);
    dst.Assign(&src);
    EXPECT_EQ(dst.DropdownMenu(), &menu);
    EXPECT_FALSE(dst.Enabled());
    EXPECT_EQ(dst.Hint(), "h");
    EXPECT_EQ(dst.NumGlyphs(), 2);
    EXPECT_EQ(dst.ShortCut(), AltDownShortCutLx);
    EXPECT_EQ(dst.Style(), ebsMinusLx);
    EXPECT_TRUE(dst.Visible());
    EXPECT_EQ(dst.Width(), 9);
    EXPECT_EQ(dst.Images()->PressedIndex(), 5);
    bool handled = false;
    dst.Click(&dst, handled);
    EXPECT_EQ(clicks, 1);
    TBitmap notAButton;
    // A source of an unrelated class is refused with an exception instead of being ignored.
    EXPECT_THROW(dst.Assign(&notAButton), EConvertError);
}

// Click has three outcomes: OnClick runs and decides about handled itself, otherwise the action
// runs and handled becomes true, and with neither nothing happens.
TEST(EditButtonSettings, ClickPrefersTheHandlerOverTheAction) {
    TWinControl edit(nullptr);
    TAction action(nullptr);
    TComponent* target = nullptr;
    int executed = 0;
    action.OnExecute = [&](TObject*) {
        ++executed;
        // Read while the action executes, to see which component it was given as its target.
        target = action.ActionComponent();
    };
    TEditButtonLx button(&edit);
    button.SetAction(&action);
    int clicks = 0;
    button.OnClick = [&](TObject*, bool&) { ++clicks; };
    bool handled = false;
    button.Click(&button, handled);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(executed, 0) << "only OnClick runs";
    // The handler left the flag alone, so Click does not report the press as handled on its own
    // account.
    EXPECT_FALSE(handled);

    // The action has been linked all along; removing the handler is enough to let it through.
    button.OnClick = nullptr;
    button.Click(&button, handled);
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(target, &edit) << "the edit is the target";
    EXPECT_TRUE(handled);

    TEditButtonLx plain(static_cast<TWinControl*>(nullptr));
    handled = false;
    plain.Click(&plain, handled);
    EXPECT_FALSE(handled) << "nothing to do";
}

TEST(EditButtonSettings, ActionDrivesLinkedProperties) {
    TAction action(nullptr);
    action.SetHint("из действия");
    action.SetShortCut(AltDownShortCutLx);
    action.SetVisible(true);
    TEditButtonLx button(static_cast<TWinControl*>(nullptr));
    // The action got its values before this call, so linking alone must copy them to the button,
    // without any later change of the action.
    button.SetAction(&action);
    EXPECT_EQ(button.Hint(), "из действия");
    EXPECT_EQ(button.ShortCut(), AltDownShortCutLx);
    EXPECT_TRUE(button.Visible());
    // A hint that comes from the action need not be stored with the button.
    EXPECT_FALSE(button.IsHintStored());
    action.SetEnabled(false);
    EXPECT_FALSE(button.Enabled());
    // A button property set apart from the action is no longer linked.
    button.SetHint("своя");
    action.SetHint("другая");
    EXPECT_EQ(button.Hint(), "другая") << "any change of the action re-applies all";
    int updates = 0;
    action.OnUpdate = [&](TObject*) { ++updates; };
    // Gives the action the chance to update itself, seen here as one OnUpdate call.
    button.InitiateAction();
    EXPECT_EQ(updates, 1);
    // The button keeps the last values it got from the action, so it stays disabled when the
    // action is enabled again.
    button.SetAction(nullptr);
    EXPECT_EQ(button.Action(), nullptr);
    action.SetEnabled(true);
    EXPECT_FALSE(button.Enabled()) << "unlinked";

    // Starts as null because the constructor is expected to throw before the assignment; the
    // delete below then does nothing, and frees the link if no exception came.
    TEditButtonActionLinkLx* link = nullptr;
    TBitmap notAButton;
    EXPECT_THROW(link = new TEditButtonActionLinkLx(&notAButton), EInvalidCast);
    delete link;

    // A freed action leaves the button without one.
    auto shortLived = std::make_unique<TAction>(nullptr);
    button.SetAction(shortLived.get());
    // The action dies before the button, so the button has to hear of it and drop its pointer
    // rather than keep a dangling one.
    shortLived.reset();
    EXPECT_EQ(button.Action(), nullptr);
}

// The factory decides the class of the items that Add makes, which is why the new one is visible
// and has a shortcut from the start.
TEST(EditButtonSettings, CollectionOfVisibleButtons) {
    TComponent owner(nullptr);
    TEditButtonsLx buttons(&owner, CollectionItemFactory<TVisibleEditButtonLx>());
    std::vector<TObject*> notices;
    buttons.OnChanged = [&](TObject* s) { notices.push_back(s); };
    TEditButtonLx* b = buttons.Add();
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(b->ShortCut(), AltDownShortCutLx);
    EXPECT_EQ(buttons.GetOwner(), &owner);
    // Drops whatever Add reported, so that the next count belongs to SetStyle alone.
    notices.clear();
    b->SetStyle(ebsEllipsisLx);
    ASSERT_EQ(notices.size(), 1u);
    // The collection passes on the changed item as the sender, not itself.
    EXPECT_EQ(notices[0], b);
    TDropDownEditButtonLx main(static_cast<TWinControl*>(nullptr));
    EXPECT_EQ(main.ShortCut(), AltDownShortCutLx);
    EXPECT_FALSE(main.Visible());
    main.SetStyle(ebsPlusLx);
    // Takes over the settings of main into item 0. The item must remain the same object, since b
    // is used again below.
    buttons.SetEditButton(0, &main);
    EXPECT_EQ(buttons.GetEditButton(0)->Style(), ebsPlusLx);

    // The collection's owner is the action's target when there is no edit.
    TAction action(nullptr);
    TComponent* target = nullptr;
    action.OnExecute = [&](TObject*) { target = action.ActionComponent(); };
    b->SetAction(&action);
    bool handled = false;
    b->Click(b, handled);
    EXPECT_EQ(target, &owner);
}

// A button control painted into an image, outside any window paint.
class TPaintableButton : public TEditButtonControlLx {
public:
    using TEditButtonControlLx::TEditButtonControlLx;
    QImage PaintToImage() {
        QImage image(Width(), Height(), QImage::Format_RGB32);
        // White first, so that a pixel the button leaves alone has a known colour.
        image.fill(Qt::white);
        Canvas()->Attach(&image);
        Paint();
        // The image is local, so the canvas must let go of it before the function returns.
        Canvas()->Detach();
        return image;
    }
};

// Turns a pixel into a TColor, so that it compares directly with the cl constants.
TColor At(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }

// An 8 by 8 image in a 15 by 21 button starts at (15 - 8) / 2 = 3 and (21 - 8) / 2 = 6 in whole
// pixels. Pressing moves it one pixel right and down, to 4 and 7.
TEST(EditButtonControl, GlyphButtonDrawsTheStateImageCentred) {
    TWinControl edit(nullptr);
    edit.SetBounds(0, 0, 100, 25);
    edit.HandleNeeded();
    TImageList list(nullptr, 8, 8);
    // The order gives the indexes: red 0, blue 1, lime 2. The hot and pressed states are pointed
    // at 1 and 2 below.
    for (TColor c : {clRed, clBlue, clLime}) {
        TBitmap piece(8, 8);
        FillRect(piece.Canvas(), TRect(0, 0, 8, 8), c);
        list.Add(&piece, nullptr);
    }
    TEditButtonLx settings(&edit);
    settings.Images()->SetNormalImages(&list);
    settings.Images()->SetHotIndex(1);
    settings.Images()->SetPressedIndex(2);
    TPaintableButton button(&edit);
    button.SetParent(&edit);
    button.SetBounds(80, 2, 15, 21);
    button.SetStyle(ebsGlyphLx);
    // The button uses the images of settings, which is declared earlier and so outlives it.
    button.SetEditButtonImages(settings.Images());

    struct TCase {
        const char* Name;
        std::function<void()> Prepare;
        TColor Color;
        TPoint TopLeft;
    };
    const TCase cases[] = {
        {"normal", [] {}, clRed, TPoint(3, 6)},
        {"hot, no hot list: the normal list at HotIndex", [&] { button.Perform(CM_MOUSEENTER); }, clBlue, TPoint(3, 6)},
        {"pressed: moved by one", [&] { button.SetState(bsDown, false, 1); }, clLime, TPoint(4, 7)},
    };
    for (const TCase& c : cases) {
        // The cases share one button and build on each other: the mouse is still inside in the
        // pressed case, so pressed must win over hot.
        c.Prepare();
        const QImage image = button.PaintToImage();
        // Two opposite corners must have the colour and the pixels just outside must not. For the
        // corner at 3, 6 the image covers columns 3 to 10 and rows 6 to 13, and the outside points
        // are 2, 6 and 11, 14.
        EXPECT_EQ(At(image, c.TopLeft.X, c.TopLeft.Y), c.Color) << c.Name;
        EXPECT_EQ(At(image, c.TopLeft.X + 7, c.TopLeft.Y + 7), c.Color) << c.Name;
        EXPECT_NE(At(image, c.TopLeft.X - 1, c.TopLeft.Y), c.Color) << c.Name;
        EXPECT_NE(At(image, c.TopLeft.X + 8, c.TopLeft.Y + 8), c.Color) << c.Name;
    }
    // Without images the glyph style is a plain speed button; the others
    // are painted faces.
    button.SetEditButtonImages(nullptr);
    button.SetState(bsUp, false, 0);
    EXPECT_NO_THROW(button.PaintToImage());
    button.SetStyle(ebsMinusLx);
    const QImage minus = button.PaintToImage();
    // Column 7, row 10 is the middle of the 15 by 21 face, where the stroke of the minus passes.
    EXPECT_EQ(At(minus, 7, 10), clBlack);
}

TEST(EditButtonControl, SnapshotOfButtonsInAnEdit) {
    const String folder = SnapshotFolder();
    TWinControl edit(nullptr);
    edit.SetColor(clWindow);
    edit.SetBounds(0, 0, 180, 25);
    edit.HandleNeeded();
    const TEditButtonStyleLx styles[] = {ebsDropDownLx, ebsEllipsisLx, ebsUpDownLx, ebsPlusLx,
                                         ebsMinusLx,    ebsAltDropDownLx, ebsAltUpDownLx};
    TEditButtonLx settings(static_cast<TWinControl*>(nullptr));
    int x = 4;
    std::vector<TEditButtonControlLx*> buttons;
    for (TEditButtonStyleLx s : styles) {
        TEditButtonControlLx* c = settings.NewButtonControl(&edit);
        c->SetBounds(x, 2, 17, 21);
        c->SetStyle(s);
        // A flat button has no raised edge at rest, so the edge checks below leave this style out.
        if (s == ebsEllipsisLx) c->SetFlat(true);
        if (s == ebsPlusLx) c->SetState(bsDown, false, 1);
        buttons.push_back(c);
        // The buttons are 17 wide, so a step of 20 leaves three pixels of the edit between
        // neighbours.
        x += 20;
    }
    edit.Show();
    // The picture is taken only after the pending events ran, so that the buttons have been
    // painted.
    TestHooks::ProcessEvents();
    const QImage picture = TestHooks::WindowPicture(&edit);
    // Every face shows its glyph inside its edges; the pressed one is sunken
    // (dark at its top left), the others raised (light there).
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        const TPoint p = PicturePoint(&edit, buttons[i], TPoint(0, 0));
        // The rectangle stays three pixels away from all four sides of the 17 by 21 button, so the
        // dark lines of an edge cannot be counted as part of the glyph.
        EXPECT_GE(CountColor(picture, TRect(p.X + 3, p.Y + 3, p.X + 14, p.Y + 18), clBlack), 3);
        if (styles[i] == ebsPlusLx) {
            EXPECT_FALSE(ShowsColor(picture, p.X, p.Y + 10, clBtnHighlight));
        } else if (styles[i] != ebsEllipsisLx) {
            EXPECT_FALSE(ShowsColor(picture, p.X, p.Y + 5, clBlack));
        }
    }
    // Without a snapshot folder no picture is saved, but the colour checks above have run all the
    // same.
    if (!folder.isEmpty()) {
        EXPECT_FALSE(TestHooks::SaveWindowPicture(&edit, folder, "controls_edit_buttons").isEmpty());
    }
}

}  // namespace
