// The indicator-title menu of the behaviour centre: its entries, the
// visible-columns submenu, the program's own items, and the menu popped up
// under the indicator title.

#include "GridFixture.h"
#include "GridMenuWatch.h"

#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxSelection.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

#include <QMenu>

class TGridCenterTest : public TGridTest {
protected:
    void SetUp() override {
        MakeData(3);
        MakeGrid();
    }
    TPopupMenu* Build() {
        TPopupMenu* menu = nullptr;
        Grid->Center()->BuildIndicatorTitleMenu(Grid, menu);
        return menu;
    }
    static QStringList Captions(TMenuItem* Item) {
        QStringList l;
        for (int i = 0; i < Item->Count(); ++i) l << Item->Items(i)->Caption();
        return l;
    }
};

TEST_F(TGridCenterTest, MenuOffersColumnsAndEditCommands) {
    TDBGridOptions o = Grid->Options();
    o.Include(dgMultiSelect);
    Grid->SetOptions(o);
    Grid->SetEditActions(TDBGridLxEditActions{geaCopyLx, geaSelectAllLx});
    TPopupMenu* menu = Build();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Name(), "DBGridLxIndicatorTitlePopupMenu");
    EXPECT_EQ(Captions(menu->Items()).join(u'|').toStdString(),
              "Видимые столбцы|Вырезать|Копировать|Вставить|Удалить|Выбрать все");
    TMenuItem* cols = menu->Items()->Items(0);
    EXPECT_EQ(Captions(cols).join(u'|').toStdString(), "id|name|val|flag|d");
    for (int i = 0; i < cols->Count(); ++i) EXPECT_TRUE(cols->Items(i)->Checked());
    // Copy and select all are offered; cut is not (nothing is selected,
    // and it is not among the grid's edit actions).
    EXPECT_FALSE(menu->Items()->Items(1)->Enabled());
    EXPECT_TRUE(menu->Items()->Items(2)->Enabled());
    EXPECT_TRUE(menu->Items()->Items(5)->Enabled());
    Grid->SetEditActions(TDBGridLxEditActions{});
    EXPECT_FALSE(Build()->Items()->Items(5)->Enabled());
}

TEST_F(TGridCenterTest, ColumnItemsHideAndShowButKeepTheLastColumn) {
    for (int i = 0; i < 4; ++i) Build()->Items()->Items(0)->Items(i)->Click();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Grid->Columns()->GetColumn(i)->Visible());
    TMenuItem* cols = Build()->Items()->Items(0);
    EXPECT_FALSE(cols->Items(0)->Checked());
    cols->Items(4)->Click();  // the only visible column
    EXPECT_TRUE(Grid->Columns()->GetColumn(4)->Visible());
    Build()->Items()->Items(0)->Items(1)->Click();
    EXPECT_TRUE(Grid->Columns()->GetColumn(1)->Visible());
}

TEST_F(TGridCenterTest, EntriesFollowTheCentreAndTheProgramsMenu) {
    TDBGridLxCenter own;
    Grid->SetCenter(&own);
    own.SetIndicatorTitleMenus(TDBGridLxStyleIndicatorTitleMenusLx{itmCopy, itmPaste});
    TPopupMenu* mine = new TPopupMenu(Form);
    int clicks = 0;
    for (const char* c : {"Первый", "Второй"}) {
        auto* it = new TMenuItem(mine);
        it->SetCaption(c);
        it->OnClick = [&](TObject*) { ++clicks; };
        mine->Items()->Add(it);
    }
    Grid->IndicatorTitle()->SetDropdownMenu(mine);
    EXPECT_EQ(Captions(Build()->Items()).join(u'|').toStdString(), "Копировать|Вставить|-|Первый|Второй");
    Grid->IndicatorTitle()->SetUseGlobalMenu(false);
    TPopupMenu* menu = Build();
    EXPECT_EQ(Captions(menu->Items()).join(u'|').toStdString(), "Первый|Второй");
    menu->Items()->Items(1)->Click();
    EXPECT_EQ(clicks, 1);
    Grid->SetCenter(nullptr);
}

TEST_F(TGridCenterTest, MenuPopsUpUnderTheIndicatorTitle) {
    const TRect r = Grid->CellBoundsRect(0, 0);
    const TPoint corner(r.Left + 4, r.Top + 4);
    {
        TMenuWatch none;
        TestHooks::Click(Grid, corner);
        EXPECT_FALSE(none.Seen.Shown);  // not a title button: nothing pops up
    }
    Grid->IndicatorTitle()->SetTitleButton(true);
    {
        // The columns' submenu, then its "val" item, clicked where they show.
        TMenuWatch person({QStringLiteral("Видимые столбцы"), QStringLiteral("val")});
        TestHooks::Click(Grid, corner);
        ASSERT_TRUE(person.Seen.Shown);
        EXPECT_TRUE(person.Seen.TopLevel);
        const TPoint expected = Grid->ClientToScreen(TPoint(r.Left, r.Bottom));
        EXPECT_EQ(person.Seen.Geometry.topLeft(), QPoint(expected.X, expected.Y));
        EXPECT_GT(person.Seen.Geometry.top(), Form->Top());
    }
    EXPECT_FALSE(Grid->Columns()->GetColumn(2)->Visible());
}

