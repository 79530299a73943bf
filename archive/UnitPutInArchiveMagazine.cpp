// The resistance-box dialog.
#include "archive/UnitPutInArchiveMagazine.h"

#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WindowPlace.h"
#include "ranges/Ranges.h"

#include <cmath>

TFormPutInArchiveMagazine* FormPutInArchiveMagazine = nullptr;
std::function<bool(int& Range, double& Ohms)> TFormPutInArchiveMagazine::ResultSource;
std::function<void()> TFormPutInArchiveMagazine::StoreRo;

namespace {

const String MagazineSection = QStringLiteral("FormPutInArchiveMagazine");
constexpr int StageCount = 12;

// The information sign of message boxes: a blue disc with a white "i".
void DrawInformationSign(TImage* Image) {
    TBitmap* b = Image->Picture()->Bitmap();
    b->SetSize(32, 32);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(TRect(0, 0, 32, 32));
    c->Pen()->SetColor(clNavy);
    c->Brush()->SetColor(0xD07020);
    c->Ellipse(1, 1, 31, 31);
    c->Brush()->SetColor(clWhite);
    c->Pen()->SetColor(clWhite);
    c->Ellipse(14, 6, 19, 11);
    c->Rectangle(14, 13, 19, 26);
    Image->Invalidate();
}

}  // namespace

TFormPutInArchiveMagazine::TFormPutInArchiveMagazine(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FormPutInArchiveMagazine"));
    SetCaption(QStringLiteral("Внимание!"));
    SetBorderStyle(bsDialog);
    SetPosition(poDesigned);
    SetClientWidth(325);
    SetClientHeight(165);

    Image1 = new TImage(this);
    Image1->SetParent(this);
    Image1->SetBounds(16, 14, 32, 32);

    auto label = [this](int x, int y, const String& text) {
        auto* l = new TLabel(this);
        l->SetParent(this);
        l->SetLeft(x);
        l->SetTop(y);
        l->SetCaption(text);
        return l;
    };
    Label1 = label(64, 16, QStringLiteral("Компарирование закончено."));
    Label2 = label(64, 34, QStringLiteral("Добавить протокол в архив?"));
    Label3 = label(16, 66, QStringLiteral("Декада"));
    Label4 = label(192, 66, QStringLiteral("Ступень"));

    CB_Decades = new TComboBox(this);
    CB_Decades->SetName(QStringLiteral("CB_Decades"));
    CB_Decades->SetParent(this);
    CB_Decades->SetStyle(csDropDownList);
    CB_Decades->SetBounds(64, 62, 105, 21);
    for (const char* d :
         {"0,001 Ом", "0,01 Ом", "0,1 Ом", "1 Ом", "10 Ом", "100 Ом", "1кОм", "10кОм", "100кОм", "1МОм", "10МОм"})
        CB_Decades->Items()->Add(QString::fromUtf8(d));

    CB_Stage = new TComboBox(this);
    CB_Stage->SetName(QStringLiteral("CB_Stage"));
    CB_Stage->SetParent(this);
    CB_Stage->SetStyle(csDropDownList);
    CB_Stage->SetBounds(248, 62, 57, 21);
    for (int s = 0; s < StageCount; ++s) CB_Stage->Items()->Add(QString::number(s));
    CB_Stage->SetItemIndex(10);
    CB_Stage->OnChange = [this](TObject*) { UpdateDefaultButton(); };
    CB_Decades->OnChange = [this](TObject*) { UpdateDefaultButton(); };

    RB_autodetect = new TRadioButton(this);
    RB_autodetect->SetName(QStringLiteral("RB_autodetect"));
    RB_autodetect->SetParent(this);
    RB_autodetect->SetBounds(16, 96, 140, 17);
    RB_autodetect->SetCaption(QStringLiteral("Автовыбор декады"));
    RB_autodetect->OnClick = [this](TObject* Sender) { RB_autodetectClick(Sender); };

    RB_rememberdecade = new TRadioButton(this);
    RB_rememberdecade->SetName(QStringLiteral("RB_rememberdecade"));
    RB_rememberdecade->SetParent(this);
    RB_rememberdecade->SetBounds(168, 96, 140, 17);
    RB_rememberdecade->SetCaption(QStringLiteral("Запомнить декаду"));
    RB_rememberdecade->OnClick = [this](TObject* Sender) { RB_rememberdecadeClick(Sender); };

    auto button = [this](const char* name, int x, int w, const String& caption, TModalResult result) {
        auto* b = new TButton(this);
        b->SetName(QString::fromLatin1(name));
        b->SetParent(this);
        b->SetBounds(x, 128, w, 25);
        b->SetCaption(caption);
        b->SetModalResult(result);
        return b;
    };
    B_Yes = button("B_Yes", 16, 75, QStringLiteral("Да"), mrYes);
    B_Yes->SetDefault(true);
    B_Yes->OnClick = [this](TObject* Sender) { B_YesClick(Sender); };
    B_No = button("B_No", 97, 75, QStringLiteral("Нет"), mrNo);
    B_No->SetCancel(true);
    B_AddAsRo = button("B_AddAsRo", 178, 131, QStringLiteral("Добавить как Ro"), mrNo);
    B_AddAsRo->OnClick = [this](TObject* Sender) { B_AddAsRoClick(Sender); };

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject*) { UpdateDefaultButton(); };
}

