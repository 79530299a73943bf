#include "platform/ui/Menus.h"

#include "platform/gfx/Graphics.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/QtHost.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QBitmap>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

#include <algorithm>
#include <array>
#include <map>

// ---------------------------------------------------------------- TMenuItem

// The item follows its action's properties as they change.
class TMenuActionLink : public TActionLink {
public:
    explicit TMenuActionLink(TMenuItem* AClient) : FClient(AClient) {}
    void SetCaption(const String& Value) override { FClient->SetCaption(Value); }
    void SetChecked(bool Value) override { FClient->SetChecked(Value); }
    void SetEnabled(bool Value) override { FClient->SetEnabled(Value); }
    void SetHint(const String& Value) override { FClient->SetHint(Value); }
    void SetShortCut(TShortCut Value) override { FClient->SetShortCut(Value); }
    void SetVisible(bool Value) override { FClient->SetVisible(Value); }

private:
    TMenuItem* FClient;
};

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    Clear();
    if (FParent) FParent->Remove(this);
}

TMenu* TMenuItem::Menu() const {
    const TMenuItem* i = this;
    while (i->FParent) i = i->FParent;
    return i->FMenu;
}

void TMenuItem::Changed() {
    if (TMenu* m = Menu()) m->MenuChanged();
}

void TMenuItem::SetCaption(const String& v) {
    FCaption = v;
    Changed();
}

void TMenuItem::SetChecked(bool v) {
    if (FChecked == v) return;
    FChecked = v;
    // A checked radio item unchecks the others of its group.
    if (v && FRadioItem && FParent)
        for (TMenuItem* s : FParent->FItems)
            if (s != this && s->FRadioItem && s->FGroupIndex == FGroupIndex) s->FChecked = false;
    Changed();
}

void TMenuItem::SetRadioItem(bool v) {
    FRadioItem = v;
    Changed();
}
void TMenuItem::SetShortCut(TShortCut v) {
    FShortCut = v;
    Changed();
}
void TMenuItem::SetVisible(bool v) {
    FVisible = v;
    Changed();
}
void TMenuItem::SetEnabled(bool v) {
    FEnabled = v;
    Changed();
}
void TMenuItem::SetDefault(bool v) {
    FDefault = v;
    Changed();
}

TBasicAction* TMenuItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

void TMenuItem::SetAction(TBasicAction* v) {
    if (!v) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink) FActionLink = std::make_unique<TMenuActionLink>(this);
    FActionLink->SetAction(v);
    if (auto* a = dynamic_cast<TCustomAction*>(v)) {
        SetCaption(a->Caption());
        SetChecked(a->Checked());
        SetEnabled(a->Enabled());
        SetHint(a->Hint());
        SetShortCut(a->ShortCut());
        SetVisible(a->Visible());
    }
}

TBitmap* TMenuItem::Bitmap() {
    if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
    return FBitmap.get();
}

void TMenuItem::SetBitmap(TBitmap* v) {
    Bitmap()->Assign(v);
    Changed();
}

bool TMenuItem::HasBitmap() const { return FBitmap && !FBitmap->Empty(); }

void TMenuItem::SetBreak(TMenuBreak v) {
    FBreak = v;
    Changed();
}

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= Count()) TList::Error(Index);
    return FItems[Index];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item) return;
    if (Item->FParent) Item->FParent->Remove(Item);
    if (Index < 0 || Index > Count()) Index = Count();
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    Changed();
}

void TMenuItem::Delete(int Index) {
    TMenuItem* i = Items(Index);
    Remove(i);
    delete i;
}

void TMenuItem::Remove(TMenuItem* Item) {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it == FItems.end()) return;
    FItems.erase(it);
    Item->FParent = nullptr;
    Changed();
}