// The click that closes the indicator title's menu over the title waits in
// the queue when the menu ends; it is taken out there, so the menu does not
// open a second time.
TEST_F(TGridCenterTest, TheClickThatEndsTheTitleMenuDoesNotOpenItAgain) {
    Grid->IndicatorTitle()->SetTitleButton(true);
    const TRect r = Grid->CellBoundsRect(0, 0);
    const TPoint corner(r.Left + 4, r.Top + 4);
    int popups = 0;
    TPopupMenu::PopupHook = [&](TPopupMenu*, TPoint) -> TMenuItem* {
        if (++popups == 1) EXPECT_TRUE(TestHooks::QueueClickScreen(Grid->ClientToScreen(corner)));
        return nullptr;
    };
    struct TScope {
        ~TScope() { TPopupMenu::PopupHook = nullptr; }
    } scope;
    TestHooks::Click(Grid, corner);
    TestHooks::ProcessEvents();
    EXPECT_EQ(popups, 1) << "the closing click on the title is taken out of the queue";
    // The next click of its own opens it again.
    TestHooks::Click(Grid, corner);
    TestHooks::ProcessEvents();
    EXPECT_EQ(popups, 2);
}

// The program's own menu belongs to another window and is freed while the
// indicator title holds it: the next click on the corner shows the grid's
// entries without it, and touches nothing freed.
TEST_F(TGridCenterTest, AFreedOwnMenuIsNoLongerOffered) {
    auto* mine = new TPopupMenu(nullptr);
    auto* it = new TMenuItem(mine);
    it->SetCaption(QStringLiteral("Первый"));
    mine->Items()->Add(it);
    Grid->IndicatorTitle()->SetDropdownMenu(mine);
    Grid->IndicatorTitle()->SetTitleButton(true);
    delete mine;
    EXPECT_EQ(Grid->IndicatorTitle()->DropdownMenu(), nullptr);
    const TRect r = Grid->CellBoundsRect(0, 0);
    TMenuWatch person;
    TestHooks::Click(Grid, TPoint(r.Left + 4, r.Top + 4));
    ASSERT_TRUE(person.Seen.Shown);
    EXPECT_TRUE(person.Seen.Items.contains(QStringLiteral("Видимые столбцы")));
    EXPECT_FALSE(person.Seen.Items.contains(QStringLiteral("Первый")));
}

// A click on the indicator title reaches the centre: without a title button
// it selects every record of a multi-select grid, and a second click clears
// the selection; with one it pops the menu up under the title.
TEST_F(TGridCenterTest, AClickOnTheIndicatorTitle) {
    TDBGridOptions o = Grid->Options();
    o.Include(dgMultiSelect);
    Grid->SetOptions(o);
    const TRect r = Grid->CellBoundsRect(0, 0);
    const TPoint at(r.Left + 3, r.Top + 3);
    TestHooks::Click(Grid, at);
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstAll);
    TestHooks::Click(Grid, at);
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    Grid->IndicatorTitle()->SetTitleButton(true);
    TMenuWatch person;
    TestHooks::Click(Grid, at);
    EXPECT_TRUE(person.Seen.Shown);
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
}

