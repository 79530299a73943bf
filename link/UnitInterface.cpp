// The exchange monitor window.
#include "link/UnitInterface.h"

#include "platform/gfx/Graphics.h"
#include "platform/ui/StdCtrls.h"

TFormInterface* FormInterface = nullptr;

namespace {

TLabel* MakeLabel(TFormInterface* form, int left, int top, const String& caption, bool bold) {
    auto* l = new TLabel(form);
    l->SetParent(form);
    l->SetLeft(left);
    l->SetTop(top);
    l->SetCaption(caption);
    if (bold) l->Font()->SetStyle(TFontStyles{fsBold});
    return l;
}

}  // namespace

TFormInterface::TFormInterface(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(QStringLiteral("Посылки через интерфейс"));
    // No border icons: the window comes and goes with the main window's
    // "show parcels" switch, never by its own caption buttons.
    SetBorderIcons(TBorderIcons());
    SetBounds(0, 0, DefaultWidth, DefaultHeight);

    Label1 = MakeLabel(this, 4, 2, QStringLiteral("Посылка в прибор:"), false);
    LabelSend = MakeLabel(this, 112, 2, String(), true);
    Label2 = MakeLabel(this, 4, 16, QStringLiteral("Ответ из прибора:"), false);
    LabelReceive = MakeLabel(this, 112, 16, String(), true);
    // The reading beside the two lines, so that the small window shows all.
    L_Umeas = MakeLabel(this, 380, 9, QStringLiteral("Uизм="), false);
}