TFormPutInArchiveMagazine::~TFormPutInArchiveMagazine() {
    if (FormPutInArchiveMagazine == this) FormPutInArchiveMagazine = nullptr;
}

int TFormPutInArchiveMagazine::StageOf(double Ohms, int Range) {
    if (!IsValidRange(Range)) return -1;
    const double s = std::nearbyint(Ohms / Dig[Range].decade * 10);
    return s >= 0 && s < StageCount ? static_cast<int>(s) : -1;
}

void TFormPutInArchiveMagazine::AutoChoose() {
    int range = 0;
    double ohms = 0;
    if (!ResultSource || !ResultSource(range, ohms)) return;
    CB_Decades->SetItemIndex(IsValidRange(range) ? range : -1);
    CB_Stage->SetItemIndex(StageOf(ohms, range));
    UpdateDefaultButton();
}

void TFormPutInArchiveMagazine::ChooseForResult() {
    if (RB_autodetect->Checked()) {
        AutoChoose();
        return;
    }
    // The remembered decade stays; the stage is the one measured, never
    // one left from an earlier measurement.
    int range = 0;
    double ohms = 0;
    if (!ResultSource || !ResultSource(range, ohms)) return;
    CB_Stage->SetItemIndex(StageOf(ohms, CB_Decades->ItemIndex()));
    UpdateDefaultButton();
}

void TFormPutInArchiveMagazine::UpdateDefaultButton() {
    // A stage 0 row has no nominal; the box's protocol with Ro refuses it
    // later, so one Enter must not be enough to store it.
    const bool staged = ChoiceComplete() && CB_Stage->ItemIndex() > 0;
    B_Yes->SetDefault(staged);
    B_No->SetDefault(!staged);
}

bool TFormPutInArchiveMagazine::ChoiceComplete() const {
    const int d = CB_Decades->ItemIndex();
    const int s = CB_Stage->ItemIndex();
    return d >= 0 && d < RangeCount && s >= 0 && s < StageCount;
}

void TFormPutInArchiveMagazine::FormCreate(TObject*) {
    DrawInformationSign(Image1);
    TIniFile ini(SettingsFileName());
    // Shown modally at the end of a run: a place off every screen (one of
    // a screen that is gone) would hold the program with nothing to answer;
    // it is brought onto the nearest screen.
    const TPoint place = VisibleWindowPlace(ini.ReadInteger(MagazineSection, QStringLiteral("Left"), 100),
                                            ini.ReadInteger(MagazineSection, QStringLiteral("Top"), 100), Width(),
                                            Height());
    SetLeft(place.X);
    SetTop(place.Y);
    // A remembered decade outside the list is not one: the first is taken.
    const int decade = ini.ReadInteger(MagazineSection, QStringLiteral("Decade"), 0);
    CB_Decades->SetItemIndex(IsValidRange(decade) ? decade : 0);
    const bool remember = ini.ReadBool(MagazineSection, QStringLiteral("AutoDetect/RememberDecade"), false);
    // The choice as saved, shown: the decade is written when the operator
    // chooses to remember it, not when the start shows that choice (a
    // settings file that may not be written must not end the start).
    FRestoring = true;
    struct TEnd {
        bool& Flag;
        ~TEnd() { Flag = false; }
    } end{FRestoring};
    RB_autodetect->SetChecked(!remember);
    RB_rememberdecade->SetChecked(remember);
    Ro = ini.ReadFloat(QStringLiteral("Data"), QStringLiteral("Ro"), 0);
}

void TFormPutInArchiveMagazine::RB_autodetectClick(TObject*) {
    if (!RB_autodetect->Checked()) return;
    RB_rememberdecade->SetChecked(false);
    AutoChoose();
}

void TFormPutInArchiveMagazine::RB_rememberdecadeClick(TObject*) {
    if (!RB_rememberdecade->Checked()) return;
    RB_autodetect->SetChecked(false);
    if (FRestoring) return;
    TIniFile ini(SettingsFileName());
    ini.WriteInteger(MagazineSection, QStringLiteral("Decade"), CB_Decades->ItemIndex());
}

void TFormPutInArchiveMagazine::B_YesClick(TObject*) {
    // A stage protocol needs its decade and stage: without them its
    // deviation from the nominal cannot be computed, so the dialog stays.
    if (ChoiceComplete()) return;
    SetModalResult(mrNone);
    TMessageBoxInfo box;
    box.Caption = QStringLiteral("Внимание!");
    box.Text = QStringLiteral("Выберите декаду и ступень.");
    box.Type = mtWarning;
    box.Buttons = {mbOK};
    ShowMessageBox(box);
}

void TFormPutInArchiveMagazine::B_AddAsRoClick(TObject*) {
    if (StoreRo) StoreRo();
}