void TMenuItem::Clear() {
    while (!FItems.empty()) {
        TMenuItem* i = FItems.back();
        FItems.pop_back();
        i->FParent = nullptr;
        delete i;
    }
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

TMenuItem* TMenuItem::Find(const String& ACaption) const {
    QString want = QString(ACaption).remove(u'&');
    for (TMenuItem* i : FItems)
        if (QString(i->FCaption).remove(u'&').compare(want, Qt::CaseInsensitive) == 0) return i;
    return nullptr;
}

void TMenuItem::Click() {
    if (!FEnabled) return;
    if (FAutoCheck) SetChecked(!FChecked);
    if (OnClick)
        OnClick(this);
    else if (FActionLink)
        FActionLink->Execute(this);
}

TMenuItem* TMenuItem::FindShortCut(TShortCut sc) {
    if (sc == 0) return nullptr;
    for (TMenuItem* i : FItems) {
        if (i->FShortCut == sc && i->FEnabled) return i;
        if (TMenuItem* r = i->FindShortCut(sc)) return r;
    }
    return nullptr;
}

namespace {

// Whether the sub-items of Parent get hot keys of their own.
bool GivesHotkeys(const TMenuItem* Parent) {
    for (const TMenuItem* p = Parent; p; p = p->Parent()) {
        if (p->AutoHotkeys() == maAutomatic) return true;
        if (p->AutoHotkeys() == maManual) return false;
    }
    const TMenu* m = Parent->Menu();
    return m && m->AutoHotkeys() == maAutomatic;
}

// The visible items of a menu with their captions: what the places of
// their underlined letters follow from.
using TShownCaptions = std::vector<std::pair<const TMenuItem*, String>>;

TShownCaptions ShownCaptionsOf(const TMenuItem* Parent) {
    TShownCaptions r;
    for (int k = 0; k < Parent->Count(); ++k) {
        const TMenuItem* i = Parent->Items(k);
        if (i->Visible() && !i->IsLine()) r.emplace_back(i, i->Caption());
    }
    return r;
}

// Where in their captions the menu underlines the items that name no letter
// of their own (-1 for none, and for an item that names its own): letters
// or digits no other visible item of the menu has, the first letters of
// their words first.
std::vector<int> HotkeyPlaces(const TShownCaptions& Shown) {
    std::vector<QChar> own;  // the letters captions name with "&"
    std::vector<std::size_t> items;  // the indexes into Shown of the others
    for (std::size_t k = 0; k < Shown.size(); ++k) {
        const QChar c = AccelCharOf(Shown[k].second);
        if (c.isNull()) items.push_back(k);
        else own.push_back(c.toUpper());
    }
    auto places = [](const String& caption) {
        std::vector<int> first, rest;
        for (int i = 0; i < caption.size(); ++i)
            if (caption[i].isLetterOrNumber())
                (i == 0 || !caption[i - 1].isLetterOrNumber() ? first : rest).push_back(i);
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    std::vector<std::vector<int>> placesOf;
    std::vector<std::vector<QChar>> letters;  // of each item, in the order of preference
    for (std::size_t i : items) {
        const String& caption = Shown[i].second;
        placesOf.push_back(places(caption));
        std::vector<QChar> l;
        for (int p : placesOf.back()) l.push_back(caption[p].toUpper());
        letters.push_back(std::move(l));
    }
    std::vector<int> at(items.size(), -1);  // the index into the item's letters
    // Which item has a letter: -2 a caption's own, -1 none.
    auto holder = [&](QChar c) {
        if (std::find(own.begin(), own.end(), c) != own.end()) return -2;
        for (std::size_t k = 0; k < items.size(); ++k)
            if (at[k] >= 0 && letters[k][std::size_t(at[k])] == c) return int(k);
        return -1;
    };
    auto takeFree = [&](std::size_t k) {
        for (std::size_t n = 0; n < letters[k].size(); ++n)
            if (holder(letters[k][n]) == -1) {
                at[k] = int(n);
                return true;
            }
        return false;
    };
    // In the order of the menu: an earlier item has the first pick.
    for (std::size_t k = 0; k < items.size(); ++k) takeFree(k);
    // An item left without one takes a letter from an item that can move to
    // another of its own ("COM..." the C of "COM1", which takes its 1).
    std::vector<bool> seen;
    auto place = [&](auto& self, std::size_t k) -> bool {
        if (takeFree(k)) return true;
        for (std::size_t n = 0; n < letters[k].size(); ++n) {
            const int h = holder(letters[k][n]);
            if (h < 0 || seen[std::size_t(h)]) continue;
            seen[std::size_t(h)] = true;
            if (self(self, std::size_t(h))) {
                at[k] = int(n);
                return true;
            }
        }
        return false;
    };
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (at[k] >= 0) continue;
        seen.assign(items.size(), false);
        seen[k] = true;
        place(place, k);
    }
    std::vector<int> r(Shown.size(), -1);
    for (std::size_t k = 0; k < items.size(); ++k)
        if (at[k] >= 0) r[items[k]] = placesOf[k][std::size_t(at[k])];
    return r;
}

int HotkeyPlace(const TMenuItem* Item) {
    // A menu bar is shown item by item, menu after menu: the places of each
    // menu are worked out once, while its items and captions stay as they
    // are. A few menus are kept (the bar's and their sub-menus).
    struct TKept {
        const TMenuItem* Parent = nullptr;
        TShownCaptions Shown;
        std::vector<int> Places;
    };
    static std::array<TKept, 16> kept;
    static std::size_t next = 0;
    const TMenuItem* parent = Item->Parent();
    TShownCaptions now = ShownCaptionsOf(parent);
    auto it = std::find_if(kept.begin(), kept.end(), [&](const TKept& k) { return k.Parent == parent; });
    if (it == kept.end() || it->Shown != now) {
        if (it == kept.end()) {
            it = kept.begin() + std::ptrdiff_t(next);
            next = (next + 1) % kept.size();
        }
        it->Parent = parent;
        it->Places = HotkeyPlaces(now);
        it->Shown = std::move(now);
    }
    for (std::size_t k = 0; k < it->Shown.size(); ++k)
        if (it->Shown[k].first == Item) return it->Places[k];
    return -1;
}

}  // namespace

String TMenuItem::ShownCaption() const {
    if (!FParent || !FVisible || IsLine() || !AccelCharOf(FCaption).isNull() || !GivesHotkeys(FParent)) return FCaption;
    const int at = HotkeyPlace(this);
    return at < 0 ? FCaption : FCaption.left(at) + QLatin1Char('&') + FCaption.mid(at);
}

// ---------------------------------------------------------------- TMenu

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) { FItems->FMenu = this; }

