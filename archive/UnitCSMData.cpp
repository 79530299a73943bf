// The verification-protocol header dialog.
#include "archive/UnitCSMData.h"

#include "archive/DataBase.h"
#include "controls/DBCtrlsLx.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

TFormCSMData* FormCSMData = nullptr;
std::function<TDataBase*()> TFormCSMData::DataBaseSource;

namespace {

// A memo that edits one text field of a data set: the field's text is shown,
// the first change of the user puts the data set into edit mode (a new row
// on an empty table), and the text goes to the field when the memo is left
// or the row is posted.
class TFieldMemo : public TMemo {
public:
    explicit TFieldMemo(TComponent* AOwner) : TMemo(AOwner), FDataLink(std::make_unique<TFieldDataLinkLx>()) {
        FDataLink->SetControl(this);
        FDataLink->OnDataChange = [this](TObject*) { ShowField(); };
        FDataLink->OnUpdateData = [this](TObject*) {
            if (TField* f = FDataLink->Field()) f->SetAsString(Text());
        };
    }
    ~TFieldMemo() override { FDataLink->SetDataSource(nullptr); }

    void SetDataSource(TDataSource* Value) { FDataLink->SetDataSource(Value); }
    void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
    TField* Field() const { return FDataLink->Field(); }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override {
        TMemo::KeyDown(Key, Shift);
        const bool edits = Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift));
        if (edits && !BeginEdit()) Key = 0;
    }
    void KeyPress(WideChar& Key) override {
        TMemo::KeyPress(Key);
        const ushort c = Key.unicode();
        // Backspace, Enter, Ctrl+V and Ctrl+X change the text as typing does.
        const bool edits = c == 8 || c == 13 || c == 22 || c == 24 || c >= 32;
        if (edits && !BeginEdit()) Key = WideChar(0);
    }
    void WndProc(TMessage& Message) override {
        if ((Message.Msg == WM_PASTE || Message.Msg == WM_CUT) && !BeginEdit()) return;
        TMemo::WndProc(Message);
    }
    void Change() override {
        if (!FShowing) FDataLink->MarkModified();
        TMemo::Change();
    }
    void CMExit(TMessage& Message) override {
        // The text reaches the field before the focus moves on; a field
        // that refuses it keeps the focus here.
        try {
            FDataLink->UpdateRecord();
        } catch (...) {
            SelectAll();
            if (CanFocus()) SetFocus();
            throw;
        }
        TMemo::CMExit(Message);
    }

private:
    // Puts the row into edit mode before the text changes, so that the
    // change is the row's and is not overwritten by the row's own text.
    bool BeginEdit() {
        if (!FDataLink->DataSource()) return true;  // a memo on its own
        return FDataLink->Edit();
    }
    void ShowField() {
        TField* f = FDataLink->Field();
        FShowing = true;
        SetText(f ? f->AsString() : String());
        FShowing = false;
    }

    std::unique_ptr<TFieldDataLinkLx> FDataLink;
    bool FShowing = false;
};

// Width of the dialog's client area and of its full-width lines.
constexpr int ClientW = 452;
constexpr int LineW = ClientW - 16;

}  // namespace

