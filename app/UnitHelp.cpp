// The help window and the opening of the help file.
#include "app/UnitHelp.h"

#include "platform/core/SysUtils.h"
#include "platform/ui/StdCtrls.h"

#include <QProcess>

TFormHelp* FormHelp = nullptr;

const String HelpFileName = QStringLiteral("Comparison.chm");
const String HelpOpener = QStringLiteral("xdg-open");

TProgramLauncher HelpLauncher = [](const String& Program, const String& Argument, const String& Folder) {
    // The argument travels as one list element with no shell between, so spaces in it need no
    // quoting. True means only that the process began; its exit code never comes back here.
    return QProcess::startDetached(Program, {Argument}, Folder);
};

namespace {

// The text quotes menu captions and the Ctrl+U shortcut exactly as TFormMain::BuildLinkMenu sets
// them, so a change there needs the same change here.
const char16_t HelpText[] =
    u"Выбор интерфейса связи с приборами.\n"
    u"\n"
    u"Каждый из двух приборов (калибратор TZ651С и измеритель TZ651К/Р) подключается к компьютеру "
    u"по своему каналу: через COM-порт (RS232 или RS485 через преобразователь) либо по USB. Канал "
    u"выбирается в меню \"Связь\".\n"
    u"\n"
    u"COM-порт: в подменю \"COM для TZ651С\" или \"COM для TZ651К/Р\" отметьте номер порта, к "
    u"которому подключён прибор. Порт с номером больше 4 задаётся пунктом \"COM...\". Пункт "
    u"\"нет подключения\" закрывает порт. Состояние связи показывается в строке состояния внизу "
    u"главного окна.\n"
    u"\n"
    u"USB: включённые приборы, найденные на шине USB, перечисляются в подменю \"USB для TZ651С\" и "
    u"\"USB для TZ651К/Р\"; выберите в них нужный прибор. Если прибор подключён после запуска "
    u"программы, обновите список командой \"Найти приборы по USB\" (Ctrl+U) или включите "
    u"\"Автопоиск приборов по USB\".\n"
    u"\n"
    u"Адрес прибора. Измеритель отвечает только на посылки со своим адресом на шине (по умолчанию 1). "
    u"Адрес, по которому программа обращается к измерителю, задаётся пунктом \"Адрес...\" подменю "
    u"\"COM для TZ651К/Р\". Чтобы сменить адрес, записанный в самом приборе, введите новый адрес в "
    u"окне \"Параметры прибора\" и сохраните параметры: после подтверждения прибором программа "
    u"обращается к нему по новому адресу. Допустимый адрес от 0 до 240.";

}  // namespace

TFormHelp::TFormHelp(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FormHelp"));
    SetCaption(QStringLiteral("Справка"));
    SetBorderStyle(bsSizeable);
    SetPosition(poOwnerFormCenter);
    // With key preview the form sees Escape even while the memo has the focus.
    SetKeyPreview(true);
    SetWidth(421);
    SetHeight(476);

    Memo1 = new TMemo(this);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetParent(this);
    Memo1->SetAlign(alClient);
    Memo1->SetReadOnly(true);
    Memo1->SetScrollBars(ssVertical);

    // The memo stays empty until OnCreate fires, since FormCreate is what loads the text.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnKeyPress = [this](TObject* s, WideChar& k) { FormKeyPress(s, k); };
}

void TFormHelp::FormCreate(TObject*) {
    // No length is passed, so the conversion stops at the literal's terminating zero.
    Memo1->SetText(String::fromUtf16(HelpText));
}

void TFormHelp::FormKeyPress(TObject*, WideChar& Key) {
    // 27 is the code of Escape; other keys pass through unchanged.
    if (Key == QChar(27)) Close();
}

// An empty launcher gives false here; calling an empty std::function would throw instead.
bool OpenHelpFile() {
    // The opener looks for the bare name in the program's folder; whether it
    // finds the file or starts at all, the program says nothing.
    return HelpLauncher && HelpLauncher(HelpOpener, HelpFileName, ProgramFolder());
}

TFormHelp::~TFormHelp() {
    // The comparison lets a second instance be destroyed without clearing the global that points
    // to the first.
    if (FormHelp == this) FormHelp = nullptr;
}