TMenu::~TMenu() {
    FItems->FMenu = nullptr;
    delete FItems;
}

void TMenu::SetAutoHotkeys(TMenuItemAutoFlag v) {
    FAutoHotkeys = v;
    MenuChanged();
}

bool TMenu::IsShortCut(TShortCut sc) {
    TMenuItem* i = FItems->FindShortCut(sc);
    if (!i) return false;
    i->Click();
    return true;
}

bool TMenu::IsShortCut(TWMKey& Message) {
    return IsShortCut(::ShortCut(Message.CharCode(), KeyboardShiftState()));
}

namespace {

// One visible item as the Qt side shows it: its action, or its sub-menu.
struct TShownItem {
    TMenuItem* Item;
    QPointer<QAction> Action;
    QPointer<QMenu> Sub;
    bool OnBar = false;  // an item without sub-items right on the bar
};

// What makes a Qt menu of its own or a different action: the bar is built
// anew only when this changes.
enum TShownKind { skLine, skSub, skItem, skRadioItem, skBarItem };

TShownKind KindOf(TMenuItem* i, bool OnBar) {
    if (i->IsLine()) return skLine;
    if (i->Count() > 0) return skSub;
    if (OnBar) return skBarItem;
    return i->RadioItem() ? skRadioItem : skItem;
}

void ShapeOf(TMenuItem* Parent, bool OnBar, std::vector<std::pair<TMenuItem*, int>>& Out) {
    for (int k = 0; k < Parent->Count(); ++k) {
        TMenuItem* i = Parent->Items(k);
        if (!i->Visible()) continue;
        const TShownKind kind = KindOf(i, OnBar);
        Out.emplace_back(i, int(kind));
        if (kind == skSub) ShapeOf(i, false, Out);
    }
}

String ActionText(TMenuItem* i) {
    String text = i->ShownCaption();
    if (i->ShortCut()) text += QLatin1Char('\t') + ShortCutToText(i->ShortCut());
    return text;
}

// The item's picture with its lower-left colour shown through.
QIcon BitmapIcon(TMenuItem* i) {
    const QImage img = i->Bitmap()->ToQImage();
    QPixmap pm = QPixmap::fromImage(img);
    pm.setMask(QBitmap::fromImage(img.createMaskFromColor(img.pixel(0, img.height() - 1), Qt::MaskInColor)));
    return QIcon(pm);
}

// The item's caption, states and look on its action; only what differs is
// set, so that an update in place does not disturb an open menu.
void ApplyItem(QAction* a, TMenuItem* i) {
    const String text = ActionText(i);
    if (a->text() != text) a->setText(text);
    if (a->isEnabled() != i->Enabled()) a->setEnabled(i->Enabled());
    const bool checkable = i->Checked() || i->RadioItem() || i->AutoCheck();
    if (a->isCheckable() != checkable) a->setCheckable(checkable);
    if (checkable && a->isChecked() != i->Checked()) a->setChecked(i->Checked());
    if (a->font().bold() != i->Default()) {
        QFont f = a->font();
        f.setBold(i->Default());
        a->setFont(f);
    }
    if (i->HasBitmap())
        a->setIcon(BitmapIcon(i));
    else if (!a->icon().isNull())
        a->setIcon(QIcon());
}

// An item its owner draws: a row of the menu that hands its canvas to the
// item's drawing event, sized by the measuring event, and clicked like any
// other item.
class TOwnerDrawnRow : public QWidget {
public:
    TOwnerDrawnRow(TMenuItem* Item, QWidgetAction* Action, QWidget* Parent)
        : QWidget(Parent), FItem(Item), FAction(Action) {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        int w = fontMetrics().horizontalAdvance(Item->Caption()) + 40, h = fontMetrics().height() + 6;
        if (Item->OnMeasureItem) {
            TCanvas canvas;
            QImage scratch(1, 1, QImage::Format_RGB32);
            canvas.Attach(&scratch);
            Item->OnMeasureItem(Item, &canvas, w, h);
            canvas.Detach();
        }
        setFixedSize(std::max(w, 1), std::max(h, 1));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        TCanvas canvas;
        canvas.BeginPaint(&painter);
        TOwnerDrawState state;
        const bool selected = underMouse() && FItem->Enabled();
        if (selected) state.Include(odSelected);
        if (!FItem->Enabled()) state += TOwnerDrawState{odGrayed, odDisabled};
        if (FItem->Checked()) state.Include(odChecked);
        if (FItem->Default()) state.Include(odDefault);
        // The menu's colours are set up for the owner, as a plain item
        // would be drawn.
        canvas.Brush()->SetColor(selected ? clHighlight : clMenu);
        canvas.Font()->SetColor(selected ? clHighlightText : clMenuText);
        const TRect r(0, 0, width(), height());
        if (FItem->OnAdvancedDrawItem)
            FItem->OnAdvancedDrawItem(FItem, &canvas, r, state);
        else
            FItem->OnDrawItem(FItem, &canvas, r, selected);
        canvas.EndPaint();
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QWidget::event(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!rect().contains(e->position().toPoint()) || !FItem->Enabled()) return;
        FAction->trigger();
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* m = qobject_cast<QMenu*>(w)) {
                m->close();
                break;
            }
    }

private:
    TMenuItem* FItem;
    QWidgetAction* FAction;
};