TFormCSMData::TFormCSMData(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FormCSMData"));
    SetCaption(QStringLiteral("Данные протокола поверки"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetKeyPreview(true);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    SetClientWidth(ClientW);
    SetClientHeight(468);

    DataSource = new TDataSource(this);
    DataSource->SetName(QStringLiteral("DataSource"));

    auto edit = [this](const String& field, int left, int top, int width) {
        auto* e = new TDBEditLx(this);
        e->SetName(QStringLiteral("E_") + field);
        e->SetParent(this);
        e->SetBounds(left, top, width, 21);
        e->SetDataSource(DataSource);
        e->SetDataField(field);
        return e;
    };
    auto number = [this](const String& field, int top) {
        auto* e = new TDBNumberEditLx(this);
        e->SetName(QStringLiteral("NE_") + field);
        e->SetParent(this);
        e->SetBounds(184, top, 80, 21);
        e->SetDataSource(DataSource);
        e->SetDataField(field);
        return e;
    };

    NewLabel(this, 8, 8, QStringLiteral("Наименование организации:"));
    E_NameCSM = edit(QStringLiteral("NameCSM"), 8, 24, LineW);
    NewLabel(this, 8, 52, QStringLiteral("Подразделение:"));
    E_dep = edit(QStringLiteral("dep"), 8, 68, LineW);

    NewLabel(this, 8, 99, QStringLiteral("Протокол №"));
    E_numb = edit(QStringLiteral("numb"), 76, 96, 96);
    NewLabel(this, 184, 99, QStringLiteral("от"));
    DTE_data_protocol = new TDBDateTimeEditLx(this);
    DTE_data_protocol->SetName(QStringLiteral("DTE_data_protocol"));
    DTE_data_protocol->SetParent(this);
    DTE_data_protocol->SetKind(dtkDateLx);
    DTE_data_protocol->SetBounds(204, 96, 110, 21);
    DTE_data_protocol->SetDataSource(DataSource);
    DTE_data_protocol->SetDataField(QStringLiteral("data_protocol"));
    E_description = edit(QStringLiteral("description"), 8, 124, LineW);

    NewLabel(this, 8, 154, QStringLiteral("Средства поверки:"));
    auto* means = new TFieldMemo(this);
    means->SetName(QStringLiteral("M_means"));
    means->SetParent(this);
    means->SetBounds(8, 170, LineW, 62);
    means->SetScrollBars(ssVertical);
    means->SetDataSource(DataSource);
    means->SetDataField(QStringLiteral("means"));
    M_means = means;

    NewLabel(this, 8, 242, QStringLiteral("Условия поверки:"));
    const struct {
        const char16_t* Caption;
        const char16_t* Unit;
        const char16_t* Field;
        TDBNumberEditLx** Edit;
    } conditions[] = {
        {u"температура окр.воздуха:", u"°C", u"temp", &NE_temp},
        {u"относительная влажность:", u"%", u"humidity", &NE_humidity},
        {u"атм. давление:", u"кПа", u"pressure", &NE_pressure},
        {u"напряжение сети:", u"В", u"Uac", &NE_Uac},
    };
    int top = 260;
    for (const auto& c : conditions) {
        NewLabel(this, 24, top + 3, String::fromUtf16(c.Caption));
        *c.Edit = number(String::fromUtf16(c.Field), top);
        NewLabel(this, 270, top + 3, String::fromUtf16(c.Unit));
        top += 26;
    }

    NewLabel(this, 8, 368, QStringLiteral("Методика поверки:"));
    E_metodika = edit(QStringLiteral("metodika"), 8, 384, LineW);
    NewLabel(this, 8, 414, QStringLiteral("Поверку произвел:"));
    NewLabel(this, 120, 414, QStringLiteral("должность"));
    E_qualification = edit(QStringLiteral("qualification"), 184, 411, LineW + 8 - 184);
    NewLabel(this, 120, 441, QStringLiteral("имя"));
    E_name = edit(QStringLiteral("name"), 184, 438, LineW + 8 - 184);

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    if (!FormCSMData) FormCSMData = this;
}

TFormCSMData::~TFormCSMData() {
    if (FormCSMData == this) FormCSMData = nullptr;
}

TSqliteQuery* TFormCSMData::ADOQueryCSM() const {
    return dynamic_cast<TSqliteQuery*>(DataSource->DataSet());
}

void TFormCSMData::FormCreate(TObject*) {
    TDataBase* db = DataBaseSource ? DataBaseSource() : nullptr;
    // Without a database (the main window has said why) the dialog shows
    // empty fields and keeps nothing.
    if (!db) return;
    TSqliteQuery* q = db->ADOQueryCSM();
    try {
        // Opened afresh, unless it holds changes not written yet.
        if (q->Active() && !q->UpdatesPending()) q->Close();
        if (!q->Active()) q->Open();
        DataSource->SetDataSet(q);
        TIniFile ini(SettingsFileName());
        const int recNo = ini.ReadInteger(QStringLiteral("Data"), QStringLiteral("RecNoCSM"), -1);
        // A record that is no longer there is the first one as well.
        if (recNo < 1 || recNo > q->RecordCount()) q->First();
        else q->SetRecNo(recNo);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
    }
}

void TFormCSMData::ApplyCache() {
    TSqliteQuery* q = ADOQueryCSM();
    if (!q || !q->Active()) return;
    q->UpdateBatch();
}

void TFormCSMData::FormClose(TObject*, TCloseAction& Action) {
    Action = caHide;
    try {
        ApplyCache();
    } catch (const Exception& e) {
        MessageDlg(QStringLiteral("Данные протокола поверки не записаны в базу данных:\n") + e.Message() +
                       QStringLiteral("\nИзменения сохранены и будут записаны при следующем закрытии окна."),
                   mtError, TMsgDlgButtons{mbOK});
    }
}

void TFormCSMData::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    // Esc in an open drop-down (the date's calendar, a number's calculator)
    // closes the drop-down only; it is the edit's key.
    if (auto* e = dynamic_cast<TCustomDBEditLx*>(ActiveControl()); e && e->DroppedDown()) return;
    // What is typed in the current field is taken before the dialog goes:
    // Esc closes, it does not undo.
    if (TSqliteQuery* q = ADOQueryCSM(); q && (q->State() == dsEdit || q->State() == dsInsert)) q->UpdateRecord();
    Key = 0;
    Close();
}

int TFormCSMData::RecNoToKeep() const {
    TSqliteQuery* q = ADOQueryCSM();
    if (!q || !q->Active()) return -1;
    const int n = q->RecNo();
    return n >= 1 ? n : -1;
}
