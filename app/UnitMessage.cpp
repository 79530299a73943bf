// The message window.
#include "app/UnitMessage.h"

#include "platform/gfx/Graphics.h"
#include "platform/ui/StdCtrls.h"

// Builds a small error dialog by hand: a painted icon, two centred text lines and one button.
// ShowMessageText fills the labels before it shows the window; the button closes it through
// B_ExitClick, and FormClose then empties the second line.
TFormMessage* FormMessage = nullptr;

namespace {

// The error sign at the window's left: a red disc with a white cross.
class TErrorIcon : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override {
        TCanvas* c = Canvas();
        c->Pen()->SetColor(clMaroon);
        c->Pen()->SetWidth(1);
        c->Brush()->SetColor(clRed);
        c->Ellipse(0, 0, Width(), Height());
        c->Pen()->SetColor(clWhite);
        c->Pen()->SetWidth(3);
        // The cross keeps three tenths of the width free on each side: 32 pixels wide gives a = 9
        // and b = 23. Both coordinates come from the width, so the control has to be square.
        const int a = Width() * 3 / 10, b = Width() - a;
        c->MoveTo(a, a);
        c->LineTo(b, b);
        c->MoveTo(b, a);
        c->LineTo(a, b);
    }
};

TLabel* MakeLabel(TFormMessage* form, int top) {
    auto* l = new TLabel(form);
    l->SetParent(form);
    l->SetAutoSize(false);
    l->SetAlignment(taCenter);
    l->SetBounds(56, top, 264, 16);
    return l;
}

}  // namespace

TFormMessage::TFormMessage(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(QStringLiteral("Ошибка!"));
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poMainFormCenter);
    SetClientWidth(335);
    SetClientHeight(118);

    auto* icon = new TErrorIcon(this);
    icon->SetParent(this);
    icon->SetBounds(12, 20, 32, 32);

    Label1 = MakeLabel(this, 20);
    Label2 = MakeLabel(this, 44);

    B_Exit = new TButton(this);
    B_Exit->SetParent(this);
    B_Exit->SetCaption(QStringLiteral("ОК"));
    B_Exit->SetModalResult(mrOk);
    B_Exit->SetBounds(130, 80, 75, 25);
    // The window is opened with Show, not modally, so the modal result alone would not close it;
    // the handler calls Close itself.
    B_Exit->OnClick = [this](TObject* Sender) { B_ExitClick(Sender); };

    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
}

void TFormMessage::ShowMessageText(const String& Line1, const String& Line2) {
    Label1->SetCaption(Line1);
    Label2->SetCaption(Line2);
    Show();
}

void TFormMessage::B_ExitClick(TObject*) {
    Close();
}

void TFormMessage::FormClose(TObject*, TCloseAction&) {
    Label2->SetCaption(String());
}

TFormMessage::~TFormMessage() {
    if (FormMessage == this) FormMessage = nullptr;
}