// The program's own items come into the indicator-title menu as they are:
// an item run by an action takes its caption and runs it, a picture shows
// beside its caption, an item drawn by the program is drawn and sized by it
// and clicked like any other, and the rest of its settings come along.
TEST_F(TGridCenterTest, ProgramsItemsKeepTheirActionPictureAndDrawing) {
    auto* mine = new TPopupMenu(Form);
    auto* act = new TAction(Form);
    act->SetCaption(QStringLiteral("Пересчитать"));
    int runs = 0;
    act->OnExecute = [&](TObject*) { ++runs; };
    auto* byAction = new TMenuItem(mine);
    byAction->SetAction(act);
    byAction->SetHelpContext(17);
    byAction->SetAutoHotkeys(maManual);
    byAction->SetAutoLineReduction(maManual);
    TBitmap pic(16, 16);
    pic.Canvas()->Brush()->SetColor(clWhite);
    pic.Canvas()->FillRect(TRect(0, 0, 16, 16));
    pic.Canvas()->Brush()->SetColor(clBlue);
    pic.Canvas()->FillRect(TRect(4, 4, 12, 12));
    byAction->SetBitmap(&pic);
    auto* drawn = new TMenuItem(mine);
    drawn->SetCaption(QStringLiteral("Рисованный"));
    drawn->SetBreak(mbBarBreak);
    int clicks = 0;
    drawn->OnClick = [&](TObject*) { ++clicks; };
    drawn->OnMeasureItem = [](TObject*, TCanvas*, int& W, int& H) {
        W = 120;
        H = 30;
    };
    drawn->OnDrawItem = [](TObject*, TCanvas* C, TRect R, bool) {
        C->Brush()->SetColor(clRed);
        C->FillRect(R);
    };
    mine->Items()->Add(byAction);
    mine->Items()->Add(drawn);
    Grid->IndicatorTitle()->SetDropdownMenu(mine);
    Grid->IndicatorTitle()->SetUseGlobalMenu(false);
    Grid->IndicatorTitle()->SetTitleButton(true);
    const TRect r = Grid->CellBoundsRect(0, 0);
    const TPoint corner(r.Left + 4, r.Top + 4);

    QImage shown;
    QRect drawnPlace;
    auto look = [&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(m);
        shown = m->grab().toImage();
        drawnPlace = m->actionGeometry(m->actions().at(1));
    };
    {
        TMenuWatch person({QStringLiteral("Пересчитать")}, look);
        TestHooks::Click(Grid, corner);
        ASSERT_TRUE(person.Seen.Shown);
        EXPECT_EQ(person.Seen.Items.join(u'|').toStdString(), "Пересчитать|Рисованный");
    }
    EXPECT_EQ(runs, 1);
    ASSERT_FALSE(shown.isNull());
    if (const char* dir = getenv("COMPARISON_SNAPSHOTS")) shown.save(QString::fromLocal8Bit(dir) + "/indicator_menu_own_items.png");
    // The program's drawing fills its row, at the size it asked for.
    EXPECT_EQ(drawnPlace.height(), 30);
    const QPoint mid = drawnPlace.center();
    EXPECT_EQ(QColor(shown.pixel(mid)), QColor(Qt::red));
    // The picture's blue shows on the first row; its white shows through.
    bool blue = false;
    for (int y = 0; y < drawnPlace.top() && !blue; ++y)
        for (int x = 0; x < shown.width() / 3 && !blue; ++x) blue = QColor(shown.pixel(x, y)) == QColor(Qt::blue);
    EXPECT_TRUE(blue);
    {
        TMenuWatch person({QStringLiteral("Рисованный")});
        TestHooks::Click(Grid, corner);
    }
    EXPECT_EQ(clicks, 1);
    TPopupMenu* built = Build();
    TMenuItem* copy = built->Items()->Items(0);
    EXPECT_EQ(copy->Action(), act);
    EXPECT_EQ(copy->HelpContext(), 17);
    EXPECT_EQ(copy->AutoHotkeys(), maManual);
    EXPECT_EQ(copy->AutoLineReduction(), maManual);
    EXPECT_EQ(built->Items()->Items(1)->Break(), mbBarBreak);
    // The action's later caption reaches the copy that follows it.
    act->SetCaption(QStringLiteral("Заново"));
    EXPECT_EQ(copy->Caption(), "Заново");
}

// The edit entries are the grid's menu items: each knows its entry and the
// grid the menu was built for, and runs its command there (chosen where it
// shows under the corner); the column entries know their columns.
TEST_F(TGridCenterTest, EntriesKnowTheirGridAndTheirColumns) {
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Grid->SetEditActions(TDBGridLxEditActions{geaCopyLx, geaSelectAllLx});
    Grid->IndicatorTitle()->SetTitleButton(true);
    auto* other = new TTestDBGrid(Form);
    other->SetParent(Form);
    other->SetBounds(0, 210, 300, 100);
    other->SetDataSource(Source);
    other->SetOptions(other->Options() + TDBGridOptions{dgMultiSelect});
    TPopupMenu* otherMenu = nullptr;
    other->Center()->BuildIndicatorTitleMenu(other, otherMenu);
    TPopupMenu* menu = Build();
    auto* copy = dynamic_cast<TDBGridLxMenuItem*>(menu->Items()->Items(2));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Grid(), Grid);
    EXPECT_EQ(copy->TitleMenu(), itmCopy);
    auto* all = dynamic_cast<TDBGridLxMenuItem*>(menu->Items()->Items(5));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->TitleMenu(), itmSelectAll);
    auto* column = dynamic_cast<TColumnLxMenuItem*>(menu->Items()->Items(0)->Items(1));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->ColumnLx(), Grid->Columns()->GetColumn(1));
    const TRect r = Grid->CellBoundsRect(0, 0);
    {
        TMenuWatch person({QStringLiteral("Выбрать все")});
        TestHooks::Click(Grid, TPoint(r.Left + 4, r.Top + 4));
        ASSERT_TRUE(person.Seen.Shown);
    }
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstAll);
    EXPECT_EQ(other->Selection()->SelectionType(), gstNon);
}