// Qt's menus and bar take a letter for an item only when it is the very
// character underlined; the window system gives the letter of the layout
// in use. A letter that is no item's own is taken for the item whose
// underlined letter lies on the same key in the other layout (Latin or
// Russian), as Alt with a letter reaches the bar's menus: the letters of an
// open menu, and of the bar selected by F10, act in either layout.
class TOtherLayoutLetters : public QObject {
public:
    static void Watch(QWidget* Menu) {
        if (Menu->findChild<QObject*>(Name(), Qt::FindDirectChildrenOnly)) return;
        auto* f = new TOtherLayoutLetters(Menu);
        f->setObjectName(Name());
        Menu->installEventFilter(f);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress) return false;
        auto* e = static_cast<QKeyEvent*>(Event);
        if (e->text().size() != 1 || (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
        const QChar typed = e->text()[0];
        if (!typed.isLetterOrNumber()) return false;
        const TMessage m(CN_CHAR, WPARAM(typed.unicode()), LPARAM((e->nativeScanCode() & 0xFF) << 16));
        QChar other;
        for (QAction* a : static_cast<QWidget*>(Watched)->actions()) {
            if (!a->isVisible() || a->isSeparator()) continue;
            const QChar own = AccelCharOf(a->text());
            if (own.isNull()) continue;
            if (own.toUpper() == typed.toUpper()) return false;  // the menu's own match
            if (other.isNull() && IsAccel(m, a->text())) other = own;
        }
        if (other.isNull()) return false;
        QKeyEvent again = KeyWithText(*e, QString(other));
        QCoreApplication::sendEvent(Watched, &again);
        Event->setAccepted(again.isAccepted());
        return true;
    }

private:
    explicit TOtherLayoutLetters(QObject* Parent) : QObject(Parent) {}
    static QString Name() { return QStringLiteral("OtherLayoutLetters"); }
};

void ApplySub(QMenu* m, TMenuItem* i) {
    if (m->title() != i->ShownCaption()) m->setTitle(i->ShownCaption());
    if (m->isEnabled() != i->Enabled()) m->setEnabled(i->Enabled());
}

// Fills a Qt menu with the visible items; Shown (when given) gets every
// item with what shows it, in the order of ShapeOf.
void FillQMenu(QMenu* Menu, TMenuItem* Parent, std::vector<TShownItem>* Shown) {
    // Radio items check one another within their group only.
    std::map<int, QActionGroup*> groups;
    for (int k = 0; k < Parent->Count(); ++k) {
        TMenuItem* i = Parent->Items(k);
        if (!i->Visible()) continue;
        if (i->IsLine()) {
            QAction* a = Menu->addSeparator();
            if (Shown) Shown->push_back({i, a, nullptr});
            continue;
        }
        if (i->Count() > 0) {
            QMenu* sub = Menu->addMenu(i->ShownCaption());
            TOtherLayoutLetters::Watch(sub);
            sub->setEnabled(i->Enabled());
            if (Shown) Shown->push_back({i, nullptr, sub});
            FillQMenu(sub, i, Shown);
            continue;
        }
        QAction* a;
        if (i->IsOwnerDrawn()) {
            auto* wa = new QWidgetAction(Menu);
            wa->setText(ActionText(i));
            wa->setEnabled(i->Enabled());
            wa->setDefaultWidget(new TOwnerDrawnRow(i, wa, Menu));
            Menu->addAction(wa);
            a = wa;
        } else {
            a = Menu->addAction(ActionText(i));
            ApplyItem(a, i);
        }
        if (i->RadioItem()) {
            QActionGroup*& group = groups[i->GroupIndex()];
            if (!group) group = new QActionGroup(Menu);
            group->addAction(a);
        }
        QObject::connect(a, &QAction::triggered, Menu, [i] { GuardedCall([i] { i->Click(); }); });
        if (Shown) Shown->push_back({i, a, nullptr});
    }
}

}  // namespace

