#include "platform/ui/Menus.h"

#include "platform/ui/Forms.h"
#include "platform/ui/QtHost.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

// ---------------------------------------------------------------- TMenuItem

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
    if (OnClick) OnClick(this);
}

TMenuItem* TMenuItem::FindShortCut(TShortCut sc) {
    if (sc == 0) return nullptr;
    for (TMenuItem* i : FItems) {
        if (i->FShortCut == sc && i->FEnabled) return i;
        if (TMenuItem* r = i->FindShortCut(sc)) return r;
    }
    return nullptr;
}

// ---------------------------------------------------------------- TMenu

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) { FItems->FMenu = this; }

TMenu::~TMenu() {
    FItems->FMenu = nullptr;
    delete FItems;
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

void TMenu::BuildQMenu(QMenu* Menu, TMenuItem* Parent) {
    QActionGroup* group = nullptr;
    for (int k = 0; k < Parent->Count(); ++k) {
        TMenuItem* i = Parent->Items(k);
        if (!i->Visible()) continue;
        if (i->IsLine()) {
            Menu->addSeparator();
            continue;
        }
        if (i->Count() > 0) {
            QMenu* sub = Menu->addMenu(i->Caption());
            sub->setEnabled(i->Enabled());
            BuildQMenu(sub, i);
            continue;
        }
        QString text = i->Caption();
        if (i->ShortCut()) text += QLatin1Char('\t') + ShortCutToText(i->ShortCut());
        QAction* a = Menu->addAction(text);
        a->setEnabled(i->Enabled());
        if (i->Checked() || i->RadioItem() || i->AutoCheck()) {
            a->setCheckable(true);
            a->setChecked(i->Checked());
        }
        if (i->RadioItem()) {
            if (!group) group = new QActionGroup(Menu);
            group->addAction(a);
        }
        if (i->Default()) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
        QObject::connect(a, &QAction::triggered, Menu, [i] { GuardedCall([i] { i->Click(); }); });
    }
}

// ---------------------------------------------------------------- main and pop-up menus

void TMainMenu::MenuChanged() {
    if (FForm) FForm->UpdateMenuBarFromMenu();
}

void TMainMenu::BuildMenuBar(QMenuBar* Bar) {
    Bar->clear();
    TMenuItem* root = Items();
    for (int k = 0; k < root->Count(); ++k) {
        TMenuItem* i = root->Items(k);
        if (!i->Visible()) continue;
        if (i->Count() == 0) {
            QAction* a = Bar->addAction(i->Caption());
            a->setEnabled(i->Enabled());
            QObject::connect(a, &QAction::triggered, Bar, [i] { GuardedCall([i] { i->Click(); }); });
            continue;
        }
        QMenu* m = Bar->addMenu(i->Caption());
        m->setEnabled(i->Enabled());
        BuildQMenu(m, i);
    }
}

std::function<TMenuItem*(TPopupMenu*, TPoint)> TPopupMenu::PopupHook;

void TPopupMenu::Popup(int X, int Y) {
    if (OnPopup) OnPopup(this);
    if (PopupHook) {
        if (TMenuItem* i = PopupHook(this, TPoint(X, Y))) i->Click();
        return;
    }
    QMenu menu;
    BuildQMenu(&menu, Items());
    QPoint at(X, Y);
    if (FAlignment == paRight) at.rx() -= menu.sizeHint().width();
    else if (FAlignment == paCenter) at.rx() -= menu.sizeHint().width() / 2;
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

TMenuItem* NewLine() {
    auto* i = new TMenuItem(nullptr);
    i->SetCaption(QStringLiteral("-"));
    return i;
}
