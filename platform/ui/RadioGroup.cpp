// The radio group: a group box that makes its radio buttons from Items.

#include "platform/gfx/Graphics.h"
#include "platform/ui/ExtCtrls.h"

namespace {
// A radio button of a group tells the group when it is chosen.
class TGroupButton : public TRadioButton {
public:
    // The group is the button's owner, and UpdateButtons makes nothing but this class for
    // FButtons; the destructor's static_cast relies on that.
    TGroupButton(TCustomRadioGroup* Group, std::function<void()> OnChosen)
        : TRadioButton(Group), FOnChosen(std::move(OnChosen)) {
        SetParentShowHint(true);
    }
    // The button's own click handling runs first, so the group hears of the choice after the
    // button has dealt with it.
    void Click() override {
        TRadioButton::Click();
        if (FOnChosen) FOnChosen();
    }
    std::function<void()> FOnChosen;
};
}  // namespace

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner) : TCustomGroupBox(AOwner), FItems(std::make_unique<TStringList>()) {
    FControlStyle = {csSetCaption, csDoubleClicks};
    FItems->OnChange = [this](TObject*) { UpdateButtons(); };
}

TCustomRadioGroup::~TCustomRadioGroup() {
    // The list's handler and the button callbacks capture this. They are cut here so that a late
    // list change or click during the rest of the teardown cannot call into a half-destroyed
    // group.
    FItems->OnChange = nullptr;
    for (TRadioButton* b : FButtons) static_cast<TGroupButton*>(b)->FOnChosen = nullptr;
}

TStrings* TCustomRadioGroup::Items() const { return FItems.get(); }
void TCustomRadioGroup::SetItems(TStrings* v) { FItems->Assign(v); }

TRadioButton* TCustomRadioGroup::Buttons(int Index) const {
    return Index >= 0 && Index < int(FButtons.size()) ? FButtons[size_t(Index)] : nullptr;
}

// Matches the buttons to Items by count, then refreshes their captions. Buttons are added and
// removed at the end, so a surviving button keeps the index its callback captured. FUpdating makes
// ButtonClick ignore the clicks that SetChecked causes here.
void TCustomRadioGroup::UpdateButtons() {
    FUpdating = true;
    while (int(FButtons.size()) > FItems->Count()) {
        delete FButtons.back();
        FButtons.pop_back();
    }
    while (int(FButtons.size()) < FItems->Count()) {
        const int index = int(FButtons.size());
        auto* b = new TGroupButton(this, [this, index] { ButtonClick(index); });
        b->SetParent(this);
        FButtons.push_back(b);
    }
    for (int i = 0; i < int(FButtons.size()); ++i) {
        FButtons[size_t(i)]->SetCaption(FItems->Strings(i));
        FButtons[size_t(i)]->SetEnabled(FEnabled);
    }
    // The choice is kept by position, not by text: index 4 with three items left becomes -1, while
    // an index still in range stays as it is.
    if (FItemIndex >= FItems->Count()) FItemIndex = -1;
    for (int i = 0; i < int(FButtons.size()); ++i) FButtons[size_t(i)]->SetChecked(i == FItemIndex);
    // Only the chosen button (or the first) is a tab stop.
    for (int i = 0; i < int(FButtons.size()); ++i)
        FButtons[size_t(i)]->SetTabStop(i == FItemIndex || (FItemIndex < 0 && i == 0));
    FUpdating = false;
    ArrangeButtons();
}

// Fills the columns from top to bottom. Seven buttons in three columns give perCol = (7 + 2) / 3 =
// 3, so button 5 lands in column 1, row 2. Leaving early on no buttons also keeps perCol from
// being a zero divisor.
void TCustomRadioGroup::ArrangeButtons() {
    const int n = int(FButtons.size());
    if (n == 0) return;
    TCanvas* c = Canvas();
    c->Font()->Assign(FFont.get());
    const int textHeight = c->TextHeight(QStringLiteral("0"));
    const int cols = std::max(1, FColumns);
    const int perCol = (n + cols - 1) / cols;
    const int buttonWidth = (FWidth - 10) / cols;
    const int topMargin = textHeight + 2;
    const int buttonHeight = std::max(1, (FHeight - topMargin - 5) / perCol);
    // Centres a button in its row. With FHeight 105, text height 13 and three rows, buttonHeight
    // is (105 - 15 - 5) / 3 = 28 and the shift is 5, so the tops are 20, 48 and 76.
    const int rowShift = (buttonHeight - textHeight - 4) / 2;
    for (int i = 0; i < n; ++i) {
        const int col = i / perCol, row = i % perCol;
        FButtons[size_t(i)]->SetBounds(col * buttonWidth + 8, row * buttonHeight + topMargin + std::max(0, rowShift),
                                       buttonWidth - 8, textHeight + 4);
    }
}

void TCustomRadioGroup::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomGroupBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    ArrangeButtons();
}

void TCustomRadioGroup::SetColumns(int v) {
    FColumns = std::clamp(v, 1, 16);
    ArrangeButtons();
}

void TCustomRadioGroup::CMFontChanged(TMessage& Message) {
    TCustomGroupBox::CMFontChanged(Message);
    ArrangeButtons();
}

void TCustomRadioGroup::CMEnabledChanged(TMessage& Message) {
    TCustomGroupBox::CMEnabledChanged(Message);
    for (TRadioButton* b : FButtons) b->SetEnabled(FEnabled);
}

// An index out of range counts as -1. For a real choice FItemIndex is left to ButtonClick, which
// the checked button reaches through its callback.
void TCustomRadioGroup::SetItemIndex(int v) {
    if (v < -1 || v >= FItems->Count()) v = -1;
    if (v == FItemIndex) return;
    if (v < 0) {
        // No button chosen: all go off without a click.
        FItemIndex = -1;
        FUpdating = true;
        for (TRadioButton* b : FButtons) b->SetChecked(false);
        FUpdating = false;
        return;
    }
    // Checking the button clicks it, and the group's OnClick follows.
    FButtons[size_t(v)]->SetChecked(true);
}

void TCustomRadioGroup::ButtonClick(int Index) {
    if (FUpdating) return;
    // Stored before Changed and Click, so that handlers reading the index see the new choice.
    FItemIndex = Index;
    for (int i = 0; i < int(FButtons.size()); ++i) FButtons[size_t(i)]->SetTabStop(i == Index);
    Changed();
    Click();
}