void TMenu::BuildQMenu(QMenu* Menu, TMenuItem* Parent) {
    FillQMenu(Menu, Parent, nullptr);
}

// ---------------------------------------------------------------- main and pop-up menus

struct TMainMenu::TBarState {
    QPointer<QMenuBar> Bar;
    std::vector<std::pair<TMenuItem*, int>> Shape;
    std::vector<TShownItem> Shown;
    // What was put on the bar itself (the rest belongs to these menus).
    std::vector<QPointer<QObject>> Owned;
};

// The main menu's items get underlined letters of their own, as the
// platform's menus give them, for Alt+letter to open them.
TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner), FBar(std::make_unique<TBarState>()) {
    FAutoHotkeys = maAutomatic;
}

TMainMenu::~TMainMenu() = default;

void TMainMenu::MenuChanged() {
    if (FForm) FForm->UpdateMenuBarFromMenu();
}

void TMainMenu::BuildMenuBar(QMenuBar* Bar) {
    TBarState& st = *FBar;
    std::vector<std::pair<TMenuItem*, int>> shape;
    ShapeOf(Items(), true, shape);
    if (st.Bar == Bar && shape == st.Shape) {
        for (const TShownItem& s : st.Shown) {
            if (s.Sub) {
                ApplySub(s.Sub, s.Item);
            } else if (s.Action && s.OnBar) {
                if (s.Action->text() != s.Item->ShownCaption()) s.Action->setText(s.Item->ShownCaption());
                if (s.Action->isEnabled() != s.Item->Enabled()) s.Action->setEnabled(s.Item->Enabled());
            } else if (s.Action && !s.Item->IsLine()) {
                ApplyItem(s.Action, s.Item);
            }
        }
        return;
    }
    if (st.Bar == Bar) {
        Bar->clear();
        // An action of these menus may be the one whose click changed the
        // menu: they go once that click is over.
        for (QPointer<QObject>& o : st.Owned)
            if (o) o->deleteLater();
    }
    st = TBarState();
    st.Bar = Bar;
    TOtherLayoutLetters::Watch(Bar);
    st.Shape = std::move(shape);
    TMenuItem* root = Items();
    for (int k = 0; k < root->Count(); ++k) {
        TMenuItem* i = root->Items(k);
        if (!i->Visible()) continue;
        if (i->Count() == 0) {
            QAction* a = Bar->addAction(i->ShownCaption());
            a->setEnabled(i->Enabled());
            QObject::connect(a, &QAction::triggered, Bar, [i] { GuardedCall([i] { i->Click(); }); });
            st.Shown.push_back({i, a, nullptr, true});
            st.Owned.emplace_back(a);
            continue;
        }
        QMenu* m = Bar->addMenu(i->ShownCaption());
        TOtherLayoutLetters::Watch(m);
        m->setEnabled(i->Enabled());
        st.Shown.push_back({i, nullptr, m});
        st.Owned.emplace_back(m);
        FillQMenu(m, i, &st.Shown);
    }
}

