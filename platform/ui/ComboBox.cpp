// The combo box over QComboBox.

#include "platform/ui/QtHost.h"
#include "platform/ui/StdCtrls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The open list closes with Alt+Up as with Alt+Down and F4 (which the Qt
// class already knows), as a drop-down list of the platform does.
class TListCloseKeys : public QObject {
public:
    // The box is also the filter's Qt parent, so the filter is deleted with it and FBox cannot
    // outlive its target.
    explicit TListCloseKeys(QComboBox* Box) : QObject(Box), FBox(Box) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Up && (k->modifiers() & Qt::AltModifier)) {
                FBox->hidePopup();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    QComboBox* FBox;
};
}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner), FItems(std::make_unique<TStringList>()) {
    FControlStyle = {csSetCaption, csDoubleClicks, csFixedHeight};
    FWidth = 145;
    FHeight = 21;
    FTabStop = true;
    FColor = clWindow;
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

// The hook captures this object, so it is taken off before the list is torn down; a change
// reported then would reach a half-destroyed box.
TCustomComboBox::~TCustomComboBox() { FItems->OnChange = nullptr; }

TStrings* TCustomComboBox::Items() const { return FItems.get(); }
void TCustomComboBox::SetItems(TStrings* v) { FItems->Assign(v); }
QComboBox* TCustomComboBox::ComboBox() const { return qobject_cast<QComboBox*>(FHandle.data()); }

void TCustomComboBox::CreateWindowHandle(const TCreateParams& Params) {
    auto* b = new TQtWindow<QComboBox>(this, FParent ? FParent->Handle() : nullptr);
    b->setInsertPolicy(QComboBox::NoInsert);
    b->setContextMenuPolicy(Qt::NoContextMenu);
    b->view()->installEventFilter(new TListCloseKeys(b));
    SetHandleWidget(b);
    SyncWidget();
    // The user's choice (mouse or keys) is CBN_SELCHANGE; setCurrentIndex
    // by code does not emit "activated".
    QObject::connect(b, &QComboBox::activated, b, [this](int index) {
        GuardedCall([&] {
            if (FSyncing) return;
            // The index is stored before the message goes out, since CNCommand derives FText from
            // it.
            FItemIndex = index;
            Perform(CN_COMMAND, MakeWParam(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(FHandle.data()));
        });
    });
}

// Rebuilds the widget from the fields. FSyncing and the signal blocker keep the rebuild from
// looking like a choice of the user.
void TCustomComboBox::SyncWidget() {
    QComboBox* b = ComboBox();
    if (!b) return;
    FSyncing = true;
    QSignalBlocker block(b);
    // The typed text is read first, because switching editability replaces the edit and clear()
    // empties it.
    const String text = FComboStyle == csDropDownList ? String() : GetText();
    b->setEditable(FComboStyle != csDropDownList);
    b->clear();
    b->addItems(FItems->ToQStringList());
    b->setMaxVisibleItems(std::max(1, FDropDownCount));
    b->setCurrentIndex(FItemIndex);
    if (QLineEdit* e = b->lineEdit()) {
        QSignalBlocker eb(e);
        // A limit of 0 or less means no limit of its own, which here is Qt's default length of
        // 32767.
        e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
        // The selected item's text wins, then what the edit showed before the rebuild, then FText,
        // which serves a box whose widget has just been made.
        e->setText(FItemIndex >= 0 ? FItems->Strings(FItemIndex) : text.isEmpty() ? FText : text);
        // The edit is made anew when the style changes: each one is hooked once.
        if (!e->property("comparisonHooked").isNull()) {
            FSyncing = false;
            return;
        }
        e->setProperty("comparisonHooked", true);
        QObject::connect(e, &QLineEdit::textEdited, b, [this](const QString&) {
            GuardedCall([&] {
                // Typing drops the selection unless the text is an item's.
                FItemIndex = FItems->IndexOf(GetText());
                Perform(CN_COMMAND, MakeWParam(0, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(FHandle.data()));
            });
        });
    }
    FSyncing = false;
}

void TCustomComboBox::ItemsChanged() {
    // With five items and index 4, deleting one leaves four, so index 4 names nothing and the
    // selection is dropped.
    if (FItemIndex >= FItems->Count()) FItemIndex = -1;
    SyncWidget();
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
    FComboStyle = v;
    SyncWidget();
}

void TCustomComboBox::SetItemIndex(int v) {
    // An index outside the list clears the selection instead of raising an error.
    if (v < -1 || v >= FItems->Count()) v = -1;
    FItemIndex = v;
    FText = v >= 0 ? FItems->Strings(v) : (FComboStyle == csDropDownList ? String() : FText);
    if (QComboBox* b = ComboBox()) {
        FSyncing = true;
        QSignalBlocker block(b);
        b->setCurrentIndex(v);
        if (QLineEdit* e = b->lineEdit()) e->setText(v >= 0 ? FItems->Strings(v) : String());
        FSyncing = false;
    }
}

void TCustomComboBox::SetDropDownCount(int v) {
    FDropDownCount = v;
    if (QComboBox* b = ComboBox()) b->setMaxVisibleItems(std::max(1, v));
}

void TCustomComboBox::SetSorted(bool v) {
    FSorted = v;
    // Sorting moves the items, so the selection is carried over by its text and looked up again. A
    // null string marks that nothing was selected.
    const String cur = FItemIndex >= 0 ? FItems->Strings(FItemIndex) : String();
    FItems->SetSorted(v);
    if (!cur.isNull()) SetItemIndex(FItems->IndexOf(cur));
}

void TCustomComboBox::SetMaxLength(int v) {
    FMaxLength = v;
    if (QComboBox* b = ComboBox(); b && b->lineEdit()) b->lineEdit()->setMaxLength(v > 0 ? v : 32767);
}

bool TCustomComboBox::DroppedDown() const {
    QComboBox* b = ComboBox();
    return b && b->view() && b->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool v) {
    QComboBox* b = ComboBox();
    // Leaving when the list is already in the wanted state keeps OnDropDown and OnCloseUp from
    // running for no change.
    if (!b || v == DroppedDown()) return;
    if (v) {
        DropDown();
        b->showPopup();
    } else {
        b->hidePopup();
        CloseUp();
    }
}

void TCustomComboBox::Clear() {
    FItems->Clear();
    SetItemIndex(-1);
    FText.clear();
    if (QComboBox* b = ComboBox(); b && b->lineEdit()) b->lineEdit()->clear();
}

void TCustomComboBox::SelectAll() {
    if (QComboBox* b = ComboBox(); b && b->lineEdit()) b->lineEdit()->selectAll();
}

String TCustomComboBox::GetText() const {
    if (QComboBox* b = ComboBox()) {
        // Once the widget exists its text is the current one, as typing does not update FText;
        // FText answers only before that.
        if (b->lineEdit()) return b->lineEdit()->text();
        return b->currentIndex() >= 0 ? b->currentText() : String();
    }
    return FText;
}

void TCustomComboBox::WMSetText(TMessage& Message) {
    // The base stores the new text in FText, which the lookup below reads, so it has to run first.
    TWinControl::WMSetText(Message);
    // In a list-only box a text selects the item it names (or nothing).
    const int i = FItems->IndexOf(FText);
    if (FComboStyle == csDropDownList) {
        SetItemIndex(i);
        return;
    }
    FItemIndex = i;
    if (QComboBox* b = ComboBox()) {
        FSyncing = true;
        QSignalBlocker block(b);
        b->setCurrentIndex(i);
        if (QLineEdit* e = b->lineEdit()) e->setText(FText);
        FSyncing = false;
    }
}

// CNKeyDown and CNChar ask for this code: arrows and characters stay with the box, while Tab,
// Enter and Esc still go to the form as dialog keys.
void TCustomComboBox::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
    // An OnSelect handler takes the place of OnChange for a choice from the list; typing runs
    // Change directly.
    if (OnSelect) OnSelect(this);
    else Change();
}

void TCustomComboBox::DropDown() {
    if (OnDropDown) OnDropDown(this);
}
void TCustomComboBox::CloseUp() {
    if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::CNCommand(TWMCommand& Message) {
    switch (Message.NotifyCode()) {
        case CBN_SELCHANGE:
            // FText follows the index before Click and Select, so that it is up to date while
            // their handlers run.
            FText = FItemIndex >= 0 ? FItems->Strings(FItemIndex) : String();
            Click();
            Select();
            break;
        case CBN_EDITCHANGE: Change(); break;
        case CBN_DROPDOWN: DropDown(); break;
        case CBN_CLOSEUP: CloseUp(); break;
        default: break;
    }
}

void TCustomComboBox::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CN_COMMAND: CNCommand(static_cast<TWMCommand&>(m)); break;
        case CB_GETCOUNT: m.Result = FItems->Count(); break;
        case CB_GETCURSEL: m.Result = FItemIndex; break;
        case CB_SETCURSEL:
            // The cast through 32 bits brings back a negative index: a WParam of 0xFFFFFFFF
            // becomes -1, which clears the selection.
            SetItemIndex(int(std::int32_t(m.WParam)));
            m.Result = FItemIndex;
            break;
        case CB_ADDSTRING:
            // LParam holds the address of a String, not of raw characters, so a sender has to pass
            // a String object.
            if (auto* s = reinterpret_cast<const String*>(m.LParam)) m.Result = FItems->Add(*s);
            break;
        case CB_DELETESTRING:
            if (int i = int(std::int32_t(m.WParam)); i >= 0 && i < FItems->Count()) {
                FItems->Delete(i);
                m.Result = FItems->Count();
            } else {
                m.Result = -1;
            }
            break;
        case CB_RESETCONTENT: Clear(); break;
        case CB_SHOWDROPDOWN: SetDroppedDown(m.WParam != 0); m.Result = 1; break;
        case CB_GETDROPPEDSTATE: m.Result = DroppedDown(); break;
        case CB_LIMITTEXT: SetMaxLength(int(m.WParam)); m.Result = 1; break;
        default: TWinControl::Dispatch(m); break;
    }
}