bool TMainMenu::OpenItemOfAccel(const TMessage& Message) {
    TBarState& st = *FBar;
    if (!st.Bar || !st.Bar->isVisible()) return false;
    for (const TShownItem& s : st.Shown) {
        if (s.Item->Parent() != Items() || !s.Item->Enabled() || !IsAccel(Message, s.Item->ShownCaption())) continue;
        if (s.Sub) {
            st.Bar->setActiveAction(s.Sub->menuAction());
            return true;
        }
        if (s.OnBar) {
            s.Item->Click();
            return true;
        }
    }
    return false;
}

void TMainMenu::SelectBar() {
    QMenuBar* bar = FBar->Bar;
    if (!bar || !bar->isVisible()) return;
    // Alt pressed and let go alone, as the window gets them from the
    // keyboard: the bar's own keyboard handling knows that way into it.
    QWidget* window = bar->window();
    QKeyEvent over(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(window, &over);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(window, &release);
}

std::function<TMenuItem*(TPopupMenu*, TPoint)> TPopupMenu::PopupHook;

void TPopupMenu::Popup(int X, int Y) {
    if (OnPopup) OnPopup(this);
    if (PopupHook) {
        if (TMenuItem* i = PopupHook(this, TPoint(X, Y))) i->Click();
        return;
    }
    QMenu menu;
    // The menu of a control that reads from the right reads so too, and
    // stands left of its point (its alignment is taken mirrored).
    TPopupAlignment align = FAlignment;
    if (auto* c = dynamic_cast<TControl*>(FPopupComponent); c && c->UseRightToLeftAlignment()) {
        menu.setLayoutDirection(Qt::RightToLeft);
        align = align == paLeft ? paRight : align == paRight ? paLeft : align;
    }
    BuildQMenu(&menu, Items());
    TOtherLayoutLetters::Watch(&menu);
    QPoint at(X, Y);
    if (align == paRight) at.rx() -= menu.sizeHint().width();
    else if (align == paCenter) at.rx() -= menu.sizeHint().width() / 2;
    menu.exec(at);
}

TMenuItem* NewItem(const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled, TNotifyEvent AOnClick,
                   int, const String& AName) {
    auto* i = new TMenuItem(nullptr);
    i->SetCaption(ACaption);
    i->SetShortCut(AShortCut);
    i->SetChecked(AChecked);
    i->SetEnabled(AEnabled);
    i->OnClick = std::move(AOnClick);
    if (!AName.isEmpty()) i->SetName(AName);
    return i;
}

TMenuItem* NewNamedItem(const String& AName, const String& ACaption, TNotifyEvent AOnClick) {
    return NewItem(ACaption, 0, false, true, std::move(AOnClick), 0, AName);
}

TMenuItem* NewLine() {
    auto* i = new TMenuItem(nullptr);
    i->SetCaption(QStringLiteral("-"));
    return i;
}
